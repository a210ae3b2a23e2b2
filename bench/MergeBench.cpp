// What merging two copies of a password file costs: the engine alone (pairing and
// deciding) on 1,000 and 10,000 accounts, with and without a base and with and without
// identifiers, a whole kh-cli merge of two 10,000-account files (two loads with their
// key derivations, the merge, the writes and one save), and the main program's save of a
// 10,000-account file that another computer changed meanwhile. Then the same file with
// every account's full history (10 earlier versions) beside the file without any: its
// open, its save, and both merges of two copies with 1,000 edits each.
#include "Cli.h"

#include <kh_merge/Merge.h>
#include <kh_merge/SaveMerging.h>
#include <qx_kh/KH.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace {

using QX_KH::Account;
using QX_KH::Accounts;

// A benchmark fixture password, not a product secret.
constexpr const char* Password = "bench master password";

Account account(int n, double date)
{
    Account a;
    a.Type = static_cast<Accounts>(n % 13);
    a.Common.Description = "Account of site" + std::to_string(n) + " for the family";
    a.Common.Credentials.AccountName = "user." + std::to_string(n);
    a.Common.Credentials.SecretCode = "pw-" + std::to_string(n * 7919 % 100003) + "-x9Q";
    a.Common.Credentials.Email = "user" + std::to_string(n) + "@example.com";
    a.Common.Credentials.OwnerFirstName = "Maria";
    a.Common.Credentials.OwnerLastName = "Rossi";
    if (n % 4 == 0)
        a.Common.Notes = "Changed the password after the provider's notice; support line 555-0100.";
    a.Common.Credentials.SecretCodeExpiration = 2.0;
    a.Common.AccountDate = date;
    return a;
}

// The earlier versions of a side of the engine's figures: a changed account keeps the
// base's version, as the store keeps the version a change replaces.
class Histories : public QX_KH::CopyArchive {
public:
    explicit Histories(const KhMerge::Side& side, int n)
    {
        for (const auto& entry : side.accounts) {
            histories_.emplace_back();
            const int i = std::stoi(entry.account.Common.Credentials.AccountName.substr(5));
            if (i < n && entry.account.Common.AccountDate != 45000)
                histories_.back().push_back(account(i, 45000));
        }
    }
    std::vector<Account> history(size_t index) const override { return histories_[index]; }
    std::vector<QX_KH::DeletedAccount> deleted() const override { return {}; }
    bool deleted(const std::string&, QX_KH::DeletedAccount&) const override { return false; }

private:
    std::vector<std::vector<Account>> histories_;
};

struct Copies {
    KhMerge::Side base;
    KhMerge::Side mine;
    KhMerge::Side theirs;
};

// A base of n accounts; each side changed about 1 in 100 (some the same ones), deleted
// 1 in 100 and added n / 100 of its own. One copy of a file: the same file identifier.
Copies copies(int n, bool identifiers)
{
    Copies c;
    c.base.fileUid = "copies of one file";
    for (int i = 0; i < n; ++i)
        c.base.accounts.push_back({account(i, 45000), identifiers ? "id-" + std::to_string(i) : ""});
    c.mine = c.base;
    c.theirs = c.base;
    for (int i = 0; i < n; ++i) {
        auto& m = c.mine.accounts[static_cast<size_t>(i)].account;
        auto& t = c.theirs.accounts[static_cast<size_t>(i)].account;
        if (i % 100 == 0) {
            m.Common.Notes = "changed here";
            m.Common.AccountDate = 45001;
        }
        if (i % 100 == 50 || i % 300 == 0) {
            t.Common.Credentials.SecretCode = "changed there";
            t.Common.AccountDate = 45002;
        }
    }
    const auto nameEnds = [](const char* end) {
        return [end](const KhMerge::Entry& e) { return e.account.Common.Credentials.AccountName.ends_with(end); };
    };
    std::erase_if(c.mine.accounts, nameEnds("37"));
    std::erase_if(c.theirs.accounts, nameEnds("73"));
    for (int i = 0; i < n / 100; ++i) {
        c.mine.accounts.push_back({account(n + i, 45003), identifiers ? "m-" + std::to_string(i) : ""});
        c.theirs.accounts.push_back({account(2 * n + i, 45004), identifiers ? "t-" + std::to_string(i) : ""});
    }
    c.mine.archive = std::make_shared<Histories>(c.mine, n);
    c.theirs.archive = std::make_shared<Histories>(c.theirs, n);
    return c;
}

