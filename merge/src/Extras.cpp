/*
 * Orders and combines the extras of accounts. Comparing goes through the lists by position, so a
 * different order is a difference; combining looks items up by name, and settles their order
 * separately. Both rest on compareItem, whose two overloads let the same templates serve custom
 * fields and attachments. The single-valued extras go through order and pick.
 */
#include "Extras.h"

#include "AccountFields.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace KhMerge {

using QX_KH::AccountExtras;
using QX_KH::Attachment;
using QX_KH::CustomField;

namespace {

int order(const std::string& a, const std::string& b)
{
    // Compares by byte values and not by locale, which keeps the result the same on every
    // computer.
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int order(bool a, bool b)
{
    return a == b ? 0 : a ? 1 : -1;
}

int compareItem(const CustomField& a, const CustomField& b)
{
    if (const int c = order(a.Name, b.Name))
        return c;
    if (const int c = order(a.Value, b.Value))
        return c;
    return order(a.Protected, b.Protected);
}

int compareItem(const Attachment& a, const Attachment& b)
{
    if (const int c = order(a.Name, b.Name))
        return c;
    return order(a.Data, b.Data);
}

// The compareItem overloads must be declared above this: for later ones, a template looks only in
// the namespaces of its arguments.
template <typename Item>
int compareItems(const std::vector<Item>& a, const std::vector<Item>& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (const int c = compareItem(a[i], b[i]))
            return c;
    }
    // When one list is the beginning of the other, the shorter comes first: one item against the
    // same item and a second gives -1.
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

template <typename Item>
const Item* named(const std::vector<Item>& items, std::string_view name)
{
    const auto found = std::find_if(items.begin(), items.end(), [&](const Item& item) { return item.Name == name; });
    return found == items.end() ? nullptr : &*found;
}

template <typename Item>
bool alike(const Item* a, const Item* b)
{
    // Null stands for an absent item: two absent ones are alike, an absent and a present one are
    // not.
    return a == nullptr ? b == nullptr : b != nullptr && compareItem(*a, *b) == 0;
}

template <typename Item>
bool sameNames(const std::vector<Item>& a, const std::vector<Item>& b)
{
    // Given both ends, std::equal also finds lists of different lengths unequal. Values are left
    // out, so a changed value alone does not count as a reordering.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Item& x, const Item& y) { return x.Name == y.Name; });
}

// Items by name, three ways: added, changed or removed on one side takes that side. `into`
// is empty; nothing is copied before the combination is known to hold.
template <typename Item>
bool combineItems(const std::vector<Item>& base, const std::vector<Item>& mine, const std::vector<Item>& theirs,
                  std::vector<Item>& into, bool mineFirst)
{
    // Mine's order holds when theirs kept the base's names, or when both changed them and
    // mineFirst is set. With base a, b, mine b, a and theirs a, b the result is b, a; if only
    // theirs changed them, theirs leads.
    const bool mineOrder = sameNames(theirs, base) || (!sameNames(mine, base) && mineFirst);
    const std::vector<Item>& first = mineOrder ? mine : theirs;
    const std::vector<Item>& second = mineOrder ? theirs : mine;
    // These views, like the pointers in kept, refer to items of mine and theirs, so both lists
    // must stay untouched until the copying is done.
    std::vector<std::string_view> names;
    for (const auto* items : {&first, &second}) {
        for (const Item& item : *items) {
            if (std::find(names.begin(), names.end(), item.Name) == names.end())
                names.push_back(item.Name);
        }
    }
    // A name that only the base holds was removed on both sides.
    std::vector<const Item*> kept;
    for (const std::string_view name : names) {
        const Item* b = named(base, name);
        const Item* m = named(mine, name);
        const Item* t = named(theirs, name);
        // The rule of pick, with absence as one more value: if mine dropped an item that theirs
        // left as in the base, m is null and the item is left out.
        if (alike(m, t) || alike(t, b)) {
            if (m != nullptr)
                kept.push_back(m);
        } else if (alike(m, b)) {
            if (t != nullptr)
                kept.push_back(t);
        } else {
            // Also reached when one side removed the item and the other changed it.
            return false;
        }
    }
    into.reserve(kept.size());
    for (const Item* item : kept)
        into.push_back(*item);
    return true;
}

}  // namespace

int compareExtras(const AccountExtras& a, const AccountExtras& b)
{
    if (const int c = compareItems(a.Fields, b.Fields))
        return c;
    if (const int c = order(a.TwoFactor, b.TwoFactor))
        return c;
    if (const int c = compareItems(a.Attachments, b.Attachments))
        return c;
    if (const int c = order(a.AutoType, b.AutoType))
        return c;
    return order(a.SecretService, b.SecretService);
}

bool combineExtras(const AccountExtras& base, const AccountExtras& mine, const AccountExtras& theirs,
                   AccountExtras& into, bool mineFirst)
{
    // Each list settles its order for itself, so the custom fields may follow mine while the
    // attachments follow theirs. A conflict ends the chain and leaves the parts before it filled.
    return combineItems(base.Fields, mine.Fields, theirs.Fields, into.Fields, mineFirst) &&
           pick(base.TwoFactor, mine.TwoFactor, theirs.TwoFactor, into.TwoFactor) &&
           combineItems(base.Attachments, mine.Attachments, theirs.Attachments, into.Attachments, mineFirst) &&
           pick(base.AutoType, mine.AutoType, theirs.AutoType, into.AutoType) &&
           pick(base.SecretService, mine.SecretService, theirs.SecretService, into.SecretService);
}

}  // namespace KhMerge
