// Importing a browser's password CSV of 1,000, 10,000 and 100,000 accounts into a
// loaded password file: the check-and-preview reading, then the reading that adds
// every account (the save is not timed), then the same reading into a file that holds
// them all already, where every row is found to be a duplicate.
#include <kh_import/CsvImport.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace {

// A benchmark fixture password, not a product secret.
constexpr const char* Password = "bench master password";

// Builds the text for a count once and hands out the same string afterwards, so the three
// benchmarks read identical input and its making stays outside their timed loops. For i = 7 the
// user is user7 and the quoted password pw-7-Xy7!q; the numbering makes every row a different
// account.
const std::string& browserCsv(int64_t count)
{
    // A std::map leaves its elements in place when others are added, so a reference returned for
    // 1,000 rows stays valid after the 10,000 are made.
    static std::map<int64_t, std::string> made;
    std::string& text = made[count];
    // operator[] has just inserted an empty string for a new count; a finished text holds at least
    // the header line, so it is not built twice.
    if (text.empty()) {
        text = "name,url,username,password,note\n";
        for (int64_t i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            text += "site" + n + ".example,https://site" + n + ".example/login,user" + n + ",\"pw-" + n +
                    "-Xy7!q\",\"imported note " + n + "\"\n";
        }
    }
    return text;
}

void BM_ImportPreview(benchmark::State& state)
{
    const std::string& csv = browserCsv(state.range(0));
    for (auto _ : state) {
        // Reading uses up a stream, so each pass needs a new one; copying the text into it is part
        // of the measured time.
        std::istringstream input(csv);
        KhImport::ImportPreview preview;
        KhImport::ImportProblem problem;
        if (!KhImport::CsvImport::preview(input, std::nullopt, preview, problem))
            state.SkipWithError(problem.message.c_str());
        benchmark::DoNotOptimize(preview.accounts);
    }
    state.counters["accounts"] = static_cast<double>(state.range(0));
}

// Each pass needs a store without these accounts, or the rows would count as duplicates, so file
// and store are made anew with the clock stopped.
void BM_ImportAddAll(benchmark::State& state)
{
    const std::string& csv = browserCsv(state.range(0));
    const auto file = std::filesystem::temp_directory_path() / "kh_import_bench.kh";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(file);
        QX_KH::KH store;
        store.create_KHFile(file.string(), Password);
        std::istringstream input(csv);
        state.ResumeTiming();
        KhImport::ImportCounts counts;
        KhImport::ImportProblem problem;
        if (!KhImport::CsvImport::addAll(input, std::nullopt, store, counts, problem))
            state.SkipWithError(problem.message.c_str());
        benchmark::DoNotOptimize(counts.added);
        state.PauseTiming();
        store.close_KHFile();
        state.ResumeTiming();
    }
    std::filesystem::remove(file);
    state.counters["accounts"] = static_cast<double>(state.range(0));
}

// The first import runs before the loop and fills the store; the timed passes then read the same
// rows against that open store.
void BM_ImportAddAllAgain(benchmark::State& state)
{
    const std::string& csv = browserCsv(state.range(0));
    const auto file = std::filesystem::temp_directory_path() / "kh_import_bench_again.kh";
    std::filesystem::remove(file);
    QX_KH::KH store;
    store.create_KHFile(file.string(), Password);
    KhImport::ImportCounts counts;
    KhImport::ImportProblem problem;
    std::istringstream first(csv);
    if (!KhImport::CsvImport::addAll(first, std::nullopt, store, counts, problem))
        state.SkipWithError(problem.message.c_str());
    for (auto _ : state) {
        std::istringstream input(csv);
        if (!KhImport::CsvImport::addAll(input, std::nullopt, store, counts, problem))
            state.SkipWithError(problem.message.c_str());
        // counts still holds the first import's figures when the loop begins, so this check relies
        // on addAll setting added afresh on each call.
        if (counts.added != 0)
            state.SkipWithError("an account was added twice");
        benchmark::DoNotOptimize(counts.duplicates);
    }
    store.close_KHFile();
    std::filesystem::remove(file);
    state.counters["accounts"] = static_cast<double>(state.range(0));
}

}  // namespace

BENCHMARK(BM_ImportPreview)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportAddAll)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ImportAddAllAgain)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
