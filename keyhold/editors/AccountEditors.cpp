#include "AccountEditors.h"

#include "AccountEditor.h"
#include "EditorHost.h"
#include "KindLayout.h"

namespace Keyhold {

AccountEditors::AccountEditors(EditorHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
}

AccountEditors::~AccountEditors()
{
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
    if (!slot)
        slot = new AccountEditor(*layout, m_host, m_host.ownerWindow());
    return slot.data();
}

AccountEditor *AccountEditors::showNew(int kind)
{
    AccountEditor *editor = load(kind);
    if (!editor)
        return nullptr;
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
    editor->Populate(id, leaveIdEmpty);
    editor->show();
    editor->raise();
    editor->activateWindow();
    return editor;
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
        if (editor && editor->heldID() > 0)
            editor->setHeldID(newID(editor->heldID()));
    }
}

} // namespace Keyhold