void engine(benchmark::State& state, bool withBase, bool identifiers)
{
    const Copies c = copies(static_cast<int>(state.range(0)), identifiers);
    size_t changes = 0;
    for (auto _ : state) {
        const KhMerge::Result result = KhMerge::merge(c.mine, c.theirs, withBase ? &c.base : nullptr);
        changes = result.summary.added.size() + result.summary.updated.size() + result.summary.combined.size() +
                  result.summary.deleted.size() + result.summary.conflicts.size();
        benchmark::DoNotOptimize(result.accounts.data());
    }
    state.counters["changes"] = static_cast<double>(changes);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MergeWithBase(benchmark::State& state) { engine(state, true, false); }
void BM_MergeWithBaseAndIdentifiers(benchmark::State& state) { engine(state, true, true); }
void BM_MergeWithoutBase(benchmark::State& state) { engine(state, false, false); }
BENCHMARK(BM_MergeWithBase)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeWithBaseAndIdentifiers)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeWithoutBase)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Writes the side's accounts as a password file.
void writeFile(const std::string& path, const KhMerge::Side& side)
{
    std::filesystem::remove(path);
    QX_KH::KH kh;
    kh.create_KHFile(path, Password);
    for (const auto& entry : side.accounts) {
        Account a = entry.account;
        a.Common.ID = 0;
        kh.set_Account(a);
    }
    kh.save_KHFile();
}

// Applies a side's changes to an open store: the accounts it changed, deleted and added.
void change(QX_KH::KH& kh, int n, bool mine)
{
    std::vector<Account> accounts;
    kh.get_AccountsAsStored(accounts);
    for (auto& a : accounts) {
        const std::string& name = a.Common.Credentials.AccountName;
        const int i = std::stoi(name.substr(5));
        if (name.ends_with(mine ? "37" : "73")) {
            kh.delete_Account(a.Common.ID, Accounts::nd);
        } else if (mine ? i % 100 == 0 : i % 100 == 50 || i % 300 == 0) {
            (mine ? a.Common.Notes : a.Common.Credentials.SecretCode) = "changed";
            kh.set_Account(a);
        }
    }
    for (int i = 0; i < n / 100; ++i) {
        Account a = account((mine ? 1 : 2) * n + i, 0);
        kh.set_Account(a);
    }
}

// One run of a kh-cli merge of theirs into a fresh copy of mine at target; only the command
// is timed. What it printed.
std::string timedCliMerge(benchmark::State& state, const std::string& mine, const std::string& theirs,
                          const std::string& target)
{
    state.PauseTiming();
    std::filesystem::copy_file(mine, target, std::filesystem::copy_options::overwrite_existing);
    std::istringstream input(std::string(Password) + "\n" + Password + "\n");
    std::ostringstream out;
    std::ostringstream err;
    KhCli::Cli cli(input, -1, out, err);
    const std::vector<std::string> words{"merge", target, theirs};
    state.ResumeTiming();
    if (cli.run(words) != 0)
        state.SkipWithError(err.str().c_str());
    return out.str();
}

