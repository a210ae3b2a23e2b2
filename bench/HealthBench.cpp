// The password health report over generated password files of 1,000 and 10,000
// accounts (no breached-password list): every secret code deciphered, rated by zxcvbn,
// checked for the account's names, reuse, expiry and age.
#include <kh_health/HealthReport.h>

#include <qx_kh/Dates.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

namespace {

// A benchmark fixture password, not a product secret.
constexpr const char* Password = "bench master password";

void BM_HealthReport(benchmark::State& state)
{
    const auto file = std::filesystem::temp_directory_path() / "kh_health_bench.kh";
    std::filesystem::remove(file);
    QX_KH::KH store;
    store.create_KHFile(file.string(), Password);
    std::mt19937 random(11);
    const double now = QX_KH::nowDate();
    for (int64_t i = 0; i < state.range(0); ++i) {
        QX_KH::Account account;
        account.Type = static_cast<QX_KH::Accounts>(i % 13);
        account.WebSite.WebSiteName = "site" + std::to_string(i);
        account.WebSite.WebSiteUrl = "https://www.site" + std::to_string(i) + ".example/login";
        account.Common.Credentials.AccountName = "user." + std::to_string(i * 7919 % 100000);
        // A mix as people have them: random codes, words with digits, and some reuse.
        account.Common.Credentials.SecretCode = i % 3 == 0   ? store.get_RandomPassword(14)
                                                : i % 3 == 1 ? "summer" + std::to_string(random() % 3000)
                                                             : "Shared-Code-" + std::to_string(i % 50);
        account.Common.Credentials.SecretCodeExpiration = i % 5 == 0 ? now + (random() % 90) - 30 : 2;
        account.Common.Modified = now - (random() % 800);
        store.set_Account(account);
    }
    for (auto _ : state) {
        const auto report = KhHealth::checkHealth(store, now);
        benchmark::DoNotOptimize(report.findings.data());
    }
    state.counters["accounts"] = static_cast<double>(state.range(0));
    store.close_KHFile();
    std::filesystem::remove(file);
}

}  // namespace

BENCHMARK(BM_HealthReport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
