#include "FileFormat.h"

#include <bit>
#include <cstring>
#include <limits>

namespace QX_KH::detail {

static_assert(std::endian::native == std::endian::little, "the file format is little-endian");

namespace {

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
        std::memcpy(&value, p_, sizeof(T));
        p_ += sizeof(T);
        return true;
    }

    bool skipTexts(int count)
    {
        for (int i = 0; i < count; ++i) {
            uint16_t length;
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
    account.Type = type;

    const char* kindTexts = in.position();
    if (!in.skipTexts(KindTextCount))
        return false;
    const char* kindEnd = in.position();

    if (!in.read(account.ID))
        return false;
    const char* firstCommon = in.position();
    if (!in.skipTexts(3))
        return false;
    const char* firstCommonEnd = in.position();
    if (!in.read(account.SecretCodeExpiration))
        return false;
    const char* restCommon = in.position();
    if (!in.skipTexts(CommonTextCount - 3))
        return false;
    const char* restCommonEnd = in.position();

    uint16_t mine;
    if (!in.read(account.AccountDate) || !in.read(account.Modified) || !in.read(mine))
        return false;
    account.ThisIsMyAccount = mine != 0;

    auto& texts = account.texts;
    texts.reserve(static_cast<size_t>((kindEnd - kindTexts) + (firstCommonEnd - firstCommon) +
                                      (restCommonEnd - restCommon)));
    texts.assign(kindTexts, kindEnd);
    texts.append(firstCommon, firstCommonEnd);
    texts.append(restCommon, restCommonEnd);
    return true;
}

template <typename T>
void put(std::string& out, T value)
{
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    out.append(raw, sizeof(T));
}

bool putText(std::string& out, std::string_view text)
{
    if (text.size() > MaxTextLength)
        return false;
    appendText(out, text);
    return true;
}

// Offset just past `count` texts that start at offset.
size_t skipTexts(const std::string& texts, size_t offset, int count)
{
    for (int i = 0; i < count; ++i)
        offset += 2 + readU16(texts.data() + offset);
    return offset;
}

}  // namespace

bool readImage(std::string_view bytes, Image& image)
{
    Reader in(bytes);
    image = Image{};

    uint16_t dimensions;
    if (!in.read(dimensions))
        return false;
    uint32_t count = 0;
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
    return in.text(image.test) && in.read(image.lastTest) && in.text(image.version) &&
           in.text(image.fileName);
}

bool writeImage(const Image& image, std::string& bytes)
{
    bytes.clear();
    size_t size = 2 + 8 + 2 + image.test.size() + 8 + 2 + image.version.size() + 2 + image.fileName.size();
    for (const auto& account : image.accounts)
        size += MinRecordSize - 2 * AccountTextCount + account.texts.size();
    bytes.reserve(size);

    if (image.accounts.empty()) {
        put<uint16_t>(bytes, 0);
    } else {
        if (image.accounts.size() > std::numeric_limits<uint32_t>::max())
            return false;
        put<uint16_t>(bytes, 1);
        put<uint32_t>(bytes, static_cast<uint32_t>(image.accounts.size()));
        put<int32_t>(bytes, 0);
    }
    for (const auto& account : image.accounts) {
        if (account.Type < std::numeric_limits<int16_t>::min() || account.Type > std::numeric_limits<int16_t>::max())
            return false;
        const size_t kindEnd = skipTexts(account.texts, 0, KindTextCount);
        const size_t firstCommonEnd = skipTexts(account.texts, kindEnd, 3);
        put<int16_t>(bytes, static_cast<int16_t>(account.Type));
        bytes.append(account.texts, 0, kindEnd);
        put<int32_t>(bytes, account.ID);
        bytes.append(account.texts, kindEnd, firstCommonEnd - kindEnd);
        put<double>(bytes, account.SecretCodeExpiration);
        bytes.append(account.texts, firstCommonEnd, std::string::npos);
        put<double>(bytes, account.AccountDate);
        put<double>(bytes, account.Modified);
        put<uint16_t>(bytes, account.ThisIsMyAccount ? 0xffff : 0);
    }
    return putText(bytes, image.test) && (put<double>(bytes, image.lastTest), true) &&
           putText(bytes, image.version) && putText(bytes, image.fileName);
}

}  // namespace QX_KH::detail