// kh-cli merge of two copies of a file of n accounts that changed apart; each run starts
// from the same two files.
void BM_CliMerge(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto dir = std::filesystem::temp_directory_path() / "kh_merge_bench";
    std::filesystem::create_directories(dir);
    const std::string mine = (dir / "mine.kh").string();
    const std::string theirs = (dir / "theirs.kh").string();
    const std::string target = (dir / "target.kh").string();
    writeFile(mine, copies(n, false).base);
    std::filesystem::copy_file(mine, theirs, std::filesystem::copy_options::overwrite_existing);
    for (const bool isMine : {true, false}) {
        QX_KH::KH kh;
        kh.load_KHFile(isMine ? mine : theirs, Password);
        change(kh, n, isMine);
        kh.save_KHFile();
    }
    for (auto _ : state)
        timedCliMerge(state, mine, theirs, target);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CliMerge)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The main program's save when the file changed on disk: the file read again (its key is
// the open one), the base deciphered, merged, applied and written. Each run starts from
// the same base file, changed by both sides, the other side's change saved first.
void BM_SaveMerging(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto dir = std::filesystem::temp_directory_path() / "kh_save_merging_bench";
    std::filesystem::create_directories(dir);
    const std::string base = (dir / "base.kh").string();
    const std::string file = (dir / "vault.kh").string();
    writeFile(base, copies(n, false).base);
    size_t changes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file(base, file, std::filesystem::copy_options::overwrite_existing);
        QX_KH::KH laptop;
        QX_KH::KH desktop;
        laptop.load_KHFile(file, Password);
        desktop.load_KHFile(file, Password);
        change(laptop, n, true);
        change(desktop, n, false);
        desktop.save_KHFile();
        state.ResumeTiming();
        const KhMerge::SaveOutcome outcome = KhMerge::saveMerging(laptop);
        if (outcome.status != KhMerge::SaveStatus::Merged)
            state.SkipWithError("the save did not merge");
        changes = outcome.summary.added.size() + outcome.summary.updated.size() + outcome.summary.combined.size() +
                  outcome.summary.deleted.size();
    }
    state.counters["changes"] = static_cast<double>(changes);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveMerging)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The 10,000-account file of the history figures: every account with `versions` earlier
// versions (0 or MaxVersions), each a change of its secret code and notes; made once.
constexpr int HistoryAccounts = 10000;

std::filesystem::path historyFolder()
{
    // The files of the history figures, made for the first and gone at the program's end.
    struct Folder {
        std::filesystem::path path = std::filesystem::temp_directory_path() / "kh_merge_history_bench";
        Folder() { std::filesystem::create_directories(path); }
        ~Folder()
        {
            std::error_code error;
            std::filesystem::remove_all(path, error);
        }
    };
    static const Folder folder;
    return folder.path;
}

const std::string& historyFile(int versions)
{
    static std::map<int, std::string> made;
    auto [at, added] = made.try_emplace(versions);
    if (!added)
        return at->second;
    const auto dir = historyFolder();
    at->second = (dir / ("base-" + std::to_string(versions) + ".kh")).string();
    std::filesystem::remove(at->second);
    QX_KH::KH kh;
    kh.create_KHFile(at->second, Password);
    for (int n = 0; n < HistoryAccounts; ++n) {
        std::vector<Account> history;
        for (int v = 0; v < versions; ++v) {
            Account earlier = account(n, 44900.0 - v);
            earlier.Common.Credentials.SecretCode.append("-").append(std::to_string(v));
            earlier.Common.Notes = "version " + std::to_string(v);
            history.push_back(std::move(earlier));
        }
        Account a = account(n, 45000);
        kh.set_AccountMerged(a, "", history);
    }
    kh.save_KHFile();
    return at->second;
}

// The figures' counters: the file's size and the versions it kept.
void countFile(benchmark::State& state, const std::string& path)
{
    QX_KH::KH kh;
    kh.load_KHFile(path, Password);
    std::vector<Account> accounts;
    kh.get_AccountsAsStored(accounts);
    size_t versions = 0;
    std::vector<Account> history;
    for (const auto& a : accounts)
        versions += static_cast<size_t>(kh.get_AccountHistory(a.Common.ID, history));
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    state.counters["versions"] = static_cast<double>(versions);
}

