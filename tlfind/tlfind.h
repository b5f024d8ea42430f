// SPDX-License-Identifier: GPL-2.0-or-later
// tlfind: the lookups of tarnelo on the command line. It reads the data files
// and indexes of a dictionary directory and writes the records found, one a
// line in UTF-8: character, pinyin with its tone, meaning (tab-separated). It
// never writes to the dictionary.
#pragma once
#include <cstdio>

// Exit statuses.
enum { TLFIND_FOUND = 0, TLFIND_NOTHING = 1, TLFIND_TROUBLE = 2 };

// One whole run with the program's arguments; the records go to out, usage
// and problems to err. Returns the exit status.
int tlfind_run(int argc, const char* const* argv, FILE* out, FILE* err);
