// SPDX-License-Identifier: GPL-2.0-or-later
// Whether the five indexes are what a rebuild (tlredex) would make of the two
// data files of a directory: one entry per record of tarnelo3.dat in
// tlsc.idx, tlrad.idx, tlpy.idx and tlgb.idx, one per line of tlcombos.dat in
// tlcombos.dex, each a copy of its record's fields. This is the one place
// that rule is written: tarnelo's start, tlredex --check and --quick-check,
// and tlfind all ask here.
//
// The stamp, tlindex.stm: a complete rebuild ends by writing, for each of the
// seven files, its length, inode and modification time. While every file
// still shows those, nothing has written to the files since, and the indexes
// fit without reading them. tarnelo's saves change data and indexes in step
// and renew the stamp (index_stamp_after_save).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The five indexes, in the order their names are reported; bit i of an
// index set is kIndexNames[i].
extern const char* const kIndexNames[5];
enum { INDEX_SC, INDEX_RAD, INDEX_PY, INDEX_GB, INDEX_COMBODEX, INDEX_COUNT };
constexpr unsigned kAllIndexes = (1u << INDEX_COUNT) - 1;

// What a comparison found of one index.
enum IndexFit {
    INDEX_FITS,         // what a rebuild would write (compared by length: as long)
    INDEX_NOT_ASKED,    // not in the set compared
    INDEX_MISSING,      // no file of that name
    INDEX_NOT_REGULAR,  // a FIFO, a device, a directory
    INDEX_UNREADABLE,   // it could not be opened or read (cause)
    INDEX_DIFFERS,      // its length, or a byte that carries meaning, differs
    INDEX_UNCHECKED,    // its data file could not be opened or read (see the source)
};
// What a comparison found of a data file.
enum SourceFit {
    SOURCE_READ,         // read to its end, or not needed
    SOURCE_UNOPENED,     // it cannot be opened (cause; EISDIR or ESPIPE: not a regular file)
    SOURCE_TOO_LARGE,    // a record starts past the offset limit: a rebuild refuses it
    SOURCE_READ_FAILED,  // a read failed part-way (cause)
};
struct IndexComparison {
    SourceFit database, combos;  // tarnelo3.dat, tlcombos.dat
    int database_cause, combos_cause;
    IndexFit fit[INDEX_COUNT];
    int cause[INDEX_COUNT];
    bool all_fit() const;
};

// How deep a comparison looks: the lengths alone (one entry per record), or
// every byte that carries meaning as well (the bytes after a key's NUL and
// the fillers carry none).
enum CompareDepth { COMPARE_LENGTHS, COMPARE_CONTENTS };

// Compares the indexes of the set which in directory dir ("" or "." for the
// current one) with what a rebuild would write from the data files there.
// Every read goes through the file layer, and one that fails leaves the
// index it served unreadable or unchecked, never fitting. A missing
// tlcombos.dat is taken as the header line a rebuild would create it with.
IndexComparison compare_indexes(const std::string& dir, unsigned which, CompareDepth depth);

// The start-up's judgement of the indexes of the set which in dir, at a small
// cost at any size: a stamp that fits every file: all fit; else the contents
// are compared when the seven files together are small (at most
// kFullCheckBytes), the lengths alone when not (tlredex --check compares a
// large dictionary whole).
IndexComparison judge_indexes(const std::string& dir, unsigned which);
constexpr int64_t kFullCheckBytes = 16 << 20;

// judge_indexes of all five in the current directory, as tarnelo's start
// makes it: the names of those that do not fit, in the order above; empty
// when all do.
std::vector<std::string> stale_indexes();

// Writes tlindex.stm for the seven files as they are now (temporary file,
// fsync, rename, directory fsync). The stamp is only trusted when it is
// younger than every file it names, so that a write within the same clock
// tick as the stamp is still seen; this waits up to max_wait_ms for the clock
// to pass the files' times. False, leaving no stamp, when it cannot.
bool write_index_stamp(int max_wait_ms);
// Removes the stamp: the files are about to change otherwise than in step.
void drop_index_stamp();

// Called by tarnelo's save at its end, with whether every write of the save
// landed. After a complete save the stamp is renewed, provided the indexes
// were known to fit when the program started (a fitting stamp or a compared
// content, not lengths alone); otherwise the stamp is removed.
void index_stamp_after_save(bool complete);
