#pragma once

#include <qx_kh/Kinds.h>

#include <QString>

#include <functional>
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
// Texts of merges with a file that is not a copy of the open one, and of the merge summary.
inline constexpr int TextOtherFileQuestion = 1350;
inline constexpr int TextForeignCopyQuestion = 1351;
inline constexpr int TextMergedCombined = 1352;
inline constexpr int TextMergedKeptNewer = 1353;
inline constexpr int TextOtherFileSaveAs = 1354;
inline constexpr int TextOtherFileNotice = 1355;

// Texts of an import: the accounts it skips as already in the file, and the texts that it
// writes into the accounts it makes.
inline constexpr int TextImportDuplicates = 1450;
inline constexpr int TextImportedWithDuplicates = 1451;
inline constexpr int TextNotesAttached = 1452;
inline constexpr int TextNotesFileName = 1453;
inline constexpr int TextUnnamedField = 1454;

// The kind's name in the user's language; the number for a value that is no kind.
inline QString kindName(QX_KH::Accounts kind, const std::function<QString(int)> &translate)
{
    if (QX_KH::findKind(kind) == nullptr)
        return QString::number(static_cast<int>(kind));
    return translate(TextFirstKindName + static_cast<int>(kind));
}

// Texts of the recently deleted accounts (1300 to 1324 are the editors' History tab's,
// editors/HistoryTexts.h).
inline constexpr int TextDeletedColumn = 1325;
inline constexpr int TextNoDeleted = 1326;
inline constexpr int TextPurgeQuestion = 1327;
inline constexpr int TextEmptyQuestion = 1328;
inline constexpr int TextDeletedTitle = 1329;
inline constexpr int TextUndeleted = 1330;
inline constexpr int TextNotUndeleted = 1331;
// Texts of the automatic lock's recovery file.
inline constexpr int TextRecoveryWritten = 1332;
inline constexpr int TextRecoveryFailed = 1333;
inline constexpr int TextRecoveryQuestion = 1334;
inline constexpr int TextRecoveryTitle = 1335;
inline constexpr int TextRecoveryLeftAlone = 1336;
inline constexpr int TextRecoveryMerged = 1337;
inline constexpr int TextRecoveryNothingNew = 1338;
// The main list's column captions, which other lists of accounts share.
inline constexpr int TextTypeColumn = 14;
inline constexpr int TextDescriptionColumn = 16;
inline constexpr int TextAccountNameColumn = 18;
// Texts of the selected account's two-factor code in the main window (1400 to 1444 and
// 1449 are the editor's Extras tab: editors/ExtrasTexts.h).
inline constexpr int TextCopyTwoFactor = 1445;
inline constexpr int TextTwoFactorCopied = 1446; // %1: the account name
inline constexpr int TextTwoFactorPanel = 1447;  // %1: the code, %2: its seconds left
inline constexpr int TextNoTwoFactorSecret = 1448;

// Texts of auto-type (the editor's sequence box and the refusals of a sequence are in
// keyhold/editors/SequenceMessages.h). Why it cannot work here:
inline constexpr int TextAutoTypeNeedsX11 = 1600;
inline constexpr int TextAutoTypeCannotConnect = 1601;
inline constexpr int TextAutoTypeNoXTest = 1602;
inline constexpr int TextAutoTypeConnectionLost = 1603;
// The global shortcut (%1: the combination).
inline constexpr int TextShortcutHeld = 1604;
inline constexpr int TextShortcutNoSuchKey = 1605;
inline constexpr int TextShortcutInvalid = 1606;
// Where to type, and what.
inline constexpr int TextNoAccountMatches = 1607; // %1: the window's title
inline constexpr int TextNoTargetWindow = 1608;
inline constexpr int TextNoWindowActive = 1609;
inline constexpr int TextNoFileToOpen = 1610;
inline constexpr int TextAccountGone = 1611;
inline constexpr int TextNoTwoFactor = 1612;
inline constexpr int TextTwoFactorUnreadable = 1613;
inline constexpr int TextValueNotText = 1614;
inline constexpr int TextStoredSequenceBad = 1615; // %1: the refusal
// How a typing run ended when it did not complete.
inline constexpr int TextTargetGone = 1616;
inline constexpr int TextTargetChanged = 1617;
inline constexpr int TextTargetNotActivated = 1618;
inline constexpr int TextModifiersHeld = 1619;
// 1620 to 1632: keyhold/editors/SequenceMessages.h.
inline constexpr int TextUntypable = 1640;
// The shortcut dialog's findings.
inline constexpr int TextShortcutNeedsModifier = 1641;
inline constexpr int TextShortcutTakenElsewhere = 1642; // %1: the combination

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
