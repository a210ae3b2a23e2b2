#pragma once

#include <QGroupBox>

class QPushButton;
class QTableWidget;

namespace Keyhold {

class ExtrasEditing;

// The attachments of the Extras tab: files added (their read bounded by the attachment's
// limit), saved to a file, removed.
class AttachmentsSection final : public QGroupBox {
    Q_OBJECT
public:
    AttachmentsSection(ExtrasEditing &editing, QWidget &parent);

    void showExtras();

    void addAttachment();
    void saveAttachment();
    void removeAttachment();

    QTableWidget *table() const { return m_table; }

private:
    void updateButtons();
    int selectedRow() const;
    QString translate(int index) const;

    ExtrasEditing &m_editing;
    QTableWidget *m_table = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_remove = nullptr;
};

} // namespace Keyhold
