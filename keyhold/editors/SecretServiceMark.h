#pragma once

#include <QCheckBox>

namespace Keyhold {

class AccountEditor;
class EditorHost;

// The Advanced tab's check box "Show to other programs (Secret Service)": the account's
// Extras.SecretService mark, stored with the account on Save like the rest of its extras.
// While Keyhold serves passwords, a shown account is an item that programs can find by
// its "secret-service:" fields and read.
class SecretServiceMark final : public QCheckBox {
    Q_OBJECT
public:
    static constexpr int TextCaption = 1514;
    static constexpr int TextToolTip = 1515;

    SecretServiceMark(AccountEditor &editor, EditorHost &host, QWidget *page);

private:
    void showMark();

    AccountEditor &m_editor;
};

} // namespace Keyhold
