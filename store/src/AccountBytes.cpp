/*
 * Turns accounts, with their extras, into flat byte records and back, and bounds how many old
 * versions are kept. A version record nests the tagged extras, a version list nests counted
 * version records, and a deleted record is one counted version followed by such a list. The append
 * functions add to the end of a caller's buffer, while the split functions hand out views into the
 * bytes they were given, so those bytes must outlive the views. Numbers are copied in the
 * machine's own byte order. Readers report malformed input by returning false.
 */
#include "AccountBytes.h"

#include <qx_kh/Kinds.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace QX_KH::detail {

namespace {

// What an entry of the extras is; a reader skips tags it does not know.
enum ExtrasTag : uint8_t {
    // These numbers are written into the records, so changing one makes existing entries read as
    // something else; a new entry needs a number not used before.
    FieldTag = 1,
    TwoFactorTag = 2,
    AttachmentTag = 3,
    AutoTypeTag = 4,
    SecretServiceTag = 5,
};

// Appends to a buffer it does not own, so several writers can work on the same buffer in turn,
// each continuing at its end.
class Writer {
public:
    explicit Writer(crypto::SecureBytes& out) : out_(out) {}

    template <typename T>
    void raw(T value)
    {
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        out_.insert(out_.end(), bytes, bytes + sizeof(T));
    }
    void bytes(const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        out_.insert(out_.end(), p, p + size);
    }
    // Stored as a u32 byte count and then the bytes, with no terminator, so a text may hold zero
    // bytes.
    void text(std::string_view text)
    {
        raw<uint32_t>(static_cast<uint32_t>(text.size()));
        bytes(text.data(), text.size());
    }
    // A tagged entry whose byte count is written once its content is.
    size_t begin(uint8_t tag)
    {
        raw<uint8_t>(tag);
        raw<uint32_t>(0);
        // An offset and not a pointer, because the buffer may move as the content grows it.
        return out_.size();
    }
    void end(size_t start)
    {
        // With 100 bytes already in the buffer, begin puts the tag at 100 and the count at 101 to
        // 104 and returns 105; end then overwrites the four bytes from 101.
        const auto size = static_cast<uint32_t>(out_.size() - start);
        std::memcpy(out_.data() + start - sizeof size, &size, sizeof size);
    }

private:
    crypto::SecureBytes& out_;
};

// Consumes a view from the front; each read checks the bytes left before it touches them.
class Reader {
public:
    explicit Reader(Bytes bytes) : bytes_(bytes) {}

    bool done() const { return bytes_.empty(); }

