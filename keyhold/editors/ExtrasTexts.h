/*
 * Gives names to the numbers by which the translated texts of one editor tab are looked up. The
 * constants hold no wording themselves: FieldsSection passes one to the editor host's translate()
 * and gets back the text for a heading, button or prompt. Since the number is the link between
 * code and text, changing a value here without moving the text with it would show another wording.
 */
#pragma once

// Text numbers of the editor's Extras tab: custom fields, the two-factor secret and
// attachments. The main window's texts of two-factor codes follow them in app/Texts.h.
namespace Keyhold::ExtrasTexts {

inline constexpr int TextExtrasTab = 1400;
inline constexpr int TextCustomFields = 1401;
inline constexpr int TextFieldName = 1402;
inline constexpr int TextFieldValue = 1403;
inline constexpr int TextProtected = 1404;
inline constexpr int TextAdd = 1405;
inline constexpr int TextRename = 1406;
inline constexpr int TextRemove = 1407;
inline constexpr int TextShow = 1408;
inline constexpr int TextCopy = 1409;
inline constexpr int TextTwoFactorCode = 1410;
inline constexpr int TextEnterSecret = 1411;
inline constexpr int TextScanPicture = 1412;
inline constexpr int TextSecretPrompt = 1413;
inline constexpr int TextSecretTitle = 1414;
inline constexpr int TextPictureTitle = 1415;
inline constexpr int TextPictureFilter = 1416;
inline constexpr int TextNoTwoFactor = 1417;
inline constexpr int TextSecondsLeft = 1418; // %1: the seconds
inline constexpr int TextAttachments = 1419;
inline constexpr int TextAddFromFile = 1420;
inline constexpr int TextSaveToFile = 1421;
inline constexpr int TextSize = 1422;
// The question in the box that asks for a name, both when a field is added and when it is renamed;
// TextFieldName is the heading of the table column.
inline constexpr int TextFieldNamePrompt = 1423;
inline constexpr int TextFieldValuePrompt = 1424;
inline constexpr int TextFieldTitle = 1425;
inline constexpr int TextEmptyFieldName = 1426;
inline constexpr int TextDuplicateFieldName = 1427;
inline constexpr int TextNotOtpAuth = 1428;
inline constexpr int TextHotpNotSupported = 1429;
inline constexpr int TextSecretNotBase32 = 1430;
inline constexpr int TextNoSecret = 1431;
inline constexpr int TextDigitsOutOfRange = 1432;
inline constexpr int TextUnknownAlgorithm = 1433;
inline constexpr int TextPeriodOutOfRange = 1434;
inline constexpr int TextBadAddress = 1435;
inline constexpr int TextNoQrCode = 1436;
inline constexpr int TextQrNotOtpAuth = 1437;
inline constexpr int TextPictureUnreadable = 1438;
inline constexpr int TextPictureTooLarge = 1439;
inline constexpr int TextAttachmentTooBig = 1440; // %1: the limit
inline constexpr int TextFileUnreadable = 1441;
inline constexpr int TextFileUnwritable = 1442;
inline constexpr int TextExtrasOverLimits = 1443;
inline constexpr int TextAllFiles = 1444;
// Leaves 1445 to 1448 without a name here, so the numbering can't be continued blindly from the
// line above.
inline constexpr int TextReadingPicture = 1449;

} // namespace Keyhold::ExtrasTexts
