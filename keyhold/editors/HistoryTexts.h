#pragma once

// Texts of the account editors' History tab (messages of the language file). The main
// window's own texts of this range (1325 on) are in keyhold/app/Texts.h.
namespace Keyhold::HistoryTexts {

inline constexpr int TextHistoryTab = 1300;
inline constexpr int TextNoHistory = 1301;
inline constexpr int TextStoredColumn = 1302;
inline constexpr int TextChangedColumn = 1303;
inline constexpr int TextShowSecret = 1304;
inline constexpr int TextHideSecret = 1305;
inline constexpr int TextCopySecret = 1306;
inline constexpr int TextRestoreVersion = 1307;
inline constexpr int TextRestoreQuestion = 1308;
inline constexpr int TextRestoreTitle = 1309;
inline constexpr int TextOtherKind = 1310;
inline constexpr int TextNotRestored = 1311;
inline constexpr int TextRestored = 1312;
// The parts of an account that are no box of the editor.
inline constexpr int TextPartKind = 1313;
inline constexpr int TextPartModified = 1314;
inline constexpr int TextPartField = 1315;
inline constexpr int TextPartTwoFactor = 1316;
inline constexpr int TextPartAttachment = 1317;
inline constexpr int TextPartAutoType = 1318;
inline constexpr int TextPartSecretService = 1319;
inline constexpr int TextNoChange = 1320;

} // namespace Keyhold::HistoryTexts
