// Runs the real kh-cli executable with arguments and a standard input, and collects
// its exit status and both outputs.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace KhCliTest {

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

CliResult runCli(const std::vector<std::string>& args, const std::string& input = {});

// Runs kh-cli with standard input on a pipe that holds `first`. When kh-cli has read it
// and waits for more, `meanwhile` runs; then `rest` follows and the pipe closes. This is
// how a test changes a file between kh-cli's read and its write.
CliResult runCliPausing(const std::vector<std::string>& args, const std::string& first,
                        const std::function<void()>& meanwhile, const std::string& rest);
// The same, with kh-cli's process ID for meanwhile (to look into its memory).
CliResult runCliPausing(const std::vector<std::string>& args, const std::string& first,
                        const std::function<void(int pid)>& meanwhile, const std::string& rest);

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string path(const std::string& name) const { return root_ + "/" + name; }

private:
    std::string root_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);

}  // namespace KhCliTest
