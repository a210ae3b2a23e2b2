#pragma once

#include <QString>

#include <string>
#include <vector>

namespace QX_KH {
struct Account;
}

namespace Keyhold {

// Puts a text on the clipboard in place of whatever it held, a secret marked for clipboard
// managers. The main window's secrets go through its ClipboardWatch, which also takes them
// off again.
void put_OnClipboard(const QString &text, bool secret);

// One export line: "description","account name","secret code" and CR LF; quotes inside
// the values are left as they are.
QString export_Line(const QX_KH::Account &account);

// The passwords of a train, each followed by CR LF.
QString join_Train(const std::vector<std::string> &passwords);

} // namespace Keyhold
