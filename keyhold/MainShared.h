#pragma once

#include <qx_kh/Kinds.h>

#include <QString>

#include <string>

// Small helpers that the main window's source files share.
namespace Keyhold::MainShared {

// The kind number that stands for every kind.
inline constexpr int AllKinds = 99;
inline constexpr const char *NoFileOpen = "Please create or open a new passwords file";

inline QX_KH::Accounts toKind(int kind)
{
    return static_cast<QX_KH::Accounts>(kind);
}

inline QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}

// Menu captions treat "&" as the access key; a path or an address shows it as it is.
inline QString literalCaption(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}

} // namespace Keyhold::MainShared
