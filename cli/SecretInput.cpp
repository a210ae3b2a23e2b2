#include "SecretInput.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace KhCli {

namespace {

// The terminal settings to restore when a signal ends the program while echo is off.
struct termios savedTerminal;
volatile std::sig_atomic_t echoOff = 0;
int echoFd = -1;

void restoreAndRaise(int signal)
{
    if (echoOff != 0)
        ::tcsetattr(echoFd, TCSAFLUSH, &savedTerminal);
    // With the default action back in place, the raised signal ends or stops the program as if it
    // had not been caught.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

class EchoOff {
public:
    explicit EchoOff(int fd)
    {
        if (::tcgetattr(fd, &savedTerminal) != 0)
            return;
        struct termios quiet = savedTerminal;
        quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHOE | ECHOK | ECHONL));
        echoFd = fd;
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP})
            previous_[count_++] = {signal, std::signal(signal, restoreAndRaise)};
        // TCSAFLUSH drops what the terminal holds unread, so keys pressed before the prompt do not
        // slip into the secret.
        if (::tcsetattr(fd, TCSAFLUSH, &quiet) == 0)
            echoOff = 1;
    }
    ~EchoOff()
    {
        if (echoOff != 0)
            ::tcsetattr(echoFd, TCSANOW, &savedTerminal);
        echoOff = 0;
        for (int i = 0; i < count_; ++i)
            std::signal(previous_[i].signal, previous_[i].handler);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    struct Handler {
        int signal;
        void (*handler)(int);
    };
    Handler previous_[5]{};
    int count_ = 0;
};

}  // namespace

Secret::Secret(std::string_view text)
{
    // Room first, so that the copy is the only one.
    text_.reserve(text.size());
    text_.assign(text);
}

Secret::Secret(Secret&& other) noexcept : text_(std::move(other.text_))
{
    // Moving a short string copies its characters and may leave them in the source, so the source
    // is wiped too.
    other.wipe();
}

Secret& Secret::operator=(Secret&& other) noexcept
{
    if (this != &other) {
        wipe();
        text_ = std::move(other.text_);
        other.wipe();
    }
    return *this;
}

Secret::~Secret()
{
    wipe();
}

void Secret::wipe() noexcept
{
    // Also the spare capacity, where an earlier, longer value may still lie.
    text_.resize(text_.capacity());
    ::explicit_bzero(text_.data(), text_.size());
    text_.clear();
}

void Secret::append(char c)
{
    if (text_.size() == text_.capacity()) {
        // The string would grow by itself and free its old buffer unwiped.
        std::string bigger;
        bigger.reserve(std::max<size_t>(64, 2 * text_.capacity()));
        bigger.assign(text_);
        wipe();
        text_.swap(bigger);
    }
    text_.push_back(c);
}

void Secret::dropLast() noexcept
{
    if (!text_.empty()) {
        text_.back() = '\0';
        text_.pop_back();
    }
}

SecretInput::SecretInput(std::istream& input, int fd, std::ostream& prompts)
    : input_(input), fd_(fd), prompts_(prompts), terminal_(::isatty(fd) == 1)
{
}

bool SecretInput::read(const std::string& prompt, Secret& secret)
{
    secret.wipe();
    bool ok = false;
    if (terminal_) {
        {
            // Echo goes off before the prompt shows, so nothing typed after it is echoed.
            const EchoOff quiet(fd_);
            prompts_ << prompt << std::flush;
            ok = readLine(secret);
        }
        prompts_ << '\n' << std::flush;
    } else {
        ok = readLine(secret);
    }
    if (ok && !secret.text().empty() && secret.text().back() == '\r')
        secret.dropLast();
    return ok;
}

bool SecretInput::readLine(Secret& secret)
{
    // Byte by byte from the descriptor: a stream would keep the line in its buffer, and
    // read ahead into the next secret.
    const bool direct = fd_ >= 0;
    bool any = false;
    for (;;) {
        char c = 0;
        if (direct) {
            const ssize_t n = ::read(fd_, &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n != 1)
                break;
        } else if (!input_.get(c)) {
            break;
        }
        any = true;
        if (c == '\n')
            return true;
        secret.append(c);
    }
    if (!direct)
        input_.clear(input_.rdstate() & ~std::ios::failbit);
    // As getline: a last line without its line end still counts.
    return any;
}

}  // namespace KhCli
