#include "Cli.h"

#include <kh_common/CoreDumps.h>

#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    // Master passwords and deciphered secrets pass through this process.
    kh_common::disableCoreDumps();
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> words(argv + 1, argv + argc);
    KhCli::Cli cli(std::cin, STDIN_FILENO, std::cout, std::cerr);
    return cli.run(words);
}
