// SPDX-License-Identifier: GPL-2.0-or-later
// What every fuzz target shares: a private working directory that holds a
// valid dictionary (the standard test fixture), the fuzzed bytes put in place
// of one or more of its files, and a fresh tarnelo per input whose waits for
// input end when the script is used up.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "ui/headless.h"

// Once per process: the directory (in /dev/shm when there is one) with the
// dictionary; the bytes of every file are kept as the baseline.
void fuzz_setup();
// Puts back every file changed since the last restore; all_small also rewrites
// every file but the fonts, for runs that may have written anywhere.
void fuzz_restore(bool all_small = false);
// Replaces a file for this input (restored by the next fuzz_restore).
void fuzz_put(const char* name, const std::string& bytes);
void fuzz_put(const char* name, const uint8_t* data, size_t size);
void fuzz_remove(const char* name);
// The file as the baseline holds it, and as the disk holds it now.
const std::string& fuzz_baseline(const char* name);
std::string fuzz_read(const char* name);

// A fresh program: screen, zone map, pointer handler, the eleven data files
// open, the message window as the text window, and an empty script.
void fuzz_open_program();
// Closes the data files of the program.
void fuzz_close_program();

// Runs f; a wait for input with the script used up, or the end of the program,
// ends it as the user walking away would.
template <class F>
void fuzz_step(F f) {
    try {
        f();
    } catch (const ScriptDone&) {
    } catch (const ProgramExit&) {
    }
}

// A broken property is a finding: the message goes to the fuzzer's report and
// the process aborts.
void fuzz_check(bool ok, const char* what);

// Two files from one input: the first two bytes (little-endian) give the
// length of the first part, cut to what the input holds; the rest is the second.
std::pair<std::string, std::string> fuzz_split(const uint8_t* data, size_t size);

// The four index files of a database, in database order.
struct IndexFiles { std::string sc, rad, py, gb; };
IndexFiles fuzz_indexes_of(const std::string& database);

// Picks the first eight cells of the last search's grid by their zones, as a
// click would, and shows each entry.
void fuzz_pick_results();
