/*
 * Loads each account of the store in turn, judges its secret code and dates, and overwrites the
 * account's texts before going on to the next. What is kept between accounts is the findings and a
 * map from each secret code's keyed hash to positions in them. Reuse can be told only when that
 * map is complete, so it is marked in a second pass, and the sort comes last because it would make
 * the positions wrong.
 */
#include <kh_health/HealthReport.h>

#include <kh_health/BreachList.h>

#include <qx_kh/Kinds.h>

#include <botan/mac.h>
#include <botan/system_rng.h>

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace KhHealth {

namespace {

// An expiration on or before 1900-01-01 means "none".
constexpr double NoExpiration = 2.0;
// Shorter names are in too many secret codes to say anything.
constexpr size_t ShortestName = 3;

struct Weight {
    Problem problem;
    int weight;
};
// Each weight is more than the sum of those below it, so the gravest problem decides the order:
// Expired alone gives 32, while Reused, Weak, HoldsName, Expiring and Old together give 31.
constexpr Weight Weights[] = {
    {Problem::Breached, 64}, {Problem::Expired, 32},  {Problem::Reused, 16}, {Problem::Weak, 8},
    {Problem::HoldsName, 4}, {Problem::Expiring, 2}, {Problem::Old, 1},
};

std::string lower(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// The label of an address's host that names the site: "example" in https://www.example.com/x.
std::string siteLabel(std::string_view link)
{
    if (const auto scheme = link.find("://"); scheme != std::string_view::npos)
        link.remove_prefix(scheme + 3);
    link = link.substr(0, link.find_first_of("/?#:"));
    if (const auto at = link.rfind('@'); at != std::string_view::npos)
        link.remove_prefix(at + 1);
    const auto last = link.rfind('.');
    if (last == std::string_view::npos)
        return std::string(link);
    const auto before = link.rfind('.', last - 1);
    return std::string(link.substr(before == std::string_view::npos ? 0 : before + 1,
                                   last - (before == std::string_view::npos ? 0 : before + 1)));
}

// The account's own name and its site's names, in lower case, that a secret code should not hold.
std::vector<std::string> namesOf(const QX_KH::Account& account)
{
    std::vector<std::string> names;
    const auto add = [&](std::string_view name) {
        std::string text = lower(name);
        text.erase(0, text.find_first_not_of(' '));
        text.erase(text.find_last_not_of(' ') + 1);
        if (text.size() >= ShortestName && std::find(names.begin(), names.end(), text) == names.end())
            names.push_back(std::move(text));
    };
    add(account.Common.Credentials.AccountName);
    if (const QX_KH::KindInfo* kind = QX_KH::findKind(account.Type)) {
        const auto texts = QX_KH::accountTexts(account);
        add(*texts[static_cast<size_t>(kind->FirstText)]);
        if (kind->LinkText >= 0)
            add(siteLabel(*texts[static_cast<size_t>(kind->LinkText)]));
    }
    return names;
}

void scrub(std::string& text)
{
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

void scrub(QX_KH::Account& account)
{
    for (std::string* text : QX_KH::accountTexts(account))
        scrub(*text);
}

}  // namespace

std::string_view problemKey(Problem problem)
{
    switch (problem) {
    case Problem::Weak: return "weak";
    case Problem::HoldsName: return "holds-name";
    case Problem::Reused: return "reused";
    case Problem::Expired: return "expired";
    case Problem::Expiring: return "expiring";
    case Problem::Old: return "old";
    case Problem::Breached: return "breached";
    }
    return {};
}

int Finding::severity() const
{
    int total = 0;
    for (const auto& [problem, weight] : Weights) {
        if (has(problem))
            total += weight;
    }
    // The score adds 0 to 4, less than the 8 that one step of total is worth, so strength only
    // orders accounts with the same problems. Weak alone with score 1 gives 8 * 8 + 3 = 67.
    return total * 8 + (4 - strength.score);
}

size_t HealthReport::count(Problem problem) const
{
    return static_cast<size_t>(
        std::count_if(findings.begin(), findings.end(), [&](const Finding& f) { return f.has(problem); }));
}

HealthReport checkHealth(QX_KH::KH& store, double now, BreachList* breaches)
{
    HealthReport report;
    std::vector<QX_KH::AccountSummary> summaries;
    store.get_AccountSummaries(summaries);

    // Reuse is found through a keyed hash of each secret code under a key of this run
    // only, so the report holds nothing that could be tried against a guess later.
    const auto mac = Botan::MessageAuthenticationCode::create_or_throw("HMAC(SHA-256)");
    mac->set_key(Botan::system_rng().random_vec(32));
    std::unordered_map<std::string, std::vector<size_t>> bySecret;

    QX_KH::Account account;
    for (const auto& summary : summaries) {
        account = store.get_Account_ByID(summary.ID, summary.Type);
        // A reference into account, so each check that needs the secret code must run before
        // scrub(account).
        std::string& secret = account.Common.Credentials.SecretCode;
        if (account.Common.ID != summary.ID || secret.empty()) {
            scrub(account);
            continue;
        }
        Finding finding;
        finding.id = summary.ID;
        finding.kind = summary.Type;
        finding.accountName = summary.AccountName;
        finding.description = summary.Description;
        finding.modified = account.Common.Modified;

        std::vector<std::string> names = namesOf(account);
        finding.strength = estimateStrength(secret, names);
        unsigned problems = 0;
        if (finding.strength.score <= 2)
            problems |= static_cast<unsigned>(Problem::Weak);
        // The names are in lower case, so the search needs a lower-case copy; it is one more copy
        // of the secret code and is wiped right after.
        std::string lowered = lower(secret);
        if (std::any_of(names.begin(), names.end(),
                        [&](const std::string& name) { return lowered.find(name) != std::string::npos; }))
            problems |= static_cast<unsigned>(Problem::HoldsName);
        scrub(lowered);

        const double expiration = account.Common.Credentials.SecretCodeExpiration;
        if (expiration > NoExpiration) {
            finding.expiration = expiration;
            // Today itself counts as expired. With now at 46000, 46000 is Expired, 46030 is
            // Expiring and 46031 is neither.
            if (expiration <= now)
                problems |= static_cast<unsigned>(Problem::Expired);
            else if (expiration <= now + ExpiringDays)
                problems |= static_cast<unsigned>(Problem::Expiring);
        }
        // A date of 0 is not judged, and exactly 365 days is not yet old.
        if (finding.modified > 0 && now - finding.modified > OldDays)
            problems |= static_cast<unsigned>(Problem::Old);

        // The first failed search ends the breach check for the accounts that follow, while the
        // other checks go on. Their breachCount stays 0, which then does not mean that the list
        // was searched.
        if (breaches != nullptr && report.breachError.empty()) {
            if (const auto seen = breaches->count(secret)) {
                finding.breachCount = *seen;
                if (*seen > 0)
                    problems |= static_cast<unsigned>(Problem::Breached);
            } else {
                report.breachError = breaches->error();
            }
        }

        mac->update(secret);
        // final() also resets the MAC for the next message under the same key, so equal secret
        // codes give equal tags.
        const auto tag = mac->final();
        // The size before the push_back below is the position this finding will get; nothing may
        // skip that push_back from here on.
        bySecret[std::string(tag.begin(), tag.end())].push_back(report.findings.size());
        scrub(account);

        finding.problems = problems;
        report.findings.push_back(std::move(finding));
    }

    for (const auto& [tag, indexes] : bySecret) {
        if (indexes.size() < 2)
            continue;
        for (const size_t index : indexes) {
            Finding& finding = report.findings[index];
            finding.problems |= static_cast<unsigned>(Problem::Reused);
            for (const size_t other : indexes) {
                if (other != index)
                    finding.reusedWith.push_back(report.findings[other].id);
            }
        }
    }
    // Equal severity is ordered by account name, and equal names keep the order of the summaries.
    std::stable_sort(report.findings.begin(), report.findings.end(), [](const Finding& a, const Finding& b) {
        const int left = a.severity();
        const int right = b.severity();
        if (left != right)
            return left > right;
        return a.accountName < b.accountName;
    });
    return report;
}

}  // namespace KhHealth
