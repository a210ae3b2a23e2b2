#pragma once

#include <qx_kh/Kinds.h>

#include <QString>

#include <string>

// Text numbers and small helpers that the parts of the main window share.
namespace Keyhold::Texts {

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

// Texts of a password file that other programs change: reloads, merges, conflict copies.
inline constexpr int TextReloaded = 1200;
inline constexpr int TextWillMerge = 1201;
inline constexpr int TextPasswordChangedReload = 1202;
inline constexpr int TextPasswordChangedMerge = 1203;
inline constexpr int TextWrongPasswordKept = 1204;
inline constexpr int TextGoneSaveAs = 1205;
inline constexpr int TextForeignSaveAs = 1206;
inline constexpr int TextKeptChanging = 1207;
inline constexpr int TextMergedHead = 1208;
inline constexpr int TextMergedAdded = 1209;
inline constexpr int TextMergedUpdated = 1210;
inline constexpr int TextMergedDeleted = 1211;
inline constexpr int TextMergedRestored = 1212;
inline constexpr int TextMergedConflicts = 1213;
inline constexpr int TextConflictWord = 1214;
inline constexpr int TextCopiesFound = 1215;
inline constexpr int TextCopiesQuestion = 1216;
inline constexpr int TextCopyPassword = 1217;
inline constexpr int TextCopyLeftAlone = 1218;
inline constexpr int TextCopiesTrashed = 1219;
inline constexpr int TextSyncTitle = 1220;
inline constexpr int TextGoneNotice = 1221;
inline constexpr int TextForeignNotice = 1222;
inline constexpr int TextSaveAsTitle = 1223;
inline constexpr int TextCopyNotTrashed = 1224;
// Texts of a file's key derivation costs, and of a derivation under way.
inline constexpr int TextCostlyQuestion = 1225;
inline constexpr int TextCostlyLeftAlone = 1226;
inline constexpr int TextCheapCosts = 1227;
inline constexpr int TextWorking = 1228;

// Texts of the Secret Service: Keyhold as the desktop's store of passwords for other
// programs (secrets/). 1514 and 1515 are the editors' (editors/SecretServiceMark.h).
inline constexpr int TextServiceStarted = 1500;
inline constexpr int TextServiceNameTaken = 1501;
inline constexpr int TextServiceNameTakenUnknown = 1502;
inline constexpr int TextServiceNoBus = 1503;
inline constexpr int TextServiceRefused = 1504;
inline constexpr int TextServiceStopped = 1505;
inline constexpr int TextAccessQuestion = 1506;
inline constexpr int TextAccessTitle = 1507;
inline constexpr int TextAccessAllow = 1508;
inline constexpr int TextAccessDeny = 1509;
inline constexpr int TextUnlockAsked = 1510;
inline constexpr int TextItemFallbackName = 1511;
inline constexpr int TextClientChangeUnsaved = 1512;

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

} // namespace Keyhold::Texts
