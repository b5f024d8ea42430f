// SPDX-License-Identifier: GPL-2.0-or-later
// The data-file streams of tarnelo, opened once at start-up
// (open_data_files, app/startup) and kept open for the whole run. A stream that
// failed to open stays nullptr; the file layer then treats it as empty.
#pragma once
#include <cstdio>

#include "data/records.h"

extern FILE* xcharfileptr;    // tarnelo3.dat  "r+b"
extern FILE* xradchartptr;    // tarnelo3.rad  "rb"
extern FILE* xf24ptr;         // tarnelo.f24   "rb"
extern FILE* xf16ptr;         // tarnelo.f16   "rb"
extern FILE* xcombosptr;      // tlcombos.dat  "a+b": reading and appending
extern FILE* xcombosrwptr;    // tlcombos.dat  "r+b": rewriting in place
extern FILE* xcombodexptr;    // tlcombos.dex  "a+b"
extern FILE* xscidxptr;       // tlsc.idx      "r+b"
extern FILE* xradidxptr;      // tlrad.idx     "r+b"
extern FILE* xpyidxptr;       // tlpy.idx      "r+b"
extern FILE* xgbidxptr;       // tlgb.idx      "r+b"
extern FILE* xshapeptr;       // tarnelo3.shp  "rb": the stroke shapes; nullptr without them

// Closes every open stream and sets it to nullptr, and releases the
// dictionary's lock (data/lock.h).
void close_data_files();

// Drops what every stream has buffered of its file, so that the next read
// of each returns the bytes on disk: a save writes through descriptors of
// its own, and a stream that read ahead would still hold the old bytes.
void refresh_data_files();

// Reading one record of tarnelo3.dat: what became of it.
enum RecordRead {
    RECORD_READ,         // the record is in out
    RECORD_MISSING,      // the offset names no whole record of the file (errno EINVAL)
    RECORD_SEEK_FAILED,  // errno says why
    RECORD_SHORT,        // the read delivered less than a record
};
// Reads the record at offset of the database stream into out, which is left
// untouched unless the whole record was read: the length from the descriptor
// (or length, when the caller has it already) and one positioned read, so
// the stream's buffer is never refilled for one record.
RecordRead read_record(FILE* database, RecordOffset offset, CharacterRecord& out, int64_t length = -1);
// The same from tarnelo's database stream.
RecordRead read_character(RecordOffset offset, CharacterRecord& out);
