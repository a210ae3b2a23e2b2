#include <kh_csv/ExtrasCheck.h>

#include <kh_csv/TwoFactorAddress.h>

#include <qx_kh/Kinds.h>

#include <algorithm>
#include <set>
#include <string_view>

namespace KhCsv {

namespace {

std::string mebibytes(size_t bytes)
{
    return std::to_string(bytes >> 20) + " MiB";
}

template <typename Item>
std::string namesProblem(const std::vector<Item>& items, std::string_view what)
{
    std::set<std::string_view> names;
    for (const Item& item : items) {
        if (item.Name.find_first_not_of(' ') == std::string::npos)
            return "a " + std::string(what) + " has no name";
        if (!names.insert(item.Name).second)
            return "the " + std::string(what) + " '" + item.Name + "' appears twice";
    }
    return {};
}

}  // namespace

size_t extrasBytes(const QX_KH::AccountExtras& extras)
{
    size_t total = extras.TwoFactor.size() + extras.AutoType.size();
    for (const auto& field : extras.Fields)
        total += field.Name.size() + field.Value.size();
    for (const auto& attachment : extras.Attachments)
        total += attachment.Name.size() + attachment.Data.size();
    return total;
}

std::string extrasProblem(const QX_KH::AccountExtras& extras)
{
    if (extras.Fields.size() > QX_KH::MaxCustomFields)
        return "more than " + std::to_string(QX_KH::MaxCustomFields) + " custom fields";
    if (std::string problem = namesProblem(extras.Fields, "custom field"); !problem.empty())
        return problem;
    for (const auto& field : extras.Fields) {
        if (field.Name.size() > QX_KH::MaxCustomFieldName)
            return "a custom field's name is longer than " + std::to_string(QX_KH::MaxCustomFieldName) + " bytes";
        if (field.Value.size() > QX_KH::MaxCustomFieldValue)
            return "the custom field '" + field.Name + "' is longer than " +
                   std::to_string(QX_KH::MaxCustomFieldValue) + " bytes";
    }
    if (!extras.TwoFactor.empty() && !isTotpAddress(extras.TwoFactor))
        return "the two-factor secret is no otpauth://totp/ address with a Base32 secret";
    if (extras.Attachments.size() > QX_KH::MaxAttachments)
        return "more than " + std::to_string(QX_KH::MaxAttachments) + " attachments";
    if (std::string problem = namesProblem(extras.Attachments, "attachment"); !problem.empty())
        return problem;
    for (const auto& attachment : extras.Attachments) {
        if (attachment.Data.size() > QX_KH::MaxAttachmentBytes)
            return "the attachment '" + attachment.Name + "' is larger than " +
                   mebibytes(QX_KH::MaxAttachmentBytes);
    }
    if (extrasBytes(extras) > QX_KH::MaxExtrasBytes)
        return "the custom fields and attachments together are larger than " + mebibytes(QX_KH::MaxExtrasBytes);
    return {};
}

void wipe(std::string& text)
{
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
    extras = QX_KH::AccountExtras{};
}

}  // namespace KhCsv
