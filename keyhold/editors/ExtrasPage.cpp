#include "ExtrasPage.h"

#include "AccountEditor.h"
#include "EditorHost.h"
#include "ExtrasTexts.h"
#include "TwoFactorEntry.h"

#include <kh_common/ClipboardWatch.h>
#include <kh_common/Platform.h>
#include <kh_common/SharedForm.h>

#include <botan/mem_ops.h>

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <filesystem>

namespace Keyhold {
namespace {

using namespace ExtrasTexts;
using KhOtp::ParseStatus;
using KhOtp::QrStatus;

enum FieldColumn { NameColumn = 0, ValueColumn = 1, ProtectedColumn = 2 };
enum AttachmentColumn { AttachmentNameColumn = 0, SizeColumn = 1 };

// A protected value shows as this many mask characters, whatever its length.
constexpr int MaskLength = 8;
// The program's mask character while the user has never chosen one.
constexpr QChar DefaultMask = u'#';

void wipe(std::string &text)
{
    Botan::secure_scrub_memory(text.data(), text.size());
    text.clear();
}

void wipe(QString &text)
{
    std::fill(text.begin(), text.end(), QChar(0));
    text.clear();
}

void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        Botan::secure_scrub_memory(bytes.data(), static_cast<size_t>(bytes.size()));
    bytes.clear();
}

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}

int parseStatusText(ParseStatus status)
{
    switch (status) {
    case ParseStatus::Ok:
    case ParseStatus::NotOtpAuth:
        break;
    case ParseStatus::HotpNotSupported:
        return TextHotpNotSupported;
    case ParseStatus::TooLong:
    case ParseStatus::BadText:
        return TextBadAddress;
    case ParseStatus::MissingSecret:
    case ParseStatus::EmptySecret:
        return TextNoSecret;
    case ParseStatus::SecretNotBase32:
        return TextSecretNotBase32;
    case ParseStatus::UnknownAlgorithm:
        return TextUnknownAlgorithm;
    case ParseStatus::DigitsOutOfRange:
        return TextDigitsOutOfRange;
    case ParseStatus::PeriodOutOfRange:
        return TextPeriodOutOfRange;
    }
    return TextNotOtpAuth;
}

int qrStatusText(const KhOtp::QrReading &reading)
{
    switch (reading.status) {
    case QrStatus::Found:
    case QrStatus::BadOtpAuth:
        return parseStatusText(reading.parseStatus);
    case QrStatus::Unreadable:
        return TextFileUnreadable;
    case QrStatus::NotPicture:
        return TextPictureUnreadable;
    case QrStatus::TooLarge:
        return TextPictureTooLarge;
    case QrStatus::NoCode:
        return TextNoQrCode;
    case QrStatus::NotOtpAuth:
        break;
    }
    return TextQrNotOtpAuth;
}

QString dataSize(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, bytes < 1024 ? 0 : 1, QLocale::DataSizeTraditionalFormat);
}

// An attachment's name as a file name to propose: no folders, no control characters.
QString fileNameOf(const std::string &name)
{
    QString file = QFileInfo(fromStd(name)).fileName();
    file.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return file.trimmed().isEmpty() ? QStringLiteral("attachment") : file;
}

// The file's name, numbered like a file manager numbers a copy when the account already
// holds an attachment of that name: "scan.pdf", "scan (2).pdf".
std::string uniqueAttachmentName(const QX_KH::AccountExtras &extras, const QString &fileName)
{
    const auto taken = [&](const std::string &name) {
        return std::any_of(extras.Attachments.begin(), extras.Attachments.end(),
                           [&](const QX_KH::Attachment &a) { return a.Name == name; });
    };
    const QFileInfo info(fileName);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString stem = info.suffix().isEmpty() ? fileName : fileName.chopped(suffix.size());
    std::string name = fileName.toStdString();
    for (int copy = 2; taken(name) && copy <= static_cast<int>(QX_KH::MaxAttachments) + 1; ++copy)
        name = QStringLiteral("%1 (%2)%3").arg(stem).arg(copy).arg(suffix).toStdString();
    return name;
}

