#include <kh_import/CsvImport.h>
#include <kh_import/RowMapper.h>

#include <kh_csv/AccountCsv.h>
#include <kh_csv/Csv.h>
#include <kh_csv/ExtrasCheck.h>

#include <qx_kh/Kinds.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

namespace {

// Every account an import makes can be stored: a kind, a name, texts that fit, extras
// within their bounds; and Keyhold's CSV form of it reads back to the same record.
bool keepable(const QX_KH::Account &account)
{
    if (QX_KH::findKind(account.Type) == nullptr ||
        account.Common.Credentials.AccountName.find_first_not_of(' ') == std::string::npos)
        return false;
    for (const std::string *text : QX_KH::accountTexts(account)) {
        if (text->size() > KhImport::RowMapper::MaximumTextBytes)
            return false;
    }
    if (!KhCsv::extrasProblem(account.Extras).empty())
        return false;
    const KhCsv::Csv::Row row = KhCsv::AccountCsv::toRow(account);
    std::vector<KhCsv::Csv::Row> rows;
    std::vector<size_t> lines;
    size_t errorLine = 0;
    KhCsv::AccountCsv reader;
    std::string error;
    QX_KH::Account back;
    return KhCsv::Csv::parse(KhCsv::Csv::formatRow(KhCsv::AccountCsv::header()) + KhCsv::Csv::formatRow(row), rows,
                             lines, errorLine) &&
           rows.size() == 2 && reader.readHeader(rows[0], error) && reader.readRow(rows[1], back, error) &&
           KhCsv::AccountCsv::toRow(back) == row;
}

}  // namespace

// Feeds arbitrary text to the import in every form, found from the header or named.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    const std::optional<KhImport::Format> formats[] = {std::nullopt, KhImport::Format::Keyhold,
                                                       KhImport::Format::KeePassXC, KhImport::Format::Bitwarden,
                                                       KhImport::Format::Browser};
    for (const auto &format : formats) {
        std::istringstream input(text);
        KhImport::Format found = KhImport::Format::Keyhold;
        KhImport::ImportProblem problem;
        (void)KhImport::CsvImport::read(
            input, format, {}, found,
            [](QX_KH::Account &account, size_t) {
                if (!keepable(account))
                    std::abort();
                return true;
            },
            [](size_t, const std::string &) {}, problem);
    }
    return 0;
}
