/*
 * Stands in for the main window so that editor tests run against a real password store without a
 * user. The constructor creates the password file, addAccount fills the store, and what an editor
 * asks of its host ends up in public counters and lists that a test reads or resets. After closing
 * editors a test calls flushDeletes, so that they are gone before it goes on.
 */
#pragma once

#include "editors/EditorHost.h"

#include <kh_common/ScriptedPlatform.h>
#include <qx_kh/KH.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace Keyhold {

// A main window for the editors: a real store on a fresh password file in a private
// folder, the scripted platform, texts that name their index, and a record of every call.
class FakeHost : public EditorHost {
public:
    struct PopUp {
        QString message;
        int kind;
    };

    FakeHost()
    {
        path = dir.filePath(QStringLiteral("test.kh")).toStdString();
        // A constructor cannot use ASSERT, so the outcome is kept here and the fixture asserts it
        // in SetUp, before a test body runs.
        created = kh.create_KHFile(path, "master password");
    }

    QX_KH::KH &store() override { return kh; }
    Platform &platform() override { return scripted; }
    QWidget *ownerWindow() override { return &owner; }
    QString translate(int index) override
    {
        // An index without an entry in texts gives its own number: translate(924) is "T924", which
        // tells a test which text was asked for.
        const auto given = texts.find(index);
        return given != texts.end() ? given->second : QStringLiteral("T%1").arg(index);
    }
    void translateWindow(QWidget &) override { ++translatedWindows; }
    QString languageUsed() override { return QStringLiteral("English"); }
    void showPopUpMessage(const QString &message, int secs, int kind) override
    {
        popUps.push_back({message, kind});
        lastSecs = secs;
    }
    void copySecret(const QString &secret, const QString &accountName) override
    {
        copiedSecrets.push_back(secret);
        // Shared with copyTwoFactorCode, so it holds the name from the latest copy of either sort.
        copiedFor = accountName;
    }
    void copyTwoFactorCode(const QString &code, const QString &accountName) override
    {
        copiedCodes.push_back(code);
        copiedFor = accountName;
    }
    QString hiddenChar() override { return mask; }
    void setHiddenChar(const QString &value) override { mask = value; }
    int lastType() override { return 99; }
    void set_Modified(bool value) override { modified = value; }
    void set_UndoNew() override
    {
        ++undoNewCalls;
        pendingNew = false;
    }
    void ListAccounts(int limitedTo) override { listedKinds.push_back(limitedTo); }
    void UpdateBar() override { ++barUpdates; }
    bool PendingNew() const override { return pendingNew; }

    QStringList popUpTexts() const
    {
        QStringList texts;
        for (const PopUp &p : popUps)
            texts << p.message;
        return texts;
    }

    // Texts a test gives in place of "T<index>", such as one with a place for a number.
    std::map<int, QString> texts;
    // Declared ahead of the store and so destroyed after it: the folder, which Qt removes with its
    // contents, outlives the store that works in it.
    QTemporaryDir dir;
    std::string path;
    QX_KH::KH kh;
    bool created = false;
    ScriptedPlatform scripted;
    QWidget owner;
    QString mask = QStringLiteral("#");
    std::vector<PopUp> popUps;
    int lastSecs = 0;
    int translatedWindows = 0;
    bool modified = false;
    int undoNewCalls = 0;
    bool pendingNew = false;
    std::vector<int> listedKinds;
    QStringList copiedSecrets;
    QStringList copiedCodes;
    QString copiedFor;
    int barUpdates = 0;
};

// Lets closed editors (deleted later by Qt) actually go.
inline void flushDeletes()
{
    // The null receiver takes in all objects of this thread, while the event type leaves other
    // posted events in the queue.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline int32_t addAccount(FakeHost &host, int kind, const std::string &name, const std::string &secret)
{
    QX_KH::Account account{};
    account.Type = static_cast<QX_KH::Accounts>(kind);
    account.Common.Description = "stored " + name;
    account.Common.Credentials.AccountName = name;
    account.Common.Credentials.SecretCode = secret;
    // ASSERT needs a function that returns nothing, so a failed store is reported here and the ID
    // is still returned.
    EXPECT_TRUE(host.kh.set_Account(account));
    return account.Common.ID;
}

inline std::vector<QX_KH::Account> allAccounts(FakeHost &host)
{
    std::vector<QX_KH::Account> accounts;
    host.kh.get_Accounts(accounts, QX_KH::Accounts::nd);
    return accounts;
}

} // namespace Keyhold
