/*
 * Packs an identifier and a kind into one string and reads them back, so that make(12, 3) gives
 * "ID:12:3", from which id takes the first number and kind the second.
 */
#include "list/AccountKey.h"

#include "list/ListViewHandling.h"

#include <QStringList>

namespace Keyhold::AccountKey {

QString make(int id, int kind)
{
    return QStringLiteral("ID:%1:%2").arg(id).arg(kind);
}

int id(const QString &key)
{
    QString text = key;
    text.remove(QStringLiteral("ID:"));
    const QStringList pieces = text.split(u':');
    if (pieces.isEmpty() || pieces.front().trimmed().isEmpty())
        return 0;
    const double value = ListViewHandling::leading_Number(pieces.front());
    // The range is checked on the double, because converting one that doesn't fit into an int is
    // undefined.
    if (value < 0 || value > 2147483647.0)
        return 0;
    return static_cast<int>(value);
}

int kind(const QString &key)
{
    QString text = key;
    text.remove(QStringLiteral("ID:"));
    if (text.trimmed().isEmpty())
        return 0;
    const QStringList pieces = text.split(u':');
    // A key such as "ID:12" splits into one piece and so names no kind.
    if (pieces.size() < 2 || pieces[1].trimmed().isEmpty())
        return AllKinds;
    const double value = ListViewHandling::leading_Number(pieces[1]);
    if (value < -2147483648.0 || value > 2147483647.0)
        return AllKinds;
    return static_cast<int>(value);
}

} // namespace Keyhold::AccountKey
