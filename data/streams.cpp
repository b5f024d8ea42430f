// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/streams.h"

#include <sys/stat.h>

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

void close_data_files() {
    FILE** all[] = {&xcharfileptr, &xradchartptr, &xf24ptr,    &xf16ptr,
                    &xcombosptr,   &xcombosrwptr, &xcombodexptr, &xscidxptr,
                    &xradidxptr,   &xpyidxptr,    &xgbidxptr};
    for (FILE** f : all) {
        tl_close(*f);
        *f = nullptr;
    }
    unlock_dictionary();
}

RecordRead read_character(RecordOffset offset, CharacterRecord& out) {
    // The length from the descriptor and one positioned read: a grid reads a
    // record a cell, and seeks on the buffered stream would refill its buffer
    // each time. The stream itself is never written (saves go through the
    // journal's own streams), so it holds nothing the descriptor lacks.
    struct stat st;
    if (offset < 0 || offset % RecordOffset(sizeof out) != 0 || !xcharfileptr ||
        fstat(fileno(xcharfileptr), &st) != 0 || int64_t(offset) + int64_t(sizeof out) > int64_t(st.st_size)) {
        errno = EINVAL;
        return RECORD_MISSING;
    }
    CharacterRecord got;
    const long n = tl_pread(xcharfileptr, &got, sizeof got, offset);
    if (n < 0) return RECORD_SEEK_FAILED;
    if (n != long(sizeof got)) return RECORD_SHORT;
    out = got;
    return RECORD_READ;
}
