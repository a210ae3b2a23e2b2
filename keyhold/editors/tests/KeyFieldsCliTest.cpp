// The key fields as the editor captions them are the key fields as kh-cli names them:
// typed into the editor's boxes, read back through the real kh-cli.
#include "FakeHost.h"
#include "editors/AccountEditor.h"
#include "editors/AccountEditors.h"

#include <QLabel>
#include <QProcess>

#include <gtest/gtest.h>

namespace Keyhold {
namespace {

QString runCli(const QStringList &arguments, const QByteArray &input)
{
    QProcess cli;
    cli.start(QStringLiteral(KH_CLI_PATH), arguments);
    cli.write(input);
    // Ends the input, so a program that reads to the end of it does not wait for more.
    cli.closeWriteChannel();
    // The limit is in milliseconds, so kh-cli has two minutes to finish.
    EXPECT_TRUE(cli.waitForFinished(120000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    return QString::fromUtf8(cli.readAllStandardOutput());
}

TEST(KeyFieldsCli, WhatTheEditorCallsThePrivateKeyIsKhCliPrivateKeyAndSecret)
{
    FakeHost host;
    ASSERT_TRUE(host.created);
    AccountEditors editors{host};
    AccountEditor *editor = editors.showNew(static_cast<int>(QX_KH::Accounts::Misc));
    ASSERT_NE(editor, nullptr);

    // Type into the boxes by their captions, as a user would.
    const std::pair<QString, QString> typed[] = {
        {QStringLiteral("Account name"), QStringLiteral("keys")},
        {QStringLiteral("Private key"), QStringLiteral("typed-as-private")},
        {QStringLiteral("Public key"), QStringLiteral("typed-as-public")},
    };
    for (const auto &[caption, text] : typed) {
        bool found = false;
        // The box is found by its caption and not by a fixed index, so the text goes where a user
        // reading the captions would type it. An index counts only if it has both a label and a
        // text box.
        for (int index = 0; index <= 99 && !found; ++index) {
            const QLabel *label = editor->label(index);
            if (label && editor->textBox(index) && label->text() == caption) {
                editor->setBoxText(index, text);
                found = true;
            }
        }
        ASSERT_TRUE(found) << caption.toStdString();
    }
    ASSERT_TRUE(editor->save());
    // kh-cli is a separate process that sees only the file, so the account must go from the editor
    // to the store and from there to disk before the first run.
    ASSERT_TRUE(host.kh.save_KHFile());
    const QString file = QString::fromStdString(host.path);

    const QString masked = runCli({QStringLiteral("show"), file, QStringLiteral("1")}, "master password\n");
    EXPECT_TRUE(masked.contains(QStringLiteral("Private key: ********\n"))) << masked.toStdString();
    EXPECT_TRUE(masked.contains(QStringLiteral("Public key: typed-as-public\n"))) << masked.toStdString();
    // Searches the whole output, so the private text may not turn up under another caption either.
    // Had the two keys been swapped on the way, it would stand unmasked after "Public key".
    EXPECT_FALSE(masked.contains(QStringLiteral("typed-as-private")));

    const QString shown =
        runCli({QStringLiteral("show"), file, QStringLiteral("1"), QStringLiteral("--show-secret")}, "master password\n");
    // Shows that the stars in the first run stood for the very text typed into the box captioned
    // "Private key".
    EXPECT_TRUE(shown.contains(QStringLiteral("Private key: typed-as-private\n"))) << shown.toStdString();
    editors.closeAll();
}

} // namespace
} // namespace Keyhold
