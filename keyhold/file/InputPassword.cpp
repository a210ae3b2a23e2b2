/*
 * Builds the master password dialog and turns a confirmed entry into an opened or newly created
 * file. The caller gives path and mode through set_KHFile before confirm runs, since confirm reads
 * both. Typing drives the strength meter through a signal and the confusion pictures through an
 * event filter, and Enter and the OK button both lead to confirm. There a new file's password must
 * pass the rule and be entered twice, while for an existing file the key is prepared on a worker
 * thread before the load. A refused entry goes through fail and leaves the dialog open; success
 * tells the session and closes it.
 */
#include "file/InputPassword.h"

#include "app/Funzioni.h"
#include "app/ProgramObjects.h"
#include "app/QX_Language_shared.h"
#include "app/Texts.h"
#include "file/FileSession.h"
#include "file/KeyWork.h"
#include "list/ListViewHandling.h"

#include <kh_common/PasswordStrength.h>
#include <kh_common/Platform.h>
#include <kh_common/SharedForm.h>
#include <kh_common/StrengthMeter.h>
#include <qx_kh/KH.h>
#include <qx_kh/MasterPasswordRule.h>
#include <qx_language/Main.h>

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <string>

namespace Keyhold {

using namespace Texts;

namespace {

// The box counts UTF-16 units: room for the rule's most characters even when each takes
// two, and for blanks around them; the rule itself then says what is too long.
constexpr int MaxPasswordLength = 2 * static_cast<int>(QX_KH::MasterPasswordMaximum) + 16;
constexpr int TextPasswordTooLong = 950;
// Sizes both the row built in the constructor and the random draw in show_Confusion, so a drawn
// place is a valid index into places_.
constexpr int ConfusionPlaces = 6;

// Masks a password box with "#" instead of the style's own bullet.
class HashMaskStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '#';
        // Other hints go on to the proxied style, so only the mask character differs.
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The confusion pictures: small polygons and stars of our own, so that an onlooker cannot
// tell from the screen how many keys were typed.
std::vector<QPixmap> makeConfusionPictures()
{
    // Zero corners stands for a circle. For a star, corners counts the outer tips, and an inner
    // point is added between each two.
    struct Shape {
        int corners;
        bool star;
        unsigned rgb;
    };
    constexpr Shape Shapes[] = {
        {3, false, 0xC62828}, {4, false, 0x1565C0}, {5, true, 0xF9A825}, {6, false, 0x2E7D32},
        {8, true, 0x6A1B9A}, {0, false, 0xEF6C00}, {7, false, 0x00838F}, {4, true, 0xAD1457},
    };
    std::vector<QPixmap> pictures;
    for (const Shape &shape : Shapes) {
        QPixmap pixmap(32, 32);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor::fromRgb(shape.rgb).darker(140), 1.5));
        painter.setBrush(QColor::fromRgb(shape.rgb));
        if (shape.corners == 0) {
            painter.drawEllipse(QRectF(3, 3, 26, 26));
        } else {
            QPolygonF polygon;
            // A star with 5 corners gets 10 points, 36 degrees apart: even ones at radius 13 form
            // the tips, odd ones at radius 6 the notches.
            const int points = shape.star ? shape.corners * 2 : shape.corners;
            for (int i = 0; i < points; ++i) {
                const double radius = shape.star && i % 2 ? 6.0 : 13.0;
                // Starting at minus a quarter turn puts the first point at the top, because y
                // grows downwards. A triangle gets (16, 3), then about (27.3, 22.5) and (4.7,
                // 22.5), inside the 32 pixel square with room for the outline.
                const double angle = -M_PI / 2 + 2 * M_PI * i / points;
                polygon << QPointF(16 + radius * std::cos(angle), 16 + radius * std::sin(angle));
            }
            painter.drawPolygon(polygon);
        }
        // Painting ends before the copy into the list, because copying a pixmap that is still
        // being painted on forces a deep copy.
        painter.end();
        pictures.push_back(pixmap);
    }
    return pictures;
}

} // namespace

