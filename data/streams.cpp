// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/streams.h"

#include <cerrno>

#include "data/fileio.h"
#include "data/lock.h"

FILE* xcharfileptr = nullptr;
FILE* xradchartptr = nullptr;
FILE* xf24ptr = nullptr;
FILE* xf16ptr = nullptr;
FILE* xcombosptr = nullptr;
FILE* xcombosrwptr = nullptr;
FILE* xcombodexptr = nullptr;
FILE* xscidxptr = nullptr;
FILE* xradidxptr = nullptr;
FILE* xpyidxptr = nullptr;
FILE* xgbidxptr = nullptr;
FILE* xshapeptr = nullptr;

namespace {
FILE** const kAllStreams[] = {&xcharfileptr, &xradchartptr, &xf24ptr,      &xf16ptr,
                              &xcombosptr,   &xcombosrwptr, &xcombodexptr, &xscidxptr,
                              &xradidxptr,   &xpyidxptr,    &xgbidxptr,   &xshapeptr};
}  // namespace

// For a stream that last read, fflush gives its unread buffer back (the
// descriptor is set to the stream's position), so the next read or a seek
// inside what it held goes to the file.
void refresh_data_files() {
    for (FILE** f : kAllStreams)
        if (*f) std::fflush(*f);
}

void close_data_files() {
    for (FILE** f : kAllStreams) {
        tl_close(*f);
        *f = nullptr;
    }
    unlock_dictionary();
}

RecordRead read_record(FILE* database, RecordOffset offset, CharacterRecord& out, int64_t length) {
    if (length < 0) length = tl_size(database);
    if (!database || !tl_valid_offset(length, offset, sizeof out)) {
        errno = EINVAL;
        return RECORD_MISSING;
    }
    CharacterRecord got;
    const long n = tl_pread(database, &got, sizeof got, offset);
    if (n < 0) return RECORD_SEEK_FAILED;
    // Possible even after the range check, for instance when the caller's length is out of date:
    // 40 of 96 bytes count as a failure.
    if (n != long(sizeof got)) return RECORD_SHORT;
    out = got;
    return RECORD_READ;
}

// tarnelo's database stream is never written (saves go through the journal's
// own streams), so it holds nothing its descriptor lacks.
RecordRead read_character(RecordOffset offset, CharacterRecord& out) { return read_record(xcharfileptr, offset, out); }
