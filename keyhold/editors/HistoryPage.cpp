/*
 * Lists the stored versions of the account in the editor, shows the chosen one with its secret
 * masked, and copies that secret or restores the version. invalidate() drops the versions and
 * marks the page stale; fill() loads them again at once if the page is visible, else on the next
 * showEvent(). Rows of m_list and entries of m_versions share their index, so both are refilled
 * together. A selection runs through selectedVersion() into showVersion(), where -1 empties the
 * details. restoreSelected() asks its questions first and then looks the version up again, as its
 * number may have moved.
 */
#include "HistoryPage.h"

#include "AccountEditor.h"
#include "DayDates.h"
#include "EditorHost.h"
#include "HistoryTexts.h"
#include "KindLayout.h"
#include "SecretMask.h"

#include <kh_common/Platform.h>
#include <kh_common/SharedForm.h>
#include <qx_kh/KH.h>
#include <qx_kh/Kinds.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Keyhold {

using namespace HistoryTexts;
using QX_KH::Account;
using QX_KH::AccountPart;
using QX_KH::Accounts;

namespace {

// The number in accountTexts of one of the account's texts.
int textNumberOf(std::string &(*field)(Account &))
{
    // Finds the text by address: field picks a string inside probe, and the pointer in
    // accountTexts to that same string gives the number. Contents play no part, since several
    // texts of a fresh account may be equal. A text that is not in the table gives -1.
    Account probe;
    const auto texts = QX_KH::accountTexts(probe);
    const std::string *wanted = &field(probe);
    for (int i = 0; i < QX_KH::AccountTextCount; ++i) {
        if (texts[static_cast<size_t>(i)] == wanted)
            return i;
    }
    return -1;
}

// Worked out once at start, so a change in the order of accountTexts needs no change here.
const int DescriptionText = textNumberOf([](Account &a) -> std::string & { return a.Common.Description; });
const int AccountNameText =
    textNumberOf([](Account &a) -> std::string & { return a.Common.Credentials.AccountName; });
const int SecretCodeText = textNumberOf([](Account &a) -> std::string & { return a.Common.Credentials.SecretCode; });

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}

// The number has to be a valid index of accountTexts, not -1; the reference lives no longer than
// the account.
const std::string &text(const Account &account, int number)
{
    return *QX_KH::accountTexts(account)[static_cast<size_t>(number)];
}

} // namespace

HistoryPage::HistoryPage(AccountEditor &editor, EditorHost &host, QTabWidget &tabs)
    : m_editor(editor)
    , m_host(host)
{
    setObjectName(QStringLiteral("HistoryPage"));
    build();
    tabs.addTab(this, m_host.translate(TextHistoryTab));
}

void HistoryPage::build()
{
    auto *column = new QVBoxLayout(this);
    m_none = new QLabel(m_host.translate(TextNoHistory), this);
    m_none->setObjectName(QStringLiteral("Label_historyNone"));
    m_none->setWordWrap(true);
    column->addWidget(m_none);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("Tree_history"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({m_host.translate(TextStoredColumn), m_host.translate(TextChangedColumn)});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->header()->setStretchLastSection(true);
    column->addWidget(m_list, 1);

    m_details = new QWidget(this);
    auto *grid = new QGridLayout(m_details);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(1, 1);
    // The labels are left without text: fill() sets it, since the captions come from the editor
    // and can change with the language.
    const auto addRow = [&](int row, const char *name, QLabel *&label, QLineEdit *&box) {
        label = new QLabel(m_details);
        label->setObjectName(QStringLiteral("Label_history%1").arg(QLatin1String(name)));
        box = new QLineEdit(m_details);
        box->setObjectName(QStringLiteral("Text_history%1").arg(QLatin1String(name)));
        box->setReadOnly(true);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
    };
    addRow(0, "Description", m_descriptionLabel, m_description);
    addRow(1, "AccountName", m_accountNameLabel, m_accountName);
    addRow(2, "SecretCode", m_secretLabel, m_secret);
    addRow(3, "Link", m_linkLabel, m_link);
    m_show = new QPushButton(m_details);
    m_show->setObjectName(QStringLiteral("Command_historyShow"));
    m_show->setCheckable(true);
    grid->addWidget(m_show, 2, 2);
    column->addWidget(m_details);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_copy = new QPushButton(m_host.translate(TextCopySecret), this);
    m_copy->setObjectName(QStringLiteral("Command_historyCopy"));
    m_restore = new QPushButton(m_host.translate(TextRestoreVersion), this);
    m_restore->setObjectName(QStringLiteral("Command_historyRestore"));
    buttons->addWidget(m_copy);
    buttons->addWidget(m_restore);
    column->addLayout(buttons);

    // Gives the Show button its caption and the secret box its mask while the page is still empty;
    // both have to exist by now.
    setSecretShown(false);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { showVersion(selectedVersion()); });
    connect(m_show, &QPushButton::toggled, this, [this](bool shown) { setSecretShown(shown); });
    connect(m_copy, &QPushButton::clicked, this, &HistoryPage::copySecret);
    connect(m_restore, &QPushButton::clicked, this, &HistoryPage::restoreSelected);
    showVersion(-1);
}

void HistoryPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Versions are read when the page is looked at, so that secrets are not deciphered for a
    // hidden page.
    if (m_stale)
        fill();
}

void HistoryPage::invalidate()
{
    m_stale = true;
    // The deciphered versions go at once, and what the page showed of them.
    m_versions.clear();
    if (isVisible()) {
        fill();
    } else {
        m_list->clear();
        showVersion(-1);
    }
}

void HistoryPage::fill()
{
    m_stale = false;
    m_versions.clear();
    m_list->clear();
    QX_KH::KH &store = m_host.store();
    const int32_t id = m_editor.heldID();
    Account current;
    // An ID of 0 or less, a store that is not loaded or an account that comes back with another ID
    // leaves m_versions empty, and the page then shows the no-history text.
    if (id > 0 && store.isLoaded()) {
        current = store.get_Account_ByID(id, m_editor.layout().kind);
        if (current.Common.ID == id)
            store.get_AccountHistory(id, m_versions);
    }
    // The captions follow the editor's, in the language it was translated to.
    const QString caption[] = {m_editor.captionOfText(DescriptionText), m_editor.captionOfText(AccountNameText),
                               m_editor.captionOfText(SecretCodeText)};
    m_descriptionLabel->setText(caption[0]);
    m_accountNameLabel->setText(caption[1]);
    m_secretLabel->setText(caption[2]);
    const QX_KH::KindInfo *kind = QX_KH::findKind(m_editor.layout().kind);
    const bool hasLink = kind && kind->LinkText >= 0;
    m_linkLabel->setText(hasLink ? m_editor.captionOfText(kind->LinkText) : QString());
    m_linkLabel->setVisible(hasLink);
    m_link->setVisible(hasLink);

    for (size_t i = 0; i < m_versions.size(); ++i) {
        // A row names what differs between its version and the next newer one. With three
        // versions, row 0 is compared with the current account, row 1 with version 0 and row 2
        // with version 1, which relies on the store giving the newest first.
        const Account &newer = i == 0 ? current : m_versions[i - 1];
        const Account &version = m_versions[i];
        const QString changed = partsText(QX_KH::changedParts(newer, version), version.Type);
        auto *item = new QTreeWidgetItem(m_list, {generalDate(version.Common.AccountDate), changed});
        item->setToolTip(1, changed);
    }
    const bool none = m_versions.empty();
    m_none->setVisible(none);
    m_list->setVisible(!none);
    m_details->setVisible(!none);
    m_copy->setVisible(!none);
    m_restore->setVisible(!none);
    m_list->resizeColumnToContents(0);
    if (none)
        showVersion(-1);
    else
        selectVersion(0);
}

int HistoryPage::selectedVersion() const
{
    const QList<QTreeWidgetItem *> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return -1;
    const int row = m_list->indexOfTopLevelItem(selected.front());
    return row >= 0 && row < versionCount() ? row : -1;
}

