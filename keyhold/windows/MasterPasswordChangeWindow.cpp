#include "windows/MasterPasswordChangeWindow.h"

#include "app/ProgramObjects.h"
#include "app/Texts.h"
#include "file/KeyWork.h"

#include <kh_common/Platform.h>
#include <kh_common/SharedForm.h>
#include <kh_common/StrengthMeter.h>
#include <qx_kh/KH.h>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace Keyhold {

namespace {

// Input beyond 256 characters is cut, which still leaves room for the longest generated password
// of 100.
QLineEdit *passwordBox(QWidget *parent, const char *name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEchoMode(QLineEdit::Password);
    box->setMaxLength(256);
    return box;
}

void wipeBox(QLineEdit &box)
{
    // Overwrite what the box holds before it is let go.
    box.setText(QString(box.text().size(), u'\0'));
    box.clear();
}

} // namespace

// The program objects are held by reference and must outlive the window; the steps are moved in
// and belong to it.
MasterPasswordChangeWindow::MasterPasswordChangeWindow(ProgramObjects &objects, QWidget &owner,
                                                       MasterPasswordChangeSteps steps)
    : QDialog(&owner), objects_(objects), change_(std::move(steps))
{
    setObjectName(QStringLiteral("ChangeMasterPassword"));
    // Closing deletes the window, so its pointer must not be used after accept() or reject().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(objects_.translate(1037));
    auto *column = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    current_ = passwordBox(this, "Text_current");
    first_ = passwordBox(this, "Text_new");
    second_ = passwordBox(this, "Text_again");
    form->addRow(objects_.translate(1038), current_);

    auto *newRow = new QHBoxLayout;
    newRow->addWidget(first_, 1);
    auto *generator = new QToolButton(this);
    generator->setObjectName(QStringLiteral("Command_GeneneratePassword"));
    generator->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    generator->setToolTip(objects_.translate(1048));
    generator->setPopupMode(QToolButton::MenuButtonPopup);
    auto *lengths = new QMenu(generator);
    constexpr int Lengths[] = {10, 15, 20, 30, 50, 100};
    // Menu texts run in step with the lengths: i = 2 shows text 653 and generates 20 characters.
    // The length is captured by value because the action fires after the loop has ended.
    for (int i = 0; i < 6; ++i) {
        const int length = Lengths[i];
        connect(lengths->addAction(objects_.translate(651 + i)), &QAction::triggered, this, [this, length] { generate(length); });
    }
    generator->setMenu(lengths);
    connect(generator, &QToolButton::clicked, this, [this] { generate(10); });
    newRow->addWidget(generator);
    form->addRow(objects_.translate(1039), newRow);
    meter_ = new StrengthMeter(this);
    meter_->setObjectName(QStringLiteral("ARProgressBar_password"));
    form->addRow(QString(), meter_);
    form->addRow(objects_.translate(1040), second_);
    column->addLayout(form);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(objects_.translate(1044), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("Command_OK"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(objects_.translate(1031), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Command_Cancel"));
    column->addWidget(buttons);

    // Generated passwords reach the meter this way too, since setText() emits textChanged.
    connect(first_, &QLineEdit::textChanged, meter_, &StrengthMeter::showStrengthOf);
    connect(ok, &QPushButton::clicked, this, &MasterPasswordChangeWindow::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(460);
}

MasterPasswordChangeWindow::~MasterPasswordChangeWindow()
{
    // The boxes are child widgets that a base class destructor deletes later, so they still exist
    // here. This also covers a cancelled window.
    wipe();
}

void MasterPasswordChangeWindow::wipe()
{
    for (QLineEdit *box : {current_, first_, second_})
        wipeBox(*box);
}

// Fills both new boxes, so that the match check in confirm() passes without retyping, and makes
// the first one readable so that the user can note the password.
void MasterPasswordChangeWindow::generate(int length)
{
    const QString password = QString::fromStdString(objects_.store.get_RandomPassword(length));
    first_->setText(password);
    second_->setText(password);
    first_->setEchoMode(QLineEdit::Normal);
    first_->setFocus();
}

// Without a focus box only the message is shown.
void MasterPasswordChangeWindow::fail(int textIndex, QLineEdit *focus)
{
    objects_.platform.showError(this, objects_.translate(textIndex), objects_.translate(1037));
    if (focus) {
        wipeBox(*focus);
        focus->setFocus();
    }
}

void MasterPasswordChangeWindow::confirm()
{
    std::string current = current_->text().toStdString();
    const std::string file = objects_.store.get_FullFileName();
    if (change_.prepareCurrent)
        runKeyWork(this, objects_.translate(Texts::TextWorking), [&] { change_.prepareCurrent(file, current); });
    // Timers ran meanwhile: the automatic lock may have closed the file.
    if (!objects_.store.isLoaded()) {
        std::fill(current.begin(), current.end(), '\0');
        return reject();
    }
    const bool isCurrent = change_.isCurrent(current);
    std::fill(current.begin(), current.end(), '\0');
    if (!isCurrent)
        return fail(1041, current_);
    if (const int broken = change_.ruleBroken(first_->text()))
        return fail(broken, first_);
    if (first_->text().trimmed() != second_->text().trimmed()) {
        wipeBox(*second_);
        return fail(82, first_);
    }
    std::string password = first_->text().trimmed().toStdString();
    if (change_.prepareNew)
        runKeyWork(this, objects_.translate(Texts::TextWorking), [&] { change_.prepareNew(password); });
    if (!objects_.store.isLoaded()) {
        std::fill(password.begin(), password.end(), '\0');
        return reject();
    }
    const bool changed = change_.change(password);
    QX_KH::KH::forget_PreparedKeys();
    std::fill(password.begin(), password.end(), '\0');
    if (!changed) {
        objects_.platform.showError(this, objects_.translate(1043), objects_.translate(1037));
        if (!objects_.store.isLoaded()) {
            // The new file was written but could not be read back: it is closed.
            emit fileClosed();
            reject();
        }
        return;
    }
    // The change saved the file, and the reload renumbered its accounts.
    emit passwordChanged();
    wipe();
    objects_.showPopUpMessage(objects_.translate(1042), 5, PopUpInformation);
    accept();
}

} // namespace Keyhold
