#pragma once

#include <qx_kh/Kinds.h>

#include <QString>

#include <string>

// Small helpers that the main window's source files share.
namespace Keyhold::MainShared {

// The kind number that stands for every kind.
inline constexpr int AllKinds = 99;

// Texts of the main window's own notices and titles.
inline constexpr int TextLocaleName = 1100;
inline constexpr int TextFirstKindName = 1101; // then one per kind, in kind order
inline constexpr int TextNewFileTitle = 1115;
inline constexpr int TextOpenFileTitle = 1116;
inline constexpr int TextFileFilter = 1117;
inline constexpr int TextNewFileAborted = 1118;
inline constexpr int TextNoFileOpen = 1119;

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
