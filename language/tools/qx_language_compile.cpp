#include "LanguageSource.h"

#include <cstdio>

// Build tool: compiles the INI form of a language file into the binary file.
int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE.ini OUTPUT.lan\n", argv[0]);
        return 2;
    }
    QX_Language::LanguageSource::Report report;
    const bool ok = QX_Language::LanguageSource::compileFile(argv[1], argv[2], report);
    for (const auto &w : report.warnings)
        std::fprintf(stderr, "%s: warning: %s\n", argv[1], w.c_str());
    for (const auto &e : report.errors)
        std::fprintf(stderr, "%s: error: %s\n", argv[1], e.c_str());
    return ok ? 0 : 1;
}
