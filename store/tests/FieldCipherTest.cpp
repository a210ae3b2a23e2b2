// Deciphering many stored texts at once gives exactly what one at a time gives.
#include "State.h"

#include <gtest/gtest.h>

#include <random>

namespace detail = QX_KH::detail;

// Seals 70 random texts, spoils some, and opens them both in one call and one by one, expecting
// equal results. The fixed seed makes each run use the same texts.
TEST(FieldCipher, ManyAtOnceMatchesOneByOne)
{
    detail::State state;
    state.master.setKey("correct horse");
    std::mt19937 random(11);
    std::vector<std::string> stored;
    for (int i = 0; i < 70; ++i) {
        std::string plain(random() % 90, 'a');
        for (auto& c : plain)
            c = static_cast<char>('!' + random() % 90);
        if (i % 9 == 0)
            plain += "KH_MP//";
        std::string sealed;
        ASSERT_TRUE(detail::sealField(state, state.master, plain, sealed));
        switch (i % 6) {
        case 1: sealed = "KH_MP//" + sealed; break;                    // deciphers all the same
        case 2: sealed[4] = sealed[4] == 'A' ? 'B' : 'A'; break;       // does not authenticate
        // Of the indices 3, 9, 15 and so on, half are emptied: 3 and 15 are, 9 stays sound.
        case 3: if (i % 12 == 3) sealed = ""; break;                  // nothing stored
        case 4: if (i % 12 == 4) sealed = "A_b=KH_MP//"; break;       // not a text form
        default: break;
        }
        stored.push_back(sealed);
    }

    std::vector<std::string_view> views(stored.begin(), stored.end());
    // Filled beforehand, so a target that openFields fails to write would show against the single
    // call.
    std::vector<std::string> many(stored.size(), "left over");
    std::vector<std::string*> targets;
    for (auto& text : many)
        targets.push_back(&text);
    detail::openFields(state, state.master, views.data(), targets.data(), views.size());

    int opened = 0;
    for (size_t i = 0; i < stored.size(); ++i) {
        std::string one = "left over";
        const bool ok = detail::openField(state, state.master, stored[i], one);
        EXPECT_EQ(many[i], one) << i;
        opened += ok && !one.empty();
    }
    // Of 70 texts, 12 do not authenticate, 6 are emptied and 6 are malformed, which leaves 46. The
    // bound allows for a few whose plain text was empty, and keeps the comparison from passing on
    // failures alone.
    EXPECT_GT(opened, 40) << "most of the texts are sound";
}
