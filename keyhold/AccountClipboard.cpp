/*
 * Formats accounts and generated passwords as plain text lines and places finished text on the
 * system clipboard as one QMimeData.
 */
#include "AccountClipboard.h"

#include <qx_kh/KH.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace Keyhold {

void put_OnClipboard(const QString &text, bool secret)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    auto *data = new QMimeData;
    data->setText(text);
    // Set before the hand-over below, so that text and hint reach clipboard managers together.
    if (secret)
        data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    // The clipboard takes ownership of data here, so nothing in this function deletes it.
    clipboard->setMimeData(data);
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
