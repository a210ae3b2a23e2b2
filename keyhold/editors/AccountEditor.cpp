#include "AccountEditor.h"

#include "AutoTypeSequenceBox.h"
#include "DayDates.h"
#include "EditorHost.h"
#include "EditorPage.h"
#include "ExpirationPicker.h"
#include "ExtrasPage.h"
#include "HistoryPage.h"
#include "MultiLineBox.h"
#include "SecretMask.h"
#include "SecretServiceMark.h"

#include <kh_common/Platform.h>
#include <kh_common/SharedForm.h>
#include <kh_common/StrengthMeter.h>
#include <qx_kh/Dates.h>
#include <qx_kh/Extras.h>
#include <qx_kh/KH.h>
#include <qx_kh/Kinds.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Keyhold {
namespace {

using QX_KH::Account;

enum Tab { CommonTab = 0, SpecificTab = 1, AdvancedTab = 2 };

constexpr int DateBox = 12;
constexpr int IdBox = 13;
constexpr int SecretCodeBox = 1;
constexpr int AccountNameBox = 0;
constexpr int FirstSpecificBox = 14;
constexpr int NotesBox = 11;

constexpr int TextSecretCodeReused = 650;
constexpr int TextSecretCodeToolTip = 868;
constexpr int TextSaveQuestion = 924;
constexpr int TextSaveQuestionTitle = 925;

// A box of the common frame: which field it edits and where it stands.
struct CommonBox {
    int textIndex;
    Tab tab;
    const char *caption;
    int fixedLabel;
    int CommonLabelIndices::*kindLabel;
    std::string &(*field)(Account &);
    GridCell place;
    bool trimmedOnSave;
};

#define KH_FIELD(path) [](Account &a) -> std::string & { return a.path; }

constexpr auto Left = Column::Left;
constexpr auto Right = Column::Right;
constexpr auto Whole = Column::Whole;

// The rows of the common tab that hold more than their box.
constexpr int SecretCodeRow = 2;
constexpr int NotesRow = 3;
constexpr int MyAccountRow = 3;
// The rows of the Advanced tab under the date and the ID: the sequence, its refusal, then
// the Secret Service's mark.
constexpr int AutoTypeRow = 7;
constexpr int SecretServiceRow = AutoTypeRow + 2;

// The two key boxes are crossed against their captions: "Private key" edits PublicKey and
// "Public key" edits PrivateKey. Files written by the system hold the entries that way.
const CommonBox commonBoxes[] = {
    {99, CommonTab, "Description", 0, &CommonLabelIndices::description, KH_FIELD(Common.Description), {0, Whole, 1},
     true},
    {0, CommonTab, "Account name", 0, &CommonLabelIndices::accountName, KH_FIELD(Common.Credentials.AccountName),
     {1, Whole, 1}, true},
    {1, CommonTab, "Secret code", 1, nullptr, KH_FIELD(Common.Credentials.SecretCode), {SecretCodeRow, Left, 1},
     false},
    {11, CommonTab, "Notes", 0, &CommonLabelIndices::notes, KH_FIELD(Common.Notes), {NotesRow, Whole, 7}, false},
    {2, AdvancedTab, "Remind phrase", 0, &CommonLabelIndices::remindPhrase, KH_FIELD(Common.Credentials.RemindPhrase),
     {0, Left, 1}, false},
    {3, AdvancedTab, "Remind answer", 0, &CommonLabelIndices::remindAnswer, KH_FIELD(Common.Credentials.RemindAnswer),
     {0, Right, 1}, false},
    {4, AdvancedTab, "Email", 4, nullptr, KH_FIELD(Common.Credentials.Email), {1, Left, 1}, false},
    {7, AdvancedTab, "Key notes", 7, nullptr, KH_FIELD(Common.Credentials.KeyNotes), {1, Right, 1}, false},
    {8, AdvancedTab, "First name", 8, nullptr, KH_FIELD(Common.Credentials.OwnerFirstName), {2, Left, 1}, false},
    {9, AdvancedTab, "Last name", 9, nullptr, KH_FIELD(Common.Credentials.OwnerLastName), {2, Right, 1}, false},
    {10, AdvancedTab, "Owner email", 10, nullptr, KH_FIELD(Common.Credentials.OwnerEmail), {MyAccountRow, Left, 1},
     false},
    {5, AdvancedTab, "Private key", 5, nullptr, KH_FIELD(Common.Credentials.PublicKey), {4, Whole, 3}, false},
    {6, AdvancedTab, "Public key", 6, nullptr, KH_FIELD(Common.Credentials.PrivateKey), {5, Whole, 3}, false},
    {DateBox, AdvancedTab, "Date", 12, nullptr, nullptr, {6, Left, 1}, false},
    {IdBox, AdvancedTab, "ID", 0, &CommonLabelIndices::id, nullptr, {6, Right, 1}, false},
};

#undef KH_FIELD

struct GenerateEntry {
    int length;
    int text;
};
const GenerateEntry generateEntries[] = {{10, 651}, {15, 652}, {20, 653}, {30, 654}, {50, 655}, {100, 656}};

// The columns of a tab page's grid: a label and its box, twice.
constexpr int LeftLabelColumn = 0;
constexpr int LeftBoxColumn = 1;
constexpr int RightLabelColumn = 2;
constexpr int RightBoxColumn = 3;

// Leading and trailing spaces only, as the store trims names.
QString trimSpaces(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ')
        ++first;
    while (last > first && text[last - 1] == u' ')
        --last;
    return text.mid(first, last - first);
}

std::string toStd(const QString &text)
{
    return text.toStdString();
}

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}