// The session and the program objects are kept as references and must outlive the dialog. The
// owner is also the Qt parent, so it deletes a dialog that is still open when it goes.
InputPassword::InputPassword(FileSession &session, ProgramObjects &objects, QWidget &owner)
    : QDialog(&owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), session_(session),
      objects_(objects), owner_(owner), pictures_(makeConfusionPictures())
{
    setObjectName(QStringLiteral("InputPassword"));
    // Closing deletes the dialog, so it must be allocated with new, and a plain pointer to it must
    // not be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QStringLiteral("Master password"));
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(8.25);
    setFont(font);

    auto *column = new QVBoxLayout(this);
    explanation_ = new QLabel(
        QStringLiteral("This software requires a code for encrypting information and passwords. This code should be "
                       "always the same per user, because all info will be encrypted based on this code."),
        this);
    explanation_->setObjectName(QStringLiteral("Labels"));
    explanation_->setProperty("index", 0);
    explanation_->setWordWrap(true);
    column->addWidget(explanation_);

    auto *grid = new QGridLayout;
    codeLabel_ = new QLabel(QStringLiteral("Master code"), this);
    codeLabel_->setObjectName(QStringLiteral("Labels"));
    codeLabel_->setProperty("index", 3);
    grid->addWidget(codeLabel_, 0, 0);

    login_ = new QLineEdit(this);
    login_->setObjectName(QStringLiteral("Text_LogIn"));
    login_->setMaxLength(MaxPasswordLength);
    auto *maskStyle = new HashMaskStyle;
    // QWidget::setStyle does not take ownership; the dialog as parent frees the style.
    maskStyle->setParent(this);
    login_->setStyle(maskStyle);
    login_->setEchoMode(QLineEdit::Password);
    QFont boxFont(QStringLiteral("Verdana"));
    boxFont.setPointSize(9);
    boxFont.setBold(true);
    login_->setFont(boxFont);
    QPalette palette = login_->palette();
    palette.setColor(QPalette::Text, QColor(128, 0, 0));
    login_->setPalette(palette);
    login_->setToolTip(QStringLiteral("Type here your secret code"));
    login_->installEventFilter(this);
    // textChanged also fires for setText and clear, so the meter follows generated passwords and
    // emptied boxes as well as typing.
    connect(login_, &QLineEdit::textChanged, this, &InputPassword::text_Changed);
    grid->addWidget(login_, 0, 1);

    auto *buttons = new QHBoxLayout;
    // The buttons stand in the order of the calls below. Only the generator is kept in a member,
    // because it gets a menu and can be hidden later.
    auto makeButton = [this, buttons](const char *name, QStyle::StandardPixmap icon, const QString &toolTip) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(style()->standardIcon(icon));
        button->setToolTip(toolTip);
        button->setAutoRaise(false);
        buttons->addWidget(button);
        return button;
    };
    QToolButton *ok = makeButton("Command_OK", QStyle::SP_DialogApplyButton, QStringLiteral("Confirm your code"));
    QToolButton *mask = makeButton("Command_Mask", QStyle::SP_FileDialogContentsView,
                                   QStringLiteral("Mask/unmask the code during typing"));
    generator_ = makeButton("Command_GeneneratePassword", QStyle::SP_BrowserReload,
                            QStringLiteral("Click here for generating a secure password"));
    // The button's main part generates at once with the default length of 10, while its arrow
    // opens the list of lengths.
    generator_->setPopupMode(QToolButton::MenuButtonPopup);
    QToolButton *cancel = makeButton("Command_Cancel", QStyle::SP_DialogCancelButton, QStringLiteral("Close Keyhold"));
    grid->addLayout(buttons, 0, 2);

    meter_ = new StrengthMeter(this);
    meter_->setObjectName(QStringLiteral("ARProgressBar_password"));
    grid->addWidget(meter_, 1, 1);
    column->addLayout(grid);

    auto *pictureRow = new QHBoxLayout;
    for (int place = 0; place < ConfusionPlaces; ++place) {
        auto *picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("Image_confusion"));
        picture->setProperty("index", place);
        picture->setFixedSize(32, 32);
        picture->setVisible(false);
        // Hidden places keep their room, so the row does not jump about.
        QSizePolicy policy = picture->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        picture->setSizePolicy(policy);
        pictureRow->addWidget(picture);
        places_.push_back(picture);
    }
    column->addLayout(pictureRow);

    connect(ok, &QToolButton::clicked, this, &InputPassword::confirm);
    connect(mask, &QToolButton::clicked, this, &InputPassword::toggle_Mask);
    connect(cancel, &QToolButton::clicked, this, &InputPassword::close);
    connect(generator_, &QToolButton::clicked, this, [this] { generate(10); });

    // The load steps: the language in use, the window's texts, the generator's list.
    objects_.translator.set_Language(Funzioni::get_LanguageUsed().toStdString());
    translate_Window(objects_.translator, *this, Funzioni::get_LanguageUsed());
    auto *lengths = new QMenu(generator_);
    lengths->setObjectName(QStringLiteral("Command_GeneneratePassword_list"));
    // Each length pairs with a text by position: i = 2 gives text 653 and the data "ID:20", from
    // which the triggered entry reads its number again. A further length needs a text at the next
    // index and a higher loop limit.
    constexpr int Lengths[] = {10, 15, 20, 30, 50, 100};
    for (int i = 0; i < 6; ++i) {
        QAction *entry = lengths->addAction(T(651 + i));
        entry->setData(QStringLiteral("ID:%1").arg(Lengths[i]));
        connect(entry, &QAction::triggered, this,
                [this, entry] { generate(ListViewHandling::get_KeyNumber(entry->data().toString())); });
    }
    generator_->setMenu(lengths);

    // Done after the widgets, texts and menu are in place, so that the size hint counts them; 430
    // by 200 is the least size.
    setFixedSize(sizeHint().expandedTo(QSize(430, 200)));
    // Centres on the owner's screen, not on the owner. With 1920 by 1080 available from the origin
    // and a dialog of 430 by 200, the corner lands at (959 - 214, 539 - 99) = (745, 440).
    if (const QScreen *screen = owner.screen())
        move(screen->availableGeometry().center() - rect().center());
    login_->setFocus();
}

