#pragma once

#include <QPoint>
#include <QString>

#include <ostream>

// Readable GoogleTest output for the Qt values that tests compare.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QPoint &point, std::ostream *out)
{
    *out << '(' << point.x() << ", " << point.y() << ')';
}
