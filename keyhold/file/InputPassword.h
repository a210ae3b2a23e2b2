#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>

#include <vector>

class QLabel;
class QLineEdit;
class QToolButton;

namespace Keyhold {

class FileSession;
struct ProgramObjects;
class StrengthMeter;

// The master password dialog: every password file is opened, and every new one created,
// through it. For a new file the password is typed twice. On success it tells the file's
// session, which the window follows, and closes; it never blocks the main window.
class InputPassword final : public QDialog {
    Q_OBJECT
public:
    InputPassword(FileSession &session, ProgramObjects &objects, QWidget &owner);
    ~InputPassword() override;

    void set_KHFile(const QString &KH_File, bool New_KHFile);
    // For a new file, the two start notices; nothing for an existing one.
    void StartUI();
    void setGeneratorVisible(bool visible);

    QString file() const { return file_; }
    bool isNewFile() const { return newFile_; }
    // Confirms the typed password, as Enter or the OK button do.
    void confirm();
    // The place (0 to 5) showing a confusion picture, -1 while none shows.
    int shownConfusionPlace() const;
    int confusionPictureCount() const { return static_cast<int>(pictures_.size()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString T(int index) const;
    void text_Changed(const QString &text);
    void show_Confusion();
    void toggle_Mask();
    void generate(int length);
    void fail(int textIndex);
    void forget_FirstEntry();

    FileSession &session_;
    ProgramObjects &objects_;
    QWidget &owner_;

    QString file_;
    bool newFile_ = false;
    QString firstEntry_;

    QLabel *explanation_ = nullptr;
    QLabel *codeLabel_ = nullptr;
    QLineEdit *login_ = nullptr;
    StrengthMeter *meter_ = nullptr;
    QToolButton *generator_ = nullptr;
    std::vector<QLabel *> places_;
    std::vector<QPixmap> pictures_;
};

} // namespace Keyhold
