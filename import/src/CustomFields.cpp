/*
 * Gathers the custom fields of one account and parses the text in which Bitwarden exports its own.
 * FieldGatherer keeps field names unique and within the limits of an account; a value that cannot
 * become a field turns into a line of text meant for the notes. bitwardenFields gives name and
 * value pairs that may have an empty name, and add deals with those.
 */
#include <kh_import/CustomFields.h>

#include <kh_csv/ExtrasCheck.h>

#include <algorithm>

namespace KhImport {

namespace {

bool isBlank(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

FieldGatherer::FieldGatherer(std::string unnamedLabel) : unnamedLabel_(std::move(unnamedLabel)) {}

FieldGatherer::~FieldGatherer()
{
    for (auto& field : fields_) {
        KhCsv::wipe(field.Name);
        KhCsv::wipe(field.Value);
    }
    KhCsv::wipe(noteLines_);
}

bool FieldGatherer::has(std::string_view name) const
{
    return std::any_of(fields_.begin(), fields_.end(), [&](const QX_KH::CustomField& f) { return f.Name == name; });
}

void FieldGatherer::add(std::string_view name, std::string value, bool isProtected)
{
    if (isBlank(name)) {
        if (!isBlank(value))
            noteLines_ += unnamedLabel_ + ": " + value + "\n";
        return;
    }
    std::string unique(name);
    // A second "PIN" becomes "PIN (2)" and a third "PIN (3)"; the length limit below applies to
    // the name with its number.
    for (int n = 2; has(unique); ++n)
        unique = std::string(name) + " (" + std::to_string(n) + ")";
    if (unique.size() > QX_KH::MaxCustomFieldName || value.size() > QX_KH::MaxCustomFieldValue ||
        fields_.size() >= QX_KH::MaxCustomFields) {
        noteLines_ += std::string(name) + ": " + value + "\n";
        return;
    }
    fields_.push_back({std::move(unique), std::move(value), isProtected});
}

std::vector<std::pair<std::string, std::string>> bitwardenFields(std::string_view text)
{
    std::vector<std::pair<std::string, std::string>> fields;
    size_t blankLines = 0;  // kept only when a continued value follows them
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (isBlank(line)) {
            ++blankLines;
            continue;
        }
        const size_t separator = line.find(": ");
        if (separator != std::string_view::npos || line.ends_with(':')) {
            // For "PIN:" there is no ": ", so the name ends before the last character, and the
            // std::min keeps the start of the value within the line, which leaves it empty.
            const size_t nameEnd = separator != std::string_view::npos ? separator : line.size() - 1;
            fields.emplace_back(std::string(line.substr(0, nameEnd)),
                                std::string(line.substr(std::min(nameEnd + 2, line.size()))));
        } else if (fields.empty()) {
            fields.emplace_back(std::string(), std::string(line));
        } else {
            // With one blank line between them, "a: 1" and "two" give the value "1", two line
            // feeds and "two".
            fields.back().second += std::string(blankLines + 1, '\n') + std::string(line);
        }
        blankLines = 0;
    }
    return fields;
}

}  // namespace KhImport
