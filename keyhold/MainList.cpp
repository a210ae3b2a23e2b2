#include "Main.h"

#include "Funzioni.h"
#include "KindBar.h"
#include "ListViewHandling.h"
#include "MainShared.h"

#include <kh_common/SharedForm.h>
#include <qx_kh/KH.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeView>

#include <map>

namespace Keyhold {

using namespace MainShared;

void Main::ListAccounts(int LimitedTo)
{
    currentKind_ = LimitedTo;
    Funzioni::set_LastType(LimitedTo);
    std::vector<QX_KH::Account> accounts;
    store_.get_Accounts(accounts, toKind(LimitedTo));
    Populate_ListView(*listView_, accounts);
}

void Main::RefreshInfo()
{
    std::vector<QX_KH::Account> accounts;
    store_.get_Accounts(accounts, toKind(AllKinds));
    Populate_ListView(*listView_, accounts);
}

void Main::Populate_ListView(QTreeView &MyListView, const std::vector<QX_KH::Account> &Accounts)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto n = static_cast<qint64>(Accounts.size());
    const qint64 total = store_.get_PasswordsCount();
    auto *model = qobject_cast<AccountListModel *>(MyListView.model());
    if (model)
        model->clear();
    if (n == 0)
        panel1_->setText(translate(802) + translate(720) + QString::number(total));
    else if (n == 1)
        panel1_->setText(translate(717) + QString::number(total) + translate(718));
    else
        panel1_->setText(translate(719) + QString::number(n) + translate(720) + QString::number(total) + translate(721));
    if (n == 0 || !model) {
        MyListView.setVisible(false);
        QApplication::restoreOverrideCursor();
        return;
    }

    // The kind names are looked up once per kind, not once per account.
    std::map<int, QString> kindNames;
    std::vector<ListRow> rows;
    rows.reserve(Accounts.size());
    for (const QX_KH::Account &account : Accounts) {
        const int kind = static_cast<int>(account.Type);
        auto name = kindNames.find(kind);
        if (name == kindNames.end())
            name = kindNames.emplace(kind, fromStd(store_.get_Description(account.Type))).first;
        rows.push_back({QStringLiteral("ID:%1:%2").arg(account.Common.ID).arg(kind), name->second,
                        fromStd(account.Common.Description), fromStd(account.Common.Credentials.AccountName)});
    }
    model->setRows(std::move(rows));
    MyListView.header()->setSortIndicatorShown(false);
    MyListView.setVisible(true);
    if (&MyListView == listView_)
        select_FirstItem();
    QApplication::restoreOverrideCursor();
}

void Main::UpdateBar()
{
    kindBar_->updateCounts([this](int index) { return translate(index); },
                           [this](int kind) { return static_cast<int>(store_.get_PasswordsCountSingle(toKind(kind))); });
}

QString Main::selected_Key() const
{
    const QItemSelectionModel *selection = listView_->selectionModel();
    if (!selection)
        return {};
    const QModelIndex current = listView_->currentIndex();
    if (current.isValid() && selection->isRowSelected(current.row(), {}))
        return model_->row(current.row()).key;
    const QModelIndexList rows = selection->selectedRows();
    if (rows.isEmpty())
        return {};
    int first = rows.front().row();
    for (const QModelIndex &index : rows)
        first = std::min(first, index.row());
    return model_->row(first).key;
}

int Main::get_SelectedID(const QString &Key) const
{
    QString key = Key.trimmed().isEmpty() ? selected_Key() : Key;
    key.remove(QStringLiteral("ID:"));
    const QStringList pieces = key.split(u':');
    if (pieces.isEmpty() || pieces.front().trimmed().isEmpty())
        return 0;
    const double value = ListViewHandling::leading_Number(pieces.front());
    if (value < 0 || value > 2147483647.0)
        return 0;
    return static_cast<int>(value);
}

int Main::get_SelectedKind(const QString &Key) const
{
    const bool useSelection = Key.trimmed().isEmpty();
    QString key = useSelection ? selected_Key() : Key;
    if (useSelection && key.isEmpty())
        return AllKinds;
    key.remove(QStringLiteral("ID:"));
    if (key.trimmed().isEmpty())
        return 0;
    const QStringList pieces = key.split(u':');
    if (pieces.size() < 2 || pieces[1].trimmed().isEmpty())
        return AllKinds;
    const double value = ListViewHandling::leading_Number(pieces[1]);
    if (value < -2147483648.0 || value > 2147483647.0)
        return AllKinds;
    return static_cast<int>(value);
}

