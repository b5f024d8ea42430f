// SPDX-License-Identifier: GPL-2.0-or-later
// The index rebuilder: writes tlsc.idx, tlrad.idx, tlpy.idx, tlgb.idx from
// tarnelo3.dat and tlcombos.dex from tlcombos.dat, in data-file order, in the
// current directory. Messages go to standard output.
#pragma once

// One whole rebuild; returns the exit status (0 complete, 1 no tlcombos.dat,
// 2 no tarnelo3.dat, 3 incomplete, 4 tarnelo holds the dictionary).
int tlredex_run();

// Compares the five indexes with what a rebuild would write and changes
// nothing; returns 0 when all agree, 5 when not, 2 when tarnelo3.dat cannot
// be read.
int tlredex_check();

// The check tarnelo makes at start (data/indexcheck.h: the stamp of the last
// rebuild, else the lengths), at a small fixed cost; 0 or 5 as tlredex_check.
int tlredex_quick_check();

// The program: no argument rebuilds, --check checks, --quick-check checks quickly, --help shows the usage,
// --version the version;
// anything else is a usage error (2).
int tlredex_main(int argc, char** argv);