    template <typename T>
    bool raw(T& value)
    {
        if (bytes_.size() < sizeof(T))
            return false;
        // Copied rather than cast, since a value can start at any offset, such as the count right
        // after a one-byte tag.
        std::memcpy(&value, bytes_.data(), sizeof(T));
        bytes_ = bytes_.subspan(sizeof(T));
        return true;
    }
    bool take(size_t size, Bytes& part)
    {
        if (bytes_.size() < size)
            return false;
        part = bytes_.first(size);
        bytes_ = bytes_.subspan(size);
        return true;
    }
    bool text(std::string& out)
    {
        uint32_t size;
        Bytes part;
        // When the count is read but the bytes fall short, the count stays consumed and out is
        // unchanged, so a caller must give up after a false.
        if (!raw(size) || !take(size, part))
            return false;
        out.assign(reinterpret_cast<const char*>(part.data()), part.size());
        return true;
    }
    Bytes rest() const { return bytes_; }

private:
    Bytes bytes_;
};

std::string textOf(Bytes bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A u32 byte count, then what write appends to out: the count is filled in once it is known.
template <typename F>
void appendCounted(crypto::SecureBytes& out, F&& write)
{
    // Kept as an offset because write may make the buffer move. If out holds 10 bytes and write
    // appends 30, the end size is 44 and the count becomes 44 - 10 - 4 = 30.
    const size_t at = out.size();
    Writer(out).raw<uint32_t>(0);
    write();
    const auto size = static_cast<uint32_t>(out.size() - at - sizeof(uint32_t));
    std::memcpy(out.data() + at, &size, sizeof size);
}

}  // namespace

// Extras at their defaults append nothing. A protected field "ab" with value "xyz" has a content
// of 1 + 4 + 2 + 3 = 10 bytes, 15 with its tag and count.
void appendExtras(const AccountExtras& extras, crypto::SecureBytes& out)
{
    Writer w(out);
    for (const auto& field : extras.Fields) {
        const size_t at = w.begin(FieldTag);
        w.raw<uint8_t>(field.Protected ? 1 : 0);
        w.text(field.Name);
        // The value needs no count of its own: it runs to the end of the entry. Anything added
        // after it would be read back as part of the value.
        w.bytes(field.Value.data(), field.Value.size());
        w.end(at);
    }
    if (!extras.TwoFactor.empty()) {
        const size_t at = w.begin(TwoFactorTag);
        w.bytes(extras.TwoFactor.data(), extras.TwoFactor.size());
        w.end(at);
    }
    for (const auto& attachment : extras.Attachments) {
        const size_t at = w.begin(AttachmentTag);
        w.text(attachment.Name);
        w.bytes(attachment.Data.data(), attachment.Data.size());
        w.end(at);
    }
    if (!extras.AutoType.empty()) {
        const size_t at = w.begin(AutoTypeTag);
        w.bytes(extras.AutoType.data(), extras.AutoType.size());
        w.end(at);
    }
    // An entry without content: its presence means true, its absence false.
    if (extras.SecretService)
        w.end(w.begin(SecretServiceTag));
}

// Empty input is valid and gives empty extras. On failure extras is reset, so no half-read set is
// left. Name uniqueness and the size bounds are not checked here.
bool readExtras(Bytes bytes, AccountExtras& extras)
{
    extras = AccountExtras{};
    Reader in(bytes);
    while (!in.done()) {
        uint8_t tag;
        uint32_t size;
        Bytes part;
        if (!in.raw(tag) || !in.raw(size) || !in.take(size, part)) {
            extras = AccountExtras{};
            return false;
        }
        Reader entry(part);
        switch (tag) {
        case FieldTag: {
            CustomField field;
            uint8_t protectedMark;
            if (!entry.raw(protectedMark) || !entry.text(field.Name)) {
                extras = AccountExtras{};
                return false;
            }
            field.Protected = protectedMark != 0;
            field.Value = textOf(entry.rest());
            extras.Fields.push_back(std::move(field));
            break;
        }
        case TwoFactorTag:
            // A repeated entry of this kind replaces the earlier one, whereas fields and
            // attachments accumulate.
            extras.TwoFactor = textOf(part);
            break;
        case AttachmentTag: {
            Attachment attachment;
            if (!entry.text(attachment.Name)) {
                extras = AccountExtras{};
                return false;
            }
            attachment.Data = textOf(entry.rest());
            extras.Attachments.push_back(std::move(attachment));
            break;
        }
        case AutoTypeTag:
            extras.AutoType = textOf(part);
            break;
        case SecretServiceTag:
            extras.SecretService = true;
            break;
        // The whole entry was already taken from the input, so an unknown tag is passed over
        // without losing the place.
        default:
            break;
        }
    }
    return true;
}

// Layout: 30 fixed bytes (three doubles, the kind, the ownership mark, the text count), then the
// texts, then the counted extras. Common.ID is not written, so an account read back has ID 0.
void appendVersion(const Account& account, crypto::SecureBytes& out)
{
    Writer w(out);
    // The date first, so that bounding a history reads it without the rest.
    w.raw<double>(account.Common.AccountDate);
    w.raw<double>(account.Common.Modified);
    w.raw<double>(account.Common.Credentials.SecretCodeExpiration);
    w.raw<int32_t>(static_cast<int32_t>(account.Type));
    w.raw<uint8_t>(account.Common.ThisIsMyAccount ? 1 : 0);
    const auto texts = accountTexts(account);
    uint8_t count = 0;
    for (const std::string* text : texts)
        count = static_cast<uint8_t>(count + (text->empty() ? 0 : 1));
    w.raw<uint8_t>(count);
    // Only texts that are not empty are stored, each led by its position in accountTexts.
    // Reordering that walk would put the texts of existing records into other fields. Positions
    // run from 0 to 63, so position and count both fit in a byte.
    for (int i = 0; i < AccountTextCount; ++i) {
        const std::string& text = *texts[static_cast<size_t>(i)];
        if (text.empty())
            continue;
        w.raw<uint8_t>(static_cast<uint8_t>(i));
        w.text(text);
    }
    crypto::SecureBytes extras;
    appendExtras(account.Extras, extras);
    w.raw<uint32_t>(static_cast<uint32_t>(extras.size()));
    w.bytes(extras.data(), extras.size());
}

bool readVersion(Bytes bytes, Account& account)
{
    account = Account{};
    Reader in(bytes);
    int32_t type;
    uint8_t mine;
    uint8_t count;
    if (!in.raw(account.Common.AccountDate) || !in.raw(account.Common.Modified) ||
        !in.raw(account.Common.Credentials.SecretCodeExpiration) || !in.raw(type) || !in.raw(mine) ||
        !in.raw(count))
        return false;
    account.Type = static_cast<Accounts>(type);
    account.Common.ThisIsMyAccount = mine != 0;
    // The pointers lead into account itself, so the texts are read straight into their fields;
    // those not mentioned stay empty from the reset above.
    const auto texts = accountTexts(account);
    for (uint8_t n = 0; n < count; ++n) {
        uint8_t index;
        // The index is checked before it is used to address the array.
        if (!in.raw(index) || index >= AccountTextCount || !in.text(*texts[index])) {
            account = Account{};
            return false;
        }
    }
    uint32_t size;
    Bytes extras;
    // Bytes left after the extras make the record invalid, so further data belongs in a tagged
    // extras entry, which readers skip when they do not know it.
    if (!in.raw(size) || !in.take(size, extras) || !in.done() || !readExtras(extras, account.Extras)) {
        account = Account{};
        return false;
    }
    return true;
}

// Relies on appendVersion putting AccountDate first. Too short a record gives NaN, which
// boundHistories ranks as oldest.
double versionDate(Bytes version)
{
    double date;
    if (version.size() < sizeof date)
        return std::numeric_limits<double>::quiet_NaN();
    std::memcpy(&date, version.data(), sizeof date);
    return date;
}

void appendVersions(const std::vector<Bytes>& versions, crypto::SecureBytes& out)
{
    Writer w(out);
    w.raw<uint32_t>(static_cast<uint32_t>(versions.size()));
    for (const Bytes& version : versions) {
        w.raw<uint32_t>(static_cast<uint32_t>(version.size()));
        w.bytes(version.data(), version.size());
    }
}

// Writes the same layout as the overload above, but encodes each account directly into out,
// filling in its count afterwards.
void appendVersions(std::span<const Account> versions, crypto::SecureBytes& out)
{
    Writer(out).raw<uint32_t>(static_cast<uint32_t>(versions.size()));
    for (const Account& version : versions)
        appendCounted(out, [&] { appendVersion(version, out); });
}

bool splitVersions(Bytes bytes, std::vector<Bytes>& versions)
{
    versions.clear();
    Reader in(bytes);
    uint32_t count;
    // Each version takes at least the four bytes of its count, so 20 bytes can hold no more than
    // 5. Checking this first keeps a corrupt count from reserving a huge amount of memory.
    if (!in.raw(count) || count > bytes.size() / sizeof(uint32_t))
        return false;
    versions.reserve(count);
    for (uint32_t n = 0; n < count; ++n) {
        uint32_t size;
        Bytes version;
        if (!in.raw(size) || !in.take(size, version)) {
            versions.clear();
            return false;
        }
        versions.push_back(version);
    }
    if (!in.done()) {
        versions.clear();
        return false;
    }
    return true;
}

// All or nothing: one unreadable version empties the whole list.
bool readVersions(Bytes bytes, std::vector<Account>& versions)
{
    std::vector<Bytes> parts;
    versions.clear();
    if (!splitVersions(bytes, parts))
        return false;
    versions.resize(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!readVersion(parts[i], versions[i])) {
            versions.clear();
            return false;
        }
    }
    return true;
}

