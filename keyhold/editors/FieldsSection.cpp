/*
 * Shows an account's custom fields in a table and turns the user's commands into changes of the
 * extras. A changing command copies the extras from m_editing, alters the copy and hands it to
 * apply(); the rows are written by showExtras() from what m_editing holds, not by the commands.
 * m_revealed keeps the name of the one field shown unmasked, and showValues() and updateButtons()
 * read it, so they have to run after it changes. The section or the row may be gone when an input
 * box closes, so the commands check again before they go on.
 */
#include "FieldsSection.h"

#include "EditorHost.h"
#include "ExtrasEditing.h"
#include "ExtrasTexts.h"
#include "ExtrasWidgets.h"
#include "SecretMask.h"

#include <kh_common/ClipboardWatch.h>
#include <kh_common/Platform.h>
#include <qx_kh/Extras.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Keyhold {
namespace {

using namespace ExtrasTexts;
using namespace ExtrasWidgets;

// The order matches the headings given to makeTable() in the constructor; the two have to change
// together.
enum Column { NameColumn = 0, ValueColumn = 1, ProtectedColumn = 2 };

// A protected value shows as this many mask characters, whatever its length.
constexpr int MaskLength = 8;

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

FieldsSection::FieldsSection(ExtrasEditing &editing, QWidget &parent)
    : QGroupBox(&parent)
    , m_editing(editing)
{
    setObjectName(QStringLiteral("Extras_FieldsGroup"));
    setTitle(translate(TextCustomFields));
    auto *row = new QHBoxLayout(this);
    m_table = makeTable(*this, "Extras_Fields",
                        {translate(TextFieldName), translate(TextFieldValue), translate(TextProtected)});
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(NameColumn, QHeaderView::Interactive);
    header->setSectionResizeMode(ValueColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(ProtectedColumn, QHeaderView::ResizeToContents);
    header->resizeSection(NameColumn, m_table->fontMetrics().averageCharWidth() * 20);
    row->addWidget(m_table, 1);

    auto *buttons = new QVBoxLayout;
    QPushButton *add = makeButton(*this, "Extras_AddField", translate(TextAdd));
    m_rename = makeButton(*this, "Extras_RenameField", translate(TextRename));
    m_remove = makeButton(*this, "Extras_RemoveField", translate(TextRemove));
    m_show = makeButton(*this, "Extras_ShowField", translate(TextShow));
    // A click flips the checked state before revealField() runs; updateButtons() then sets it to
    // match m_revealed.
    m_show->setCheckable(true);
    m_copy = makeButton(*this, "Extras_CopyField", translate(TextCopy));
    const std::pair<QPushButton *, void (FieldsSection::*)()> commands[] = {
        {add, &FieldsSection::addField},       {m_rename, &FieldsSection::renameField},
        {m_remove, &FieldsSection::removeField}, {m_show, &FieldsSection::revealField},
        {m_copy, &FieldsSection::copyField},
    };
    for (const auto &[button, command] : commands) {
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, command);
    }
    buttons->addStretch(1);
    row->addLayout(buttons);

    // A negative selection is tested first, so it is not used as an index. The name is compared,
    // not the row number, because m_revealed follows the field and not its place.
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] {
        // Moving on masks a shown value again.
        const int selected = selectedRow();
        if (m_revealed && (selected < 0 || m_editing.extras().Fields[static_cast<size_t>(selected)].Name != *m_revealed)) {
            m_revealed.reset();
            showValues();
        }
        updateButtons();
    });
    // Filling the table raises this signal too, so m_filling keeps the fill from being taken for a
    // click. Value texts that showValues() sets outside a fill are stopped by the column test.
    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_filling || item->column() != ProtectedColumn)
            return;
        // Applied once the table is done with the click: the change fills the table afresh.
        const int row = item->row();
        const bool protect = item->checkState() == Qt::Checked;
        QMetaObject::invokeMethod(this, [this, row, protect] { setProtected(row, protect); }, Qt::QueuedConnection);
    });
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column == NameColumn)
            renameField();
        else if (column == ValueColumn)
            editFieldValue(row);
    });
}