QTableWidget *makeTable(QWidget &parent, const char *name, const QStringList &headers)
{
    auto *table = new QTableWidget(0, static_cast<int>(headers.size()), &parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    const int rowHeight = table->fontMetrics().height() + 6;
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    table->setMinimumHeight(rowHeight * 4);
    return table;
}

QTableWidgetItem *textItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

ExtrasPage::ExtrasPage(AccountEditor &editor, EditorHost &host, QTabWidget &tabs)
    : QWidget(&tabs)
    , m_editor(editor)
    , m_host(host)
{
    setObjectName(QStringLiteral("Tab_Extras"));
    // The page scrolls rather than making every editor as tall as its three parts.
    m_scroll = new QScrollArea(this);
    QScrollArea *scroll = m_scroll;
    scroll->setObjectName(QStringLiteral("Extras_Scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("Extras_Content"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(4, 4, 4, 4);
    buildFields(*content);
    buildTwoFactor(*content);
    buildAttachments(*content);
    scroll->setWidget(content);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(scroll);
    tabs.addTab(this, translate(TextExtrasTab));

    m_tick.setSingleShot(true);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        refreshCode();
        followTick();
    });
    connect(&m_scan, &QFutureWatcherBase::finished, this, &ExtrasPage::scanDone);
    connect(&editor, &AccountEditor::extrasReplaced, this, [this] {
        ++m_generation;
        m_revealed.reset();
        showExtras();
    });
    showExtras();
}

ExtrasPage::~ExtrasPage() = default;

QString ExtrasPage::translate(int index) const
{
    return m_host.translate(index);
}

QPushButton *ExtrasPage::addButton(QWidget &parent, const char *name, int text, void (ExtrasPage::*command)())
{
    auto *button = new QPushButton(translate(text), &parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, command);
    return button;
}

void ExtrasPage::buildFields(QWidget &content)
{
    auto *group = new QGroupBox(translate(TextCustomFields), &content);
    group->setObjectName(QStringLiteral("Extras_FieldsGroup"));
    auto *row = new QHBoxLayout(group);
    m_fields = makeTable(*group, "Extras_Fields",
                         {translate(TextFieldName), translate(TextFieldValue), translate(TextProtected)});
    m_fields->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Interactive);
    m_fields->horizontalHeader()->setSectionResizeMode(ValueColumn, QHeaderView::Stretch);
    m_fields->horizontalHeader()->setSectionResizeMode(ProtectedColumn, QHeaderView::ResizeToContents);
    m_fields->horizontalHeader()->resizeSection(NameColumn, m_fields->fontMetrics().averageCharWidth() * 20);
    row->addWidget(m_fields, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(addButton(*group, "Extras_AddField", TextAdd, &ExtrasPage::addField));
    m_renameField = addButton(*group, "Extras_RenameField", TextRename, &ExtrasPage::renameField);
    m_removeField = addButton(*group, "Extras_RemoveField", TextRemove, &ExtrasPage::removeField);
    m_showField = addButton(*group, "Extras_ShowField", TextShow, &ExtrasPage::revealField);
    m_showField->setCheckable(true);
    m_copyField = addButton(*group, "Extras_CopyField", TextCopy, &ExtrasPage::copyField);
    for (QPushButton *button : {m_renameField, m_removeField, m_showField, m_copyField})
        buttons->addWidget(button);
    buttons->addStretch(1);
    row->addLayout(buttons);
    content.layout()->addWidget(group);

    connect(m_fields, &QTableWidget::itemSelectionChanged, this, [this] {
        // Moving on masks a shown value again.
        const int selected = selectedRow(*m_fields);
        const auto &fields = m_editor.extras().Fields;
        if (m_revealed && (selected < 0 || static_cast<size_t>(selected) >= fields.size()
                           || fields[static_cast<size_t>(selected)].Name != *m_revealed)) {
            m_revealed.reset();
            showValues();
        }
        updateButtons();
    });
    connect(m_fields, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_filling || item->column() != ProtectedColumn)
            return;
        // Applied once the table is done with the click: the change fills the table afresh.
        const int row = item->row();
        const bool protect = item->checkState() == Qt::Checked;
        QMetaObject::invokeMethod(this, [this, row, protect] { setProtected(row, protect); }, Qt::QueuedConnection);
    });
    connect(m_fields, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column == NameColumn)
            renameField();
        else if (column == ValueColumn)
            editFieldValue(row);
    });
}

