/*
 * Converts a ConfigurationFile to a binary image and back, and provides the whole-file read and
 * replace that the INI code uses as well. encode and decode mirror each other through Writer and
 * Reader, so a change to a field's order or width on one side must be made on the other. Numbers
 * are stored lowest byte first, texts behind a 16-bit length, and tables behind a short array
 * header. A failure in a single field is passed up and ends the whole conversion without a partial
 * result.
 */
#include <qx_language/LanguageFile.h>

#include "LocalTime.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

namespace QX_Language::LanguageFile {
namespace {

// Smallest encoded sizes, used to refuse an entry count that the remaining bytes cannot hold
// before anything is allocated for it.
constexpr std::size_t kMinNamedEntry = 4 + 2 + 2;
// Two named entries of 8 bytes each, a 2-byte flag and a 2-byte text length make 20 bytes.
constexpr std::size_t kMinTranslation = kMinNamedEntry + kMinNamedEntry + 2 + 2;

class Writer {
public:
    void u16(std::uint16_t v) { put(v, 2); }
    void i16(std::int16_t v) { put(static_cast<std::uint16_t>(v), 2); }
    void i32(std::int32_t v) { put(static_cast<std::uint32_t>(v), 4); }
    // True is stored as -1, the bytes FF FF, and false as 0.
    void boolean(bool v) { i16(v ? -1 : 0); }
    void date(double v) {
        std::uint64_t bits = 0;
        static_assert(sizeof bits == sizeof v);
        // Copies the bit pattern unchanged; put then fixes the byte order, as it does for
        // integers.
        std::memcpy(&bits, &v, sizeof bits);
        put(bits, 8);
    }
    // The length is counted in bytes and must fit 16 bits, so a text over 65535 bytes is refused
    // before any of it is written.
    bool text(const std::string &t) {
        if (t.size() > std::numeric_limits<std::uint16_t>::max())
            return false;
        u16(static_cast<std::uint16_t>(t.size()));
        bytes.insert(bytes.end(), t.begin(), t.end());
        return true;
    }

    std::vector<std::uint8_t> bytes;

private:
    // Shifting instead of copying memory makes the output independent of the machine's byte order:
    // 0x0102 in two bytes is 02 01.
    void put(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
};

class Reader {
public:
    // Holds only a view, so the caller's bytes must outlive the reader.
    explicit Reader(std::string_view b) : bytes_(b) {}

    // Cannot wrap below zero, because get and text check the length before they move pos_.
    std::size_t remaining() const { return bytes_.size() - pos_; }

    bool u16(std::uint16_t &v) {
        std::uint64_t x = 0;
        if (!get(x, 2))
            return false;
        v = static_cast<std::uint16_t>(x);
        return true;
    }
    bool i32(std::int32_t &v) {
        std::uint64_t x = 0;
        if (!get(x, 4))
            return false;
        // Narrowed to 32 unsigned bits first, so that FF FF FF FF comes back as -1.
        v = static_cast<std::int32_t>(static_cast<std::uint32_t>(x));
        return true;
    }
    // Any non-zero value reads as true, as the original 16-bit booleans did.
    bool boolean(bool &v) {
        std::uint16_t x = 0;
        if (!u16(x))
            return false;
        v = x != 0;
        return true;
    }
    bool date(double &v) {
        std::uint64_t x = 0;
        if (!get(x, 8))
            return false;
        std::memcpy(&v, &x, sizeof v);
        return true;
    }
    bool text(std::string &t) {
        std::uint16_t n = 0;
        // On a length that is too large the two length bytes are already consumed, so a reader
        // that has failed should not be read further.
        if (!u16(n) || n > remaining())
            return false;
        t.assign(bytes_.substr(pos_, n));
        pos_ += n;
        return true;
    }

private:
    bool get(std::uint64_t &v, int n) {
        if (remaining() < static_cast<std::size_t>(n))
            return false;
        v = 0;
        // The inner cast to an unsigned byte matters: where char is signed, a byte of 80 or above
        // would otherwise set all the higher bits.
        for (int i = 0; i < n; ++i)
            v |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(bytes_[pos_ + i])) << (8 * i);
        pos_ += n;
        return true;
    }