// One side's 1,000 edits: mine changes the notes of accounts 0 to 999, theirs the secret
// codes of 500 to 1,499, so that 500 accounts were changed on both sides, in other fields.
void edit1000(QX_KH::KH& kh, bool mine)
{
    std::vector<Account> accounts;
    kh.get_AccountsAsStored(accounts);
    for (auto& a : accounts) {
        const int i = std::stoi(a.Common.Credentials.AccountName.substr(5));
        if (mine ? i < 1000 : i >= 500 && i < 1500) {
            (mine ? a.Common.Notes : a.Common.Credentials.SecretCode) = mine ? "edited here" : "edited there";
            kh.set_Account(a);
        }
    }
}

void BM_OpenWithHistory(benchmark::State& state)
{
    const std::string& path = historyFile(static_cast<int>(state.range(0)));
    QX_KH::KH kh;
    kh.load_KHFile(path, Password);
    // The key stays with the open file: what is timed is the open without the derivation.
    for (auto _ : state) {
        if (!kh.load_KHFile(path, Password))
            state.SkipWithError("load failed");
    }
    countFile(state, path);
}

void BM_SaveWithHistory(benchmark::State& state)
{
    const std::string path = (historyFolder() / "save.kh").string();
    std::filesystem::copy_file(historyFile(static_cast<int>(state.range(0))), path,
                               std::filesystem::copy_options::overwrite_existing);
    QX_KH::KH kh;
    kh.load_KHFile(path, Password);
    for (auto _ : state) {
        if (!kh.save_KHFile())
            state.SkipWithError("save failed");
    }
    countFile(state, path);
}

// kh-cli merge of two copies of the file, each with 1,000 edits: the whole command, with
// the key derivations of both files.
void BM_CliMergeWithHistory(benchmark::State& state)
{
    const int versions = static_cast<int>(state.range(0));
    const auto dir = historyFolder();
    const std::string mine = (dir / "mine.kh").string();
    const std::string theirs = (dir / "theirs.kh").string();
    const std::string target = (dir / "target.kh").string();
    for (const bool isMine : {true, false}) {
        const std::string& path = isMine ? mine : theirs;
        std::filesystem::copy_file(historyFile(versions), path, std::filesystem::copy_options::overwrite_existing);
        QX_KH::KH kh;
        kh.load_KHFile(path, Password);
        edit1000(kh, isMine);
        kh.save_KHFile();
    }
    size_t changes = 0;
    for (auto _ : state) {
        const std::string printed = timedCliMerge(state, mine, theirs, target);
        changes = static_cast<size_t>(std::count(printed.begin(), printed.end(), '\n'));
    }
    state.counters["lines"] = static_cast<double>(changes);
    countFile(state, target);
}

// The main program's save when another computer saved 1,000 edits of the same file
// meanwhile and this one made 1,000 of its own.
void BM_SaveMergingWithHistory(benchmark::State& state)
{
    const int versions = static_cast<int>(state.range(0));
    const std::string file = (historyFolder() / "vault.kh").string();
    size_t changes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file(historyFile(versions), file, std::filesystem::copy_options::overwrite_existing);
        QX_KH::KH laptop;
        QX_KH::KH desktop;
        laptop.load_KHFile(file, Password);
        desktop.load_KHFile(file, Password);
        edit1000(laptop, true);
        edit1000(desktop, false);
        desktop.save_KHFile();
        state.ResumeTiming();
        const KhMerge::SaveOutcome outcome = KhMerge::saveMerging(laptop);
        if (outcome.status != KhMerge::SaveStatus::Merged)
            state.SkipWithError("the save did not merge");
        changes = outcome.summary.updated.size() + outcome.summary.combined.size();
    }
    state.counters["changes"] = static_cast<double>(changes);
    countFile(state, file);
}

// 0: the file without history (today's figures); 10: every account's full history.
BENCHMARK(BM_OpenWithHistory)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SaveWithHistory)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CliMergeWithHistory)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveMergingWithHistory)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
