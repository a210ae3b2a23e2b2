/*
 * Serves the marked accounts of a password file as items keyed by their uid. Listing and searching
 * answer from entries_, a copy that refresh() fills, while secrets and changes go back to the
 * image through exposedAccount(). A client's change passes through store() or deleteItem(), which
 * update image and copy and tell the listener, and then clientChanged(), whose timer ends in
 * saveNow(). Changes from elsewhere arrive by storeChanged(), and refresh() reports how a new
 * reading differs from the copy. One unlock request at a time waits in unlock_ until the password
 * dialog is destroyed.
 */
#include "secrets/StoreBackend.h"

#include "app/Funzioni.h"
#include "app/Main.h"
#include "app/Texts.h"
#include "file/FileSession.h"
#include "file/InputPassword.h"
#include "secrets/AccessQuestions.h"
#include "secrets/ItemMapping.h"

#include <kh_common/SharedForm.h>
#include <qx_kh/Dates.h>
#include <qx_kh/Extras.h>
#include <qx_kh/KH.h>

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

namespace Keyhold {

using namespace Texts;
using namespace KhSecretService;
using QX_KH::Account;

namespace {

// A user's access question names at most this many accounts, then "...".
constexpr int MaxNamesAsked = 5;
// A save put off while a modal box is up tries again after this long.
constexpr int SaveRetryMs = 500;

// The ids are not compared because callers look both items up under the same uid. The dates count,
// so an account stored again with a new date is a change even with the same label and attributes.
bool sameItem(const ItemInfo &a, const ItemInfo &b)
{
    return a.label == b.label && a.attributes == b.attributes && a.created == b.created && a.modified == b.modified;
}

std::uint64_t fileSeconds(const QDateTime &time)
{
    // An invalid time, or one at or before 1970, becomes 0, which collection() takes as unknown.
    // Without the test a negative number of seconds would wrap to a huge unsigned one.
    return time.isValid() && time.toSecsSinceEpoch() > 0 ? static_cast<std::uint64_t>(time.toSecsSinceEpoch()) : 0;
}

} // namespace

StoreBackend::StoreBackend(Main &main, QObject *parent)
    : QObject(parent), main_(main),
      questions_(new AccessQuestions(
          main,
          [this] {
              // Handed over as a function, so the texts are translated when it is called and not
              // once at construction.
              return AccessQuestions::Texts{main_.translate(TextAccessTitle), main_.translate(TextAccessAllow),
                                            main_.translate(TextAccessDeny)};
          },
          this))
{
    refreshTimer_.setSingleShot(true);
    // With an interval of 0 the timer fires once control is back in the event loop, so a burst of
    // storeChanged() calls ends in one reading.
    refreshTimer_.setInterval(0);
    connect(&refreshTimer_, &QTimer::timeout, this, &StoreBackend::refresh);
    saveTimer_.setSingleShot(true);
    connect(&saveTimer_, &QTimer::timeout, this, &StoreBackend::saveNow);
}

StoreBackend::~StoreBackend() = default;

void StoreBackend::storeChanged()
{
    if (!refreshTimer_.isActive())
        refreshTimer_.start();
}

QString StoreBackend::unlockFile() const
{
    QX_KH::KH &store = main_.store();
    if (store.isLoaded())
        return QString::fromStdString(store.get_FullFileName());
    // The file whose entries are still listed goes before the stored setting, so that the dialog
    // opens the file the listed items came from.
    if (!entriesFile_.isEmpty() && QFileInfo(entriesFile_).isFile())
        return entriesFile_;
    // Trimming only decides whether the setting is blank; the path is returned as it was stored.
    const QString last = Funzioni::get_LastOpen();
    return !last.trimmed().isEmpty() && QFileInfo(last).isFile() ? last : QString();
}

StoreState StoreBackend::state() const
{
    if (main_.store().isLoaded())
        return StoreState::Unlocked;
    // Locked needs a file that still exists on disk. When it is gone the state is Closed, and
    // items(), item() and search() return nothing although entries_ is still filled.
    return unlockFile().isEmpty() ? StoreState::Closed : StoreState::Locked;
}

CollectionInfo StoreBackend::collection() const
{
    const QFileInfo file(unlockFile());
    CollectionInfo info;
    info.label = file.fileName().toStdString();
    info.modified = fileSeconds(file.lastModified());
    const std::uint64_t born = fileSeconds(file.birthTime());
    // Some file systems keep no birth time. With born 0 and a modification at 1700000000, created
    // becomes 1700000000 too.
    info.created = born != 0 ? born : info.modified;
    return info;
}

std::vector<ItemInfo> StoreBackend::items() const
{
    std::vector<ItemInfo> all;
    if (state() == StoreState::Closed)
        return all;
    for (const auto &[id, entry] : entries_)
        all.push_back(entry.info);
    return all;
}

std::optional<ItemInfo> StoreBackend::item(const std::string &id) const
{
    const auto found = entries_.find(id);
    if (found == entries_.end() || state() == StoreState::Closed)
        return std::nullopt;
    return found->second.info;
}

std::vector<std::string> StoreBackend::search(const Attributes &attributes) const
{
    std::vector<std::string> found;
    if (state() == StoreState::Closed)
        return found;
    for (const auto &[id, entry] : entries_) {
        if (SecretItems::matches(entry.info.attributes, attributes))
            found.push_back(id);
    }
    return found;
}

StoreBackend::Entry StoreBackend::entryOf(const Account &account, const std::string &uid, double storedDate)
{
    Entry entry;
    entry.id = account.Common.ID;
    entry.info.id = uid;
    entry.info.label = SecretItems::labelOf(account);
    entry.info.attributes = SecretItems::attributesOf(account.Extras);
    entry.info.modified = SecretItems::unixSeconds(storedDate);
    const auto known = entries_.find(uid);
    // The earlier date holds only for the same file. While refresh() reads a newly opened file,
    // entriesFile_ still names the one before, so a uid found there does not lend its date.
    if (known != entries_.end() && entriesFile_ == QString::fromStdString(main_.store().get_FullFileName())) {
        entry.info.created = known->second.info.created;
        return entry;
    }
    // Created when its oldest version the file keeps was stored.
    std::vector<Account> versions;
    // The stored date stands when there is no history. With a stored date of 45000 and an oldest
    // version of 44000, the smaller one, 44000, becomes the creation date.
    double created = storedDate;
    if (main_.store().get_AccountHistory(account.Common.ID, versions) > 0)
        created = std::min(created, versions.back().Common.AccountDate);
    entry.info.created = SecretItems::unixSeconds(created);
    return entry;
}

void StoreBackend::refresh()
{
    refreshTimer_.stop();
    // A call that comes in during a reading is put off to the next turn, because the outer call is
    // still comparing entries_ with its own result.
    if (refreshing_) {
        refreshTimer_.start();
        return;
    }
    refreshing_ = true;
    enum class Event { Created, Changed, Deleted };
    std::vector<std::pair<Event, std::string>> events;
    QX_KH::KH &store = main_.store();
    // With no file loaded entries_ stays as it is, which is what keeps a locked file's items
    // listed. Only the state below is then compared.
    if (store.isLoaded()) {
        std::map<std::string, Entry> fresh;
        {
            std::vector<Account> all;
            store.get_AccountsAsStored(all);
            for (const Account &account : all) {
                if (!account.Extras.SecretService)
                    continue;
                const std::string uid = store.get_AccountUid(account.Common.ID);
                if (!uid.empty())
                    fresh.emplace(uid, entryOf(account, uid, account.Common.AccountDate));
            }
        }
        // The two loops find the differences: with a and b in the old entries, and an altered b
        // and a new c in the fresh ones, the events are Deleted a, Changed b, Created c.
        for (const auto &[id, entry] : entries_) {
            if (!fresh.contains(id))
                events.emplace_back(Event::Deleted, id);
        }
        for (const auto &[id, entry] : fresh) {
            const auto known = entries_.find(id);
            if (known == entries_.end())
                events.emplace_back(Event::Created, id);
            else if (!sameItem(known->second.info, entry.info))
                events.emplace_back(Event::Changed, id);
        }
        // The new entries are in place before the listener hears of anything, so a listener that
        // asks for an item in its callback gets the new one.
        entries_.swap(fresh);
        entriesFile_ = QString::fromStdString(store.get_FullFileName());
    }
    const StoreState now = state();
    const std::string label = collection().label;
    const bool stateMoved = now != toldState_ || label != toldLabel_;
    toldState_ = now;
    toldLabel_ = label;
    // Cleared before the listener is called, so a refresh() made from a callback runs at once. The
    // events are in a local list, which such a nested call cannot disturb.
    refreshing_ = false;
    if (!listener_)
        return;
    // The collection first: an item is told of inside a collection that exists.
    if (stateMoved)
        listener_->stateChanged();
    for (const auto &[event, id] : events) {
        switch (event) {
        case Event::Created:
            listener_->itemCreated(id);
            break;
        case Event::Changed:
            listener_->itemChanged(id);
            break;
        case Event::Deleted:
            listener_->itemDeleted(id);
            break;
        }
    }
}

std::optional<Account> StoreBackend::exposedAccount(const std::string &id)
{
    QX_KH::KH &store = main_.store();
    // The first attempt trusts the cached ID, the second follows a refresh(). If uid u7 is cached
    // with ID 3 and a save made it 2, get_AccountUid(3) no longer gives u7; the refresh learns the
    // 2 and the second attempt finds it.
    for (int attempt = 0; attempt < 2 && store.isLoaded(); ++attempt) {
        const auto found = entries_.find(id);
        if (found != entries_.end() && store.get_AccountUid(found->second.id) == id) {
            Account account = store.get_Account_ByID(found->second.id, QX_KH::Accounts::nd);
            // The mark is read from the account in the image, not from the entry, so an account
            // the user has just stopped sharing is not handed out.
            if (account.Common.ID == found->second.id && account.Extras.SecretService)
                return account;
        }
        if (attempt == 0)
            refresh();
    }
    return std::nullopt;
}

bool StoreBackend::store(Account &account)
{
    QX_KH::KH &store = main_.store();
    // The extras are checked first, so set_Account() is not reached with extras that fail.
    if (QX_KH::checkExtras(account.Extras) != QX_KH::ExtrasCheck::Fine || !store.set_Account(account))
        return false;
    const std::string uid = store.get_AccountUid(account.Common.ID);
    if (uid.empty())
        return false;
    // Looked up before entries_[uid] is written, since operator[] inserts a missing entry and a
    // new item would then be told as changed.
    const bool known = entries_.contains(uid);
    Entry entry = entryOf(account, uid, QX_KH::nowDate());
    const bool changed = !known || !sameItem(entries_[uid].info, entry.info);
    entries_[uid] = std::move(entry);
    if (listener_ && changed) {
        if (known)
            listener_->itemChanged(uid);
        else
            listener_->itemCreated(uid);
    }
    return true;
}

void StoreBackend::clientChanged()
{
    // saveNow() gives up on an unmodified file, so the mark has to be set before the timer fires.
    main_.set_Modified(true);
    FileSession &session = main_.session();
    // Open editors without typing show the account as it is now; the list shows it too.
    emit session.accountsRefreshed();
    emit session.listStale();
    // Starting again replaces a pending start and its interval, so several changes in one turn
    // share one save.
    saveTimer_.start(0);
}

void StoreBackend::saveNow()
{
    FileSession &session = main_.session();
    // saving_ turns away a timer that fires while save_File() is still running. A file closed or
    // saved in the meantime leaves nothing to do.
    if (saving_ || !main_.store().isLoaded() || !session.IsModified())
        return;
    // Not under a question the user is answering (a save question, an error): after it.
    if (QApplication::activeModalWidget()) {
        saveTimer_.start(SaveRetryMs);
        return;
    }
    saving_ = true;
    const bool saved = session.save_File();
    saving_ = false;
    if (!saved)
        main_.showPopUpMessage(main_.translate(TextClientChangeUnsaved), PopUpSecs, PopUpWarning);
}

SecretRead StoreBackend::secret(const std::string &id)
{
    SecretRead read;
    // Items of a locked file are still listed, so the client is told Locked here and not that the
    // item does not exist.
    if (!main_.store().isLoaded()) {
        read.status = Status::Locked;
        return read;
    }
    const std::optional<Account> account = exposedAccount(id);
    if (!account) {
        read.status = Status::NoSuchItem;
        return read;
    }
    const std::string &code = account->Common.Credentials.SecretCode;
    read.value.bytes.assign(code.begin(), code.end());
    read.value.contentType = "text/plain";
    read.status = Status::Done;
    return read;
}

Status StoreBackend::change(const std::string &id, const std::function<void(Account &)> &edit)
{
    if (!main_.store().isLoaded())
        return Status::Locked;
    std::optional<Account> account = exposedAccount(id);
    if (!account)
        return Status::NoSuchItem;
    // The edit works on a copy; the image sees it only through store().
    edit(*account);
    if (!store(*account))
        return Status::Refused;
    clientChanged();
    return Status::Done;
}

CreateOutcome StoreBackend::createItem(const NewItem &item, bool replace)
{
    if (!main_.store().isLoaded())
        return {Status::Locked, {}};
    if (SecretItems::checkSecret(item.secret) != SecretItems::ItemCheck::Fine ||
        SecretItems::checkAttributes(item.attributes) != SecretItems::ItemCheck::Fine)
        return {Status::Refused, {}};
    if (replace) {
        // Replacing needs equal attribute sets, compared whole, and takes the first match in uid
        // order. Label and secret are then enough to write, as the attributes are the same
        // already.
        const auto same = std::find_if(entries_.begin(), entries_.end(),
                                       [&](const auto &entry) { return entry.second.info.attributes == item.attributes; });
        if (same != entries_.end()) {
            const std::string id = same->first;
            const Status status = change(id, [&](Account &account) {
                SecretItems::putLabel(account, item.label);
                SecretItems::putSecret(account, item.secret);
            });
            // The account may have been deleted or unmarked since the entry was read. Then a new
            // one is created below; any other outcome is final, with an id only on success.
            if (status != Status::NoSuchItem)
                return {status, status == Status::Done ? id : std::string()};
        }
    }
    Account account = SecretItems::accountFor(item, main_.translate(TextItemFallbackName).toStdString());
    if (!store(account))
        return {Status::Refused, {}};
    clientChanged();
    return {Status::Done, main_.store().get_AccountUid(account.Common.ID)};
}

Status StoreBackend::setLabel(const std::string &id, const std::string &label)
{
    return change(id, [&](Account &account) { SecretItems::putLabel(account, label); });
}

Status StoreBackend::setAttributes(const std::string &id, const Attributes &attributes)
{
    // The attributes are checked before the file's state, so the state is asked here as well: a
    // locked file answers Locked whatever the client sent.
    if (SecretItems::checkAttributes(attributes) != SecretItems::ItemCheck::Fine)
        return main_.store().isLoaded() ? Status::Refused : Status::Locked;
    return change(id, [&](Account &account) { SecretItems::putAttributes(account.Extras, attributes); });
}

Status StoreBackend::setSecret(const std::string &id, const SecretValue &secret)
{
    if (SecretItems::checkSecret(secret) != SecretItems::ItemCheck::Fine)
        return main_.store().isLoaded() ? Status::Refused : Status::Locked;
    return change(id, [&](Account &account) { SecretItems::putSecret(account, secret); });
}

Status StoreBackend::deleteItem(const std::string &id)
{
    QX_KH::KH &store = main_.store();
    if (!store.isLoaded())
        return Status::Locked;
    const std::optional<Account> account = exposedAccount(id);
    if (!account)
        return Status::NoSuchItem;
    // Among the recently deleted accounts, from where the user can bring it back.
    store.delete_Account(account->Common.ID, account->Type);
    // Whether the account went is read from the image: a uid that can still be found means it is
    // there, and the entry stays.
    if (!store.get_AccountUid(account->Common.ID).empty())
        return Status::Failed;
    // Erased before the listener hears of it, so the next refresh() finds no old entry and does
    // not report the deletion again.
    entries_.erase(id);
    if (listener_)
        listener_->itemDeleted(id);
    clientChanged();
    return Status::Done;
}

void StoreBackend::requestUnlock(const UnlockRequest &request, std::function<void(UnlockAnswer)> answer)
{
    if (main_.store().isLoaded()) {
        answer(UnlockAnswer::Unlocked);
        return;
    }
    const QString file = unlockFile();
    // Only one request can wait. An earlier one gets its answer before unlock_ is overwritten, or
    // its client would wait for good.
    if (unlock_)
        finishUnlock(UnlockAnswer::Dismissed);
    FileSession &session = main_.session();
    // A dialog the user has up already is the one: the program waits for it.
    InputPassword *dialog = session.inputPassword();
    const bool ours = !dialog;
    if (!dialog && !file.isEmpty()) {
        session.ask_MasterPassword(file);
        dialog = session.inputPassword();
    }
    if (!dialog) {
        answer(UnlockAnswer::Dismissed);
        return;
    }
    const std::uint64_t id = request.id;
    unlock_ = PendingUnlock{id, std::move(answer), dialog, ours};
    // It answers once it has closed, opened the file or not.
    connect(dialog, &QObject::destroyed, this, [this, id] {
        // Put off by one turn so that the dialog's destruction is over before the client is
        // answered. The id is compared because unlock_ may by then be empty or belong to a later
        // request.
        QTimer::singleShot(0, this, [this, id] {
            if (unlock_ && unlock_->id == id)
                finishUnlock(main_.store().isLoaded() ? UnlockAnswer::Unlocked : UnlockAnswer::Dismissed);
        });
    });
    if (main_.isMinimized())
        main_.showNormal();
    dialog->raise();
    dialog->activateWindow();
    main_.showPopUpMessage(main_.translate(TextUnlockAsked)
                               .arg(QString::fromStdString(request.clientName), QFileInfo(dialog->file()).fileName()),
                           PopUpSecs, PopUpInformation);
}

void StoreBackend::finishUnlock(UnlockAnswer answer)
{
    if (!unlock_)
        return;
    // Moved out and cleared before the call, because the answer may lead straight to another
    // request, which must find unlock_ empty.
    PendingUnlock pending = std::move(*unlock_);
    unlock_.reset();
    if (pending.answer)
        pending.answer(answer);
}

Status StoreBackend::lock()
{
    if (!main_.store().isLoaded())
        return Status::Done;
    // As the automatic lock does: the editors keep their typing, a changed file is saved (or
    // goes to its recovery file); only a file that had to stay open is a failure.
    return main_.session().lock_File() == LockOutcome::StayedOpen ? Status::Failed : Status::Done;
}

void StoreBackend::confirmAccess(const AccessRequest &request, std::function<void(AccessAnswer)> answer)
{
    QStringList names;
    for (const std::string &id : request.itemIds) {
        // The limit is tested before the lookup: seven known items give five labels and "...". Ids
        // without an entry are left out of the text.
        if (names.size() == MaxNamesAsked) {
            names << QStringLiteral("...");
            break;
        }
        const auto found = entries_.find(id);
        if (found != entries_.end())
            names << QString::fromStdString(found->second.info.label);
    }
    // The two-argument arg() replaces both places in one pass, so a client name that contains %2
    // is shown as it is.
    const QString text = main_.translate(TextAccessQuestion)
                             .arg(QString::fromStdString(request.clientName), names.join(QStringLiteral(", ")));
    questions_->ask(request.id, text, [answer = std::move(answer)](bool allowed) {
        answer(allowed ? AccessAnswer::Allowed : AccessAnswer::Denied);
    });
}

void StoreBackend::withdrawRequest(std::uint64_t requestId)
{
    if (unlock_ && unlock_->id == requestId) {
        // Cleared before the dialog closes, so its destroyed signal finds no request and the
        // withdrawn one gets no answer.
        PendingUnlock pending = std::move(*unlock_);
        unlock_.reset();
        // Only a dialog that a program brought up goes with it; the user's own stays.
        if (pending.dialogIsOurs && pending.dialog && !main_.store().isLoaded())
            pending.dialog->close();
        return;
    }
    questions_->withdraw(requestId);
}

} // namespace Keyhold
