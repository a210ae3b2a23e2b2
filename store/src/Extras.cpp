#include <qx_kh/Extras.h>

#include <qx_kh/Kinds.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_set>

namespace QX_KH {

namespace {

bool blank(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

ExtrasCheck checkExtras(const AccountExtras& extras)
{
    if (extras.Fields.size() > MaxCustomFields)
        return ExtrasCheck::TooManyFields;
    if (extras.Attachments.size() > MaxAttachments)
        return ExtrasCheck::TooManyAttachments;
    size_t total = extras.TwoFactor.size() + extras.AutoType.size();
    std::unordered_set<std::string_view> names;
    for (const auto& field : extras.Fields) {
        if (blank(field.Name))
            return ExtrasCheck::EmptyFieldName;
        if (field.Name.size() > MaxCustomFieldName)
            return ExtrasCheck::FieldNameTooLong;
        if (field.Value.size() > MaxCustomFieldValue)
            return ExtrasCheck::FieldValueTooLong;
        if (!names.insert(field.Name).second)
            return ExtrasCheck::DuplicateFieldName;
        total += field.Name.size() + field.Value.size();
    }
    names.clear();
    for (const auto& attachment : extras.Attachments) {
        if (blank(attachment.Name))
            return ExtrasCheck::EmptyAttachmentName;
        if (attachment.Name.size() > MaxCustomFieldName)
            return ExtrasCheck::FieldNameTooLong;
        if (attachment.Data.size() > MaxAttachmentBytes)
            return ExtrasCheck::AttachmentTooBig;
        if (!names.insert(attachment.Name).second)
            return ExtrasCheck::DuplicateAttachmentName;
        total += attachment.Name.size() + attachment.Data.size();
    }
    if (total > MaxExtrasBytes || extras.TwoFactor.size() > MaxCustomFieldValue ||
        extras.AutoType.size() > MaxCustomFieldValue)
        return ExtrasCheck::TooBig;
    return ExtrasCheck::Fine;
}

namespace {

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

}  // namespace

bool sameStoredContent(const Account& a, const Account& b)
{
    // Dates as stored: a date that is no number is the same as another such.
    const auto sameDate = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    if (a.Type != b.Type ||
        !sameDate(a.Common.Credentials.SecretCodeExpiration, b.Common.Credentials.SecretCodeExpiration) ||
        !sameDate(a.Common.Modified, b.Common.Modified) || a.Common.ThisIsMyAccount != b.Common.ThisIsMyAccount)
        return false;
    const KindInfo* kind = findKind(a.Type);
    const auto textsA = accountTexts(a);
    const auto textsB = accountTexts(b);
    for (int i = 0; i < AccountTextCount; ++i) {
        const bool kept = i >= KindTextCount ||
                          (kind != nullptr && i >= kind->FirstText && i < kind->FirstText + kind->TextCount);
        if (kept && *textsA[static_cast<size_t>(i)] != *textsB[static_cast<size_t>(i)])
            return false;
    }
    return sameExtras(a.Extras, b.Extras);
}

}  // namespace QX_KH
