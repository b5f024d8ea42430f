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
    if (!tl_valid_offset(xcharfileptr, offset, sizeof out)) {
        errno = EINVAL;
        return RECORD_MISSING;
    }
    if (!tl_seek(xcharfileptr, offset)) return RECORD_SEEK_FAILED;
    CharacterRecord got;
    if (tl_read(&got, sizeof got, xcharfileptr) != sizeof got) return RECORD_SHORT;
    out = got;
    return RECORD_READ;
}
