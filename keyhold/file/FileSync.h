#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace KhMerge {
struct Summary;
}

namespace Keyhold {

class FileSession;
class FileWatch;
struct ProgramObjects;

// The open file on a synchronised folder, for its session: it watches the file, reloads
// it when another program replaced it and nothing is unsaved, merges a change made
// elsewhere at every save instead of writing over it, asks where to save when the file is
// gone, and offers the conflict copies that a synchronisation service leaves beside it.
// What it does to the list and the editors it says through the session's signals.
class FileSync final : public QObject {
    Q_OBJECT
public:
    FileSync(ProgramObjects &objects, FileSession &session, QWidget &window);
    ~FileSync() override;

    // Writes the file; every save of the program goes through here. A change that another
    // program made to the file since it was read is merged in first, never written over.
    // False when nothing was written; explained is set when the user was told why.
    // Unattended (the automatic lock), nothing is asked.
    bool write_File(bool unattended, bool &explained);
    // The file changed on disk: reloaded when the image holds no unsaved change.
    void file_ChangedOnDisk();
    // Offers to merge the conflict copies that a synchronisation service left beside the
    // file, and moves those merged to the trash once the file is saved.
    void merge_ConflictCopies(const QStringList &paths);
    // Offers to merge the recovery file that the automatic lock wrote for the open file, as a
    // copy without a common base; what became of it.
    enum class RecoveryResult {
        Merged,      // its changes are in the image, unsaved
        NothingNew,  // it held nothing the file lacks
        Declined,    // the user did not want it
        LeftAlone,   // it does not open with the file's key, belongs to another file, or the
                     // file closed while the question was up
    };
    RecoveryResult merge_Recovery(const QString &recovery);
    void follow_File();

private:
    // Saves the open accounts as another file, which becomes the open one.
    enum class SaveAsResult { Saved, Cancelled, Failed };
    SaveAsResult save_As();
    // What a merge adds to the description of the copy a conflict keeps, translated.
    std::string conflict_Suffix() const;
    // What a merge did, a line for each kind of change that it made.
    QStringList summary_Lines(const KhMerge::Summary &summary) const;
    // Derives, off the interface thread, the key that reading path with the kept password
    // needs, when it is not at hand; false when the open file (open, or path) was closed
    // meanwhile.
    bool derive_KeyFor(const QString &path, const QString &open = {});
    // Asks for the master password of a file that another computer changed; empty when
    // the user cancels.
    std::optional<std::string> ask_FilePassword(int text, const QString &path);

    ProgramObjects &objects_;
    FileSession &session_;
    QWidget &window_;
    FileWatch *watch_ = nullptr;
};

} // namespace Keyhold
