// Import of a CSV file into a password store in two readings of a stream: the first
// checks every record and gathers a preview (no secret in it), the second adds the
// accounts, all or nothing. Neither holds more than one record of the file at a time.
// An account identical to one of the file, or to one the import took already, is skipped
// and counted (KnownAccounts.h says what identical means).
#pragma once

#include "Formats.h"
#include "ImportTexts.h"

#include <qx_kh/KH.h>

#include <array>
#include <cstddef>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace KhImport {

// What is wrong with a file that cannot be imported, and on which line.
struct ImportProblem {
    size_t line = 0;
    std::string message;
};

struct PreviewRow {
    size_t line = 0;
    QX_KH::Accounts kind = QX_KH::Accounts::WebSite;
    std::string accountName;
    std::string description;
    std::string address;  // empty for a row without one
};

struct SkippedRow {
    size_t line = 0;
    std::string reason;
};

struct ImportPreview {
    Format format = Format::Keyhold;
    size_t accounts = 0;               // to be added: duplicates not counted
    std::array<size_t, 13> perKind{};  // indexed by the kind's value
    std::vector<PreviewRow> firstRows;
    std::vector<SkippedRow> skipped;  // the first ListedSkips of them
    size_t skippedCount = 0;
    size_t duplicates = 0;  // identical to an account of the file or to an earlier row
};

struct ImportCounts {
    size_t added = 0;
    size_t duplicates = 0;
};

class CsvImport {
public:
    static constexpr size_t PreviewRows = 20;
    static constexpr size_t ListedSkips = 200;

    using AccountSink = std::function<bool(QX_KH::Account&, size_t line)>;
    using SkipSink = std::function<void(size_t line, const std::string& reason)>;

    // Reads the whole CSV; format, when given, overrides what the header says. With
    // existing, the rows identical to its accounts are counted as duplicates (without it,
    // only those identical to an earlier row). False, with the problem, for input that
    // cannot be imported. An empty file (Bitwarden's export of an empty vault) holds no
    // accounts; its form is the one given, else Bitwarden.
    static bool preview(std::istream& input, std::optional<Format> format, ImportPreview& preview,
                        ImportProblem& problem, QX_KH::KH* existing = nullptr, const ImportTexts& texts = {});

    // Reads the CSV again and adds each account that the preview counted to store. On
    // any failure the accounts added so far are taken out again and the answer is false.
    static bool addAll(std::istream& input, std::optional<Format> format, QX_KH::KH& store, ImportCounts& counts,
                       ImportProblem& problem, const ImportTexts& texts = {});

    // Every account of the CSV as the import makes it, duplicates included, to onAccount
    // (which may stop the reading by answering false) and every skipped row to onSkip; found
    // is the form read. Each account is wiped after its call.
    static bool read(std::istream& input, std::optional<Format> format, const ImportTexts& texts, Format& found,
                     const AccountSink& onAccount, const SkipSink& onSkip, ImportProblem& problem);
};

}  // namespace KhImport
