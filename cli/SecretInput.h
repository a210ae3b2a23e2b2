// Reads secrets (master passwords, secret codes): from the terminal with echo turned
// off when standard input is one, otherwise line by line from standard input, so that
// scripts can pipe them in. Never from an argument or the environment.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace KhCli {

// A text that is wiped from memory when it goes, and that never leaves a copy behind
// while it grows: it is built in place, never moved out of a temporary string.
class Secret {
public:
    Secret() = default;
    explicit Secret(std::string_view text);
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    Secret(Secret&& other) noexcept;
    Secret& operator=(Secret&& other) noexcept;
    ~Secret();

    const std::string& text() const { return text_; }

    // Adds a character; a longer text moves to a bigger buffer and the old one is wiped.
    void append(char c);
    // Removes the last character (a carriage return), wiping it.
    void dropLast() noexcept;
    void wipe() noexcept;

private:

    std::string text_;
};

class SecretInput {
public:
    // prompts go to the terminal user through prompts. fd is the descriptor behind input
    // (standard input): secrets are read from it directly, and it tells whether input is
    // a terminal; with -1, they are read through input.
    SecretInput(std::istream& input, int fd, std::ostream& prompts);

    // One line without its line end. False at the end of the input. The line goes
    // straight into secret, never through a buffer that keeps a copy.
    bool read(const std::string& prompt, Secret& secret);

private:
    bool readLine(Secret& secret);

    std::istream& input_;
    int fd_;
    std::ostream& prompts_;
    bool terminal_;
};

}  // namespace KhCli
