/*
 * Turns the rows of an import into accounts with the reader that readHeader sets up: AccountCsv
 * for Keyhold's own form, ForeignMapper for the others. readRow turns away rows of the wrong
 * length or without content, passes the rest to that reader, moves overlong notes to an attachment
 * and then checks the length of the texts. readHeader has to come first, since readRow relies on
 * the format, the column count and the reader it stores.
 */
#include <kh_import/RowMapper.h>

#include "ForeignMapper.h"
#include "KindChoice.h"

#include <kh_csv/AccountCsv.h>
#include <kh_csv/ExtrasCheck.h>

#include <qx_kh/Kinds.h>

#include <algorithm>

namespace KhImport {

using QX_KH::Account;

namespace {

bool isBlank(std::string_view text)
{
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

// "Notes.txt", else "Notes (2).txt", "Notes (3).txt", ...: attachment names are unique.
std::string freeAttachmentName(const QX_KH::AccountExtras& extras, const std::string& wanted)
{
    const auto taken = [&](const std::string& name) {
        return std::any_of(extras.Attachments.begin(), extras.Attachments.end(),
                           [&](const QX_KH::Attachment& a) { return a.Name == name; });
    };
    // "Notes.txt" splits into "Notes" and ".txt", so the number goes before the extension. A name
    // with no dot, or with its only dot in front, is all stem and gets the number at its end.
    const size_t dot = wanted.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? wanted : wanted.substr(0, dot);
    const std::string extension = stem.size() == wanted.size() ? "" : wanted.substr(dot);
    std::string name = wanted;
    for (int n = 2; taken(name); ++n)
        name = stem + " (" + std::to_string(n) + ")" + extension;
    return name;
}

}  // namespace

RowMapper::RowMapper(ImportTexts texts) : texts_(std::move(texts)) {}
RowMapper::~RowMapper() = default;

bool RowMapper::readHeader(Format format, const std::vector<std::string>& header, std::string& error)
{
    format_ = format;
    columns_ = header.size();
    // readRow uses own_ whenever it is set, so one left from an earlier header would win over a
    // new foreign reader.
    own_.reset();
    foreign_.reset();
    if (format == Format::Keyhold) {
        own_ = std::make_unique<KhCsv::AccountCsv>();
        return own_->readHeader(header, error);
    }
    foreign_ = std::make_unique<detail::ForeignMapper>(format, header, texts_);
    return foreign_->checkHeader(error);
}

bool RowMapper::attachLongNotes(Account& account, std::string& message) const
{
    std::string& notes = account.Common.Notes;
    if (notes.size() <= MaximumTextBytes)
        return true;
    // The name is settled before the attachment is added, as the short text left in the notes has
    // to quote the same name.
    const std::string name = freeAttachmentName(account.Extras, texts_.notesFileName);
    account.Extras.Attachments.push_back({name, std::move(notes)});
    notes = texts_.notesAttached;
    if (const size_t at = notes.find("%1"); at != std::string::npos)
        notes.replace(at, 2, name);
    // By now the account is already changed, so after a false return the caller must not use it.
    if (const std::string problem = KhCsv::extrasProblem(account.Extras); !problem.empty()) {
        message = "the notes are too long for their field, and as an attachment " + problem;
        return false;
    }
    return true;
}

RowMapper::Outcome RowMapper::readRow(const std::vector<std::string>& row, Account& account,
                                      std::string& message) const
{
    // In a file with a single column this row has the right length, and the check for empty fields
    // below catches it.
    if (row.size() == 1 && row[0].empty() && columns_ > 1) {
        message = "the line is empty";
        return Outcome::Skipped;
    }
    if (row.size() > columns_ || (row.size() < columns_ && format_ != Format::Bitwarden)) {
        message = std::to_string(row.size()) + " fields where the header has " + std::to_string(columns_);
        return Outcome::Error;
    }
    if (std::all_of(row.begin(), row.end(), [](const std::string& field) { return isBlank(field); })) {
        message = "every field is empty";
        return Outcome::Skipped;
    }
    if (own_) {
        if (!own_->readRow(row, account, message))
            return Outcome::Error;
    } else if (!foreign_->map(row, account, message)) {
        return Outcome::Skipped;
    }
    // Keyhold's own form is refused whole where it cannot be kept; a foreign row is skipped.
    const Outcome refused = own_ ? Outcome::Error : Outcome::Skipped;
    if (!attachLongNotes(account, message))
        return refused;
    // This has to follow attachLongNotes, or long notes would be refused here instead of moved.
    const auto texts = QX_KH::accountTexts(account);
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i]->size() > MaximumTextBytes) {
            message = "the text " + std::string(QX_KH::AccountTextNames[i]) + " is longer than the file can hold";
            return Outcome::Skipped;
        }
    }
    account.Common.ID = 0;
    return Outcome::Account;
}

int addressPlace(QX_KH::Accounts kind)
{
    return detail::placesOf(kind).link;
}

}  // namespace KhImport
