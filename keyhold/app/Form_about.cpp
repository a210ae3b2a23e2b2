/*
 * Builds the about box in code and opens its two addresses. The constructor fills the labels, has
 * the host translate them, then fixes the size and position. Both address labels send their mouse
 * events through eventFilter, which hands the address to Funzioni::open_Address together with the
 * host's platform.
 */
#include "app/Form_about.h"

#include "app/Funzioni.h"
#include "app/Identity.h"

#include <editors/EditorHost.h>

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace Keyhold {
namespace {

QLabel *addLabel(QWidget *parent, QVBoxLayout *layout, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return label;
}

} // namespace

Form_about::Form_about(EditorHost &host, QWidget *owner)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_host(host)
{
    // Closing also deletes the window, so a pointer kept elsewhere must not be used after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("Form_about"));
    setWindowTitle(QStringLiteral("About"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto *layout = new QVBoxLayout(this);
    QLabel *product = addLabel(this, layout, "Label_Product", QString::fromLatin1(Identity::ProductName));
    QFont big = product->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    product->setFont(big);
    m_version = addLabel(this, layout, "Label_Version", QString());
    addLabel(this, layout, "Label_DevelopedBy", QStringLiteral("Developed by:"));
    m_web = addLabel(this, layout, "Label_WebAddress", QString::fromLatin1(Identity::WebAddress));
    m_web->setToolTip(QStringLiteral("Click here to open web site"));
    m_mail = addLabel(this, layout, "Label_Email", QString::fromLatin1(Identity::Email));
    m_mail->setToolTip(QStringLiteral("Click here to send us an email"));
    for (QLabel *link : {m_web, m_mail}) {
        link->setCursor(Qt::PointingHandCursor);
        link->setStyleSheet(QStringLiteral("color: #0000c0; text-decoration: underline;"));
        link->installEventFilter(this);
    }
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("Command_ok"));
    layout->addWidget(m_ok, 0, Qt::AlignCenter);
    // This is no QDialog, so Return only reaches the button while it has the focus, and a push
    // button answers Return only as a default or auto-default one.
    m_ok->setAutoDefault(true);
    m_ok->setDefault(true);
    m_ok->setFocus();
    connect(m_ok, &QPushButton::clicked, this, &QWidget::close);

    m_host.translateWindow(*this);
    // Set after translateWindow, because this caption is composed (text 79, a space, 4.0.19) and
    // the window's translation must not replace it.
    m_version->setText(m_host.translate(79) + u' ' + Identity::versionText());

    adjustSize();
    // Only the width has a minimum: 240 x 210 becomes 300 x 210, while 340 x 210 stays.
    setFixedSize(size().expandedTo(QSize(300, 0)));
    // Centres on the free area of the owner's screen, not on the owner itself; without an owner
    // the window's own screen counts.
    const QRect area = (owner && owner->screen() ? owner->screen() : screen())->availableGeometry();
    move(area.center() - rect().center());
}

bool Form_about::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // The scheme is added here because normalize_Address rejects a bare mail address.
        if (watched == m_web)
            Funzioni::open_Address(m_host.platform(), QStringLiteral("http://") + QString::fromLatin1(Identity::WebAddress));
        else if (watched == m_mail)
            Funzioni::open_Address(m_host.platform(), QStringLiteral("mailto:") + QString::fromLatin1(Identity::Email));
    }
    return QWidget::eventFilter(watched, event);
}

void Form_about::keyPressEvent(QKeyEvent *event)
{
    // A plain QWidget does not close on Escape by itself; with a modifier held the key goes to the
    // base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace Keyhold
