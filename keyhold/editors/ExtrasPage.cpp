#include "ExtrasPage.h"

#include "AccountEditor.h"
#include "AttachmentsSection.h"
#include "EditorHost.h"
#include "ExtrasTexts.h"
#include "ExtrasWidgets.h"
#include "FieldsSection.h"
#include "TwoFactorSection.h"

#include <kh_common/SharedForm.h>
#include <qx_kh/Extras.h>

#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Keyhold {

using namespace ExtrasTexts;

ExtrasPage::ExtrasPage(AccountEditor &editor, EditorHost &host, QTabWidget &tabs)
    : QWidget(&tabs)
    , m_editor(editor)
    , m_host(host)
{
    setObjectName(QStringLiteral("Tab_Extras"));
    // The page scrolls rather than making every editor as tall as its three parts.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("Extras_Scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    auto *content = new QWidget(m_scroll);
    content->setObjectName(QStringLiteral("Extras_Content"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(4, 4, 4, 4);
    m_fields = new FieldsSection(*this, *content);
    m_twoFactor = new TwoFactorSection(*this, *content);
    m_attachments = new AttachmentsSection(*this, *content);
    for (QWidget *part : std::initializer_list<QWidget *>{m_fields, m_twoFactor, m_attachments})
        column->addWidget(part);
    m_scroll->setWidget(content);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(m_scroll);
    tabs.addTab(this, host.translate(TextExtrasTab));

    connect(&editor, &AccountEditor::extrasReplaced, this, [this] { showExtras(true); });
    showExtras(false);
}

ExtrasPage::~ExtrasPage() = default;

const QX_KH::AccountExtras &ExtrasPage::extras() const
{
    return m_editor.extras();
}

QString ExtrasPage::accountName() const
{
    const QString name = m_editor.boxText(0).trimmed();
    return name.isEmpty() ? m_editor.boxText(99).trimmed() : name;
}

std::string ExtrasPage::description() const
{
    return m_editor.boxText(99).toStdString();
}

std::string ExtrasPage::name() const
{
    return m_editor.boxText(0).toStdString();
}

void ExtrasPage::warn(const QString &message)
{
    m_host.showPopUpMessage(message, PopUpSecs, PopUpWarning);
}

bool ExtrasPage::apply(QX_KH::AccountExtras extras)
{
    bool taken = false;
    // The same secret read again, a name left as it was: nothing changes, nothing to save.
    if (QX_KH::sameExtras(extras, m_editor.extras())) {
        taken = true;
    } else {
        switch (QX_KH::checkExtras(extras)) {
        case QX_KH::ExtrasCheck::Fine:
            m_editor.setExtras(std::move(extras));
            taken = true;
            break;
        case QX_KH::ExtrasCheck::EmptyFieldName:
            warn(m_host.translate(TextEmptyFieldName));
            break;
        case QX_KH::ExtrasCheck::DuplicateFieldName:
            warn(m_host.translate(TextDuplicateFieldName));
            break;
        case QX_KH::ExtrasCheck::AttachmentTooBig:
            warn(m_host.translate(TextAttachmentTooBig).arg(ExtrasWidgets::dataSize(QX_KH::MaxAttachmentBytes)));
            break;
        default:
            warn(m_host.translate(TextExtrasOverLimits));
            break;
        }
    }
    // Either way: a protect mark that the user clicked and that was refused goes back.
    showExtras(false);
    return taken;
}

void ExtrasPage::showExtras(bool anotherAccount)
{
    m_fields->showExtras(anotherAccount);
    m_twoFactor->showExtras(anotherAccount);
    m_attachments->showExtras();
    if (isVisible())
        growToShowAll();
}

void ExtrasPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_grownFor = 0;
    growToShowAll();
}

void ExtrasPage::growToShowAll()
{
    // The window grows (never shrinks) to show the three parts without scrolling, as far as
    // the screen allows, once for what they hold: a window that the user made smaller again
    // stays so until more comes or the tab is shown anew.
    QWidget *window = this->window();
    const int wanted = m_scroll->widget()->minimumSizeHint().height();
    const int missing = wanted - m_scroll->viewport()->height();
    if (missing <= 0 || window == this || wanted <= m_grownFor)
        return;
    m_grownFor = wanted;
    int height = window->height() + missing;
    if (const QScreen *screen = window->screen())
        height = std::min(height, screen->availableGeometry().height()
                                      - (window->frameGeometry().height() - window->height()));
    if (height > window->height())
        window->resize(window->width(), height);
}

} // namespace Keyhold
