#pragma once

#include "accounts/AccountCommands.h"
#include "app/IniAccess.h"
#include "app/Main.h"
#include "file/AutoLock.h"
#include "file/FileSession.h"
#include "file/InputPassword.h"
#include "list/AccountList.h"
#include "secrets/SecretServiceHost.h"

#include <kh_common/ScriptedPlatform.h>
#include <kh_common/SharedForm.h>
#include <qx_kh/KH.h>
#include <qx_language/Main.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace Keyhold::Testing {

// Removes every settings file the program writes, so each test starts as a first start.
void clearSettings();

// The texts the pop-up host is showing, oldest first.
QStringList popUpTexts(const SharedForm &popups);

// A password file of our own in a private folder, with the given accounts.
struct AccountSpec {
    int kind;
    const char *description;
    const char *name;
    const char *secret = "";
    const char *url = "";
};
QString makePasswordFile(const QString &folder, const QString &name, const std::string &password,
                         std::initializer_list<AccountSpec> accounts);

// One main window with its program-wide objects and the Secret Service beside it (off, as
// the setting starts), a scripted platform and a clean configuration folder; start() runs
// the start-up steps.
class MainFixture : public ::testing::Test {
protected:
    MainFixture();
    ~MainFixture() override;

    void start();
    // Types into the master password dialog and confirms.
    void typePassword(const QString &password);
    QAction *action(const char *name) const;
    QString T(int index) const;
    // The ID of the open file's account of that account name; 0 when none has it.
    int32_t idOf(const std::string &name);

    QTemporaryDir folder;
    QX_KH::KH store;
    QX_Language::Main translator;
    IniAccess ini;
    SharedForm popups;
    ScriptedPlatform platform;
    std::unique_ptr<Main> main;
    // On the bus that secretsBus gives, and on none without it.
    std::unique_ptr<SecretServiceHost> secrets;
    std::function<QDBusConnection()> secretsBus;
    bool ended = false;
};

} // namespace Keyhold::Testing
