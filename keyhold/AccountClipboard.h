#pragma once

#include <QString>

#include <string>
#include <vector>

namespace QX_KH {
struct Account;
}

namespace Keyhold {

// Puts a text on the clipboard in place of whatever it held. A secret also carries the
// hint (x-kde-passwordManagerHint = secret) that keeps clipboard managers from keeping it.
void put_OnClipboard(const QString &text, bool secret);

// One export line: "description","account name","secret code" and CR LF; quotes inside
// the values are left as they are.
QString export_Line(const QX_KH::Account &account);

// The passwords of a train, each followed by CR LF.
QString join_Train(const std::vector<std::string> &passwords);

} // namespace Keyhold