QString FieldsSection::translate(int index) const
{
    return m_editing.host().translate(index);
}

// Bounded by the fields as well as by the table's rows, so a result of 0 or more can index Fields
// even while the table still shows an older, longer list.
int FieldsSection::selectedRow() const
{
    return ExtrasWidgets::selectedRow(*m_table, m_editing.extras().Fields.size());
}

QString FieldsSection::mask() const
{
    return QString(MaskLength, alwaysMaskedBy(m_editing.host().hiddenChar()));
}

void FieldsSection::showExtras(bool anotherAccount)
{
    if (anotherAccount)
        m_revealed.reset();
    // Read before the rows change, to select the same row again. With row 2 selected and the
    // extras already down to two fields, selectedRow() gives -1 and no row is selected anew.
    const int selected = selectedRow();
    const auto &fields = m_editing.extras().Fields;
    m_filling = true;
    m_table->setRowCount(static_cast<int>(fields.size()));
    for (int row = 0; row < static_cast<int>(fields.size()); ++row) {
        const QX_KH::CustomField &field = fields[static_cast<size_t>(row)];
        m_table->setItem(row, NameColumn, textItem(fromStd(field.Name)));
        m_table->setItem(row, ValueColumn, textItem(QString()));
        auto *mark = new QTableWidgetItem;
        mark->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        mark->setCheckState(field.Protected ? Qt::Checked : Qt::Unchecked);
        m_table->setItem(row, ProtectedColumn, mark);
    }
    showValues();
    if (selected >= 0 && selected < m_table->rowCount())
        m_table->selectRow(selected);
    m_filling = false;
    updateButtons();
}

// Writes the value column alone, so a value can be unmasked without rebuilding the rows. An empty
// m_revealed equals no name, which leaves every protected field masked.
void FieldsSection::showValues()
{
    const auto &fields = m_editing.extras().Fields;
    for (int row = 0; row < m_table->rowCount() && static_cast<size_t>(row) < fields.size(); ++row) {
        const QX_KH::CustomField &field = fields[static_cast<size_t>(row)];
        const bool masked = field.Protected && m_revealed != field.Name;
        if (QTableWidgetItem *value = m_table->item(row, ValueColumn))
            value->setText(masked ? mask() : fromStd(field.Value));
    }
}

void FieldsSection::updateButtons()
{
    const int row = selectedRow();
    for (QPushButton *button : {m_rename, m_remove, m_copy})
        button->setEnabled(row >= 0);
    const bool isProtected = row >= 0 && m_editing.extras().Fields[static_cast<size_t>(row)].Protected;
    m_show->setEnabled(isProtected);
    // setChecked() emits toggled, not clicked, so this does not run revealField() again.
    m_show->setChecked(isProtected && m_revealed.has_value());
}

// Asks for the name and the value in turn and adds the field unprotected. The name is trimmed, so
// " PIN " is stored as "PIN"; the value is kept as typed.
void FieldsSection::addField()
{
    const QPointer<FieldsSection> alive(this);
    Platform &platform = m_editing.host().platform();
    const std::optional<QString> name =
        platform.inputBox(this, translate(TextFieldNamePrompt), translate(TextFieldTitle), QString());
    if (!alive || !name)
        return;
    QX_KH::AccountExtras extras = m_editing.extras();
    extras.Fields.push_back({name->trimmed().toStdString(), std::string(), false});
    // A name that cannot stand is refused before the value is asked for.
    if (QX_KH::checkExtras(extras) != QX_KH::ExtrasCheck::Fine) {
        m_editing.apply(std::move(extras));
        return;
    }
    std::optional<QString> value =
        platform.inputBox(this, translate(TextFieldValuePrompt), translate(TextFieldTitle), QString());
    if (!alive || !value)
        return;
    // Taken afresh, as the extras may have changed while the second box was open; the copy above
    // also holds the new field without its value.
    extras = m_editing.extras();
    extras.Fields.push_back({name->trimmed().toStdString(), value->toStdString(), false});
    wipe(*value);
    if (m_editing.apply(std::move(extras)))
        m_table->selectRow(m_table->rowCount() - 1);
}