    std::string_view bytes_;
    std::size_t pos_ = 0;
};

bool writeNamed(Writer &w, std::int32_t id, const std::string &name, bool modified) {
    w.i32(id);
    if (!w.text(name))
        return false;
    w.boolean(modified);
    return true;
}

// The && chain runs left to right, which fixes the field order to that of writeNamed, and it stops
// at the first failure.
bool readNamed(Reader &r, std::int32_t &id, std::string &name, bool &modified) {
    return r.i32(id) && r.text(name) && r.boolean(modified);
}

template <typename Entry, typename WriteEntry>
bool writeTable(Writer &w, const std::vector<Entry> &table, WriteEntry writeEntry) {
    // An empty table is just a 16-bit zero. Any other gets a 10-byte header: dimension count 1,
    // the number of entries and a lower bound of 0.
    if (table.empty()) {
        w.i16(0);
        return true;
    }
    if (table.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return false;
    w.i16(1);
    w.i32(static_cast<std::int32_t>(table.size()));
    w.i32(0);
    for (const Entry &e : table)
        if (!writeEntry(w, e))
            return false;
    return true;
}

template <typename Entry, typename ReadEntry>
bool readTable(Reader &r, std::vector<Entry> &table, std::size_t minEntry, ReadEntry readEntry) {
    std::uint16_t dims = 0;
    if (!r.u16(dims))
        return false;
    // The table is left as it was passed in, which for decode is still empty.
    if (dims == 0)
        return true;
    if (dims != 1)
        return false;
    std::int32_t count = 0;
    std::int32_t lowerBound = 0;
    if (!r.i32(count) || !r.i32(lowerBound))
        return false;
    // writeTable marks an empty table by zero dimensions, so a count of 0 behind a header is not a
    // form it produces.
    if (count <= 0 || lowerBound != 0)
        return false;
    // Must come before the resize, as it bounds the allocation by the input: with 100 bytes left
    // and entries of at least 8, no count above 12 passes. Dividing avoids a product that could
    // overflow.
    if (static_cast<std::size_t>(count) > r.remaining() / minEntry)
        return false;
    table.resize(static_cast<std::size_t>(count));
    for (Entry &e : table)
        if (!readEntry(r, e))
            return false;
    return true;
}

} // namespace

std::optional<std::vector<std::uint8_t>> encode(const ConfigurationFile &image) {
    Writer w;
    if (!w.text(image.LanguageFileName))
        return std::nullopt;
    w.date(image.UpdateDate);
    if (!w.text(image.version))
        return std::nullopt;
    // A generic lambda, because it serves the index and language tables as well as both halves of
    // a translation.
    const auto named = [](Writer &wr, const auto &e) { return writeNamed(wr, e.iniID, e.Name, e.modified); };
    if (!writeTable(w, image.indexes, named) || !writeTable(w, image.Languages, named))
        return std::nullopt;
    const bool ok = writeTable(w, image.Translations, [&](Writer &wr, const Translations &t) {
        if (!named(wr, t.Language) || !named(wr, t.Object))
            return false;
        wr.boolean(t.modified);
        return wr.text(t.value);
    });
    if (!ok)
        return std::nullopt;
    // The move is needed because bytes is a member of w, not a local variable, and a plain return
    // would copy it.
    return std::move(w.bytes);
}

std::optional<ConfigurationFile> decode(std::string_view bytes) {
    Reader r(bytes);
    ConfigurationFile image;
    if (!r.text(image.LanguageFileName) || !r.date(image.UpdateDate) || !r.text(image.version))
        return std::nullopt;
    const auto named = [](Reader &rd, auto &e) { return readNamed(rd, e.iniID, e.Name, e.modified); };
    if (!readTable(r, image.indexes, kMinNamedEntry, named) ||
        !readTable(r, image.Languages, kMinNamedEntry, named))
        return std::nullopt;
    const bool ok = readTable(r, image.Translations, kMinTranslation, [&](Reader &rd, Translations &t) {
        // Same order as in encode: language, object, flag, then text.
        return named(rd, t.Language) && named(rd, t.Object) && rd.boolean(t.modified) && rd.text(t.value);
    });
    // The file is exactly one image. Without a magic number, bytes left over are what
    // tells another kind of file (a password file above all) from a language file.
    if (!ok || r.remaining() != 0)
        return std::nullopt;
    return image;
}

std::optional<std::string> readFile(const std::string &path) {
    // Only a regular file is read: opening a FIFO would wait for a writer forever, and a
    // directory or a device is no language or INI file.
    std::error_code ec;
    // A missing file or a failed query also gives false here, and the error code overload keeps it
    // from throwing.
    if (!std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

// Writes a temporary file beside the target and renames it over the target at the end, so a failed
// write leaves the old content in place. Using the same directory keeps the rename within one file
// system.
bool replaceFile(const std::string &path, const std::vector<std::uint8_t> &bytes) {
    if (path.empty())
        return false;
    std::error_code ec;
    const std::filesystem::path target(path);
    if (std::filesystem::is_directory(target, ec))
        return false;

    std::random_device rd;
    std::string tempName;
    std::FILE *f = nullptr;
    // A name already taken makes the open fail, so another random one is tried, up to eight times.
    for (int attempt = 0; attempt < 8 && f == nullptr; ++attempt) {
        tempName = path + ".tmp" + std::to_string(rd() % 1000000u);
        f = std::fopen(tempName.c_str(), "wbx"); // exclusive: never reuse someone else's file
    }
    if (f == nullptr)
        return false;

    // An empty vector may have a null data pointer, so fwrite is skipped for it.
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
#if defined(__unix__) || defined(__APPLE__)
    // The data is forced to disk before the rename, so that the target name does not come to point
    // at content still waiting to be written. Skipped if an earlier step failed.
    ok = ok && ::fsync(::fileno(f)) == 0;
#endif
    // fclose stands ahead of ok so that it runs even after a failure and the handle is released.
    ok = std::fclose(f) == 0 && ok;
    if (ok) {
        std::filesystem::rename(tempName, target, ec);
        ok = !ec;
    }
    // Covers a failed rename as well as a failed write, so the temporary file is not left behind.
    if (!ok)
        std::filesystem::remove(tempName, ec);
    return ok;
}

double currentDate() {
    const std::tm local = localNow();
    // Days from 1899-12-30 to the local civil date, then the time of day as the fraction.
    const std::chrono::year_month_day ymd{std::chrono::year{local.tm_year + 1900},
                                          std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                          std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
    // With this epoch 1900-01-01 is day 2, so six in the morning on that date gives 2.25.
    const std::chrono::sys_days epoch = std::chrono::year{1899} / std::chrono::December / 30;
    const auto days = (std::chrono::sys_days{ymd} - epoch).count();
    const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
    return static_cast<double>(days) + seconds / 86400.0;
}

} // namespace QX_Language::LanguageFile
