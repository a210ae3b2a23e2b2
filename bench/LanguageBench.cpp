// Benchmarks of the translator: Translate of one index and TranslateComponent of a window
// of 100 controls, against a language file of 1,000 objects in 3 languages.
#include <kh_common/QtTranslationWindow.h>

#include <qx_language/Admin.h>
#include <qx_language/Main.h>

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kObjects = 1000;
constexpr int kControls = 100;
const char *const kLanguages[] = {"English", "Italiano", "Deutsch"};

// Objects 1-200 are the text and tool tip of the bench window's 100 controls; the other 800
// belong to other windows. The translations are grouped by language, so the last language's
// texts lie at the end of the table: the longest scan.
struct LanguageFileFixture {
    LanguageFileFixture() {
        QX_Language::Admin admin;
        QX_Language::ConfigurationFile db;
        db.LanguageFileName = dir.filePath("bench.lan").toStdString();
        std::vector<std::string> names;
        for (int id = 1; id <= kObjects; ++id) {
            const int control = (id - 1) / 2;
            const std::string property = id % 2 == 1 ? "text" : "toolTip";
            const std::string window = id <= 2 * kControls ? "Bench" : "Other" + std::to_string(id % 7);
            names.push_back("Keyhold." + window + ".Control" + std::to_string(control) + "." + property);
            db.indexes.push_back({id, names.back(), false});
        }
        for (const char *language : kLanguages)
            admin.set_Language(language, db);
        for (const auto &language : db.Languages)
            for (const auto &object : db.indexes)
                db.Translations.push_back({language, object, false, language.Name + " " + object.Name});
        admin.save_LanguageFile(db);
        translator.load_LanguageFile(db.LanguageFileName);
    }

    QTemporaryDir dir;
    QX_Language::Main translator;
};

LanguageFileFixture &fixture() {
    static LanguageFileFixture f;
    return f;
}

void BM_Translate(benchmark::State &state) {
    QX_Language::Main &tr = fixture().translator;
    for (auto _ : state)
        benchmark::DoNotOptimize(tr.Translate("1000", "Deutsch"));
}
BENCHMARK(BM_Translate);

// A language the file lacks: the whole table is scanned, then the default language's text.
void BM_TranslateWithFallback(benchmark::State &state) {
    QX_Language::Main &tr = fixture().translator;
    for (auto _ : state)
        benchmark::DoNotOptimize(tr.Translate("1000", "Klingon"));
}
BENCHMARK(BM_TranslateWithFallback);

void BM_TranslateComponent(benchmark::State &state) {
    QX_Language::Main &tr = fixture().translator;
    QWidget window;
    window.setObjectName("Bench");
    for (int c = 0; c < kControls; ++c)
        (new QLabel(&window))->setObjectName("Control" + QString::number(c));
    for (auto _ : state) {
        Keyhold::QtTranslationWindow adapter(&window);
        tr.TranslateComponent("Keyhold", adapter, "Deutsch");
    }
}
BENCHMARK(BM_TranslateComponent)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