void FieldsSection::renameField()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // A copy, not a reference: it is compared with m_revealed after the box, when the extras may
    // have been replaced.
    const std::string old = m_editing.extras().Fields[static_cast<size_t>(row)].Name;
    const QPointer<FieldsSection> alive(this);
    const std::optional<QString> name = m_editing.host().platform().inputBox(
        this, translate(TextFieldNamePrompt), translate(TextFieldTitle), fromStd(old));
    if (!alive || !name || static_cast<size_t>(row) >= m_editing.extras().Fields.size())
        return;
    QX_KH::AccountExtras extras = m_editing.extras();
    std::string &renamed = extras.Fields[static_cast<size_t>(row)].Name;
    renamed = name->trimmed().toStdString();
    // Copied out before the move, since renamed refers into extras.
    const std::string now = renamed;
    const bool revealed = m_revealed == old;
    if (m_editing.apply(std::move(extras)) && revealed) {
        // m_revealed goes by name, so without this a value the user had unmasked would be masked
        // just because its field got a new name.
        m_revealed = now;
        showValues();
    }
}

// Cancelling the box keeps the old value, while an accepted empty text replaces it. The reference
// to the field is used just for opening the box; afterwards the field is looked up again by its
// row.
void FieldsSection::editFieldValue(int row)
{
    if (row < 0 || static_cast<size_t>(row) >= m_editing.extras().Fields.size())
        return;
    const QX_KH::CustomField &field = m_editing.extras().Fields[static_cast<size_t>(row)];
    const QPointer<FieldsSection> alive(this);
    Platform &platform = m_editing.host().platform();
    // A protected value is typed unseen, as a secret code is; a plain one is changed in place.
    std::optional<QString> value =
        field.Protected ? platform.passwordBox(this, translate(TextFieldValuePrompt), translate(TextFieldTitle))
                        : platform.inputBox(this, translate(TextFieldValuePrompt), translate(TextFieldTitle),
                                            fromStd(field.Value));
    if (!alive || !value || static_cast<size_t>(row) >= m_editing.extras().Fields.size())
        return;
    QX_KH::AccountExtras extras = m_editing.extras();
    extras.Fields[static_cast<size_t>(row)].Value = value->toStdString();
    wipe(*value);
    m_editing.apply(std::move(extras));
}

// Runs from the event queue after the click, so the row may be gone by then and is checked anew.
void FieldsSection::setProtected(int row, bool protect)
{
    if (row < 0 || static_cast<size_t>(row) >= m_editing.extras().Fields.size())
        return;
    QX_KH::AccountExtras extras = m_editing.extras();
    QX_KH::CustomField &field = extras.Fields[static_cast<size_t>(row)];
    // Unprotecting a revealed field leaves its name in m_revealed. Without this reset, protecting
    // it again would show the value unmasked.
    if (protect && m_revealed == field.Name)
        m_revealed.reset();
    field.Protected = protect;
    m_editing.apply(std::move(extras));
}

void FieldsSection::removeField()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    QX_KH::AccountExtras extras = m_editing.extras();
    extras.Fields.erase(extras.Fields.begin() + row);
    m_editing.apply(std::move(extras));
}

// Pressing again on the field already shown clears m_revealed and so masks it; a plain field
// clears it as well, having nothing to reveal.
void FieldsSection::revealField()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    const QX_KH::CustomField &field = m_editing.extras().Fields[static_cast<size_t>(row)];
    if (!field.Protected || m_revealed == field.Name)
        m_revealed.reset();
    else
        m_revealed = field.Name;
    showValues();
    updateButtons();
}

void FieldsSection::copyField()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    const QX_KH::CustomField &field = m_editing.extras().Fields[static_cast<size_t>(row)];
    QString value = fromStd(field.Value);
    // A protected value goes out through the host together with the account's name, a plain one
    // straight to the clipboard.
    if (field.Protected)
        m_editing.host().copySecret(value, m_editing.accountName());
    else
        putOnClipboard(value, false);
    wipe(value);
}

} // namespace Keyhold