// Covers a dialog closed between the two entries of a new password, when the first is still held.
InputPassword::~InputPassword()
{
    forget_FirstEntry();
}

QString InputPassword::T(int index) const
{
    return objects_.translate(index);
}

void InputPassword::set_KHFile(const QString &KH_File, bool New_KHFile)
{
    file_ = KH_File;
    newFile_ = New_KHFile;
    // The later of the two separators wins, so mixed paths work: "C:\data/my.kh" cuts at 7 and
    // leaves "my.kh". Without a separator both searches give -1, and mid(0) keeps the whole name.
    // Only the title is shortened and trimmed; file_ keeps the path as given.
    const qsizetype cut = std::max(KH_File.lastIndexOf(u'\\'), KH_File.lastIndexOf(u'/'));
    setWindowTitle(T(1120) + KH_File.mid(cut + 1).trimmed());
}

void InputPassword::StartUI()
{
    if (!newFile_)
        return;
    objects_.showPopUpMessage(T(773) + QStringLiteral("\r\n") + T(774) + QStringLiteral("\r\n"), 50, PopUpInformation);
    // The warning follows half a second later without holding up the window.
    QTimer::singleShot(500, this, [this] { objects_.showPopUpMessage(T(815), 50, PopUpWarning); });
}

void InputPassword::setGeneratorVisible(bool visible)
{
    generator_->setVisible(visible);
}

void InputPassword::text_Changed(const QString &text)
{
    meter_->showStrengthOf(text);
    // Replaces the constructor's tooltip from the first change on, with the estimate for the
    // current text set against 128.
    login_->setToolTip(T(775) + QString::number(get_PasswordBits(text)) + T(776) + QStringLiteral("128") + T(777));
}

