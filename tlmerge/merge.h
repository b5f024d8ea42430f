// SPDX-License-Identifier: GPL-2.0-or-later
// The upgrade of a user's copy of the dictionary to a new shipped one: a
// three-way merge of the copy, the shipped files it was made from (its
// origin) and the new shipped files.
//
// A character is matched across releases by its GB code and reading, the
// n-th record of a key with the n-th record of that key (offsets move between
// releases); a compound-word line by its owner and its word (the text up to
// the first blank). Between the copy and its origin, which are of one
// release, the offset is the identity: tarnelo never adds, removes or moves a
// record, and only appends lines or rewrites them in place, so copy record i
// grew from origin record i and copy line m from origin line m, and the
// copy's lines past the origin's are the words the user added.
//
//   unchanged by the user            the new shipped version
//   changed by the user              the user's version, in the shipped one's place
//   added by the user (a word)       kept, under its owner's new offset
//   gone from the shipped dictionary dropped when untouched; kept when the
//                                    user changed it (or, for a character,
//                                    changed or added one of its words)
//
// A record or line with no origin to compare with (a copy made before the
// origin was kept, or records kept past the shipped ones by an earlier
// upgrade) counts as unchanged when it equals a shipped one of the same key.
//
// The merged dictionary holds the shipped records in the shipped order, at
// the shipped offsets (a user's version takes the place of the shipped one
// it corrects), then the kept records the shipped dictionary lacks; the
// shipped lines in their order, then the kept lines it lacks. When the user
// changed nothing the result is the shipped dictionary byte for byte.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "data/records.h"

// The two data files of a dictionary that tarnelo writes, whole.
struct MergeDictionary {
    std::vector<CharacterRecord> records;  // tarnelo3.dat
    std::vector<ComboRecord> lines;        // tlcombos.dat
};

// What the merge kept of the user's work, for the report.
struct MergeCounts {
    int corrections = 0;     // the user's changed records and lines kept
    int words_added = 0;     // lines the user added, kept
    int new_characters = 0;  // shipped records the copy had no record of
    int dropped = 0;         // records gone from the shipped dictionary, untouched
};

struct MergeResult {
    MergeDictionary merged;
    // Where each merged record's per-record data comes from: j >= 0 the
    // shipped record j (its place, whichever version took it), -1 - i the
    // copy's record i, kept past the shipped ones.
    std::vector<int32_t> source;
    MergeCounts counts;
};

// base is the copy's origin, or null when there is no record of it.
MergeResult merge_dictionaries(const MergeDictionary* base, const MergeDictionary& shipped,
                               const MergeDictionary& copy);

// A file with one entry per record of tarnelo3.dat, in its order, rebuilt in
// the merged order: each entry of a shipped place from the shipped file, each
// kept copy record's from the copy's file when that holds one entry per copy
// record, else zeros. False when the shipped file is not a whole number of
// entries of shipped_records.
bool merge_per_record(const std::string& shipped_file, size_t shipped_records, const std::string& copy_file,
                      size_t copy_records, const std::vector<int32_t>& source, std::string& out);

// "3 of your corrections kept, 1 word you added kept, 12 new characters".
std::string merge_report(const MergeCounts& counts);

// The program: tlmerge [--per-record NAME]... BASE SHIPPED COPY [OUT]; BASE
// "-" when there is no origin. Writes the merged tarnelo3.dat, tlcombos.dat
// and each per-record file SHIPPED holds into the directory OUT, synced, and
// prints the report on standard output; without OUT only prints it. Exit
// status 0 done, 1 a file could not be read or is damaged, 2 usage, 3 a file
// could not be written.
int tlmerge_main(int argc, char** argv);
