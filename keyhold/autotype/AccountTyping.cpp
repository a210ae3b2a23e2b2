/*
 * Turns stored accounts into what the auto-type library takes. Collecting flattens the whole store
 * into candidates for matching a window's title. Preparing parses one account's sequence, gathers
 * its values and resolves both into steps to type. Both draw the link from the same helper, and
 * neither keeps state between calls.
 */
#include "autotype/AccountTyping.h"

#include <kh_otp/Codes.h>
#include <kh_otp/OtpAuth.h>
#include <qx_kh/KH.h>
#include <qx_kh/Kinds.h>

#include <botan/mem_ops.h>

namespace Keyhold::AccountTyping {
namespace {

struct KindTexts {
    std::string siteName;
    std::string link;
};

// The kind's name of the site (its record's first text, unless that is the link) and link.
KindTexts kindTexts(const QX_KH::Account &account)
{
    const QX_KH::KindInfo *kind = QX_KH::findKind(account.Type);
    if (kind == nullptr)
        return {};
    const auto texts = QX_KH::accountTexts(account);
    KindTexts found;
    // A kind whose first text is its link gets no site name, so the link is not offered a second
    // time as a name.
    if (kind->FirstText != kind->LinkText)
        found.siteName = *texts[static_cast<size_t>(kind->FirstText)];
    // Negative means that the kind has no link. The test must come before the cast, which would
    // turn -1 into a huge index.
    if (kind->LinkText >= 0)
        found.link = *texts[static_cast<size_t>(kind->LinkText)];
    return found;
}

// Overwrites the characters before clearing, since clear() alone resets the length and leaves them
// in the buffer.
void wipe(std::string &text)
{
    Botan::secure_scrub_memory(text.data(), text.size());
    text.clear();
}

} // namespace

Accounts collect(QX_KH::KH &store)
{
    std::vector<QX_KH::Account> all;
    store.get_Accounts(all, QX_KH::Accounts::nd);
    Accounts accounts;
    accounts.candidates.reserve(all.size());
    for (const QX_KH::Account &account : all) {
        KindTexts texts = kindTexts(account);
        KhAutoType::Candidate candidate;
        candidate.id = account.Common.ID;
        candidate.description = account.Common.Description;
        candidate.siteName = std::move(texts.siteName);
        if (!texts.link.empty())
            candidate.addresses.push_back(std::move(texts.link));
        // The three lists run in parallel: each account adds one entry to each, in the same order,
        // so that a match's index finds its kind and name. Skipping an account for one list only
        // would shift the rest.
        accounts.candidates.push_back(std::move(candidate));
        accounts.kinds.push_back(static_cast<int>(account.Type));
        accounts.accountNames.push_back(account.Common.Credentials.AccountName);
    }
    return accounts;
}

Prepared prepare(const QX_KH::Account &account, int64_t unixTime)
{
    Prepared prepared;
    const KhAutoType::ParsedSequence parsed = KhAutoType::parseSequence(account.Extras.AutoType);
    if (!parsed.ok()) {
        prepared.trouble = Trouble::BadSequence;
        prepared.parseError = parsed.error;
        return prepared;
    }
    KhAutoType::AccountValues values;
    values.userName = account.Common.Credentials.AccountName;
    values.password = account.Common.Credentials.SecretCode;
    values.url = kindTexts(account).link;
    values.notes = account.Common.Notes;
    values.title = account.Common.Description;
    // An account without a secret is let through with no code, and resolveSequence then reports
    // NoTwoFactor.
    if (KhAutoType::usesField(parsed.actions, KhAutoType::Field::Totp) && !account.Extras.TwoFactor.empty()) {
        const KhOtp::ParseResult twoFactor = KhOtp::parseTwoFactor(account.Extras.TwoFactor);
        std::string code = twoFactor.ok() ? KhOtp::totpCode(twoFactor.parameters, unixTime) : std::string();
        // Empty stands for both failures: a secret that does not parse and a code that could not
        // be worked out.
        if (code.empty()) {
            prepared.trouble = Trouble::TwoFactorUnreadable;
            return prepared;
        }
        values.totp = code;
        wipe(code);
    }
    KhAutoType::ResolvedSequence resolved = KhAutoType::resolveSequence(parsed.actions, values);
    switch (resolved.error.reason) {
    case KhAutoType::ResolveReason::None:
        prepared.steps = std::move(resolved.steps);
        break;
    case KhAutoType::ResolveReason::NoTwoFactor:
        prepared.trouble = Trouble::NoTwoFactor;
        break;
    case KhAutoType::ResolveReason::NotUtf8:
        prepared.trouble = Trouble::NotText;
        break;
    }
    return prepared;
}

} // namespace Keyhold::AccountTyping
