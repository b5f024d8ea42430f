#include "data/indexcheck.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "data/fileio.h"
#include "data/records.h"

namespace {

// The whole file; false when it cannot be opened or read to its end, or
// (limit >= 0) holds another number of bytes than limit, which is then not read.
bool read_whole(const char* name, std::string& out, long limit = -1) {
    out.clear();
    FILE* f = tl_open(name, "rb");
    if (!f) return false;
    struct stat st;
    if (limit >= 0 && (fstat(fileno(f), &st) != 0 || st.st_size != off_t(limit))) {
        tl_close(f);
        return false;
    }
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    const bool ok = !std::ferror(f);
    tl_close(f);
    return ok;
}

// A NUL-terminated key of n bytes as an index holds it: the bytes up to the
// NUL, the rest zero (a key that fills all n bytes has no NUL).
void copy_key(uint8_t* to, const void* from, size_t n) {
    const auto* src = static_cast<const uint8_t*>(from);
    bool ended = false;
    for (size_t i = 0; i < n; ++i) {
        ended = ended || src[i] == 0;
        to[i] = ended ? 0 : src[i];
    }
}

template <class Entry>
void append(std::string& out, const Entry& e) {
    out.append(reinterpret_cast<const char*>(&e), sizeof e);
}

}  // namespace

std::vector<std::string> stale_indexes() {
    std::string database, combos;
    std::vector<std::string> stale;
    if (!read_whole("tarnelo3.dat", database)) return {"tlsc.idx", "tlrad.idx", "tlpy.idx", "tlgb.idx"};
    read_whole("tlcombos.dat", combos);  // missing: no lines

    std::string sc, rad, py, gb, dex;
    const size_t records = database.size() / sizeof(CharacterRecord);
    for (size_t k = 0; k < records; ++k) {
        CharacterRecord r;
        std::memcpy(&r, database.data() + k * sizeof r, sizeof r);
        const int32_t at = int32_t(k * sizeof r);
        append(sc, StrokeIndexEntry{r.total_strokes, at});
        append(rad, RadicalIndexEntry{r.rad_num, at});
        PinyinIndexEntry p{};
        copy_key(reinterpret_cast<uint8_t*>(p.pinyin), r.char_pinyin, sizeof p.pinyin);
        p.coffset = at;
        append(py, p);
        GbIndexEntry g{};
        copy_key(g.gbcode, r.gbcode, sizeof g.gbcode);
        g.coffset = at;
        append(gb, g);
    }
    const size_t lines = combos.size() / sizeof(ComboRecord);
    for (size_t j = 0; j < lines; ++j) {
        int32_t owner;
        std::memcpy(&owner, combos.data() + j * sizeof(ComboRecord), sizeof owner);
        append(dex, ComboIndexEntry{int32_t(j * sizeof(ComboRecord)), owner});
    }
    const std::pair<const char*, const std::string*> expected[] = {
        {"tlsc.idx", &sc}, {"tlrad.idx", &rad}, {"tlpy.idx", &py}, {"tlgb.idx", &gb}, {"tlcombos.dex", &dex}};
    for (const auto& [name, want] : expected) {
        std::string got;
        if (!read_whole(name, got, long(want->size())) || got != *want) stale.push_back(name);
    }
    return stale;
}
