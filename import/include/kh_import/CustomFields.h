// The custom fields that an imported row brings, kept within the bounds of Records.h.
#pragma once

#include <qx_kh/Records.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace KhImport {

// Gathers a row's custom fields in their order. A name that an earlier field holds gets
// " (2)", " (3)", ... ("PIN", "PIN (2)"). A field that cannot be one becomes a line
// "name: value" for the notes instead, so that nothing is lost: one without a name (its
// line starts with the unnamed label), one whose name or value is too long, one beyond
// MaxCustomFields. A field whose name and value are both blank is dropped.
class FieldGatherer {
public:
    explicit FieldGatherer(std::string unnamedLabel);
    // Wipes what is left: the values may be secrets.
    ~FieldGatherer();
    FieldGatherer(const FieldGatherer&) = delete;
    FieldGatherer& operator=(const FieldGatherer&) = delete;

    void add(std::string_view name, std::string value, bool isProtected);
    bool has(std::string_view name) const;

    std::vector<QX_KH::CustomField>& fields() { return fields_; }
    // The lines for the notes, each ended by a line break; empty when every field fitted.
    std::string& noteLines() { return noteLines_; }

private:
    std::string unnamedLabel_;
    std::vector<QX_KH::CustomField> fields_;
    std::string noteLines_;
};

// Bitwarden's "fields" column: one field per line, "name: value" (the exporter writes
// name + ": " + value). A line without ": " continues the value before it, so that a value
// of several lines comes back whole; one before any field is a field without a name.
std::vector<std::pair<std::string, std::string>> bitwardenFields(std::string_view text);

}  // namespace KhImport