void ExtrasPage::buildTwoFactor(QWidget &content)
{
    auto *group = new QGroupBox(translate(TextTwoFactorCode), &content);
    group->setObjectName(QStringLiteral("Extras_TwoFactorGroup"));
    auto *grid = new QGridLayout(group);
    m_twoFactorName = new QLabel(group);
    m_twoFactorName->setObjectName(QStringLiteral("Extras_TwoFactorName"));
    m_twoFactorName->setTextFormat(Qt::PlainText);
    grid->addWidget(m_twoFactorName, 0, 0, 1, 4);

    m_code = new QLabel(group);
    m_code->setObjectName(QStringLiteral("Extras_Code"));
    m_code->setTextFormat(Qt::PlainText);
    QFont large = m_code->font();
    large.setPointSizeF(large.pointSizeF() * 1.8);
    large.setBold(true);
    m_code->setFont(large);
    m_secondsLeft = new QLabel(group);
    m_secondsLeft->setObjectName(QStringLiteral("Extras_SecondsLeft"));
    m_copyCode = addButton(*group, "Extras_CopyCode", TextCopy, &ExtrasPage::copyCode);
    grid->addWidget(m_code, 1, 0);
    grid->addWidget(m_secondsLeft, 1, 1);
    grid->setColumnStretch(2, 1);
    grid->addWidget(m_copyCode, 1, 3);

    auto *buttons = new QHBoxLayout;
    m_enterSecret = addButton(*group, "Extras_EnterSecret", TextEnterSecret, &ExtrasPage::enterTwoFactor);
    m_scanButton = addButton(*group, "Extras_ScanPicture", TextScanPicture, &ExtrasPage::scanPicture);
    m_removeTwoFactor = addButton(*group, "Extras_RemoveTwoFactor", TextRemove, &ExtrasPage::removeTwoFactor);
    for (QPushButton *button : {m_enterSecret, m_scanButton, m_removeTwoFactor})
        buttons->addWidget(button);
    buttons->addStretch(1);
    grid->addLayout(buttons, 2, 0, 1, 4);
    content.layout()->addWidget(group);
}

