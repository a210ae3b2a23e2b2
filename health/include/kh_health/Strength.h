// A secret code's strength as zxcvbn estimates it: the number of guesses an attacker
// needs, and a score from 0 (very weak) to 4 (strong) on zxcvbn's scale.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace KhHealth {

struct Strength {
    int score = 0;
    double guessesLog10 = 0;  // log10 of the estimated number of guesses
};

// words: texts that an attacker would try first (the account's and the site's names).
Strength estimateStrength(const std::string& secretCode, const std::vector<std::string>& words = {});

// "Very weak", "Weak", "Fair", "Good", "Strong".
std::string_view ratingWord(int score);

}  // namespace KhHealth
