#pragma once

#include <QObject>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>

namespace Keyhold {

class AccountEditor;
class EditorHost;

// The thirteen editor windows, one per kind, each loaded on first use and reused while
// it is open. The main window holds one of these; destroying it destroys the windows.
class AccountEditors : public QObject {
    Q_OBJECT
public:
    explicit AccountEditors(EditorHost &host, QObject *parent = nullptr);
    ~AccountEditors() override;

    // The open editor of a kind, loading it when it is not open; nullptr for no kind.
    AccountEditor *load(int kind);
    // The open editor of a kind, or nullptr.
    AccountEditor *opened(int kind) const;

    // Shows the editor of a kind for a new account; an open one comes to the front as it is.
    // Closing it, in any way, ends the main window's pending new account.
    AccountEditor *showNew(int kind);
    // Fills the editor of a kind with an account (a copy when leaveIdEmpty) and shows it.
    // An editor holding unsaved changes asks first and is only shown on No.
    AccountEditor *showAccount(int kind, int32_t id, bool leaveIdEmpty);

    // Closes every open editor; each asks about its unsaved typing first. The main window
    // calls this before it closes the file, so that an answer Yes still reaches the file.
    void closeAll();
    // Closes every open editor without a question: what can be stored is stored first.
    void closeAllUnattended();
    // After a save renumbered the accounts: each open editor that edits a stored account
    // takes its new ID (newID(old)); one whose account is gone (0) keeps the typing and
    // stores it as a new account.
    void follow_Renumbering(const std::function<int32_t(int32_t)> &newID);
    // After the file was read again with changes made elsewhere: each editor of a stored
    // account without unsaved typing shows that account as it is now, so that its Save
    // does not write the old texts back over those changes.
    void refresh_Untouched();

private:
    // The editor no longer holds a new account (closed, or filled with a stored one); when
    // no other editor does, the main window's pending new account ends.
    void letGoOfNew(AccountEditor &editor);

    EditorHost &m_host;
    std::array<QPointer<AccountEditor>, 13> m_editors;
};

} // namespace Keyhold