void ExtrasPage::buildAttachments(QWidget &content)
{
    auto *group = new QGroupBox(translate(TextAttachments), &content);
    group->setObjectName(QStringLiteral("Extras_AttachmentsGroup"));
    auto *row = new QHBoxLayout(group);
    m_attachments = makeTable(*group, "Extras_Attachments", {translate(TextFieldName), translate(TextSize)});
    m_attachments->horizontalHeader()->setSectionResizeMode(AttachmentNameColumn, QHeaderView::Stretch);
    m_attachments->horizontalHeader()->setSectionResizeMode(SizeColumn, QHeaderView::ResizeToContents);
    row->addWidget(m_attachments, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(addButton(*group, "Extras_AddAttachment", TextAddFromFile, &ExtrasPage::addAttachment));
    m_saveAttachment = addButton(*group, "Extras_SaveAttachment", TextSaveToFile, &ExtrasPage::saveAttachment);
    m_removeAttachment = addButton(*group, "Extras_RemoveAttachment", TextRemove, &ExtrasPage::removeAttachment);
    buttons->addWidget(m_saveAttachment);
    buttons->addWidget(m_removeAttachment);
    buttons->addStretch(1);
    row->addLayout(buttons);
    content.layout()->addWidget(group);
    connect(m_attachments, &QTableWidget::itemSelectionChanged, this, &ExtrasPage::updateButtons);
    connect(m_attachments, &QTableWidget::cellDoubleClicked, this, [this] { saveAttachment(); });
}

void ExtrasPage::showExtras()
{
    const std::string &address = m_editor.extras().TwoFactor;
    m_twoFactor.reset();
    if (!address.empty()) {
        KhOtp::ParseResult parsed = KhOtp::parseOtpAuth(address);
        if (parsed.ok())
            m_twoFactor = std::move(parsed.parameters);
    }
    showFields();
    showTwoFactor();
    showAttachments();
    updateButtons();
    followTick();
    if (isVisible())
        growToShowAll();
}

QString ExtrasPage::mask() const
{
    const QString chosen = m_host.hiddenChar().trimmed();
    return QString(MaskLength, chosen.isEmpty() ? DefaultMask : chosen.front());
}

void ExtrasPage::showFields()
{
    const int selected = selectedRow(*m_fields);
    const auto &fields = m_editor.extras().Fields;
    m_filling = true;
    m_fields->setRowCount(static_cast<int>(fields.size()));
    for (int row = 0; row < static_cast<int>(fields.size()); ++row) {
        const QX_KH::CustomField &field = fields[static_cast<size_t>(row)];
        m_fields->setItem(row, NameColumn, textItem(fromStd(field.Name)));
        m_fields->setItem(row, ValueColumn, textItem(QString()));
        auto *mark = new QTableWidgetItem;
        mark->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        mark->setCheckState(field.Protected ? Qt::Checked : Qt::Unchecked);
        m_fields->setItem(row, ProtectedColumn, mark);
    }
    showValues();
    if (selected >= 0 && selected < m_fields->rowCount())
        m_fields->selectRow(selected);
    m_filling = false;
}

void ExtrasPage::showValues()
{
    const auto &fields = m_editor.extras().Fields;
    for (int row = 0; row < m_fields->rowCount() && static_cast<size_t>(row) < fields.size(); ++row) {
        const QX_KH::CustomField &field = fields[static_cast<size_t>(row)];
        const bool masked = field.Protected && m_revealed != field.Name;
        if (QTableWidgetItem *value = m_fields->item(row, ValueColumn))
            value->setText(masked ? mask() : fromStd(field.Value));
    }
}

void ExtrasPage::showTwoFactor()
{
    if (m_scanning) {
        m_twoFactorName->setText(translate(TextReadingPicture));
    } else if (!m_twoFactor && m_editor.extras().TwoFactor.empty()) {
        m_twoFactorName->setText(translate(TextNoTwoFactor));
    } else if (!m_twoFactor) {
        // An address that another program stored and that cannot be used: why not.
        m_twoFactorName->setText(translate(parseStatusText(KhOtp::parseOtpAuth(m_editor.extras().TwoFactor).status)));
    } else {
        const QString issuer = fromStd(m_twoFactor->issuer);
        const QString account = fromStd(m_twoFactor->account);
        m_twoFactorName->setText(issuer.isEmpty() || account.isEmpty() ? issuer + account
                                                                       : issuer + QStringLiteral(": ") + account);
    }
    m_code->setVisible(m_twoFactor.has_value());
    m_secondsLeft->setVisible(m_twoFactor.has_value());
    m_copyCode->setVisible(m_twoFactor.has_value());
    refreshCode();
}

void ExtrasPage::showAttachments()
{
    const int selected = selectedRow(*m_attachments);
    const auto &attachments = m_editor.extras().Attachments;
    m_attachments->setRowCount(static_cast<int>(attachments.size()));
    for (int row = 0; row < static_cast<int>(attachments.size()); ++row) {
        const QX_KH::Attachment &attachment = attachments[static_cast<size_t>(row)];
        m_attachments->setItem(row, AttachmentNameColumn, textItem(fromStd(attachment.Name)));
        auto *size = textItem(dataSize(static_cast<qint64>(attachment.Data.size())));
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_attachments->setItem(row, SizeColumn, size);
    }
    if (selected >= 0 && selected < m_attachments->rowCount())
        m_attachments->selectRow(selected);
}

void ExtrasPage::updateButtons()
{
    const auto &fields = m_editor.extras().Fields;
    int field = selectedRow(*m_fields);
    if (static_cast<size_t>(field) >= fields.size())
        field = -1;
    for (QPushButton *button : {m_renameField, m_removeField, m_copyField})
        button->setEnabled(field >= 0);
    const bool isProtected = field >= 0 && fields[static_cast<size_t>(field)].Protected;
    m_showField->setEnabled(isProtected);
    m_showField->setChecked(isProtected && m_revealed.has_value());
    const bool attachment = selectedRow(*m_attachments) >= 0;
    m_saveAttachment->setEnabled(attachment);
    m_removeAttachment->setEnabled(attachment);
    m_enterSecret->setEnabled(!m_scanning);
    m_scanButton->setEnabled(!m_scanning);
    m_removeTwoFactor->setEnabled(!m_scanning && !m_editor.extras().TwoFactor.empty());
}

int ExtrasPage::selectedRow(const QTableWidget &table) const
{
    const QList<QTableWidgetSelectionRange> ranges = table.selectedRanges();
    if (ranges.isEmpty() || ranges.front().topRow() >= table.rowCount())
        return -1;
    return ranges.front().topRow();
}

QString ExtrasPage::accountName() const
{
    const QString name = m_editor.boxText(0).trimmed();
    return name.isEmpty() ? m_editor.boxText(99).trimmed() : name;
}

void ExtrasPage::warn(int text)
{
    warn(translate(text));
}

void ExtrasPage::warn(const QString &message)
{
    m_host.showPopUpMessage(message, PopUpSecs, PopUpWarning);
}

bool ExtrasPage::apply(QX_KH::AccountExtras extras)
{
    // The same secret read again, a name left as it was: nothing changes, nothing to save.
    if (QX_KH::sameExtras(extras, m_editor.extras())) {
        showExtras();
        return true;
    }
    switch (QX_KH::checkExtras(extras)) {
    case QX_KH::ExtrasCheck::Fine:
        m_editor.setExtras(std::move(extras));
        showExtras();
        return true;
    case QX_KH::ExtrasCheck::EmptyFieldName:
        warn(TextEmptyFieldName);
        break;
    case QX_KH::ExtrasCheck::DuplicateFieldName:
        warn(TextDuplicateFieldName);
        break;
    case QX_KH::ExtrasCheck::AttachmentTooBig:
        warn(translate(TextAttachmentTooBig).arg(dataSize(QX_KH::MaxAttachmentBytes)));
        break;
    default:
        warn(TextExtrasOverLimits);
        break;
    }
    // The tables show the extras as they stay (a protect mark the user clicked goes back).
    showExtras();
    return false;
}

void ExtrasPage::addField()
{
    const QPointer<ExtrasPage> alive(this);
    const std::optional<QString> name =
        m_host.platform().inputBox(this, translate(TextFieldNamePrompt), translate(TextFieldTitle), QString());
    if (!alive || !name)
        return;
    QX_KH::AccountExtras extras = m_editor.extras();
    extras.Fields.push_back({name->trimmed().toStdString(), std::string(), false});
    // A name that cannot stand is refused before the value is asked for.
    if (QX_KH::checkExtras(extras) != QX_KH::ExtrasCheck::Fine) {
        apply(std::move(extras));
        return;
    }
    std::optional<QString> value =
        m_host.platform().inputBox(this, translate(TextFieldValuePrompt), translate(TextFieldTitle), QString());
    if (!alive || !value)
        return;
    extras = m_editor.extras();
    extras.Fields.push_back({name->trimmed().toStdString(), value->toStdString(), false});
    wipe(*value);
    if (apply(std::move(extras)))
        m_fields->selectRow(m_fields->rowCount() - 1);
}

void ExtrasPage::renameField()
{
    const int row = selectedRow(*m_fields);
    if (row < 0)
        return;
    const std::string old = m_editor.extras().Fields[static_cast<size_t>(row)].Name;
    const QPointer<ExtrasPage> alive(this);
    const std::optional<QString> name =
        m_host.platform().inputBox(this, translate(TextFieldNamePrompt), translate(TextFieldTitle), fromStd(old));
    if (!alive || !name || static_cast<size_t>(row) >= m_editor.extras().Fields.size())
        return;
    QX_KH::AccountExtras extras = m_editor.extras();
    extras.Fields[static_cast<size_t>(row)].Name = name->trimmed().toStdString();
    if (extras.Fields[static_cast<size_t>(row)].Name == old)
        return;
    const bool revealed = m_revealed == old;
    if (apply(std::move(extras)) && revealed)
        m_revealed = m_editor.extras().Fields[static_cast<size_t>(row)].Name;
    showFields();
}

void ExtrasPage::editFieldValue(int row)
{
    if (row < 0 || static_cast<size_t>(row) >= m_editor.extras().Fields.size())
        return;
    const QX_KH::CustomField &field = m_editor.extras().Fields[static_cast<size_t>(row)];
    const QPointer<ExtrasPage> alive(this);
    // A protected value is typed unseen, as a secret code is; a plain one is changed in place.
    std::optional<QString> value =
        field.Protected
            ? m_host.platform().passwordBox(this, translate(TextFieldValuePrompt), translate(TextFieldTitle))
            : m_host.platform().inputBox(this, translate(TextFieldValuePrompt), translate(TextFieldTitle),
                                         fromStd(field.Value));
    if (!alive || !value || static_cast<size_t>(row) >= m_editor.extras().Fields.size())
        return;
    QX_KH::AccountExtras extras = m_editor.extras();
    extras.Fields[static_cast<size_t>(row)].Value = value->toStdString();
    wipe(*value);
    apply(std::move(extras));
}

void ExtrasPage::setProtected(int row, bool protect)
{
    if (row < 0 || static_cast<size_t>(row) >= m_editor.extras().Fields.size())
        return;
    QX_KH::AccountExtras extras = m_editor.extras();
    QX_KH::CustomField &field = extras.Fields[static_cast<size_t>(row)];
    if (field.Protected == protect)
        return;
    field.Protected = protect;
    if (protect && m_revealed == field.Name)
        m_revealed.reset();
    apply(std::move(extras));
}

void ExtrasPage::removeField()
{
    const int row = selectedRow(*m_fields);
    if (row < 0)
        return;
    QX_KH::AccountExtras extras = m_editor.extras();
    extras.Fields.erase(extras.Fields.begin() + row);
    apply(std::move(extras));
}

void ExtrasPage::revealField()
{
    const int row = selectedRow(*m_fields);
    if (row < 0)
        return;
    const QX_KH::CustomField &field = m_editor.extras().Fields[static_cast<size_t>(row)];
    if (!field.Protected || m_revealed == field.Name)
        m_revealed.reset();
    else
        m_revealed = field.Name;
    showValues();
    updateButtons();
}

void ExtrasPage::copyField()
{
    const int row = selectedRow(*m_fields);
    if (row < 0)
        return;
    const QX_KH::CustomField &field = m_editor.extras().Fields[static_cast<size_t>(row)];
    QString value = fromStd(field.Value);
    if (field.Protected)
        m_host.copySecret(value, accountName());
    else
        putOnClipboard(value, false);
    wipe(value);
}

void ExtrasPage::enterTwoFactor()
{
    const QPointer<ExtrasPage> alive(this);
    std::optional<QString> answer =
        m_host.platform().inputBox(this, translate(TextSecretPrompt), translate(TextSecretTitle), QString());
    if (!alive || !answer)
        return;
    std::string text = answer->toStdString();
    wipe(*answer);
    // A blank answer is an input box left as it came: nothing to take.
    if (text.find_first_not_of(" \t\r\n") != std::string::npos)
        takeTwoFactor(text);
    wipe(text);
}

void ExtrasPage::takeTwoFactor(const std::string &text)
{
    TwoFactorEntry entry =
        readTwoFactorEntry(text, m_editor.boxText(99).toStdString(), m_editor.boxText(0).toStdString());
    if (!entry.ok()) {
        warn(parseStatusText(entry.status));
        return;
    }
    QX_KH::AccountExtras extras = m_editor.extras();
    extras.TwoFactor = std::move(entry.address);
    apply(std::move(extras));
}

bool ExtrasPage::scanning() const
{
    return m_scanning;
}

void ExtrasPage::scanPicture()
{
    if (m_scanning)
        return;
    const QPointer<ExtrasPage> alive(this);
    const FileDialogRequest request{translate(TextPictureTitle), QString(), QString(),
                                    translate(TextPictureFilter) + QStringLiteral("|*.png;*.jpg;*.jpeg")};
    const std::optional<QString> path = m_host.platform().openFileName(this, request);
    if (!alive || !path || path->isEmpty())
        return;
    // A large screenshot takes a second or two to read; the window stays alive meanwhile.
    const std::filesystem::path file(QFile::encodeName(*path).toStdString());
    m_scanning = true;
    m_scanGeneration = m_generation;
    m_scan.setFuture(QtConcurrent::run([file] { return KhOtp::readQrPicture(file); }));
    showTwoFactor();
    updateButtons();
}

void ExtrasPage::scanDone()
{
    KhOtp::QrReading reading = m_scan.future().takeResult();
    m_scanning = false;
    showTwoFactor();
    updateButtons();
    // The editor shows another account since: the picture was meant for the one before.
    if (m_scanGeneration == m_generation) {
        if (reading.found())
            takeTwoFactor(reading.address);
        else
            warn(qrStatusText(reading));
    }
    wipe(reading.address);
    emit scanFinished();
}

void ExtrasPage::removeTwoFactor()
{
    QX_KH::AccountExtras extras = m_editor.extras();
    if (extras.TwoFactor.empty())
        return;
    wipe(extras.TwoFactor);
    apply(std::move(extras));
}

void ExtrasPage::refreshCode()
{
    if (!m_twoFactor) {
        m_code->clear();
        m_secondsLeft->clear();
        return;
    }
    const CurrentCode current = currentCode(*m_twoFactor, m_host.platform().now().toSecsSinceEpoch());
    m_code->setText(fromStd(groupedCode(current.code)));
    m_secondsLeft->setText(translate(TextSecondsLeft).arg(current.secondsLeft));
}

void ExtrasPage::copyCode()
{
    if (!m_twoFactor)
        return;
    CurrentCode current = currentCode(*m_twoFactor, m_host.platform().now().toSecsSinceEpoch());
    if (current.code.empty())
        return;
    m_host.copyTwoFactorCode(fromStd(current.code), accountName());
    wipe(current.code);
}

void ExtrasPage::followTick()
{
    if (!isVisible() || !m_twoFactor) {
        m_tick.stop();
        return;
    }
    if (m_tick.isActive())
        return;
    // Just after the next whole second, when the seconds left change.
    const qint64 intoSecond = m_host.platform().now().toMSecsSinceEpoch() % 1000;
    m_tick.start(static_cast<int>(1000 - intoSecond) + 5);
}

void ExtrasPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshCode();
    followTick();
    m_grownFor = 0;
    growToShowAll();
}

