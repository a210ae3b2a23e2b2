#include "AttachmentsSection.h"

#include "EditorHost.h"
#include "ExtrasEditing.h"
#include "ExtrasTexts.h"
#include "ExtrasWidgets.h"

#include <kh_common/Platform.h>
#include <qx_kh/Records.h>

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Keyhold {
namespace {

using namespace ExtrasTexts;
using namespace ExtrasWidgets;

enum Column { NameColumn = 0, SizeColumn = 1 };

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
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
std::string uniqueName(const QX_KH::AccountExtras &extras, const QString &fileName)
{
    const auto taken = [&](const std::string &name) {
        return std::any_of(extras.Attachments.begin(), extras.Attachments.end(),
                           [&](const QX_KH::Attachment &a) { return a.Name == name; });
    };
    const QFileInfo info(fileName);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString stem = fileName.chopped(suffix.size());
    std::string name = fileName.toStdString();
    for (int copy = 2; taken(name) && copy <= static_cast<int>(QX_KH::MaxAttachments) + 1; ++copy)
        name = QStringLiteral("%1 (%2)%3").arg(stem).arg(copy).arg(suffix).toStdString();
    return name;
}

} // namespace

AttachmentsSection::AttachmentsSection(ExtrasEditing &editing, QWidget &parent)
    : QGroupBox(&parent)
    , m_editing(editing)
{
    setObjectName(QStringLiteral("Extras_AttachmentsGroup"));
    setTitle(translate(TextAttachments));
    auto *row = new QHBoxLayout(this);
    m_table = makeTable(*this, "Extras_Attachments", {translate(TextFieldName), translate(TextSize)});
    m_table->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(SizeColumn, QHeaderView::ResizeToContents);
    row->addWidget(m_table, 1);
    auto *buttons = new QVBoxLayout;
    QPushButton *add = makeButton(*this, "Extras_AddAttachment", translate(TextAddFromFile));
    m_save = makeButton(*this, "Extras_SaveAttachment", translate(TextSaveToFile));
    m_remove = makeButton(*this, "Extras_RemoveAttachment", translate(TextRemove));
    const std::pair<QPushButton *, void (AttachmentsSection::*)()> commands[] = {
        {add, &AttachmentsSection::addAttachment},
        {m_save, &AttachmentsSection::saveAttachment},
        {m_remove, &AttachmentsSection::removeAttachment},
    };
    for (const auto &[button, command] : commands) {
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, command);
    }
    buttons->addStretch(1);
    row->addLayout(buttons);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &AttachmentsSection::updateButtons);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this] { saveAttachment(); });
}

QString AttachmentsSection::translate(int index) const
{
    return m_editing.host().translate(index);
}

int AttachmentsSection::selectedRow() const
{
    return ExtrasWidgets::selectedRow(*m_table, m_editing.extras().Attachments.size());
}

void AttachmentsSection::showExtras()
{
    const int selected = selectedRow();
    const auto &attachments = m_editing.extras().Attachments;
    m_table->setRowCount(static_cast<int>(attachments.size()));
    for (int row = 0; row < static_cast<int>(attachments.size()); ++row) {
        const QX_KH::Attachment &attachment = attachments[static_cast<size_t>(row)];
        m_table->setItem(row, NameColumn, textItem(fromStd(attachment.Name)));
        auto *size = textItem(dataSize(static_cast<qint64>(attachment.Data.size())));
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(row, SizeColumn, size);
    }
    if (selected >= 0 && selected < m_table->rowCount())
        m_table->selectRow(selected);
    updateButtons();
}

void AttachmentsSection::updateButtons()
{
    const bool selected = selectedRow() >= 0;
    m_save->setEnabled(selected);
    m_remove->setEnabled(selected);
}

void AttachmentsSection::addAttachment()
{
    const QPointer<AttachmentsSection> alive(this);
    const FileDialogRequest request{translate(TextAttachments), QString(), QString(),
                                    translate(TextAllFiles) + QStringLiteral("|*")};
    const std::optional<QString> path = m_editing.host().platform().openFileName(this, request);
    if (!alive || !path || path->isEmpty())
        return;
    const QString tooBig = translate(TextAttachmentTooBig).arg(dataSize(QX_KH::MaxAttachmentBytes));
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_editing.warn(translate(TextFileUnreadable));
        return;
    }
    if (!file.isSequential() && file.size() > static_cast<qint64>(QX_KH::MaxAttachmentBytes)) {
        m_editing.warn(tooBig);
        return;
    }
    // One byte over the limit tells a file that grew, or a device without end, from one that fits.
    QByteArray data = file.read(static_cast<qint64>(QX_KH::MaxAttachmentBytes) + 1);
    if (file.error() != QFileDevice::NoError || data.size() > static_cast<qsizetype>(QX_KH::MaxAttachmentBytes)) {
        m_editing.warn(file.error() != QFileDevice::NoError ? translate(TextFileUnreadable) : tooBig);
        wipe(data);
        return;
    }
    QX_KH::AccountExtras extras = m_editing.extras();
    extras.Attachments.push_back({uniqueName(extras, QFileInfo(*path).fileName()),
                                  std::string(data.constData(), static_cast<size_t>(data.size()))});
    wipe(data);
    if (m_editing.apply(std::move(extras)))
        m_table->selectRow(m_table->rowCount() - 1);
}

void AttachmentsSection::saveAttachment()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    const QPointer<AttachmentsSection> alive(this);
    const std::string name = m_editing.extras().Attachments[static_cast<size_t>(row)].Name;
    const FileDialogRequest request{translate(TextAttachments), fileNameOf(name), QString(),
                                    translate(TextAllFiles) + QStringLiteral("|*")};
    const std::optional<QString> path = m_editing.host().platform().saveFileName(this, request);
    if (!alive || !path || path->isEmpty())
        return;
    // The editor may have been filled with another account while the dialog was up.
    const auto &attachments = m_editing.extras().Attachments;
    if (static_cast<size_t>(row) >= attachments.size() || attachments[static_cast<size_t>(row)].Name != name)
        return;
    const std::string &data = attachments[static_cast<size_t>(row)].Data;
    QSaveFile out(*path);
    const bool written = out.open(QIODevice::WriteOnly)
        && out.write(data.data(), static_cast<qint64>(data.size())) == static_cast<qint64>(data.size())
        && out.commit();
    if (!written)
        m_editing.warn(translate(TextFileUnwritable));
}

void AttachmentsSection::removeAttachment()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    QX_KH::AccountExtras extras = m_editing.extras();
    extras.Attachments.erase(extras.Attachments.begin() + row);
    m_editing.apply(std::move(extras));
}

} // namespace Keyhold
