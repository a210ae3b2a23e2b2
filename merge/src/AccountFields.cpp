/*
 * Orders, hashes and three-way combines the contents of accounts. The comparison and the hash walk
 * the same values: the kind, the texts that StoredTexts selects, two dates, the flag and the
 * extras, so accounts that compare as 0 also hash alike. A value added to one walk must be added
 * to the other, and to combine. The combination goes through every text position instead, whatever
 * the kind, and leaves the extras to combineExtras.
 */
#include "AccountFields.h"

#include "Extras.h"

#include <qx_kh/Kinds.h>

#include <array>
#include <cstring>
#include <string_view>

namespace KhMerge {

using QX_KH::Account;

namespace {

template <typename T>
int order(const T& a, const T& b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

// Dates by their bits, so that a date that is not a number still equals itself.
int orderDate(double a, double b)
{
    if (a == b)
        return 0;
    if (a < b)
        return -1;
    if (b < a)
        return 1;
    // Reached only when at least one date is not a number, since the three comparisons above are
    // all false then.
    uint64_t x = 0;
    uint64_t y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return order(x, y);
}

// The positions of the texts the store keeps of an account of the kind: those of its own
// kind record and the common ones (it drops the other kinds'); all of them for no kind.
class StoredTexts {
public:
    explicit StoredTexts(QX_KH::Accounts kind)
    {
        const QX_KH::KindInfo* info = QX_KH::findKind(kind);
        if (info == nullptr) {
            for (int i = 0; i < QX_KH::AccountTextCount; ++i)
                positions_[count_++] = static_cast<size_t>(i);
            return;
        }
        // The kind's own texts are one unbroken run: FirstText 4 and TextCount 3 would give
        // positions 4, 5 and 6, followed by the common ones from KindTextCount on.
        for (int i = info->FirstText; i < info->FirstText + info->TextCount; ++i)
            positions_[count_++] = static_cast<size_t>(i);
        for (int i = QX_KH::KindTextCount; i < QX_KH::AccountTextCount; ++i)
            positions_[count_++] = static_cast<size_t>(i);
    }
    const size_t* begin() const { return positions_.data(); }
    const size_t* end() const { return positions_.data() + count_; }

private:
    std::array<size_t, QX_KH::AccountTextCount> positions_{};
    // Only this many entries of positions_ count; end() keeps the zeros after them out of a loop.
    size_t count_ = 0;
};

StoredTexts storedTexts(QX_KH::Accounts kind)
{
    return StoredTexts(kind);
}

class Hasher {
public:
    void add(std::string_view text)
    {
        for (const char c : text)
            byte(static_cast<unsigned char>(c));
        // Without it, the texts "ab" and "c" would feed the same bytes as "a" and "bc".
        byte(0xff);  // no UTF-8 text holds this byte: the end of a text
    }
    void add(double date)
    {
        // orderDate takes the two zeros as equal although their bits differ, so the hash must not
        // tell them apart.
        if (date == 0)
            date = 0;  // -0 and 0 are the same date
        uint64_t bits = 0;
        std::memcpy(&bits, &date, sizeof bits);
        add(bits);
    }
    void add(uint64_t value)
    {
        // Shifts take the lowest byte first whatever the byte order of the machine.
        for (int i = 0; i < 8; ++i)
            byte(static_cast<unsigned char>(value >> (8 * i)));
    }
    uint64_t value() const { return hash_; }

private:
    void byte(unsigned char b)
    {
        hash_ ^= b;
        hash_ *= 0x100000001b3ULL;
    }
    uint64_t hash_ = 0xcbf29ce484222325ULL;
};

}  // namespace

int compareContent(const Account& a, const Account& b)
{
    // The kind has to be settled first: the text positions below are chosen by a's kind and fit b
    // only when both are the same.
    if (const int c = order(static_cast<int32_t>(a.Type), static_cast<int32_t>(b.Type)))
        return c;
    const auto left = QX_KH::accountTexts(a);
    const auto right = QX_KH::accountTexts(b);
    for (const size_t i : storedTexts(a.Type)) {
        // The size of what compare returns is not fixed, only its sign, so it is reduced to -1 or
        // 1.
        if (const int c = left[i]->compare(*right[i]))
            return c < 0 ? -1 : 1;
    }
    if (const int c = orderDate(a.Common.Credentials.SecretCodeExpiration, b.Common.Credentials.SecretCodeExpiration))
        return c;
    if (const int c = orderDate(a.Common.Modified, b.Common.Modified))
        return c;
    if (const int c = order(a.Common.ThisIsMyAccount, b.Common.ThisIsMyAccount))
        return c;
    return compareExtras(a.Extras, b.Extras);
}

uint64_t contentHash(const Account& account)
{
    Hasher hash;
    hash.add(static_cast<uint64_t>(static_cast<int64_t>(account.Type)));
    const auto texts = QX_KH::accountTexts(account);
    for (const size_t i : storedTexts(account.Type))
        hash.add(*texts[i]);
    hash.add(account.Common.Credentials.SecretCodeExpiration);
    hash.add(account.Common.Modified);
    // The cast selects the integer overload; a bare bool would suit add(double) equally well and
    // be ambiguous.
    hash.add(static_cast<uint64_t>(account.Common.ThisIsMyAccount));
    const auto& extras = account.Extras;
    for (const auto& field : extras.Fields) {
        hash.add(field.Name);
        hash.add(field.Value);
        hash.add(static_cast<uint64_t>(field.Protected));
    }
    hash.add(extras.TwoFactor);
    for (const auto& attachment : extras.Attachments) {
        hash.add(attachment.Name);
        hash.add(attachment.Data);
    }
    hash.add(extras.AutoType);
    hash.add(static_cast<uint64_t>(extras.SecretService));
    return hash.value();
}

bool combine(const Account& base, const Account& mine, const Account& theirs, Account& into, bool mineFirst)
{
    // The copy also supplies the ID and the account's date, which nothing below picks. It is made
    // before the inputs are read, so `into` must be none of the three.
    into = mine;
    // The lists are combined into empty ones; mine's copies go to an account that wipes them.
    Account spare;
    spare.Extras.Fields.swap(into.Extras.Fields);
    spare.Extras.Attachments.swap(into.Extras.Attachments);
    const auto b = QX_KH::accountTexts(base);
    const auto m = QX_KH::accountTexts(mine);
    const auto t = QX_KH::accountTexts(theirs);
    const auto out = QX_KH::accountTexts(into);
    // With base "a", mine "a" and theirs "b" the result is "b"; with mine "c" it is a conflict,
    // and `into` stays half filled.
    for (size_t i = 0; i < out.size(); ++i) {
        if (!pick(*b[i], *m[i], *t[i], *out[i]))
            return false;
    }
    return pick(base.Type, mine.Type, theirs.Type, into.Type) &&
           pick(base.Common.Credentials.SecretCodeExpiration, mine.Common.Credentials.SecretCodeExpiration,
                theirs.Common.Credentials.SecretCodeExpiration, into.Common.Credentials.SecretCodeExpiration) &&
           pick(base.Common.Modified, mine.Common.Modified, theirs.Common.Modified, into.Common.Modified) &&
           pick(base.Common.ThisIsMyAccount, mine.Common.ThisIsMyAccount, theirs.Common.ThisIsMyAccount,
                into.Common.ThisIsMyAccount) &&
           combineExtras(base.Extras, mine.Extras, theirs.Extras, into.Extras, mineFirst);
}

}  // namespace KhMerge