void ExtrasPage::growToShowAll()
{
    // The window grows (never shrinks) to show the three parts without scrolling, as far as
    // the screen allows; the user may make it smaller again and scroll.
    QWidget *window = this->window();
    const int wanted = m_scroll->widget()->minimumSizeHint().height();
    const int missing = wanted - m_scroll->viewport()->height();
    // Once for what the page holds: a window the user made smaller stays so until more comes.
    if (missing <= 0 || window == this || wanted <= m_grownFor)
        return;
    m_grownFor = wanted;
    int height = window->height() + missing;
    if (const QScreen *screen = window->screen())
        height = std::min(height, screen->availableGeometry().height() - (window->frameGeometry().height() - window->height()));
    if (height > window->height())
        window->resize(window->width(), height);
}

void ExtrasPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    followTick();
}

void ExtrasPage::addAttachment()
{
    const QPointer<ExtrasPage> alive(this);
    const FileDialogRequest request{translate(TextAttachments), QString(), QString(),
                                    translate(TextAllFiles) + QStringLiteral("|*")};
    const std::optional<QString> path = m_host.platform().openFileName(this, request);
    if (!alive || !path || path->isEmpty())
        return;
    const QString tooBig = translate(TextAttachmentTooBig).arg(dataSize(QX_KH::MaxAttachmentBytes));
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        warn(TextFileUnreadable);
        return;
    }
    if (!file.isSequential() && file.size() > static_cast<qint64>(QX_KH::MaxAttachmentBytes)) {
        warn(tooBig);
        return;
    }
    // One byte over the limit tells a file that grew, or a device without end, from one that fits.
    QByteArray data = file.read(static_cast<qint64>(QX_KH::MaxAttachmentBytes) + 1);
    if (file.error() != QFileDevice::NoError) {
        wipe(data);
        warn(TextFileUnreadable);
        return;
    }
    if (data.size() > static_cast<qsizetype>(QX_KH::MaxAttachmentBytes)) {
        wipe(data);
        warn(tooBig);
        return;
    }
    QX_KH::AccountExtras extras = m_editor.extras();
    extras.Attachments.push_back({uniqueAttachmentName(extras, QFileInfo(*path).fileName()),
                                  std::string(data.constData(), static_cast<size_t>(data.size()))});
    wipe(data);
    if (apply(std::move(extras)))
        m_attachments->selectRow(m_attachments->rowCount() - 1);
}

