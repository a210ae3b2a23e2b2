// What merging two copies of a password file costs: the engine alone (pairing and
// deciding) on 1,000 and 10,000 accounts, with and without a base and with and without
// identifiers, a whole kh-cli merge of two 10,000-account files (two loads with their
// key derivations, the merge, the writes and one save), and the main program's save of a
// 10,000-account file that another computer changed meanwhile.
#include "Cli.h"

#include <kh_merge/Merge.h>
#include <kh_merge/SaveMerging.h>
#include <qx_kh/KH.h>

#include <benchmark/benchmark.h>

#include <filesystem>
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

struct Copies {
    KhMerge::Side base;
    KhMerge::Side mine;
    KhMerge::Side theirs;
};

// A base of n accounts; each side changed about 1 in 100 (some the same ones), deleted
// 1 in 100 and added n / 100 of its own.
Copies copies(int n, bool identifiers)
{
    Copies c;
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
    return c;
}

void engine(benchmark::State& state, bool withBase, bool identifiers)
{
    const Copies c = copies(static_cast<int>(state.range(0)), identifiers);
    size_t changes = 0;
    for (auto _ : state) {
        const KhMerge::Result result = KhMerge::merge(c.mine, c.theirs, withBase ? &c.base : nullptr);
        changes = result.summary.added.size() + result.summary.updated.size() + result.summary.deleted.size() +
                  result.summary.conflicts.size();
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

// kh-cli merge of two files of n accounts that changed apart; each run starts from the
// same two files.
void BM_CliMerge(benchmark::State& state)
{
    const auto dir = std::filesystem::temp_directory_path() / "kh_merge_bench";
    std::filesystem::create_directories(dir);
    const std::string mine = (dir / "mine.kh").string();
    const std::string theirs = (dir / "theirs.kh").string();
    const std::string target = (dir / "target.kh").string();
    const Copies c = copies(static_cast<int>(state.range(0)), false);
    writeFile(mine, c.mine);
    writeFile(theirs, c.theirs);
    for (auto _ : state) {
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
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CliMerge)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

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
        changes = outcome.summary.added.size() + outcome.summary.updated.size() + outcome.summary.deleted.size();
    }
    state.counters["changes"] = static_cast<double>(changes);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveMerging)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
