// SPDX-License-Identifier: GPL-2.0-or-later
#include "fuzz/harness.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "app/startup.h"
#include "data/streams.h"
#include "lookup/entryview.h"
#include "lookup/search.h"
#include "tests/support/fixture.h"
#include "tests/support/session.h"
#include "ui/platform.h"
#include "ui/screen.h"
#include "ui/zones.h"

namespace fs = std::filesystem;

namespace {

// Stays empty until mkdtemp has succeeded, which is how remove_work_dir knows whether there is
// anything to delete.
std::string work_dir;
// Filled once by fuzz_setup. Names given to the fuzz_ functions should be in kFiles: looking up
// another one adds an empty entry here, and fuzz_restore would then keep that file.
std::map<std::string, std::string> baseline;
// Names put or removed since the last restore, so that a restore rewrites just these and not the
// large set.
std::set<std::string> dirty;

const char* const kFiles[] = {"tarnelo3.dat", "tarnelo3.rad", "tarnelo.f24", "tarnelo.f16",
                              "tlcombos.dat", "tlcombos.dex", "tlsc.idx",    "tlrad.idx",
                              "tlpy.idx",     "tlgb.idx"};

// Writes the file whole through the system calls; a stream per write would
// cost more than most inputs take to run.
void write_whole(const std::string& name, const std::string& bytes) {
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    fuzz_check(fd >= 0, "cannot write a file of the working directory");
    size_t done = 0;
    // A write may take fewer bytes than asked, so the loop resumes at done. Empty bytes skip it
    // and leave the file truncated to length 0.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        fuzz_check(n > 0, "cannot write a file of the working directory");
        done += size_t(n);
    }
    ::close(fd);
}

void remove_work_dir() {
    std::error_code ec;
    // Steps out of the directory before deleting it. The error_code overloads keep filesystem
    // errors from throwing inside an exit handler.
    fs::current_path("/", ec);
    if (!work_dir.empty()) fs::remove_all(work_dir, ec);
}

template <class T>
void append(std::string& s, const T& v) {
    // Copies the object's raw bytes, so T must be trivially copyable and laid out as in the file.
    s.append(reinterpret_cast<const char*>(&v), sizeof v);
}

}  // namespace

void fuzz_check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "FUZZ PROPERTY BROKEN: %s\n", what);
    std::fflush(stderr);
    // Abort skips the atexit handlers, so the working directory stays behind with the files as
    // they were at the failure.
    std::abort();
}

void fuzz_setup() {
    std::string base = fs::is_directory("/dev/shm") && ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string tmpl = base + "/tarnelo-fuzz-XXXXXX";
    // mkdtemp replaces the X's in tmpl itself, so the real path can be taken from it only after
    // this call.
    fuzz_check(::mkdtemp(tmpl.data()) != nullptr, "mkdtemp failed");
    work_dir = tmpl;
    // From here on the data files are opened by bare name, so the fixture and the program both
    // depend on this directory staying current.
    fs::current_path(work_dir);
    std::atexit(remove_work_dir);
    write_standard_fixture();
    for (const char* name : kFiles) baseline[name] = read_file(name);
}

void fuzz_restore(bool all_small) {
    // The nine-character prefix matches both font files but not tarnelo3.dat, whose eighth
    // character is '3' and not a dot.
    if (all_small)
        for (const char* name : kFiles)
            if (std::strncmp(name, "tarnelo.f", 9) != 0) dirty.insert(name);
    for (const std::string& name : dirty) write_whole(name, baseline[name]);
    dirty.clear();
    // Anything else a run left behind (a rebuilder's files, a stray name).
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(".", ec)) {
        std::string name = e.path().filename().string();
        // Runs after the rewriting above, and deletes whatever has no baseline entry, directories
        // included.
        if (baseline.count(name) == 0) fs::remove_all(e.path(), ec);
    }
}

void fuzz_put(const char* name, const std::string& bytes) {
    write_whole(name, bytes);
    dirty.insert(name);
}

void fuzz_put(const char* name, const uint8_t* data, size_t size) {
    fuzz_put(name, std::string(reinterpret_cast<const char*>(data), size));
}

void fuzz_remove(const char* name) {
    ::unlink(name);
    // Marked like a written file, so the next restore creates it again.
    dirty.insert(name);
}

const std::string& fuzz_baseline(const char* name) { return baseline[name]; }

std::string fuzz_read(const char* name) { return read_file(name); }

// Call it after fuzz_restore and fuzz_put, so that the data files are opened with the input's
// bytes already in place.
void fuzz_open_program() {
    new_session();
    init_display();
    open_data_files();
    message_window_text();
}

void fuzz_close_program() { close_data_files(); }

std::pair<std::string, std::string> fuzz_split(const uint8_t* data, size_t size) {
    if (size < 2) return {std::string(), std::string()};
    size_t first = size_t(data[0]) | size_t(data[1]) << 8;
    const char* rest = reinterpret_cast<const char*>(data + 2);
    size_t left = size - 2;
    // Bytes 5, 0 followed by three more give first = 5, cut to 3: the first part gets all three
    // and the second is empty.
    first = std::min(first, left);
    return {std::string(rest, first), std::string(rest + first, left - first)};
}

IndexFiles fuzz_indexes_of(const std::string& db) {
    IndexFiles out;
    // Only whole records are indexed; a trailing piece ends the loop.
    for (size_t k = 0; k + sizeof(CharacterRecord) <= db.size(); k += sizeof(CharacterRecord)) {
        CharacterRecord r;
        std::memcpy(&r, db.data() + k, sizeof r);
        const int32_t off = int32_t(k);
        append(out.sc, StrokeIndexEntry{r.total_strokes, off});
        append(out.rad, RadicalIndexEntry{r.rad_num, off});
        PinyinIndexEntry p{};
        // Fills the rest with zeros, but a spelling as long as the field is left without a NUL.
        std::strncpy(p.pinyin, r.char_pinyin, sizeof p.pinyin);
        p.coffset = off;
        append(out.py, p);
        GbIndexEntry g{};
        // Stops at the first zero byte; the others stay zero from the initialiser.
        for (int i = 0; i < 3 && r.gbcode[i]; ++i) g.gbcode[i] = r.gbcode[i];
        g.coffset = off;
        append(out.gb, g);
    }
    return out;
}

void fuzz_pick_results() {
    // Count and first zone are taken once, so a pick that changes the search state does not shift
    // the later ones.
    const int32_t count = results.count;
    const int first = std::max<int>(ZONE_FIRST_DYNAMIC, next_zone_id);
    for (int32_t i = 0; i < count && i < 8; ++i) {
        fuzz_step([&] {
            current_zone = ZoneId(first + i);
            // A negative result means that the zone gave no entry, and nothing is shown.
            if (pick_result() >= 0) show_entry(selected_offset);
            current_zone = ZONE_NONE;
        });
    }
}
