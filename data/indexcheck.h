// SPDX-License-Identifier: GPL-2.0-or-later
// Whether the five indexes are what a rebuild (tlredex) would make of the two
// data files of the current directory: one entry per record of tarnelo3.dat
// in tlsc.idx, tlrad.idx, tlpy.idx and tlgb.idx, one per line of tlcombos.dat
// in tlcombos.dex, each a copy of its record's fields. Reads the files a
// block at a time and keeps none of them (the bundled dictionary's are about
// 7 MB); an index of the wrong length is not read.
#pragma once
#include <string>
#include <vector>

// The names of the indexes that are missing or disagree with their data file,
// in the order above; empty when all agree. A missing tlcombos.dat counts as
// an empty one.
std::vector<std::string> stale_indexes();