bool InputPassword::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == login_) {
        if (event->type() == QEvent::FocusIn) {
            // Selecting waits for the next turn of the event loop, because a mouse press that
            // gives the focus goes on to place the cursor and would undo the selection.
            QTimer::singleShot(0, login_, [this] { login_->selectAll(); });
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                confirm();
                // The key is consumed, so that neither the box nor the dialog handles Enter again
                // after confirm, which may already have closed the window.
                return true;
            }
            // Runs for keys that add no character too, such as Shift or Backspace, so the changes
            // of picture do not match the password's length. The key then goes on to the box.
            show_Confusion();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void InputPassword::show_Confusion()
{
    const int count = confusionPictureCount();
    // Keeps the draw below from indexing an empty list.
    if (count == 0)
        return;
    QRandomGenerator *random = QRandomGenerator::global();
    const int picture = static_cast<int>(random->bounded(count));
    const int place = static_cast<int>(random->bounded(ConfusionPlaces));
    // Exactly one place ends up visible. The draw may hit the same place twice running, and then
    // only the picture can change.
    for (int i = 0; i < ConfusionPlaces; ++i) {
        if (i == place)
            places_[static_cast<size_t>(i)]->setPixmap(pictures_[static_cast<size_t>(picture)]);
        places_[static_cast<size_t>(i)]->setVisible(i == place);
    }
}

int InputPassword::shownConfusionPlace() const
{
    for (size_t i = 0; i < places_.size(); ++i) {
        // isHidden tells what was set on the label itself, so the answer also holds while the
        // dialog is not on screen; isVisible would then be false for every place.
        if (!places_[i]->isHidden())
            return static_cast<int>(i);
    }
    return -1;
}

void InputPassword::toggle_Mask()
{
    login_->setEchoMode(login_->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
    login_->setFocus();
}

void InputPassword::generate(int length)
{
    if (length <= 0)
        return;
    // Setting the text updates the meter through textChanged, but shows no confusion picture, as
    // no key event takes place.
    login_->setText(QString::fromStdString(objects_.store.get_RandomPassword(length)));
    login_->setFocus();
}

// Shows the error first, then empties the box for another try. It leaves firstEntry_ alone: a
// second entry that is too short can be typed again and is still compared with the first.
void InputPassword::fail(int textIndex)
{
    objects_.platform.showError(this, T(textIndex), T(83));
    login_->clear();
    login_->setFocus();
}

// The characters are overwritten before the buffer is let go, since clear alone does not erase
// them. The clear is needed as well: confirm takes an empty firstEntry_ to mean that the first
// entry is still to come.
void InputPassword::forget_FirstEntry()
{
    firstEntry_.fill(u'\0');
    firstEntry_.clear();
}

void InputPassword::confirm()
{
    // The box's text as UTF-8, wiped when this ends: the rule and the store take it so.
    std::string typed = login_->text().toStdString();
    // The destructor runs on every way out of confirm, early returns included. It holds a
    // reference, so typed must be declared before it and outlive it.
    struct Wipe {
        std::string &text;
        ~Wipe() { std::fill(text.begin(), text.end(), '\0'); }
    } const wipe{typed};
    QX_KH::KH &store = objects_.store;
    // Only a new password is held to the rule. One for an existing file is trimmed and tried as it
    // is, so a password that the rule would refuse can still open its file.
    if (newFile_) {
        const QX_KH::MasterPasswordCheck check = QX_KH::checkMasterPassword(typed);
        switch (check.verdict) {
        case QX_KH::MasterPasswordVerdict::Acceptable:
            break;
        case QX_KH::MasterPasswordVerdict::Empty:
            return fail(809);
        case QX_KH::MasterPasswordVerdict::TooShort:
        case QX_KH::MasterPasswordVerdict::NotText:
            return fail(80);
        case QX_KH::MasterPasswordVerdict::TooLong:
            return fail(TextPasswordTooLong);
        }
        // Both entries are compared in the form the check returns, which is also the form the file
        // is created with.
        const QString password = QString::fromUtf8(check.password.data(), static_cast<qsizetype>(check.password.size()));
        // First round: the entry is kept and the dialog waits. The next confirm that passes the
        // rule gets beyond this block.
        if (firstEntry_.isEmpty()) {
            objects_.showPopUpMessage(T(81), 50, PopUpInformation);
            firstEntry_ = password;
            login_->clear();
            login_->setFocus();
            return;
        }
        if (password != firstEntry_) {
            // After a mismatch both entries are dropped, so the user starts again with the first
            // one.
            forget_FirstEntry();
            return fail(82);
        }
        forget_FirstEntry();
        const std::string newPassword(check.password);
        // The call returns only when the worker is done, so the lambda may capture the local
        // password by reference. The creation that follows stays on the interface thread.
        runKeyWork(this, T(TextWorking), [&] { QX_KH::KH::prepare_NewKey(newPassword); });
        const bool created = store.create_KHFile(file_.toStdString(), newPassword);
        // Prepared keys are dropped whether or not the creation succeeded.
        QX_KH::KH::forget_PreparedKeys();
        if (!created) {
            // Nothing was created (a missing or read-only folder): the window stays plainly
            // closed and the name does not become a recent file.
            login_->clear();
            session_.file_NotCreated();
            close();
            // The owner is the parent of this message, since the dialog has just been closed.
            objects_.platform.showError(&owner_, T(10901), T(83));
            return;
        }
    } else {
        // A view into typed, which therefore must not change while trimmed is in use.
        const std::string_view trimmed = QX_KH::trimMasterPassword(typed);
        const std::string name = file_.toStdString();
        const std::string usual(trimmed);
        // The keys are derived off the interface thread, then the load finds them ready;
        // a file made by an earlier kh-cli may have blanks at the ends of its password.
        bool allowCostly = false;
        // Captures allowCostly by reference, so a second call after the user's consent runs with
        // the new value.
        const auto prepare = [&] {
            QX_KH::LoadResult prepared = QX_KH::LoadResult::Unreadable;
            runKeyWork(this, T(TextWorking), [&] {
                prepared = QX_KH::KH::prepare_Key(name, usual, allowCostly);
                // The key for the untrimmed text is prepared only if blanks were cut off, for
                // example 5 bytes typed against 3 kept, and only after the first preparation gave
                // Opened.
                if (prepared == QX_KH::LoadResult::Opened && usual.size() != typed.size())
                    QX_KH::KH::prepare_Key(name, typed, allowCostly);
            });
            return prepared;
        };
        // Refusing the cost is not an error: the box is emptied and the dialog stays open without
        // a message.
        if (prepare() == QX_KH::LoadResult::Costly) {
            if (!objects_.platform.askYesNo(this, T(TextCostlyQuestion), T(83))) {
                login_->clear();
                login_->setFocus();
                return;
            }
            allowCostly = true;
            // The result is not looked at here, because the load below reports any failure itself.
            prepare();
        }
        bool loaded = store.load_KHFile(name, usual, allowCostly);
        // Remembers which spelling opened the file, so that the key for its next save is derived
        // from that one and not from the other.
        const std::string *opener = &usual;
        // The untrimmed spelling is tried only after a wrong password. Any other failure keeps its
        // own result, from which the error text below is chosen.
        if (!loaded && trimmed.size() != typed.size() && store.get_LastLoadResult() == QX_KH::LoadResult::WrongPassword) {
            loaded = store.load_KHFile(name, typed, allowCostly);
            opener = &typed;
        }
        QX_KH::KH::forget_PreparedKeys();
        // A file changed behind the store's back is no reason to doubt the password.
        if (!loaded)
            return fail(store.get_LastLoadResult() == QX_KH::LoadResult::Damaged ? 930 : 810);
        // Its first save re-keys a cheap file under a fresh salt: that key is derived now,
        // off the interface thread, and waits for the save (a close forgets it).
        if (store.get_CostsBelowDefaults())
            runKeyWork(this, T(TextWorking), [&] { QX_KH::KH::prepare_NewKey(*opener); });
    }
    login_->clear();
    // Said once the file is open, and kept until its next save re-keys it.
    const QString cheapNotice =
        store.get_CostsBelowDefaults() ? T(TextCheapCosts).arg(QFileInfo(file_).fileName()) : QString();
    // What is needed after close() is taken into locals first, so that the last steps do not
    // depend on members of a dialog that is due for deletion.
    ProgramObjects &objects = objects_;
    FileSession &session = session_;
    const QString opened = file_;
    const bool created = newFile_;
    // The session learns of the file before the dialog closes, so it is already open when the
    // notice and the recovery question appear.
    session_.file_Opened(file_);
    close();
    if (!cheapNotice.isEmpty())
        objects.showPopUpMessage(cheapNotice, 50, PopUpWarning);
    // Asked once this dialog is gone, which would otherwise stand over the question; the
    // typed password does not wait for the answer.
    std::fill(typed.begin(), typed.end(), '\0');
    // Only a file that existed before is asked about; one created just now skips the question.
    if (!created)
        session.offer_Recovery(opened);
}

} // namespace Keyhold
