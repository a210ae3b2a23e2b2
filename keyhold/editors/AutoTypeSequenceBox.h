#pragma once

#include <QLineEdit>

#include <string>

class QLabel;

namespace Keyhold {

class AccountEditor;
class EditorHost;

// The account's own auto-type sequence on the editor's Advanced tab: a one-line box (empty
// for the default) with its caption, and the refusal under it when Save finds the sequence
// malformed. It keeps the sequence in the editor's extras (AccountExtras::AutoType) only
// once it parses, so that typing never meets a bad one.
class AutoTypeSequenceBox final : public QLineEdit {
    Q_OBJECT
public:
    AutoTypeSequenceBox(AccountEditor &editor, EditorHost &host, QWidget &page);

    // For the editor to place in its grid: the caption beside the box, the refusal under it.
    QLabel *caption() const { return caption_; }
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
    QLabel *refusal_ = nullptr;
};

} // namespace Keyhold