int Main::count_Selected() const
{
    const QItemSelectionModel *selection = listView_->selectionModel();
    return selection ? static_cast<int>(selection->selectedRows().size()) : 0;
}

QStringList Main::selected_Keys() const
{
    QStringList keys;
    const QItemSelectionModel *selection = listView_->selectionModel();
    if (!selection)
        return keys;
    QModelIndexList rows = selection->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    for (const QModelIndex &index : rows)
        keys.append(model_->row(index.row()).key);
    return keys;
}

void Main::select_FirstItem()
{
    if (model_->rowCount() == 0)
        return;
    const QModelIndex first = model_->index(0, 0);
    listView_->selectionModel()->setCurrentIndex(
        first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    update_SelectionMenus();
}

void Main::update_SelectionMenus()
{
    QString address;
    const int id = get_SelectedID();
    if (id > 0)
        address = fromStd(store_.get_URL_ByID(id, toKind(get_SelectedKind())));
    QAction *jump = action("menu_visit_website");
    QAction *jumpMain = action("menu_visit_website_main");
    const bool hasAddress = !address.trimmed().isEmpty();
    jump->setVisible(hasAddress);
    jumpMain->setVisible(hasAddress);
    if (hasAddress) {
        jump->setText(translate(28) + literalCaption(address));
        jumpMain->setText(translate(29) + literalCaption(address));
    }
    jump->setData(hasAddress ? address : QString());
    jumpMain->setData(hasAddress ? address : QString());

    const bool hasItems = model_->rowCount() > 0;
    for (const char *name : {"menu_copy_account", "menu_copy_account_main", "menu_copy_password",
                             "menu_copy_password_main", "menu_edit_account", "menu_edit_hidden_account",
                             "menu_delete_account", "menu_delete_hidden_account", "menu_duplicate_account",
                             "menu_duplicate_hidden_account"})
        action(name)->setEnabled(hasItems);
}

void Main::item_Click(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QString key = model_->row(index.row()).key;
    const QX_KH::Account account = store_.get_Account_ByID(get_SelectedID(key), toKind(get_SelectedKind(key)));
    QString text = u'"' + fromStd(account.Common.Description) + u'"' + translate(21)
        + fromStd(account.Common.Credentials.AccountName);
    if (showPasswords_) {
        text += QStringLiteral(" Pwd:") + fromStd(account.Common.Credentials.SecretCode);
        watchDigest_ = fromStd(store_.get_MD5(account.Common.Credentials.SecretCode));
    }
    panel2_->setText(text);
    update_SelectionMenus();
}

void Main::toggle_ShowPasswords()
{
    showPasswords_ = !showPasswords_;
    if (showPasswords_)
        showPopUpMessage(translate(812), 10, PopUpInformation);
}

QString Main::panelText(int panel) const
{
    return panel == 1 ? panel1_->text() : panel2_->text();
}

void Main::kindBar_Click(const QString &key)
{
    if (key == u"Exit") {
        quit_Program();
        return;
    }
    if (!store_.isLoaded()) {
        showPopUpMessage(QString::fromLatin1(NoFileOpen), 10, PopUpInformation);
        return;
    }
    if (key == u"New")
        new_Account();
    else if (key == u"Edit")
        edit_Account();
    else if (key == u"Delete")
        delete_Accounts();
    else if (key == u"Find")
        show_Find();
    else {
        for (const KindBarItem &item : kindBarKinds()) {
            if (key == QLatin1String(item.key)) {
                ListAccounts(item.kind);
                return;
            }
        }
    }
}

bool Main::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == listView_->viewport()) {
        if (event->type() == QEvent::MouseButtonPress && !store_.isLoaded()) {
            showPopUpMessage(QString::fromLatin1(NoFileOpen), 10, PopUpInformation);
        } else if (event->type() == QEvent::MouseButtonRelease && store_.isLoaded()) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            list_MouseRelease(mouse->button(), mouse->globalPosition().toPoint());
        }
    } else if (watched == panel2_ && event->type() == QEvent::MouseButtonDblClick) {
        toggle_ShowPasswords();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Main::list_MouseRelease(Qt::MouseButton button, const QPoint &globalPos)
{
    update_SelectionMenus();
    if (button == Qt::RightButton)
        hiddenMenu_->popup(globalPos);
}

} // namespace Keyhold