void ExtrasPage::saveAttachment()
{
    const int row = selectedRow(*m_attachments);
    if (row < 0)
        return;
    const QPointer<ExtrasPage> alive(this);
    const std::string name = m_editor.extras().Attachments[static_cast<size_t>(row)].Name;
    const FileDialogRequest request{translate(TextAttachments), fileNameOf(name), QString(),
                                    translate(TextAllFiles) + QStringLiteral("|*")};
    const std::optional<QString> path = m_host.platform().saveFileName(this, request);
    if (!alive || !path || path->isEmpty())
        return;
    // The editor may have been filled with another account while the dialog was up.
    const auto &attachments = m_editor.extras().Attachments;
    if (static_cast<size_t>(row) >= attachments.size() || attachments[static_cast<size_t>(row)].Name != name)
        return;
    const std::string &data = attachments[static_cast<size_t>(row)].Data;
    QSaveFile out(*path);
    const bool written = out.open(QIODevice::WriteOnly)
        && out.write(data.data(), static_cast<qint64>(data.size())) == static_cast<qint64>(data.size())
        && out.commit();
    if (!written)
        warn(TextFileUnwritable);
}

void ExtrasPage::removeAttachment()
{
    const int row = selectedRow(*m_attachments);
    if (row < 0)
        return;
    QX_KH::AccountExtras extras = m_editor.extras();
    extras.Attachments.erase(extras.Attachments.begin() + row);
    apply(std::move(extras));
}

} // namespace Keyhold
