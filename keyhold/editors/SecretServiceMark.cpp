#include "SecretServiceMark.h"

#include "AccountEditor.h"
#include "EditorHost.h"

namespace Keyhold {

SecretServiceMark::SecretServiceMark(AccountEditor &editor, EditorHost &host, QWidget *page)
    : QCheckBox(host.translate(TextCaption), page)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("Check_SecretService"));
    setToolTip(host.translate(TextToolTip));
    showMark();
    connect(&editor, &AccountEditor::extrasReplaced, this, &SecretServiceMark::showMark);
    connect(this, &QCheckBox::clicked, this, [this](bool on) {
        QX_KH::AccountExtras extras = m_editor.extras();
        extras.SecretService = on;
        m_editor.setExtras(std::move(extras));
    });
}

void SecretServiceMark::showMark()
{
    setChecked(m_editor.extras().SecretService);
}

} // namespace Keyhold
