// SPDX-License-Identifier: GPL-2.0-or-later
// The scans behind every lookup, free of the screen: the window's searches and
// tlfind list the same records in the same order. Each scan reads its index
// from the first entry, a block of entries at a time, until a read delivers
// less than a whole block (its whole entries are the last) or `records`
// entries are read (an index holds one entry per
// record of the database, so a longer one, such as a sparse or damaged file,
// is never read further), and appends the offsets of the matches, in index
// order, to out. A scan keeps nothing of its own between calls: scans may run
// at once, on threads or one from a callback of another.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "data/records.h"

// What stopped a scan before the end of its index: a seek or a read that
// failed (errno says why), told apart from the end of the file. A scan that
// stopped lists what it had found.
enum ScanEnd { SCAN_COMPLETE, SCAN_FAILED };

// Called for a failed seek or read during the stroke-order scan: of its index
// (true) or of a record (false). The scan goes on either way: after the index, from
// where the index stands; after a record, with the next entry.
using SeekFailed = void (*)(bool index);

// A typed pinyin as the index stores it: lower case, and 'v' for u-umlaut
// (byte 0x81), as pinyin input methods write it. At most 9 bytes with the NUL.
void pinyin_key(const char* typed, char key[10]);

ScanEnd scan_radical(FILE* index, long records, int16_t radical, std::vector<RecordOffset>& out);
ScanEnd scan_pinyin(FILE* index, long records, const char* key, std::vector<RecordOffset>& out);
ScanEnd scan_stroke_count(FILE* index, long records, int16_t count, std::vector<RecordOffset>& out);
// code: the two bytes of a GB code; a first byte 0 matches the records without one.
ScanEnd scan_gbcode(FILE* index, long records, const uint8_t* code, std::vector<RecordOffset>& out);
// The records whose stroke count is the sequence's length and whose stored
// sequence equals it. An offset that names no record, or a record that cannot
// be read whole, is never a match. SCAN_FAILED when a seek or read of the
// index or of a record failed (each also reported to on_seek_failed, which
// may be null); the scan goes on after each.
ScanEnd scan_stroke_order(FILE* index, long records, FILE* database, const char* sequence,
                          std::vector<RecordOffset>& out, SeekFailed on_seek_failed);

// ---- Nearest stroke orders -----------------------------------------------------
// The cost of drawing a sequence for a stored one: a weighted edit distance in
// which the neighbouring classes a hand confuses cost less than other
// substitutions, and at most one stroke is missing or extra. -1 when the
// lengths differ by more than one stroke or either sequence is empty.
int stroke_distance(const char* drawn, const char* stored, size_t stored_size);

// The costs a stroke distance weighs with; classes '1'-'5' index as 0-4, any
// other byte as '5'. lookup/scan/stroke_weights.h holds the ones in use, derived
// from simulated drawings by tools/tlstrokesim, which tries others through the
// second form.
struct StrokeCosts {
    int substitution[5][5];  // [stored][drawn]; 0 on the diagonal
    int missing;             // a stored stroke not drawn
    int extra;               // a drawn stroke the record lacks
};
int stroke_distance(const char* drawn, const char* stored, size_t stored_size, const StrokeCosts& costs);

struct NearMatch {
    RecordOffset offset;
    int distance;
};
// How an English word or phrase stands in a meaning, case-insensitive, as a
// whole word (not inside a longer one): 0 one of the meaning's senses
// (separated by ';') is the word itself, or the word after "to", "a", "an"
// or "the" ("to close" for close), 1 the meaning starts with it, 2 it
// stands further on, -1 not at all. The meaning is read no further than size
// bytes.
int english_match(const char* meaning, size_t size, const char* word);
// Whether a meaning names a radical rather than a word: it starts "Kangxi
// radical" or says "radical number" or "radical in Chinese characters".
bool radical_name(const char* meaning, size_t size);
// Every record whose meaning holds the word, by english_match (a sense that is
// the word first, then a meaning that starts with it, then the others, the
// records that name a radical last), each group in database order. Reads the database from its start; false when it
// could not be read to its end.
bool scan_english(FILE* database, const char* word, std::vector<RecordOffset>& out);

// The number of whole records of the database stream, from its length now.
long database_records(FILE* database);

// Every record of the database within stroke_distance of the drawn sequence,
// nearest first, ties in database order. Reads the database from its start;
// false when it could not be read to its end (what was read is listed).
bool nearest_stroke_orders(FILE* database, const char* drawn, std::vector<NearMatch>& out);
