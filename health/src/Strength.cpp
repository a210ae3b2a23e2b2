/*
 * Turns the entropy in bits that ZxcvbnMatch returns into a power of ten, and scores it by how
 * many thresholds it reaches.
 */
#include <kh_health/Strength.h>

#include <zxcvbn.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace KhHealth {

Strength estimateStrength(const std::string& secretCode, const std::vector<std::string>& words)
{
    std::vector<const char*> dictionary;
    dictionary.reserve(words.size() + 1);
    for (const auto& word : words)
        dictionary.push_back(word.c_str());
    // ZxcvbnMatch reads the word list up to a null pointer.
    dictionary.push_back(nullptr);
    const double bits = ZxcvbnMatch(secretCode.c_str(), dictionary.data(), nullptr);
    Strength strength;
    // 30 bits become about 9.03, which reaches 3, 6 and 8 but not 10: score 3.
    strength.guessesLog10 = bits * std::log10(2.0);
    // zxcvbn's own thresholds: 10^3, 10^6, 10^8 and 10^10 guesses.
    constexpr std::array<double, 4> Thresholds{3, 6, 8, 10};
    for (const double threshold : Thresholds) {
        if (strength.guessesLog10 >= threshold)
            ++strength.score;
    }
    return strength;
}

std::string_view ratingWord(int score)
{
    constexpr std::array<std::string_view, 5> Words{"Very weak", "Weak", "Fair", "Good", "Strong"};
    // A score out of range takes the nearest word.
    return Words[static_cast<size_t>(std::clamp(score, 0, 4))];
}

}  // namespace KhHealth
