// SPDX-License-Identifier: GPL-2.0-or-later
#include <csignal>
#include <cstdio>
#include <cstring>

#include "app/startup.h"
#include "data/fileio.h"

namespace {

// Ends in its own newline because fputs and fprintf add none; it opens the help on stdout and
// closes the error message on stderr.
constexpr char kUsage[] = "Usage: tarnelo [--help | --version]\n";
constexpr char kLicence[] = "Licence: GPL-2.0-or-later; the bundled dictionary's data under their own terms (see NOTICE).\n";

constexpr char kHelp[] =
    "tarnelo: a Chinese-English character dictionary in a window. Find a\n"
    "character by drawing its strokes, by radical, stroke count, pinyin or GB code,\n"
    "read its entry and compound words, correct entries and add words.\n"
    "It works on the dictionary files in the current directory (tarnelo3.dat,\n"
    "tlcombos.dat, the fonts and the indexes made by tlredex) and saves corrections\n"
    "there. tarnelo-start starts it in your own copy, $XDG_DATA_HOME/tarnelo\n"
    "(~/.local/share/tarnelo), made from the installed dictionary.\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "See tarnelo(1).\n";

}  // namespace

// Without arguments the window opens; --help and --version answer before
// any display is touched. Started with standard error closed, the display
// connection would take descriptor 2 and a message meant for standard error
// would go into it; and a message to a standard stream nobody reads (a pipe
// whose reader is gone) must fail, not end a program that holds the
// dictionary.
int main(int argc, char** argv) {
    tl_open_standard_descriptors();
    std::signal(SIGPIPE, SIG_IGN);
    if (argc == 1) return tarnelo_main();
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("tarnelo %s\n%s", TL_VERSION, kLicence);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return 0;
    }
    const bool known = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "--version") == 0;
    std::fprintf(stderr, "tarnelo: unexpected argument '%s'\n%s", argv[known ? 2 : 1], kUsage);
    return 2;
}
