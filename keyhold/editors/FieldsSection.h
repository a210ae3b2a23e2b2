#pragma once

#include <QGroupBox>

#include <optional>
#include <string>

class QPushButton;
class QTableWidget;

namespace Keyhold {

class ExtrasEditing;

// The custom fields of the Extras tab: a table of names and values, protected values masked
// with the editor's mask character, and the commands on them. A protected value shows only
// while the user asks to see it and its row stays selected.
class FieldsSection final : public QGroupBox {
    Q_OBJECT
public:
    FieldsSection(ExtrasEditing &editing, QWidget &parent);

    // The fields of the extras afresh; with anotherAccount, nothing is shown unmasked.
    void showExtras(bool anotherAccount);

    void addField();
    void renameField();
    void editFieldValue(int row);
    void removeField();
    void setProtected(int row, bool protect);
    // Shows the selected protected value unmasked, or masks it again.
    void revealField();
    void copyField();

    QTableWidget *table() const { return m_table; }

private:
    // The value column: protected values masked, but the one the user asked to see.
    void showValues();
    void updateButtons();
    int selectedRow() const;
    QString mask() const;
    QString translate(int index) const;

    ExtrasEditing &m_editing;
    std::optional<std::string> m_revealed;
    bool m_filling = false;
    QTableWidget *m_table = nullptr;
    QPushButton *m_rename = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_show = nullptr;
    QPushButton *m_copy = nullptr;
};

} // namespace Keyhold