// The ID box's number rounded to a 32-bit identifier; 0 for an empty or unreadable box.
int32_t idOf(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0;
    const double rounded = std::nearbyint(value);
    if (rounded < std::numeric_limits<int32_t>::min() || rounded > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int32_t>(rounded);
}

} // namespace

AccountEditor::AccountEditor(const KindLayout &layout, EditorHost &host, QWidget *owner)
    : QWidget(owner, Qt::Tool)
    , m_layout(layout)
    , m_host(host)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QString::fromLatin1(layout.windowName));
    setWindowTitle(QString::fromUtf8(layout.caption));
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(8.25);
    setFont(font);
    buildFrame();

    // The load steps: each is attempted whatever became of the one before.
    m_host.translateWindow(*this);
    m_expiration->setEmpty();
    m_expiration->setToday([this] { return m_host.platform().now().date(); });
    fillGenerateList();
    applyMask(m_host.hiddenChar().trimmed());
    // As wide as the texts ask, as tall as the boxes need: the user makes it taller.
    resize(std::max(sizeHint().width(), 470), std::max(minimumSizeHint().height(), 320));
    // Typing starts in the first box, not on the tab bar.
    textBox(99)->setFocus();
}

void AccountEditor::buildFrame()
{
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SmartTab_Pwd"));
    const char *tabCaptions[] = {"Common", "Specific", "Advanced"};
    QWidget *pages[3];
    QGridLayout *grids[3];
    for (int i = 0; i < 3; ++i) {
        pages[i] = new EditorPage(*m_tabs, i, QString::fromLatin1(tabCaptions[i]));
        grids[i] = new QGridLayout(pages[i]);
        grids[i]->setColumnStretch(LeftBoxColumn, 1);
        grids[i]->setColumnStretch(RightBoxColumn, 1);
    }

    // The widgets are made in the order of the old frame, which is also the tab order.
    QFont small = font();
    small.setPointSizeF(6.75);
    QGridLayout *secretCell = nullptr;
    QVBoxLayout *notesLabelCell = nullptr;
    for (const CommonBox &box : commonBoxes) {
        QWidget *text = addTextBox(pages[box.tab], box.textIndex, box.place);
        const int labelIndex = box.kindLabel ? m_layout.labels.*box.kindLabel : box.fixedLabel;
        QLabel *label = addLabel(pages[box.tab], labelIndex, QString::fromUtf8(box.caption));
        label->setBuddy(text);
        if (box.place.severalLines() || box.textIndex == DateBox)
            text->setFont(small);
        if (box.textIndex == SecretCodeBox) {
            secretCell = new QGridLayout;
            secretCell->setVerticalSpacing(0);
            secretCell->setHorizontalSpacing(2);
            grids[box.tab]->addWidget(label, box.place.row, LeftLabelColumn);
            grids[box.tab]->addLayout(secretCell, box.place.row, LeftBoxColumn);
        } else if (box.textIndex == NotesBox) {
            notesLabelCell = new QVBoxLayout;
            notesLabelCell->addWidget(label);
            notesLabelCell->addStretch(1);
            grids[box.tab]->addLayout(notesLabelCell, box.place.row, LeftLabelColumn);
            placeBox(*grids[box.tab], nullptr, text, box.place);
        } else if (box.textIndex == IdBox) {
            // The short ID box stands at the right edge with its caption right before it.
            auto *idRow = new QHBoxLayout;
            idRow->addStretch(1);
            idRow->addWidget(label);
            idRow->addWidget(text);
            grids[box.tab]->addLayout(idRow, box.place.row, RightLabelColumn, 1, 2);
        } else {
            placeBox(*grids[box.tab], label, text, box.place);
        }
    }
    for (const SpecificBox &box : m_layout.boxes) {
        QWidget *text = addTextBox(pages[SpecificTab], box.textIndex, box.place);
        QLabel *label = addLabel(pages[SpecificTab], box.labelIndex, QString::fromUtf8(box.caption));
        label->setBuddy(text);
        placeBox(*grids[SpecificTab], label, text, box.place);
    }

    auto *description = static_cast<QLineEdit *>(m_texts.at(99));
    description->setToolTip(QStringLiteral("Type here a brief description for localizing this account"));

    auto *secret = static_cast<QLineEdit *>(m_texts.at(SecretCodeBox));
    secret->setToolTip(QStringLiteral("Double click to show/hide the password"));
    connect(secret, &QLineEdit::textChanged, this, [this] { rateSecretCode(); });

    for (int index : {DateBox, IdBox})
        static_cast<QLineEdit *>(m_texts.at(index))->setReadOnly(true);
    auto *id = static_cast<QLineEdit *>(m_texts.at(IdBox));
    id->setAlignment(Qt::AlignCenter);
    id->setFixedWidth(id->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);

    m_meter = new StrengthMeter(pages[CommonTab]);
    m_meter->setObjectName(QStringLiteral("ARProgressBar_password"));
    m_meter->setFixedHeight(5);

    m_generate = new QToolButton(pages[CommonTab]);
    m_generate->setObjectName(QStringLiteral("Command_GeneneratePassword"));
    m_generate->setText(QStringLiteral("…"));
    m_generate->setToolTip(QStringLiteral("Click here for generating a secure password"));
    m_generate->setPopupMode(QToolButton::MenuButtonPopup);
    m_generate->setMenu(new QMenu(m_generate));
    connect(m_generate, &QToolButton::clicked, this, [this] { generate(10); });

    m_expiration = new ExpirationPicker(pages[CommonTab]);
    m_expiration->setObjectName(QStringLiteral("DTPicker_ExpirationPwd"));
    auto *expirationLabel = new QLabel(QStringLiteral("Expiration"), pages[CommonTab]);
    expirationLabel->setObjectName(QStringLiteral("Labels"));
    expirationLabel->setProperty("index", m_layout.labels.expiration);
    expirationLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_labels[m_layout.labels.expiration] = expirationLabel;

    // The meter stands right above the secret code, the generate button right beside it.
    secretCell->addWidget(m_meter, 0, 0);
    secretCell->addWidget(secret, 1, 0);
    secretCell->addWidget(m_generate, 1, 1);
    grids[CommonTab]->addWidget(expirationLabel, SecretCodeRow, RightLabelColumn);
    grids[CommonTab]->addWidget(m_expiration, SecretCodeRow, RightBoxColumn, Qt::AlignBottom);

    m_ok = new QPushButton(QStringLiteral("Save"), pages[CommonTab]);
    m_ok->setObjectName(QStringLiteral("Command_ok"));
    m_ok->setToolTip(QStringLiteral("Click here to confirm your information"));
    connect(m_ok, &QPushButton::clicked, this, [this] { save(); });

    m_cancel = new QPushButton(QStringLiteral("Cancel"), pages[CommonTab]);
    m_cancel->setObjectName(QStringLiteral("Command_cancel"));
    m_cancel->setToolTip(QStringLiteral("Click here to discard your information"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
    // Save and Cancel stand below the notes' caption, at the foot of its column.
    notesLabelCell->addWidget(m_ok);
    notesLabelCell->addWidget(m_cancel);
    // The keyboard goes as the eye reads the tab: along the secret code's row, then the
    // notes, then the buttons; not from the secret code straight into the notes.
    QWidget *const commonOrder[] = {secret, m_generate, m_expiration, m_texts.at(NotesBox), m_ok, m_cancel};
    for (size_t i = 1; i < std::size(commonOrder); ++i)
        QWidget::setTabOrder(commonOrder[i - 1], commonOrder[i]);

    // Escape closes the window as its close box does, asking about unsaved changes.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    m_myAccount = new QCheckBox(QStringLiteral("This is my account"), pages[AdvancedTab]);
    m_myAccount->setObjectName(QStringLiteral("Check_MyAccount"));
    m_myAccount->setLayoutDirection(Qt::RightToLeft);
    m_myAccount->setChecked(true);
    grids[AdvancedTab]->addWidget(m_myAccount, MyAccountRow, RightLabelColumn, 1, 2);
    m_autoType = new AutoTypeSequenceBox(*this, m_host, *pages[AdvancedTab]);
    grids[AdvancedTab]->addWidget(m_autoType->caption(), AutoTypeRow, LeftLabelColumn);
    grids[AdvancedTab]->addWidget(m_autoType, AutoTypeRow, LeftBoxColumn, 1, RightBoxColumn - LeftBoxColumn + 1);
    grids[AdvancedTab]->addWidget(m_autoType->refusalLabel(), AutoTypeRow + 1, LeftBoxColumn, 1,
                                  RightBoxColumn - LeftBoxColumn + 1);
    grids[AdvancedTab]->addWidget(new SecretServiceMark(*this, m_host, pages[AdvancedTab]), SecretServiceRow,
                                  LeftLabelColumn, 1, 4);

    // A page without a growing box keeps its rows at the top.
    for (QGridLayout *grid : grids) {
        bool grows = false;
        for (int row = 0; row < grid->rowCount(); ++row)
            grows = grows || grid->rowStretch(row) > 0;
        if (!grows)
            grid->setRowStretch(grid->rowCount(), 1);
    }

    // Every change the user makes counts, whichever way it came: keys, an input method,
    // the mouse (paste, drag and drop), the check box, the date.
    connect(m_myAccount, &QCheckBox::clicked, this, [this] { markChanged(); });
    connect(m_expiration, &ExpirationPicker::edited, this, [this] {
        m_loadedExpiration.reset();
        markChanged();
    });

    new ExtrasPage(*this, m_host, *m_tabs);
    m_history = new HistoryPage(*this, m_host, *m_tabs);

    m_tabs->setCurrentIndex(CommonTab);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(m_tabs);
}

QWidget *AccountEditor::addTextBox(QWidget *page, int index, const GridCell &place)
{
    QWidget *box = nullptr;
    if (place.severalLines()) {
        auto *edit = new MultiLineBox(page);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        edit->setTabChangesFocus(true);
        connect(edit, &MultiLineBox::edited, this, [this] { markChanged(); });
        box = edit;
    } else {
        auto *line = new QLineEdit(page);
        connect(line, &QLineEdit::textEdited, this, [this] { markChanged(); });
        box = line;
    }
    box->setObjectName(QStringLiteral("Texts"));
    box->setProperty("index", index);
    box->installEventFilter(this);
    m_texts[index] = box;
    return box;
}

QLabel *AccountEditor::addLabel(QWidget *page, int index, const QString &caption)
{
    auto *label = new QLabel(caption, page);
    label->setObjectName(QStringLiteral("Labels"));
    label->setProperty("index", index);
    m_labels[index] = label;
    return label;
}

void AccountEditor::placeBox(QGridLayout &grid, QLabel *label, QWidget *box, const GridCell &place)
{
    const bool right = place.column == Column::Right;
    const int labelColumn = right ? RightLabelColumn : LeftLabelColumn;
    const int boxColumn = right ? RightBoxColumn : LeftBoxColumn;
    const int span = place.column == Column::Whole ? RightBoxColumn - LeftBoxColumn + 1 : 1;
    if (label) {
        // A right-hand caption stands close to its box; a caption of a tall box at its top.
        Qt::Alignment alignment = right ? Qt::AlignRight : Qt::AlignLeft;
        alignment |= place.severalLines() ? Qt::AlignTop : Qt::AlignVCenter;
        label->setAlignment(alignment);
        grid.addWidget(label, place.row, labelColumn);
    }
    grid.addWidget(box, place.row, boxColumn, 1, span);
    if (place.severalLines()) {
        box->setMinimumHeight(box->fontMetrics().lineSpacing() * place.lines + 2 * box->fontMetrics().descent() + 6);
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        grid.setRowStretch(place.row, place.lines);
    }
}

void AccountEditor::fillGenerateList()
{
    QMenu *menu = m_generate->menu();
    for (const GenerateEntry &entry : generateEntries) {
        QAction *action = menu->addAction(m_host.translate(entry.text));
        action->setObjectName(QStringLiteral("ID:%1").arg(entry.length));
        const int length = entry.length;
        connect(action, &QAction::triggered, this, [this, length] { generate(length); });
    }
}

void AccountEditor::applyMask(const QString &maskChar)
{
    maskSecret(*static_cast<QLineEdit *>(m_texts.at(SecretCodeBox)), maskChar);
}

QWidget *AccountEditor::textBox(int index) const
{
    const auto found = m_texts.find(index);
    return found == m_texts.end() ? nullptr : found->second;
}

QString AccountEditor::boxText(int index) const
{
    QWidget *box = textBox(index);
    if (auto *line = qobject_cast<QLineEdit *>(box)) {
        // A box the user has not changed gives back what it was given, even a text longer
        // than a line edit holds.
        const auto given = m_givenTexts.find(index);
        if (!line->isModified() && given != m_givenTexts.end())
            return given->second;
        return line->text();
    }
    if (auto *plain = qobject_cast<MultiLineBox *>(box))
        return plain->storedText();
    return {};
}

void AccountEditor::setBoxText(int index, const QString &text)
{
    QWidget *box = textBox(index);
    if (auto *line = qobject_cast<QLineEdit *>(box)) {
        // Given first: the change handlers that setText runs read the box through boxText.
        m_givenTexts[index] = text;
        line->setText(text);
    } else if (auto *plain = qobject_cast<MultiLineBox *>(box)) {
        plain->setStoredText(text);
    }
}

QLabel *AccountEditor::label(int index) const
{
    const auto found = m_labels.find(index);
    return found == m_labels.end() ? nullptr : found->second;
}

QString AccountEditor::captionOfText(int text) const
{
    if (text < 0 || text >= QX_KH::AccountTextCount)
        return {};
    // The box whose field is that text of the record, found by where the field lies.
    Account probe;
    const std::string *wanted = QX_KH::accountTexts(probe)[static_cast<size_t>(text)];
    int labelIndex = -1;
    for (const CommonBox &box : commonBoxes) {
        if (box.field && &box.field(probe) == wanted)
            labelIndex = box.kindLabel ? m_layout.labels.*box.kindLabel : box.fixedLabel;
    }
    for (const SpecificBox &box : m_layout.boxes) {
        if (&box.field(probe) == wanted)
            labelIndex = box.labelIndex;
    }
    const QLabel *caption = labelIndex >= 0 ? label(labelIndex) : nullptr;
    return caption ? caption->text() : QString();
}

void AccountEditor::Populate(int32_t id, bool leaveIdEmpty)
{
    Account account = m_host.store().get_Account_ByID(id, m_layout.kind);
    for (const CommonBox &box : commonBoxes) {
        if (box.field)
            setBoxText(box.textIndex, fromStd(box.field(account)));
    }
    m_myAccount->setChecked(account.Common.ThisIsMyAccount);
    const double expiration = account.Common.Credentials.SecretCodeExpiration;
    // The range check first: a day count from a damaged file may not fit a QDate at all.
    if (QX_KH::is_ValidDate(expiration) && std::fabs(expiration) <= 2'958'465.0
        && m_expiration->canShow(fromDays(expiration)))
        m_expiration->setValue(fromDays(expiration));
    else
        m_expiration->setEmpty();
    // Stored back as it was unless the user changes the date.
    m_loadedExpiration = expiration;
    setBoxText(DateBox, generalDate(account.Common.AccountDate));
    setBoxText(IdBox, leaveIdEmpty ? QString() : QString::number(account.Common.ID));
    for (const SpecificBox &box : m_layout.boxes)
        setBoxText(box.textIndex, fromStd(box.field(account)));
    m_extras = account.Extras;
    m_autoType->showSequence(m_extras.AutoType);
    m_modified = account.Common.Modified;
    if (leaveIdEmpty)
        m_shown.reset();
    else
        m_shown = std::move(account);
    m_history->invalidate();
    emit extrasReplaced();
}

void AccountEditor::keepChangesMadeSince(Account &account)
{
    if (!m_shown || account.Common.ID <= 0)
        return;
    Account now = m_host.store().get_Account_ByID(account.Common.ID, m_layout.kind);
    if (now.Common.ID != account.Common.ID)
        return;
    // A field the user left as it was shown takes what was stored since (another
    // computer's change that a reload brought); a field the user changed keeps the typing.
    const auto keep = [&](auto field) {
        if (field(account) == field(*m_shown))
            field(account) = field(now);
    };
    for (const CommonBox &box : commonBoxes) {
        if (box.field)
            keep(box.field);
    }
    for (const SpecificBox &box : m_layout.boxes)
        keep(box.field);
    keep([](auto &a) -> std::string & { return a.Common.Credentials.AccountName; });
    keep([](auto &a) -> double & { return a.Common.Credentials.SecretCodeExpiration; });
    keep([](auto &a) -> bool & { return a.Common.ThisIsMyAccount; });
    keep([](auto &a) -> double & { return a.Common.Modified; });
    if (QX_KH::sameExtras(account.Extras, m_shown->Extras))
        account.Extras = now.Extras;
}

void AccountEditor::setExtras(QX_KH::AccountExtras extras)
{
    m_extras = std::move(extras);
    markChanged();
}

bool AccountEditor::storeAccount()
{
    if (!m_autoType->commit())
        return false;
    const QString name = trimSpaces(boxText(AccountNameBox));
    QString storedName = name;
    if (name.isEmpty()) {
        const bool standIn = m_layout.nameRule == NameRule::FirstSpecificStandsIn;
        if (!standIn || boxText(FirstSpecificBox).isEmpty()) {
            m_host.showPopUpMessage(m_host.translate(m_layout.nameMissingText), PopUpSecs, PopUpWarning);
            return false;
        }
        storedName = trimSpaces(boxText(FirstSpecificBox));
    }

    Account account{};
    account.Type = m_layout.kind;
    for (const CommonBox &box : commonBoxes) {
        if (!box.field)
            continue;
        const QString text = boxText(box.textIndex);
        box.field(account) = toStd(box.trimmedOnSave ? trimSpaces(text) : text);
    }
    account.Common.Credentials.AccountName = toStd(storedName);
    account.Common.ID = idOf(boxText(IdBox));
    account.Common.ThisIsMyAccount = m_myAccount->isChecked();
    if (m_loadedExpiration)
        account.Common.Credentials.SecretCodeExpiration = *m_loadedExpiration;
    else
        account.Common.Credentials.SecretCodeExpiration =
            m_expiration->isEmpty() ? QX_KH::NoDate : toDays(m_expiration->dateTime());
    for (const SpecificBox &box : m_layout.boxes)
        box.field(account) = toStd(boxText(box.textIndex));
    account.Extras = m_extras;
    account.Common.Modified = m_modified;
    keepChangesMadeSince(account);

    if (!m_host.store().set_Account(account)) {
        m_host.showPopUpMessage(m_host.translate(m_layout.refusedText), PopUpSecs, PopUpWarning);
        return false;
    }
    m_changed = false;
    m_shown.reset();
    m_history->invalidate();
    m_host.showPopUpMessage(m_host.translate(m_layout.savedText), PopUpSecs, PopUpInformation);
    m_host.set_Modified(true);
    m_host.set_UndoNew();
    m_host.ListAccounts(m_host.lastType());
    m_host.UpdateBar();
    return true;
}

bool AccountEditor::save()
{
    const bool stored = storeAccount();
    if (stored && !m_closing)
        close();
    return stored;
}

void AccountEditor::cancel()
{
    m_host.set_UndoNew();
    close();
}

void AccountEditor::closeUnattended()
{
    if (m_changed)
        storeAccount();
    m_changed = false;
    close();
}

void AccountEditor::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    m_closing = true;
    // A lock may come while the question is up and deal with the typing itself; what it
    // left behind (a closed file) must not be stored into afterwards.
    if (m_changed
        && m_host.platform().askYesNo(this, m_host.translate(TextSaveQuestion), m_host.translate(TextSaveQuestionTitle))
        && m_changed)
        storeAccount();
    // The close is never cancelled: typing that could not be stored is given up.
    event->accept();
    emit closing(this);
}

void AccountEditor::markChanged()
{
    if (m_changed)
        return;
    m_changed = true;
    setWindowTitle(windowTitle() + u'*');
}

bool AccountEditor::mayRefill()
{
    if (!m_changed)
        return true;
    // No is the close box's No: the typing goes, and the window shows what was asked for.
    const bool save =
        m_host.platform().askYesNo(this, m_host.translate(TextSaveQuestion), m_host.translate(TextSaveQuestionTitle));
    // A save that fails (no name, refused) has said why; the typing stays in the window.
    if (save && m_changed && !storeAccount())
        return false;
    m_changed = false;
    if (windowTitle().endsWith(u'*'))
        setWindowTitle(windowTitle().chopped(1));
    return true;
}

void AccountEditor::rateSecretCode()
{
    m_meter->showStrengthOf(boxText(SecretCodeBox));
    textBox(SecretCodeBox)->setToolTip(m_host.translate(TextSecretCodeToolTip));
}

void AccountEditor::checkReuse()
{
    int32_t found = 0;
    if (m_host.store().exists_Password(toStd(boxText(SecretCodeBox)), found, idOf(boxText(IdBox))))
        m_host.showPopUpMessage(m_host.translate(TextSecretCodeReused), PopUpSecs, PopUpWarning);
}

void AccountEditor::toggleMask()
{
    auto *secret = static_cast<QLineEdit *>(m_texts.at(SecretCodeBox));
    const QString mask = secret->echoMode() == QLineEdit::Normal ? QStringLiteral("#") : QString();
    applyMask(mask);
    m_host.setHiddenChar(mask);
}

void AccountEditor::generate(int length)
{
    setBoxText(SecretCodeBox, fromStd(m_host.store().get_RandomPassword(length)));
    markChanged();
    textBox(SecretCodeBox)->setFocus();
}

bool AccountEditor::isCountedKey(const QKeyEvent &event) const
{
    const int key = event.key();
    int code = 0;
    if ((event.modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        code = key - Qt::Key_A + 1;
    else if (key == Qt::Key_Backspace)
        code = 8;
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        code = 13;
    else if (key == Qt::Key_Delete || key == Qt::Key_Tab || key == Qt::Key_Backtab)
        code = 0;
    else if (!event.text().isEmpty() && event.text().front().isPrint())
        code = event.text().front().unicode();
    if (code == 0)
        return false;
    return code != 3 || m_layout.copyKeyIsTyping;
}

bool AccountEditor::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QWidget *>(watched);
    if (!box || box->objectName() != QLatin1String("Texts"))
        return QWidget::eventFilter(watched, event);
    const int index = box->property("index").toInt();
    switch (event->type()) {
    case QEvent::KeyPress:
        if (isCountedKey(*static_cast<QKeyEvent *>(event)))
            markChanged();
        break;
    case QEvent::FocusIn: {
        // Tabbing into a box of several lines puts the caret at the end of its text, and the
        // window coming back leaves it where it was: selected whole, the next key would
        // replace every line of it.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        const bool byKeyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
        const bool byMouse = reason == Qt::MouseFocusReason;
        // After the click that gave the focus has placed the cursor.
        QTimer::singleShot(0, box, [box, byKeyboard, byMouse] {
            if (auto *line = qobject_cast<QLineEdit *>(box))
                line->selectAll();
            else if (auto *plain = qobject_cast<QPlainTextEdit *>(box); plain && byKeyboard)
                plain->moveCursor(QTextCursor::End);
            else if (plain && byMouse)
                plain->selectAll();
        });
        break;
    }
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Only the focus moving on within this window, not the window losing activation.
        if (index == SecretCodeBox && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            checkReuse();
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (index == SecretCodeBox) {
            toggleMask();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

int32_t AccountEditor::heldID() const
{
    return idOf(boxText(IdBox));
}

void AccountEditor::setHeldID(int32_t id)
{
    setBoxText(IdBox, id > 0 ? QString::number(id) : QString());
    m_history->invalidate();
}

} // namespace Keyhold
