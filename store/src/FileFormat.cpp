/*
 * Turns the bytes of a password file into an Image and back. Reading takes the trailer off the
 * end, then walks one cursor over the array header, the records and the closing items, and hands
 * the image to readSections last. Accounts get views of their texts rather than copies, so the
 * buffer has to be in the image before parsing starts. Writing emits the same layout without the
 * trailer, joining each record from its stored texts and its fields.
 */
#include "FileFormat.h"

#include "Sections.h"

#include <bit>
#include <cstring>
#include <limits>

namespace QX_KH::detail {

// Reader::read and appendRaw copy numbers byte for byte, so a big-endian build would swap every
// count, ID and date.
static_assert(std::endian::native == std::endian::little, "the file format is little-endian");

namespace {

// A cursor over bytes it does not own. After a failed text the cursor may already stand past its
// count, so a failure has to end the parse.
class Reader {
public:
    explicit Reader(std::string_view bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    size_t remaining() const { return static_cast<size_t>(end_ - p_); }
    const char* position() const { return p_; }

    template <typename T>
    bool read(T& value)
    {
        if (remaining() < sizeof(T))
            return false;
        // Fields follow texts of any length and so lie at any alignment; a copy is needed where a
        // cast pointer would not do.
        std::memcpy(&value, p_, sizeof(T));
        p_ += sizeof(T);
        return true;
    }

    bool skipTexts(int count)
    {
        for (int i = 0; i < count; ++i) {
            uint16_t length;
            // The length is compared with the bytes left before the cursor moves: a count of 5
            // with 3 bytes left fails here.
            if (!read(length) || remaining() < length)
                return false;
            p_ += length;
        }
        return true;
    }

    bool text(std::string& out)
    {
        uint16_t length;
        if (!read(length) || remaining() < length)
            return false;
        out.assign(p_, length);
        p_ += length;
        return true;
    }

private:
    const char* p_;
    const char* end_;
};

bool readAccount(Reader& in, StoredAccount& account)
{
    int16_t type;
    if (!in.read(type))
        return false;
    // Stored as a signed 16-bit number and widened; writeImage refuses a value that no longer
    // fits.
    account.Type = type;

    const char* texts = in.position();
    if (!in.skipTexts(KindTextCount) || !in.read(account.ID))
        return false;
    // The ID's 4 bytes are counted in, so this is never 0, the value that means unknown.
    account.fileCommonAt = static_cast<uint32_t>(in.position() - texts);
    if (!in.skipTexts(3) || !in.read(account.SecretCodeExpiration) || !in.skipTexts(CommonTextCount - 3))
        return false;
    // The view spans the ID and expiration bytes too, because textFrom steps over them when it
    // walks from text to text.
    account.fileTexts = std::string_view(texts, static_cast<size_t>(in.position() - texts));

    uint16_t mine;
    if (!in.read(account.AccountDate) || !in.read(account.Modified) || !in.read(mine))
        return false;
    // Any non-zero value reads as true; writeImage always stores 0xffff for it.
    account.ThisIsMyAccount = mine != 0;
    return true;
}

bool putText(std::string& out, std::string_view text)
{
    // A longer text would wrap its 16-bit count: 65536 bytes would be written as a count of 0.
    if (text.size() > MaxTextLength)
        return false;
    appendRaw<uint16_t>(out, static_cast<uint16_t>(text.size()));
    out.append(text);
    return true;
}

// Offset just past texts first to first + count - 1 that start at offset, with the
// bytes that follow the last of them.
size_t skipTexts(std::string_view texts, size_t offset, int first, int count)
{
    // Counts are not checked against the view here, so texts must hold complete items, as
    // readAccount makes sure for those of a file. A 5-byte text just before the ID advances the
    // offset by 2 + 5 + 4 = 11.
    for (int i = first; i < first + count; ++i)
        offset += 2 + readU16(texts.data() + offset) + bytesAfterText(i);
    return offset;
}

}  // namespace

bool readImage(FileContent content, Image& image)
{
    // Whatever the image held is dropped first, and after a failure it is left partly filled.
    image = Image{};
    image.file = std::move(content);
    // The trailer first: where it starts, the layout must end exactly.
    std::string_view body = image.file.view();
    size_t start = 0;
    switch (readTrailer(body, image.trailer, start)) {
    case TrailerRead::Damaged:
        return false;
    case TrailerRead::Found:
        image.salted = true;
        body = body.substr(0, start);
        break;
    case TrailerRead::None:
        break;
    }
    Reader in(body);

    uint16_t dimensions;
    if (!in.read(dimensions))
        return false;
    uint32_t count = 0;
    // One dimension brings a count and a lower bound, which must be 0; no dimensions means no
    // accounts and neither field. A count of 0 is accepted too, though writeImage writes that case
    // without dimensions.
    if (dimensions == 1) {
        int32_t lowerBound;
        if (!in.read(count) || !in.read(lowerBound) || lowerBound != 0)
            return false;
        // Each record takes at least 160 bytes, so a count the bytes cannot hold is
        // refused before anything is allocated for it.
        if (count > in.remaining() / MinRecordSize)
            return false;
    } else if (dimensions != 0) {
        return false;
    }

    image.accounts.resize(count);
    for (auto& account : image.accounts) {
        if (!readAccount(in, account))
            return false;
    }
    // Bytes after the eighth item that are no trailer are a cut trailer or bytes
    // added by someone else.
    return in.text(image.test) && in.read(image.lastTest) && in.text(image.version) &&
           in.text(image.fileName) && in.remaining() == 0 && readSections(image);
}

bool readImage(std::string_view bytes, Image& image)
{
    FileContent content;
    content.assign(bytes);
    return readImage(std::move(content), image);
}

bool writeImage(const Image& image, std::string& bytes)
{
    bytes.clear();
    // An estimate to avoid regrowing the string, 8 bytes too high when there are no accounts.
    size_t size = 2 + 8 + 2 + image.test.size() + 8 + 2 + image.version.size() + 2 + image.fileName.size();
    for (const auto& account : image.accounts)
        size += MinRecordSize - 2 * AccountTextCount - IdBytes - ExpirationBytes + account.texts().size();
    bytes.reserve(size);

    if (image.accounts.empty()) {
        appendRaw<uint16_t>(bytes, 0);
    } else {
        if (image.accounts.size() > std::numeric_limits<uint32_t>::max())
            return false;
        appendRaw<uint16_t>(bytes, 1);
        appendRaw<uint32_t>(bytes, static_cast<uint32_t>(image.accounts.size()));
        appendRaw<int32_t>(bytes, 0);
    }
    for (const auto& account : image.accounts) {
        if (account.Type < std::numeric_limits<int16_t>::min() || account.Type > std::numeric_limits<int16_t>::max())
            return false;
        // The texts go as they lie; the ID and the expiration between them are written
        // from the account's fields.
        const std::string_view texts = account.texts();
        // Both offsets point just past a number, so the number's size is taken off to find where
        // the texts before it end. With three empty common texts, expirationEnd is idEnd + 6 + 8,
        // and the middle piece is their 6 count bytes.
        const size_t idEnd = skipTexts(texts, 0, 0, KindTextCount);
        const size_t expirationEnd = skipTexts(texts, idEnd, KindTextCount, 3);
        appendRaw<int16_t>(bytes, static_cast<int16_t>(account.Type));
        bytes.append(texts.substr(0, idEnd - IdBytes));
        appendRaw<int32_t>(bytes, account.ID);
        bytes.append(texts.substr(idEnd, expirationEnd - ExpirationBytes - idEnd));
        appendRaw<double>(bytes, account.SecretCodeExpiration);
        bytes.append(texts.substr(expirationEnd));
        appendRaw<double>(bytes, account.AccountDate);
        appendRaw<double>(bytes, account.Modified);
        appendRaw<uint16_t>(bytes, account.ThisIsMyAccount ? 0xffff : 0);
    }
    return writeTail(image, bytes);
}

bool writeTail(const Image& image, std::string& bytes)
{
    // appendRaw returns nothing; the comma yields true so that the chain goes on in file order and
    // stops at the first text that is too long.
    return putText(bytes, image.test) && (appendRaw<double>(bytes, image.lastTest), true) &&
           putText(bytes, image.version) && putText(bytes, image.fileName);
}

}  // namespace QX_KH::detail
