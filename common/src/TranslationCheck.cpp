/*
 * Checks that the texts gathered from windows are translated and fit. The language file is read
 * into one set of texts per language; each shown text is then looked up in the set for its
 * language and compared with the English text under the same window and key. Failures are
 * non-fatal, so one run lists them all.
 */
#include <kh_common/TranslationCheck.h>

#include <qx_language/Admin.h>

#include <QFile>

#include <gtest/gtest.h>

namespace Keyhold {
namespace {

// Words that are the same in English and in some other language of the file.
const QStringList SameInEveryLanguage = {
    QStringLiteral("PIN"),         QStringLiteral("Email"),   QStringLiteral("IP"),        QStringLiteral("ID"),
    QStringLiteral("OK"),          QStringLiteral("Pop3"),    QStringLiteral("Smtp"),      QStringLiteral("Proxy"),
    QStringLiteral("News"),        QStringLiteral("Messenger"), QStringLiteral("Forum"),   QStringLiteral("Forums"),
    QStringLiteral("File"),        QStringLiteral("Bank"),    QStringLiteral("Name"),      QStringLiteral("Port"),
    QStringLiteral("Version"),     QStringLiteral("Date"),    QStringLiteral("Description"), QStringLiteral("Notes"),
    QStringLiteral("Expiration"),  QStringLiteral("Service"), QStringLiteral("Services"),  QStringLiteral("Type"),
};

// The words of a caption: no access key, no count after it ("Forums (3)").
QString wordsOf(QString text)
{
    // The digits and the closing bracket are optional, so "Forums (" is cut to "Forums" just as
    // "Forums (3)" is.
    static const QRegularExpression count(QStringLiteral("\\s*\\(\\d*\\)?$"));
    return text.remove(QRegularExpression(QStringLiteral("&(?!&)"))).remove(count);
}

QString withoutAccelerator(QString text)
{
    // Removes an ampersand not followed by another: "Sa&ve" becomes "Save", and the doubled one in
    // "R&&D" leaves a single "&".
    return text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

// A letter of any script counts; digits and punctuation alone do not.
bool hasWord(const QString &text)
{
    static const QRegularExpression letter(QStringLiteral("\\p{L}"));
    return text.contains(letter);
}

bool hasEntry(const std::set<QString> &entries, const QString &text)
{
    if (entries.contains(text))
        return true;
    // A counted caption: the entry, then the count.
    for (const QString &entry : entries) {
        // For "Forums (3)" the entry "Forums" leaves " (3)", which has no letter, and matches. The
        // entry "Forum" leaves "s (3)" and does not.
        if (text.startsWith(entry) && !hasWord(text.mid(entry.size())))
            return true;
    }
    return false;
}

} // namespace

// Texts are grouped by language name, and a text that occurs twice in a language is kept once.
std::map<QString, std::set<QString>> languageFileTexts(const QString &path)
{
    QX_Language::Admin admin;
    admin.load_LanguageFile(QFile::encodeName(path).toStdString());
    std::map<QString, std::set<QString>> entries;
    for (const QX_Language::Translations &t : admin.get_ConfigurationFile().Translations)
        entries[QString::fromStdString(t.Language.Name)].insert(QString::fromStdString(t.value));
    return entries;
}

void expectTranslated(const WindowTexts &windows, const WindowTexts &english, const std::set<QString> &entries,
                      bool isEnglish, const QRegularExpression &composed)
{
    EXPECT_EQ(windows.size(), english.size());
    for (const auto &[window, texts] : windows) {
        const auto inEnglish = english.find(window);
        for (const auto &[key, shown] : texts) {
            const std::string where = (window + u'.' + key + QStringLiteral(": ") + shown.text).toStdString();
            EXPECT_TRUE(shown.fits) << "cut: " << where;
            // The fit has been checked by now. Keys matched by composed, and windows without an
            // English counterpart, are excused from the translation checks only.
            if (inEnglish == english.end() || composed.match(key).hasMatch())
                continue;
            const auto original = inEnglish->second.find(key);
            // A symbol ("…") is no word to translate.
            if (original == inEnglish->second.end() || !hasWord(withoutAccelerator(shown.text)))
                continue;
            EXPECT_TRUE(hasEntry(entries, shown.text)) << "no entry: " << where;
            // Equality with English proves nothing for words spelled alike in both languages, so
            // those are exempt.
            if (!isEnglish && !SameInEveryLanguage.contains(wordsOf(shown.text))) {
                EXPECT_NE(shown.text, original->second.text) << "left in English: " << where;
            }
        }
    }
}

} // namespace Keyhold