void HistoryPage::selectVersion(int row)
{
    if (QTreeWidgetItem *item = m_list->topLevelItem(row)) {
        m_list->setCurrentItem(item);
        item->setSelected(true);
    }
    // Called directly because itemSelectionChanged stays silent when the row was selected already;
    // a row that is not in the list leaves the selection as it was.
    showVersion(selectedVersion());
}

// A negative row shows an empty account, which clears the boxes instead of leaving the last
// version's secret in them.
void HistoryPage::showVersion(int row)
{
    const bool shown = row >= 0;
    const Account empty;
    const Account &version = shown ? m_versions[static_cast<size_t>(row)] : empty;
    m_description->setText(fromStd(version.Common.Description));
    m_accountName->setText(fromStd(version.Common.Credentials.AccountName));
    m_secret->setText(fromStd(version.Common.Credentials.SecretCode));
    const QX_KH::KindInfo *kind = QX_KH::findKind(m_editor.layout().kind);
    // LinkText numbers a text of the editor's kind, so a version stored as another kind gets an
    // empty link rather than some unrelated text.
    m_link->setText(kind && kind->LinkText >= 0 && version.Type == m_editor.layout().kind
                        ? fromStd(text(version, kind->LinkText))
                        : QString());
    // Each version starts masked, whatever the one before showed.
    m_show->setChecked(false);
    // setChecked(false) emits toggled just when the state changes, so with an unpressed button the
    // mask would not be set again; this call sets it either way.
    setSecretShown(false);
    for (QWidget *control : {static_cast<QWidget *>(m_show), static_cast<QWidget *>(m_copy),
                             static_cast<QWidget *>(m_restore)})
        control->setEnabled(shown);
    // Narrows what the loop has just set: a version without a secret can be restored but has
    // nothing to copy.
    m_copy->setEnabled(shown && !version.Common.Credentials.SecretCode.empty());
}

void HistoryPage::setSecretShown(bool shown)
{
    // The caption names what the next press does: hide while the secret is readable, show while it
    // is masked.
    m_show->setText(m_host.translate(shown ? TextHideSecret : TextShowSecret));
    maskSecret(*m_secret, shown ? QString() : QString(alwaysMaskedBy(m_host.hiddenChar())));
}

void HistoryPage::copySecret()
{
    const int row = selectedVersion();
    if (row < 0)
        return;
    // Copies from the version, not from the box, so the secret need not be shown first.
    const Account &version = m_versions[static_cast<size_t>(row)];
    if (version.Common.Credentials.SecretCode.empty())
        return;
    m_host.copySecret(fromStd(version.Common.Credentials.SecretCode), fromStd(version.Common.Credentials.AccountName));
}

// Versions are numbered by position, so a save in between shifts them: version 1 becomes 2 once a
// newer one is put in front. The date and the stored content together find it again; -1 means it
// is no longer in the history.
int32_t HistoryPage::numberNow(int32_t id, const Account &version)
{
    std::vector<Account> versions;
    m_host.store().get_AccountHistory(id, versions);
    for (size_t i = 0; i < versions.size(); ++i) {
        if (versions[i].Common.AccountDate == version.Common.AccountDate && QX_KH::sameStoredContent(versions[i], version))
            return static_cast<int32_t>(i);
    }
    return -1;
}

