// SPDX-License-Identifier: GPL-2.0-or-later
// Whether the five indexes are what a rebuild (tlredex) would make of the two
// data files of the current directory: one entry per record of tarnelo3.dat
// in tlsc.idx, tlrad.idx, tlpy.idx and tlgb.idx, one per line of tlcombos.dat
// in tlcombos.dex, each a copy of its record's fields.
//
// The stamp, tlindex.stm: a complete rebuild ends by writing, for each of the
// seven files, its length, inode and modification time. While every file
// still shows those, nothing has written to the files since, and the indexes
// fit without reading them. tarnelo's saves change data and indexes in step
// and renew the stamp (index_stamp_after_save).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Where an index entry's meaning lies: a NUL-terminated key of key_width
// bytes at offset 0 (0: no key), read up to its NUL; a filler up to fixed_at;
// from fixed_at to the end of the entry, integers compared whole. Bytes
// after the key's NUL and the filler carry no meaning.
struct EntryLayout {
    size_t size, key_width, fixed_at;
};
extern const EntryLayout kStrokeEntryLayout, kRadicalEntryLayout, kPinyinEntryLayout, kGbEntryLayout,
    kComboEntryLayout;

// Whether n entries of an index (got) say what a rebuild writes (want) in
// every byte that carries meaning.
bool index_entries_agree(const EntryLayout& layout, const void* got, const void* want, size_t n);

// The five indexes, in the order their names are reported.
extern const char* const kIndexNames[5];

// The names of the indexes that are missing or disagree with their data file,
// in the order above; empty when all agree. A missing tlcombos.dat counts as
// an empty one. Costs a few stat calls and one small read at any size:
//   - a stamp that fits every file: all agree;
//   - else each index must hold one entry per record (its length), and when
//     the seven files together are small (at most kFullCheckBytes) their
//     contents are compared too; a larger dictionary without a fitting stamp
//     is judged by the lengths alone (tlredex --check compares it whole).
std::vector<std::string> stale_indexes();
constexpr int64_t kFullCheckBytes = 16 << 20;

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
