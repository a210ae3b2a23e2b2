/*
 * Checks an account's extras against the size limits and compares two states of an account.
 * checkExtras stops at the first rule broken, going through the counts, the fields, the
 * attachments and the total in that order. sameStoredContent gives a plain yes or no on kind,
 * dates, flag, texts and, through sameExtras, the extras, while changedParts lists what differs.
 * Both leave out texts that the account's kind does not encipher. Nothing here changes its input
 * or keeps state between calls.
 */
#include <qx_kh/Extras.h>

#include "Image.h"

#include <qx_kh/Kinds.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_set>

namespace QX_KH {

namespace {

// An empty text counts as blank too, since the search then finds nothing either.
bool blank(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Dates as stored: a date that is no number is the same as another such.
bool sameDate(double x, double y)
{
    // NaN is unequal even to itself, so x == y alone would report two accounts without a date as
    // different.
    return x == y || (std::isnan(x) && std::isnan(y));
}

// The custom field or attachment of that name; null when there is none.
template <typename Item>
const Item* named(const std::vector<Item>& items, const std::string& name)
{
    // The match is exact to the byte and the first one wins. The pointer leads into items and
    // holds only while that vector stays unchanged.
    const auto found = std::find_if(items.begin(), items.end(), [&](const Item& item) { return item.Name == name; });
    return found == items.end() ? nullptr : &*found;
}

}  // namespace

ExtrasCheck checkExtras(const AccountExtras& extras)
{
    // The counts come first, so the loops below run over a bounded number of items. A size equal
    // to its limit passes; only a larger one is refused.
    if (extras.Fields.size() > MaxCustomFields)
        return ExtrasCheck::TooManyFields;
    if (extras.Attachments.size() > MaxAttachments)
        return ExtrasCheck::TooManyAttachments;
    size_t total = extras.TwoFactor.size() + extras.AutoType.size();
    // These are views into extras, which is not changed here, so no name is copied.
    std::unordered_set<std::string_view> names;
    for (const auto& field : extras.Fields) {
        if (blank(field.Name))
            return ExtrasCheck::EmptyFieldName;
        if (field.Name.size() > MaxCustomFieldName)
            return ExtrasCheck::FieldNameTooLong;
        if (field.Value.size() > MaxCustomFieldValue)
            return ExtrasCheck::FieldValueTooLong;
        // insert gives false in second when the name is already there. "PIN" and "pin" count as
        // two names.
        if (!names.insert(field.Name).second)
            return ExtrasCheck::DuplicateFieldName;
        total += field.Name.size() + field.Value.size();
    }
    // Fields and attachments are checked apart: a field and an attachment may both be called
    // "key", two fields may not.
    names.clear();
    for (const auto& attachment : extras.Attachments) {
        if (blank(attachment.Name))
            return ExtrasCheck::EmptyAttachmentName;
        // Attachment names share the limit of field names and also its result.
        if (attachment.Name.size() > MaxCustomFieldName)
            return ExtrasCheck::FieldNameTooLong;
        if (attachment.Data.size() > MaxAttachmentBytes)
            return ExtrasCheck::AttachmentTooBig;
        if (!names.insert(attachment.Name).second)
            return ExtrasCheck::DuplicateAttachmentName;
        total += attachment.Name.size() + attachment.Data.size();
    }
    // Each item was bounded above, but many permitted ones can still add up to too much.
    if (total > MaxExtrasBytes || extras.TwoFactor.size() > MaxCustomFieldValue ||
        extras.AutoType.size() > MaxCustomFieldValue)
        return ExtrasCheck::TooBig;
    return ExtrasCheck::Fine;
}

// Order counts here: fields A, B against B, A are not the same, though changedParts, which pairs
// them by name, lists nothing for them. Passing both ends to std::equal makes lists of unequal
// length differ.
bool sameExtras(const AccountExtras& a, const AccountExtras& b)
{
    const auto sameField = [](const CustomField& x, const CustomField& y) {
        return x.Name == y.Name && x.Value == y.Value && x.Protected == y.Protected;
    };
    const auto sameAttachment = [](const Attachment& x, const Attachment& y) {
        return x.Name == y.Name && x.Data == y.Data;
    };
    return a.TwoFactor == b.TwoFactor && a.AutoType == b.AutoType && a.SecretService == b.SecretService &&
           std::equal(a.Fields.begin(), a.Fields.end(), b.Fields.begin(), b.Fields.end(), sameField) &&
           std::equal(a.Attachments.begin(), a.Attachments.end(), b.Attachments.begin(), b.Attachments.end(),
                      sameAttachment);
}

bool sameStoredContent(const Account& a, const Account& b)
{
    if (a.Type != b.Type ||
        !sameDate(a.Common.Credentials.SecretCodeExpiration, b.Common.Credentials.SecretCodeExpiration) ||
        !sameDate(a.Common.Modified, b.Common.Modified) || a.Common.ThisIsMyAccount != b.Common.ThisIsMyAccount)
        return false;
    // The kinds are known to be equal by now, so one lookup serves both accounts.
    const KindInfo* kind = findKind(a.Type);
    const auto textsA = accountTexts(a);
    const auto textsB = accountTexts(b);
    for (int i = 0; i < AccountTextCount; ++i) {
        if (detail::isEnciphered(i, kind) && *textsA[static_cast<size_t>(i)] != *textsB[static_cast<size_t>(i)])
            return false;
    }
    return sameExtras(a.Extras, b.Extras);
}

// The text index is -1 for parts that are not texts, and the name is filled in only for custom
// fields and attachments.
std::vector<AccountPart> changedParts(const Account& newer, const Account& older)
{
    using What = AccountPart::Part;
    std::vector<AccountPart> parts;
    if (newer.Type != older.Type)
        parts.push_back({What::Kind, -1, {}});
    const KindInfo* kindNew = findKind(newer.Type);
    const KindInfo* kindOld = findKind(older.Type);
    const auto textsNew = accountTexts(newer);
    const auto textsOld = accountTexts(older);
    for (int i = 0; i < AccountTextCount; ++i) {
        // A text that its kind does not encipher counts as empty. If text 5 held "abc" and the new
        // kind does not encipher it, "" is compared with "abc" and text 5 is listed.
        const std::string& a = detail::isEnciphered(i, kindNew) ? *textsNew[static_cast<size_t>(i)] : std::string();
        const std::string& b = detail::isEnciphered(i, kindOld) ? *textsOld[static_cast<size_t>(i)] : std::string();
        if (a != b)
            parts.push_back({What::Text, i, {}});
    }
    if (!sameDate(newer.Common.Credentials.SecretCodeExpiration, older.Common.Credentials.SecretCodeExpiration))
        parts.push_back({What::Expiration, -1, {}});
    if (!sameDate(newer.Common.Modified, older.Common.Modified))
        parts.push_back({What::Modified, -1, {}});
    if (newer.Common.ThisIsMyAccount != older.Common.ThisIsMyAccount)
        parts.push_back({What::Mine, -1, {}});

    const auto& a = newer.Extras;
    const auto& b = older.Extras;
    // This loop finds added and changed fields, the next one removed fields. Renaming "PIN" to
    // "Code" therefore gives two parts, first Code, then PIN.
    for (const auto& field : a.Fields) {
        const CustomField* before = named(b.Fields, field.Name);
        if (before == nullptr || before->Value != field.Value || before->Protected != field.Protected)
            parts.push_back({What::CustomField, -1, field.Name});
    }
    for (const auto& field : b.Fields) {
        if (named(a.Fields, field.Name) == nullptr)
            parts.push_back({What::CustomField, -1, field.Name});
    }
    if (a.TwoFactor != b.TwoFactor)
        parts.push_back({What::TwoFactor, -1, {}});
    for (const auto& attachment : a.Attachments) {
        const Attachment* before = named(b.Attachments, attachment.Name);
        if (before == nullptr || before->Data != attachment.Data)
            parts.push_back({What::Attachment, -1, attachment.Name});
    }
    for (const auto& attachment : b.Attachments) {
        if (named(a.Attachments, attachment.Name) == nullptr)
            parts.push_back({What::Attachment, -1, attachment.Name});
    }
    if (a.AutoType != b.AutoType)
        parts.push_back({What::AutoType, -1, {}});
    if (a.SecretService != b.SecretService)
        parts.push_back({What::SecretService, -1, {}});
    return parts;
}

}  // namespace QX_KH