// Takes versions that are already encoded; the overload below produces the same layout from
// accounts.
void appendDeleted(Bytes version, const std::vector<Bytes>& history, crypto::SecureBytes& out)
{
    Writer w(out);
    w.raw<uint32_t>(static_cast<uint32_t>(version.size()));
    w.bytes(version.data(), version.size());
    appendVersions(history, out);
}

void appendDeleted(const Account& account, std::span<const Account> history, crypto::SecureBytes& out)
{
    appendCounted(out, [&] { appendVersion(account, out); });
    appendVersions(history, out);
}

bool splitDeleted(Bytes bytes, Bytes& version, std::vector<Bytes>& history)
{
    Reader in(bytes);
    uint32_t size;
    if (!in.raw(size) || !in.take(size, version))
        return false;
    // splitVersions refuses leftover bytes, so the history must reach exactly to the end of the
    // record.
    return splitVersions(in.rest(), history);
}

// Applies two limits: each list is cut to its first maxVersions entries, then the oldest versions
// across all lists go until their summed sizes fit the budget. With sizes 40, 30 and 50 from
// oldest to newest and a budget of 85, the total of 120 falls to 80 once the first goes, and the
// rest stay. The pointers must not be null.
void boundHistories(const std::vector<std::vector<Bytes>*>& histories, size_t maxVersions, size_t budget)
{
    struct Held {
        double date;
        size_t list;
        size_t position;
        size_t size;
    };
    std::vector<Held> held;
    size_t total = 0;
    for (size_t l = 0; l < histories.size(); ++l) {
        auto& versions = *histories[l];
        if (versions.size() > maxVersions)
            versions.resize(maxVersions);
        for (size_t p = 0; p < versions.size(); ++p) {
            // A date that is no number is taken for the oldest.
            double date = versionDate(versions[p]);
            // NaN compares false with everything, which would break the ordering the sort below
            // requires.
            if (!std::isfinite(date))
                date = -std::numeric_limits<double>::infinity();
            held.push_back({date, l, p, versions[p].size()});
            total += versions[p].size();
        }
    }
    if (total <= budget)
        return;
    // Being stable, the sort leaves versions of equal date in list order and then position order,
    // so the earlier one is dropped first.
    std::stable_sort(held.begin(), held.end(), [](const Held& a, const Held& b) { return a.date < b.date; });
    std::vector<std::vector<bool>> dropped(histories.size());
    for (size_t l = 0; l < histories.size(); ++l)
        dropped[l].assign(histories[l]->size(), false);
    for (const Held& version : held) {
        if (total <= budget)
            break;
        // Only marked here, because removing at once would shift the positions held for the
        // others.
        dropped[version.list][version.position] = true;
        total -= version.size;
    }
    // Moves the kept views forward within each list, preserving their order, then cuts off the
    // tail.
    for (size_t l = 0; l < histories.size(); ++l) {
        auto& versions = *histories[l];
        size_t kept = 0;
        for (size_t p = 0; p < versions.size(); ++p) {
            if (!dropped[l][p])
                versions[kept++] = versions[p];
        }
        versions.resize(kept);
    }
}

}  // namespace QX_KH::detail
