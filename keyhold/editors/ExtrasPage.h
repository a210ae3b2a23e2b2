#pragma once

#include "ExtrasEditing.h"

#include <QWidget>

class QScrollArea;
class QTabWidget;

namespace Keyhold {

class AccountEditor;
class AttachmentsSection;
class FieldsSection;
class TwoFactorSection;

// The editor's Extras tab, the same for every kind: the account's custom fields, its
// two-factor secret with the current code, and its attachments, each a part of its own.
// Every change the parts make is checked as the store checks it (checkExtras) before it
// reaches the editor (setExtras), so that Save stores it and the window shows that it holds
// changes; a refused one says why and leaves the extras as they were.
class ExtrasPage final : public QWidget, public ExtrasEditing {
    Q_OBJECT
public:
    ExtrasPage(AccountEditor &editor, EditorHost &host, QTabWidget &tabs);
    ~ExtrasPage() override;

    FieldsSection &fields() const { return *m_fields; }
    TwoFactorSection &twoFactor() const { return *m_twoFactor; }
    AttachmentsSection &attachments() const { return *m_attachments; }

    // ExtrasEditing
    const QX_KH::AccountExtras &extras() const override;
    bool apply(QX_KH::AccountExtras extras) override;
    void warn(const QString &message) override;
    EditorHost &host() override { return m_host; }
    QString accountName() const override;
    std::string description() const override;
    std::string name() const override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Every part shows the extras afresh; anotherAccount when the editor was filled anew.
    void showExtras(bool anotherAccount);
    void growToShowAll();

    AccountEditor &m_editor;
    EditorHost &m_host;
    // The height of the parts that the window last grew for.
    int m_grownFor = 0;
    QScrollArea *m_scroll = nullptr;
    FieldsSection *m_fields = nullptr;
    TwoFactorSection *m_twoFactor = nullptr;
    AttachmentsSection *m_attachments = nullptr;
};

} // namespace Keyhold
