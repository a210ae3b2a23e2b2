/*
 * Finds the reason why an account's extras can't be kept, and overwrites the texts of an account
 * that is done with. The store's check comes first and yields only a status; the helpers then go
 * through the extras again to find the name that belongs in the message. The two-factor secret is
 * parsed only when the store has no objection.
 */
#include <kh_csv/ExtrasCheck.h>

#include <kh_otp/OtpAuth.h>

#include <qx_kh/Extras.h>
#include <qx_kh/Kinds.h>

#include <algorithm>
#include <set>
#include <string_view>

namespace KhCsv {

namespace {

// Shifting by 20 divides by 1,048,576 and rounds down, so a limit that is no whole number of MiB
// would be shown too small.
std::string mebibytes(size_t bytes)
{
    return std::to_string(bytes >> 20) + " MiB";
}

// The first name that an earlier item already holds, or empty if none does. The set keeps views
// into the items, which must not change during the search.
template <typename Item>
std::string repeatedName(const std::vector<Item>& items)
{
    std::set<std::string_view> names;
    for (const Item& item : items) {
        if (!names.insert(item.Name).second)
            return item.Name;
    }
    return {};
}

// The name of the first item that passes the test. The tests in storeProblem must match the limits
// the store applies, or the message would show an empty name.
template <typename Item, typename Test>
std::string firstName(const std::vector<Item>& items, Test test)
{
    const auto found = std::find_if(items.begin(), items.end(), test);
    return found != items.end() ? found->Name : std::string();
}

std::string storeProblem(const QX_KH::AccountExtras& extras)
{
    using QX_KH::ExtrasCheck;
    switch (QX_KH::checkExtras(extras)) {
    case ExtrasCheck::Fine: return {};
    case ExtrasCheck::TooManyFields: return "more than " + std::to_string(QX_KH::MaxCustomFields) + " custom fields";
    case ExtrasCheck::EmptyFieldName: return "a custom field has no name";
    case ExtrasCheck::DuplicateFieldName:
        return "the custom field '" + repeatedName(extras.Fields) + "' appears twice";
    // One status serves fields and attachments alike, so the message can't say which of the two it
    // was.
    case ExtrasCheck::FieldNameTooLong:
        return "a custom field's or attachment's name is longer than " + std::to_string(QX_KH::MaxCustomFieldName) +
               " bytes";
    case ExtrasCheck::FieldValueTooLong:
        return "the custom field '" +
               firstName(extras.Fields, [](const auto& f) { return f.Value.size() > QX_KH::MaxCustomFieldValue; }) +
               "' is longer than " + std::to_string(QX_KH::MaxCustomFieldValue) + " bytes";
    case ExtrasCheck::TooManyAttachments: return "more than " + std::to_string(QX_KH::MaxAttachments) + " attachments";
    case ExtrasCheck::EmptyAttachmentName: return "an attachment has no name";
    case ExtrasCheck::DuplicateAttachmentName:
        return "the attachment '" + repeatedName(extras.Attachments) + "' appears twice";
    case ExtrasCheck::AttachmentTooBig:
        return "the attachment '" +
               firstName(extras.Attachments, [](const auto& a) { return a.Data.size() > QX_KH::MaxAttachmentBytes; }) +
               "' is larger than " + mebibytes(QX_KH::MaxAttachmentBytes);
    case ExtrasCheck::TooBig:
        return "the extras together are larger than " + mebibytes(QX_KH::MaxExtrasBytes) +
               ", or the two-factor secret or the auto-type sequence is longer than " +
               std::to_string(QX_KH::MaxCustomFieldValue) + " bytes";
    }
    // Reached only for a status without a case above, so that an unforeseen refusal still gives a
    // reason and isn't taken for success.
    return "the extras are out of their bounds";
}

}  // namespace

std::string extrasProblem(const QX_KH::AccountExtras& extras)
{
    if (std::string problem = storeProblem(extras); !problem.empty())
        return problem;
    // An empty secret means the account has none and is not parsed.
    if (!extras.TwoFactor.empty()) {
        const KhOtp::ParseResult parsed = KhOtp::parseOtpAuth(extras.TwoFactor);
        if (!parsed.ok())
            return "the two-factor secret is no otpauth://totp/ address that reads (" +
                   std::string(KhOtp::parseStatusKey(parsed.status)) + ")";
    }
    return {};
}

void wipe(std::string& text)
{
    // The fill must come before clear, which sets the size to 0 and would leave no range to
    // overwrite.
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

void wipeAccount(QX_KH::Account& account)
{
    for (std::string* text : QX_KH::accountTexts(account))
        wipe(*text);
    auto& extras = account.Extras;
    for (auto& field : extras.Fields) {
        wipe(field.Name);
        wipe(field.Value);
    }
    for (auto& attachment : extras.Attachments) {
        wipe(attachment.Name);
        wipe(attachment.Data);
    }
    wipe(extras.TwoFactor);
    wipe(extras.AutoType);
    // Drops the items only after their texts are overwritten, and puts the remaining members, such
    // as SecretService, back to their defaults.
    extras = QX_KH::AccountExtras{};
}

}  // namespace KhCsv
