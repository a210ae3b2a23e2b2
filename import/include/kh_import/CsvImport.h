// Import of a CSV file into a password store in two readings of a stream: the first
// checks every record and gathers a preview (no secret in it), the second adds the
// accounts, all or nothing. Neither holds more than one record of the file at a time.
#pragma once

#include "Formats.h"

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
    std::string address;
};

struct SkippedRow {
    size_t line = 0;
    std::string reason;
};

struct ImportPreview {
    Format format = Format::Keyhold;
    size_t accounts = 0;
    std::array<size_t, 13> perKind{};  // indexed by the kind's value
    std::vector<PreviewRow> firstRows;
    std::vector<SkippedRow> skipped;  // the first ListedSkips of them
    size_t skippedCount = 0;
};

class CsvImport {
public:
    static constexpr size_t PreviewRows = 20;
    static constexpr size_t ListedSkips = 200;

    // Reads the whole CSV; format, when given, overrides what the header says. False,
    // with the problem, for input that cannot be imported.
    static bool preview(std::istream& input, std::optional<Format> format, ImportPreview& preview,
                        ImportProblem& problem);

    // Reads the CSV again and adds each account that the preview counted to store. On
    // any failure the accounts added so far are taken out again and the answer is false.
    static bool addAll(std::istream& input, std::optional<Format> format, QX_KH::KH& store, size_t& added,
                       ImportProblem& problem);

private:
    using AccountSink = std::function<bool(QX_KH::Account&, size_t line)>;
    using SkipSink = std::function<void(size_t line, const std::string& reason)>;
    static bool read(std::istream& input, std::optional<Format> format, Format& found, const AccountSink& onAccount,
                     const SkipSink& onSkip, ImportProblem& problem);
};

}  // namespace KhImport
