// An account's custom fields and attachments as the texts of one CSV cell each: a JSON
// array of objects, [{"name":"PIN","value":"1234","protected":true}] and
// [{"name":"scan.pdf","data":"<Base64 of the bytes>"}]; the empty text for none.
#pragma once

#include <qx_kh/Records.h>

#include <string>
#include <string_view>
#include <vector>

namespace KhCsv {

std::string formatCustomFields(const std::vector<QX_KH::CustomField>& fields);
// Reads what formatCustomFields writes ("value" and "protected" may be left out: empty, false).
// False, with the reason in error, for any other text.
bool parseCustomFields(std::string_view text, std::vector<QX_KH::CustomField>& fields, std::string& error);

std::string formatAttachments(const std::vector<QX_KH::Attachment>& attachments);
bool parseAttachments(std::string_view text, std::vector<QX_KH::Attachment>& attachments, std::string& error);

}  // namespace KhCsv
