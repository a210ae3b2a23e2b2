#include "accounts/AccountClipboard.h"

#include <kh_common/ClipboardWatch.h>
#include <qx_kh/KH.h>


namespace Keyhold {

void put_OnClipboard(const QString &text, bool secret)
{
    putOnClipboard(text, secret);
}

QString export_Line(const QX_KH::Account &account)
{
    const auto quoted = [](const std::string &value) { return u'"' + QString::fromStdString(value) + u'"'; };
    return quoted(account.Common.Description) + u',' + quoted(account.Common.Credentials.AccountName) + u','
        + quoted(account.Common.Credentials.SecretCode) + QStringLiteral("\r\n");
}

QString join_Train(const std::vector<std::string> &passwords)
{
    QString text;
    for (const std::string &password : passwords)
        text += QString::fromStdString(password) + QStringLiteral("\r\n");
    return text;
}

} // namespace Keyhold
