#pragma once

#include "list/AccountListModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

class QLabel;
class QPoint;
class QTreeView;

namespace QX_KH {
struct AccountSummary;
}

namespace Keyhold {

class IniAccess;
class KindBar;
struct ProgramObjects;

// The account list with the kind bar beside it and the two status panels under it: what
// is listed (one kind, every account, or a search's matches), its sort, and the selection,
// which follows the accounts when a save or a reload renumbers them. It reads the store
// and never changes it. The commands ask it what is selected; it asks for commands
// through its signals, and builds its widgets for the window to place.
class AccountList final : public QObject {
    Q_OBJECT
public:
    AccountList(ProgramObjects &objects, QWidget &window);
    ~AccountList() override;

    // The widgets the window lays out: the kind bar, the list over its background picture,
    // and the two status panels.
    KindBar &kindBar() const { return *kindBar_; }
    QWidget &listPlace() const { return *listPlace_; }
    QLabel &statusPanel(int panel) const;

    QTreeView &view() const { return *view_; }
    AccountListModel &model() const { return *model_; }

    // The list's columns and the kind bar in the language in use.
    void build_Texts();
    // The kind bar, the Type column and the column captions follow a language change.
    void retranslate();
    void restoreLayout(IniAccess &ini);
    void saveLayout(IniAccess &ini) const;

    // Lists the accounts of one kind (99: every account) and remembers the kind.
    void ListAccounts(int LimitedTo);
    // Lists every account.
    void RefreshInfo();
    // Every account, with a notice when there is none.
    void show_All();
    // The accounts that hold the text, with a notice when none does; a blank text lists all.
    void Find_Account(const QString &KeyToSearch);
    // The find dialog, one for the window.
    void show_Find();
    void close_Find();
    void Populate_ListView(QTreeView &MyListView, const std::vector<QX_KH::AccountSummary> &Accounts);
    // Lists again what the list showed last: a kind, every account, or a search's matches.
    void refill_List();
    // After a save or reload renumbered the accounts: the list is refilled as it was (kind,
    // all or search, and its sort), and the selection follows to the new IDs, so that the
    // next command acts on the account the user sees.
    void follow_Renumbering();
    // The kind bar's counts.
    void UpdateBar();
    // The file opened or closed: the kind bar's items follow.
    void setFileOpen(bool open);
    // Empties the list and says in the status bar that no file is open.
    void show_NoFile();
    // Empties the list and nothing else.
    void clear();

    // The account ID (or the kind) in an item key; a blank key means the selected item.
    int get_SelectedID(const QString &Key = {}) const;
    int get_SelectedKind(const QString &Key = {}) const;
    int count_Selected() const;
    // The keys of the selected items, in list order.
    QStringList selected_Keys() const;
    void select_FirstItem();
    // Selects that account when it is listed; the selection stays as it is otherwise.
    void select_Account(int id, int kind);

    int CurrentKind() const { return currentKind_; }
    // The kind that the plain new-account command creates next.
    void setCurrentKind(int kind) { currentKind_ = kind; }
    bool ShowPasswords() const { return showPasswords_; }
    QString panelText(int panel) const;

signals:
    // The selection or what is listed changed: the entries that need one follow.
    void selectionChanged();
    // A kind bar command: "Exit", "New", "Edit", "Delete" (kinds are listed here).
    void commandRequested(const QString &key);
    // A double-click on an item.
    void accountActivated(int id, int kind);
    // Enter on the list.
    void editRequested();
    void contextMenuRequested(const QPoint &globalPos);
    // A secret code shown in the status bar, which the user may copy by hand.
    void secretShown(const QString &secretCode);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build_Widgets(QWidget &window);
    void setup_ListColumns();
    void item_Click(const QModelIndex &index);
    void kindBar_Click(const QString &key);
    void toggle_ShowPasswords();
    QString selected_Key() const;
    // Selects the rows with these keys; current becomes the current row when listed.
    void select_Keys(const QStringList &keys, const QString &current);
    // The column the list is sorted by, -1 for none.
    int sortedColumn() const;
    QString translate(int index) const;

    // What the list shows, so that a refill after a save shows the same.
    enum class ListedView { Kind, All, Found };
    struct Listed {
        ListedView view = ListedView::Kind;
        int kind = 0;
        QString searched;
    };

    // The account that status panel 2 describes, until it is deleted.
    struct Described {
        int id = 0;
        int kind = 0;
    };
    // Panel 2 is emptied when the account it describes is no longer in the store.
    void forget_DescribedIfGone();

    ProgramObjects &objects_;
    Listed listed_;
    Described described_;
    int currentKind_ = 0;
    bool showPasswords_ = false;

    KindBar *kindBar_ = nullptr;
    QWidget *listPlace_ = nullptr;
    QTreeView *view_ = nullptr;
    AccountListModel *model_ = nullptr;
    QLabel *panel1_ = nullptr;
    QLabel *panel2_ = nullptr;
    QPointer<QWidget> findDialog_;
};

} // namespace Keyhold
