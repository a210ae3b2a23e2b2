// Auto-type: how long typing a 20-character password takes with the default delays, into
// a window of its own on a private Xvfb. The whole run counts: each keystroke, the pause
// after it and the settling pause at the end. Characters that the layout has go straight
// to their keys; the others go through a remapped spare key code each.
#include <benchmark/benchmark.h>

#include <kh_autotype/TypingRun.h>
#include <kh_autotype/X11Desktop.h>

#include "TargetWindow.h"
#include "XvfbServer.h"

#include <clocale>
#include <memory>
#include <thread>

namespace {

using namespace KhAutoType;

KhAutoTypeTesting::XvfbServer& server()
{
    static KhAutoTypeTesting::XvfbServer xvfb;
    return xvfb;
}

void typePassword(benchmark::State& state, const std::string& password, TypingOptions options)
{
    if (!server().running()) {
        state.SkipWithError(server().error().c_str());
        return;
    }
    X11Desktop desktop(server().display());
    KhAutoTypeTesting::TargetWindow target(server().display(), "Sign in");
    AccountValues values;
    values.password = password;
    const ParsedSequence parsed = parseSequence("{PASSWORD}");
    for (auto _ : state) {
        TypingRun run(desktop, target.id(), resolveSequence(parsed.actions, values).steps, options);
        const TypingOutcome outcome = typeAll(run, [&](std::chrono::milliseconds wait) {
            target.pump();
            std::this_thread::sleep_for(wait);
        });
        target.pump();
        if (outcome != TypingOutcome::Completed)
            state.SkipWithError("typing stopped");
    }
    state.counters["keystrokes"] = static_cast<double>(target.keys()) / static_cast<double>(state.iterations());
}

void BM_Type20OnTheLayout(benchmark::State& state)
{
    typePassword(state, "Tr0ub4dor&3-xK!9q#Lm", {});
}

void BM_Type20OutsideTheLayout(benchmark::State& state)
{
    typePassword(state, "é€漢字😀ßæøåÀÉΩπжЯüöñçł", {});
}

// The keystrokes alone: no key delay and no settling pause.
void BM_Type20NoDelays(benchmark::State& state)
{
    TypingOptions options;
    options.keyDelay = std::chrono::milliseconds(0);
    options.settle = std::chrono::milliseconds(0);
    typePassword(state, "Tr0ub4dor&3-xK!9q#Lm", options);
}

BENCHMARK(BM_Type20OnTheLayout)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_Type20OutsideTheLayout)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_Type20NoDelays)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
