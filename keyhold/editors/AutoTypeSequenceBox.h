#pragma once

#include <QWidget>

#include <string>

class QLabel;
class QLineEdit;

namespace Keyhold {

class AccountEditor;
class EditorHost;

// The account's own auto-type sequence on the editor's Advanced tab: a one-line box (empty
// for the default), the refusal under it when Save finds the sequence malformed. It keeps
// the sequence in the editor's extras (AccountExtras::AutoType) only once it parses, so
// that typing never meets a bad one.
class AutoTypeSequenceBox final : public QWidget {
    Q_OBJECT
public:
    AutoTypeSequenceBox(AccountEditor &editor, EditorHost &host, QWidget &page);

    // The caption, for the editor to place in its grid beside the box.
    QLabel *caption() const { return caption_; }
    QLineEdit *edit() const { return edit_; }
    QLabel *refusalLabel() const { return refusal_; }

    // Shows a stored account's sequence.
    void showSequence(const std::string &sequence);
    // At Save: a sequence that parses (or none) goes into the editor's extras; a malformed
    // one is refused with its reason and place, the caret put there. False then: the
    // account must not be stored.
    bool commit();

private:
    AccountEditor &editor_;
    EditorHost &host_;
    QWidget &page_;
    QLabel *caption_ = nullptr;
    QLineEdit *edit_ = nullptr;
    QLabel *refusal_ = nullptr;
};

} // namespace Keyhold
