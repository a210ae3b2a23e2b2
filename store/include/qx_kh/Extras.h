// The bounds of an account's extras (Records.h), checked before the store takes an account,
// so that a window can say what is wrong before it tries to save.
#pragma once

#include <qx_kh/Records.h>

#include <string>
#include <vector>

namespace QX_KH {

enum class ExtrasCheck {
    Fine,
    TooManyFields,            // more than MaxCustomFields
    EmptyFieldName,           // a custom field without a name (blanks do not count)
    DuplicateFieldName,       // two custom fields of one name
    FieldNameTooLong,         // over MaxCustomFieldName bytes
    FieldValueTooLong,        // over MaxCustomFieldValue bytes
    TooManyAttachments,       // more than MaxAttachments
    EmptyAttachmentName,
    DuplicateAttachmentName,
    AttachmentTooBig,         // one attachment over MaxAttachmentBytes
    TooBig,                   // all extras together over MaxExtrasBytes
};

[[nodiscard]] ExtrasCheck checkExtras(const AccountExtras& extras);

// Two accounts hold the same: every text the store keeps (the common ones and those of the
// account's own kind), the expiration, Modified, "is my account", the kind and the extras.
// The ID and AccountDate do not count, nor the texts of other kinds, which a store drops.
[[nodiscard]] bool sameStoredContent(const Account& a, const Account& b);
[[nodiscard]] bool sameExtras(const AccountExtras& a, const AccountExtras& b);

// A part of an account in which two versions of it can differ.
struct AccountPart {
    enum class Part {
        Text,           // text number Text of accountTexts
        Kind,
        Expiration,
        Modified,
        Mine,           // "this is my account"
        CustomField,    // the custom field called Name: added, removed or changed
        TwoFactor,
        Attachment,     // the attachment called Name
        AutoType,
        SecretService,
    };
    Part What = Part::Text;
    int Text = -1;
    std::string Name;
};

// What differs between two versions of an account, in the order of the record (the texts
// the store keeps, then the dates and flags, then the extras).
std::vector<AccountPart> changedParts(const Account& newer, const Account& older);

}  // namespace QX_KH
