// kh-cli health: every secret code rated and its problems listed, worst first, in
// columns or as JSON.
#include "Cli.h"

#include "Arguments.h"
#include "CliError.h"
#include "Printable.h"

#include <kh_csv/DateText.h>
#include <kh_csv/Fields.h>
#include <kh_health/BreachList.h>
#include <kh_health/HealthReport.h>
#include <qx_kh/Dates.h>

#include <cmath>
#include <cstdio>

namespace KhCli {

using KhCsv::formatDate;
using KhCsv::kindName;

namespace {

// A text as a JSON string, quotes included.
std::string jsonText(std::string_view text)
{
    std::string quoted = "\"";
    char escape[8];
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
}

// The problems come in the order of AllProblems, so two accounts with the same problems get the
// same text. With quoted each key is a JSON string, ready to stand between the brackets of an
// array; a finding with no problems gives an empty text.
std::string problemList(const KhHealth::Finding& finding, std::string_view separator, bool quoted)
{
    std::string list;
    for (const auto problem : KhHealth::AllProblems) {
        if (!finding.has(problem))
            continue;
        if (!list.empty())
            list += separator;
        list += quoted ? jsonText(KhHealth::problemKey(problem)) : std::string(KhHealth::problemKey(problem));
    }
    return list;
}

}  // namespace

void Cli::health(const Arguments& args)
{
    args.allowOnly({"json", "breaches"});
    args.expectPositionals(1, "health FILE [--json] [--breaches LIST]");
    KhHealth::BreachList breaches;
    const auto breachFile = args.value("breaches");
    // The list is opened before the master password is asked for, so an unusable LIST ends the run
    // without a prompt.
    if (breachFile && !breaches.open(*breachFile))
        throw failure(breaches.error());
    open(args.positionals()[0]);
    const double now = QX_KH::nowDate();
    const KhHealth::HealthReport report = KhHealth::checkHealth(kh(), now, breachFile ? &breaches : nullptr);
    // An error met while the list was being searched arrives with the report. It is checked before
    // any output, so a failure never leaves half a JSON document behind.
    if (!report.breachError.empty())
        throw failure(report.breachError);

    if (args.has("json")) {
        out_ << "{\"accounts\": [";
        for (size_t i = 0; i < report.findings.size(); ++i) {
            const auto& f = report.findings[i];
            // The separator goes before each entry and not after it, which leaves no comma after
            // the last one; with no findings the array holds just a newline. The guesses are
            // rounded to one decimal: 7.46 becomes 74.6, then 75, then 7.5. A date of zero or less
            // is written as an empty string, so both date keys are present in each entry.
            out_ << (i == 0 ? "\n" : ",\n") << "  {\"id\": " << f.id << ", \"kind\": " << jsonText(kindName(f.kind))
                 << ", \"name\": " << jsonText(f.accountName) << ", \"description\": " << jsonText(f.description)
                 << ", \"score\": " << f.strength.score << ", \"rating\": " << jsonText(KhHealth::ratingWord(f.strength.score))
                 << ", \"guesses_log10\": " << std::round(f.strength.guessesLog10 * 10) / 10
                 << ", \"problems\": [" << problemList(f, ", ", true) << "], \"reused_with\": [";
            for (size_t k = 0; k < f.reusedWith.size(); ++k)
                out_ << (k == 0 ? "" : ", ") << f.reusedWith[k];
            out_ << "], \"expires\": " << jsonText(f.expiration > 0 ? formatDate(f.expiration) : "")
                 << ", \"modified\": " << jsonText(f.modified > 0 ? formatDate(f.modified) : "")
                 << ", \"breach_count\": " << f.breachCount << '}';
        }
        out_ << "\n], \"summary\": {\"accounts\": " << report.findings.size();
        for (const auto problem : KhHealth::AllProblems)
            out_ << ", " << jsonText(KhHealth::problemKey(problem)) << ": " << report.count(problem);
        out_ << "}}\n";
        return;
    }
    for (const auto& f : report.findings) {
        std::string problems = problemList(f, ",", false);
        // The IDs follow the problems in the same column, as in " (same as 4 9)" for an account
        // that shares its code with accounts 4 and 9.
        if (!f.reusedWith.empty()) {
            problems += " (same as";
            // Appended piece by piece: GCC 12 at -O3 warns falsely on " " + std::string&&.
            for (const int32_t other : f.reusedWith) {
                problems += ' ';
                problems += std::to_string(other);
            }
            problems += ")";
        }
        // A tab divides the columns, and "-" stands in for an empty problem list so that the last
        // column is not blank.
        out_ << f.id << '\t' << kindName(f.kind) << '\t' << printable(f.accountName, false) << '\t'
             << KhHealth::ratingWord(f.strength.score) << '\t' << (problems.empty() ? "-" : problems) << '\n';
    }
    out_ << "Checked " << report.findings.size() << " secret codes:";
    for (const auto problem : KhHealth::AllProblems)
        out_ << ' ' << KhHealth::problemKey(problem) << ' ' << report.count(problem);
    out_ << '\n';
}

}  // namespace KhCli
