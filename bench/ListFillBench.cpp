// How long the main window takes to fill and to sort its account list, for lists of
// 1,000, 10,000 and 100,000 accounts. Prints figures; judges nothing.
#include "app/IniAccess.h"
#include "app/Main.h"
#include "list/AccountList.h"

#include <kh_common/QtPlatform.h>
#include <kh_common/SharedForm.h>
#include <qx_kh/KH.h>
#include <qx_language/Main.h>

#include <QApplication>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Window {
    QX_KH::KH store;
    QX_Language::Main translator;
    Keyhold::IniAccess ini;
    Keyhold::SharedForm popups;
    Keyhold::QtPlatform platform;
    // Must stay the last member: members are built in the order they are declared, and this one is
    // given the five above it.
    Keyhold::Main main{store, translator, ini, popups, platform};
};

// Makes count summaries with IDs from 1 and kinds cycling through 0 to 12. For 1,000 accounts, i =
// 1 gives "Account 919" and i = 2 gives "Account 838". The counts used here share no factor with
// 7919, so no description repeats; above about 271,000 accounts the int product would overflow.
std::vector<QX_KH::AccountSummary> makeAccounts(int count)
{
    std::vector<QX_KH::AccountSummary> accounts(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        QX_KH::AccountSummary &account = accounts[static_cast<size_t>(i)];
        account.Type = static_cast<QX_KH::Accounts>(i % 13);
        account.ID = i + 1;
        // Descriptions in scrambled order, so that sorting has work to do.
        account.Description = "Account " + std::to_string((i * 7919) % count);
        account.AccountName = "user" + std::to_string(i);
    }
    return accounts;
}

Window &window()
{
    // Built on the first call and then shared by the benchmarks. That call must come after main
    // has made the QApplication, which widgets need.
    static auto shared = [] {
        auto made = std::make_unique<Window>();
        made->main.Form_Load();
        made->main.show();
        return made;
    }();
    return *shared;
}

void BM_PopulateListView(benchmark::State &state)
{
    Window &w = window();
    const std::vector<QX_KH::AccountSummary> accounts = makeAccounts(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        w.main.list().Populate_ListView(w.main.list().view(), accounts);
        // Handles the events that the fill has queued, so that their cost counts in the timing
        // too.
        QCoreApplication::processEvents();
    }
    state.counters["accounts"] = static_cast<double>(accounts.size());
}
BENCHMARK(BM_PopulateListView)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SortByDescription(benchmark::State &state)
{
    Window &w = window();
    w.main.list().Populate_ListView(w.main.list().view(), makeAccounts(static_cast<int>(state.range(0))));
    QHeaderView *header = w.main.list().view().header();
    for (auto _ : state) {
        // Sends the signal that a click on the header sends, without a mouse. Sections count from
        // 0, so 1 is the second column.
        emit header->sectionClicked(1);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SortByDescription)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // A platform that the caller has set is kept. The choice must be made before the QApplication
    // below, which reads it when constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window's settings go to a folder of the benchmark's own, never the user's.
    QTemporaryDir config;
    // Set before any window exists, so that settings looked up under this variable land in the
    // temporary folder, which is deleted when main returns.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
