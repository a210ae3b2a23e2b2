// Reads secrets (master passwords, secret codes): from the terminal with echo turned
// off when standard input is one, otherwise line by line from standard input, so that
// scripts can pipe them in. Never from an argument or the environment.
#pragma once

#include <istream>
#include <ostream>
#include <string>

namespace KhCli {

// A text that is wiped from memory when it goes.
class Secret {
public:
    Secret() = default;
    explicit Secret(std::string text) : text_(std::move(text)) {}
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    Secret(Secret&& other) noexcept;
    Secret& operator=(Secret&& other) noexcept;
    ~Secret();

    const std::string& text() const { return text_; }

private:
    void wipe() noexcept;

    std::string text_;
};

class SecretInput {
public:
    // prompts go to the terminal user through prompts; input is read through input
    // (standard input) and fd tells whether it is a terminal.
    SecretInput(std::istream& input, int fd, std::ostream& prompts);

    // One line without its line end. False at the end of the input.
    bool read(const std::string& prompt, Secret& secret);

private:
    std::istream& input_;
    int fd_;
    std::ostream& prompts_;
    bool terminal_;
};

}  // namespace KhCli
