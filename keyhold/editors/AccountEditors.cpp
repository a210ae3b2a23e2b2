/*
 * Keeps one editor window per kind in a slot that empties itself when the window is destroyed.
 * Both show methods get their window from load, which creates it on demand, and then bring it to
 * the front. Filling a window with a stored account, or closing it, ends its claim on the pending
 * new account, and the host is told when no window has such a claim left.
 */
#include "AccountEditors.h"

#include "AccountEditor.h"
#include "EditorHost.h"
#include "KindLayout.h"

#include <kh_common/WindowPlacement.h>

namespace Keyhold {

AccountEditors::AccountEditors(EditorHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
}

AccountEditors::~AccountEditors()
{
    // The windows are created with the host's owner window rather than this object, so they are
    // deleted by hand; an empty slot holds null, which delete ignores.
    for (auto &editor : m_editors)
        delete editor.data();
}

AccountEditor *AccountEditors::opened(int kind) const
{
    if (!kindLayout(kind))
        return nullptr;
    return m_editors[static_cast<std::size_t>(kind)].data();
}

AccountEditor *AccountEditors::load(int kind)
{
    const KindLayout *layout = kindLayout(kind);
    if (!layout)
        return nullptr;
    auto &slot = m_editors[static_cast<std::size_t>(kind)];
    if (!slot) {
        slot = new AccountEditor(*layout, m_host, m_host.ownerWindow());
        connect(slot.data(), &AccountEditor::closing, this, [this](AccountEditor *editor) { letGoOfNew(*editor); });
    }
    return slot.data();
}

AccountEditor *AccountEditors::showNew(int kind)
{
    AccountEditor *editor = load(kind);
    if (!editor)
        return nullptr;
    editor->setHoldsNew(true);
    placeOverOwner(*editor, m_host.ownerWindow());
    editor->show();
    editor->raise();
    editor->activateWindow();
    return editor;
}

AccountEditor *AccountEditors::showAccount(int kind, int32_t id, bool leaveIdEmpty)
{
    AccountEditor *editor = load(kind);
    if (!editor)
        return nullptr;
    // Unsaved changes are never overwritten unasked; a save that fails keeps the window as it is.
    if (editor->mayRefill()) {
        editor->Populate(id, leaveIdEmpty);
        letGoOfNew(*editor);
    }
    placeOverOwner(*editor, m_host.ownerWindow());
    editor->show();
    editor->raise();
    editor->activateWindow();
    return editor;
}

void AccountEditors::letGoOfNew(AccountEditor &editor)
{
    if (!editor.holdsNew())
        return;
    // Cleared before the loop, so that this editor does not count itself among those still holding
    // a new account.
    editor.setHoldsNew(false);
    for (const auto &other : m_editors) {
        if (other && other->holdsNew())
            return;
    }
    if (m_host.PendingNew())
        m_host.set_UndoNew();
}

void AccountEditors::closeAll()
{
    for (auto &editor : m_editors) {
        if (editor)
            editor->close();
    }
}

void AccountEditors::closeAllUnattended()
{
    for (auto &editor : m_editors) {
        if (editor)
            editor->closeUnattended();
    }
}

void AccountEditors::follow_Renumbering(const std::function<int32_t(int32_t)> &newID)
{
    for (auto &editor : m_editors) {
        // An editor set to 0 by one renumbering fails this test in the next one and in
        // refresh_Untouched, so neither touches it again.
        if (editor && editor->heldID() > 0)
            editor->setHeldID(newID(editor->heldID()));
    }
}

void AccountEditors::refresh_Untouched()
{
    for (auto &editor : m_editors) {
        if (editor && editor->heldID() > 0 && !editor->IsChanged())
            editor->Populate(editor->heldID(), false);
    }
}

} // namespace Keyhold