void HistoryPage::restoreSelected()
{
    const int row = selectedVersion();
    if (row < 0)
        return;
    const QPointer<HistoryPage> alive(this);
    // A copy, since invalidate() may clear m_versions while a question is open.
    const Account wanted = m_versions[static_cast<size_t>(row)];
    const int32_t id = m_editor.heldID();
    QX_KH::KH &store = m_host.store();
    // Unsaved typing first, as when the editor is filled with another account: Yes stores
    // it (one more version), No lets it go; either way the editor then shows the store.
    const bool typed = m_editor.IsChanged();
    if (typed && !m_editor.mayRefill())
        return;
    // A lock may have come while a question was up and closed the file, and the editor.
    if (!alive || !store.isLoaded())
        return;
    if (typed)
        m_editor.Populate(id, false);
    const bool yes = m_host.platform().askYesNo(
        &m_editor, m_host.translate(TextRestoreQuestion).arg(generalDate(wanted.Common.AccountDate)),
        m_host.translate(TextRestoreTitle));
    if (!yes || !alive || !store.isLoaded())
        return;
    const int32_t number = numberNow(id, wanted);
    const QX_KH::RestoreResult result =
        number < 0 ? QX_KH::RestoreResult::NoVersion : store.restore_AccountVersion(id, number);
    switch (result) {
    case QX_KH::RestoreResult::Restored:
        // Of the results, just this one refills the editor, marks the data as modified and lists
        // the accounts again; the others end with a message.
        m_editor.Populate(id, false);
        m_host.showPopUpMessage(m_host.translate(TextRestored), PopUpSecs, PopUpInformation);
        m_host.set_Modified(true);
        m_host.ListAccounts(m_host.lastType());
        m_host.UpdateBar();
        break;
    case QX_KH::RestoreResult::OtherKind:
        m_host.showPopUpMessage(m_host.translate(TextOtherKind), PopUpSecs, PopUpWarning);
        break;
    case QX_KH::RestoreResult::NoAccount:
    case QX_KH::RestoreResult::NoVersion:
    case QX_KH::RestoreResult::Failed:
        m_host.showPopUpMessage(m_host.translate(TextNotRestored), PopUpSecs, PopUpWarning);
        break;
    }
}

// A text part gets its name in up to three steps: the editor's caption, then the one in the layout
// of the given kind, then the fixed name in AccountTextNames. So it is still named when neither
// layout has a box for it.
QString HistoryPage::partName(const AccountPart &part, Accounts kind) const
{
    using Part = AccountPart::Part;
    switch (part.What) {
    case Part::Text: {
        QString caption = m_editor.captionOfText(part.Text);
        // A text of another kind than the editor's (a version of another kind): that
        // kind's own caption of it.
        if (caption.isEmpty()) {
            if (const KindLayout *layout = kindLayout(static_cast<int>(kind))) {
                Account probe;
                // The same match by address as in textNumberOf(): the box whose field() returns
                // this very string of probe is the one sought.
                const std::string *wanted = QX_KH::accountTexts(probe)[static_cast<size_t>(part.Text)];
                for (const SpecificBox &box : layout->boxes) {
                    if (&box.field(probe) == wanted)
                        caption = QString::fromUtf8(box.caption);
                }
            }
        }
        if (!caption.isEmpty())
            return caption;
        const std::string_view name = QX_KH::AccountTextNames[static_cast<size_t>(part.Text)];
        return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    }
    case Part::Kind:
        return m_host.translate(TextPartKind);
    case Part::Expiration:
        return m_editor.label(m_editor.layout().labels.expiration)->text();
    case Part::Modified:
        return m_host.translate(TextPartModified);
    case Part::Mine:
        return m_editor.myAccountBox()->text();
    case Part::CustomField:
        return m_host.translate(TextPartField).arg(fromStd(part.Name));
    case Part::TwoFactor:
        return m_host.translate(TextPartTwoFactor);
    case Part::Attachment:
        return m_host.translate(TextPartAttachment).arg(fromStd(part.Name));
    case Part::AutoType:
        return m_host.translate(TextPartAutoType);
    case Part::SecretService:
        return m_host.translate(TextPartSecretService);
    }
    // Reached just for a value outside the cases above; as the switch has no default, compilers
    // can warn when a new part is not handled.
    return {};
}

// The kind is that of the older version, as fill() passes it. Two versions without a differing
// part give TextNoChange rather than an empty cell.
QString HistoryPage::partsText(const std::vector<AccountPart> &parts, Accounts kind) const
{
    QStringList names;
    for (const AccountPart &part : parts)
        names << partName(part, kind);
    return names.isEmpty() ? m_host.translate(TextNoChange) : names.join(QStringLiteral(", "));
}

} // namespace Keyhold
