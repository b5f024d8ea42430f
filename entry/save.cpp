// SPDX-License-Identifier: GPL-2.0-or-later
// The save of the edit menu: every step plans its writes (data/journal.h),
// one commit makes them, and the problems of both go to the message window.
//
// The lines waiting for a save are kept here, apart from combo_buffer: every
// page display reads into combo_buffer and the panel's page and cursor move
// with paging and browsing, so neither can tell later what to write where. A
// waiting line keeps the text it was given and the file offset it was opened
// from, and a save writes exactly that.
#include "entry/save.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "data/fileio.h"
#include "data/journal.h"
#include "data/lock.h"
#include "data/streams.h"
#include "entry/combos.h"
#include "lookup/entryview.h"
#include "lookup/search.h"
#include "lookup/strokes.h"
#include "ui/mouse.h"
#include "ui/platform.h"
#include "ui/screen.h"

RecordOffset current_offset;
uint8_t record_modified, new_line, line_edited;
CharacterRecord edit_record;

namespace {

constexpr long kLine = sizeof(ComboRecord);

// True once edit_record holds the record at current_offset as read from the
// file; a save never writes a record it could not read first.
bool edit_record_loaded;

// The waiting new line (valid while new_line is 1) and the waiting rewrites
// (while line_edited is 1), one per listed line that was changed.
ComboRecord held_new;
struct HeldRewrite {
    int32_t offset;
    ComboRecord line;
};
HeldRewrite held_rewrites[COMBO_PAGES * COMBO_SLOTS];
int held_rewrite_count;

HeldRewrite* find_rewrite(int32_t offset) {
    if (line_edited == 0) return nullptr;
    for (int i = 0; i < held_rewrite_count; ++i)
        if (held_rewrites[i].offset == offset) return &held_rewrites[i];
    return nullptr;
}

// ---- Reports ----

// The first problem of the running save, shown again after the entry is redrawn.
char save_problem[160];
int save_problem_count;
// A step of the running save could not be planned: nothing is committed.
bool save_refused;

// The problem goes on the last row of the message window, under the entry;
// one too long for it is broken at a blank and begins a row higher, over the
// entry's code and strokes, so that it is always read whole.
void show_save_problem() {
    if (save_problem_count == 0) return;
    std::string line = save_problem;
    if (save_problem_count > 1) line += " (+" + std::to_string(save_problem_count - 1) + " more)";
    constexpr size_t kRow = 76;  // a 77th character would wrap and scroll the window
    std::string rest;
    if (line.size() > kRow) {
        size_t cut = line.rfind(' ', kRow);
        if (cut == std::string::npos || cut == 0) cut = kRow;
        rest = line.substr(line[cut] == ' ' ? cut + 1 : cut, kRow);  // two rows are the most it takes
        line.resize(cut);
    }
    mouse_hide();
    message_window_text();
    text_color(COLOR_LIGHT_RED);
    // The rows are cleared first, an earlier message of the save may be
    // longer: the window's grey, and the black under it that the last row
    // reaches into.
    draw_color(COLOR_LIGHT_GREY);
    fill_rect(15, rest.empty() ? 463 : 447, 630, 472);
    draw_color(COLOR_BLACK);
    fill_rect(15, 473, 630, 478);
    if (!rest.empty()) {
        text_position(5, 1);
        out_text(line.c_str());
        line = rest;
    }
    text_position(6, 1);
    out_text(line.c_str());
    mouse_show();
}

// What the save mended by itself: shown at once, and the save goes on.
void report_save_notice(const char* message) {
    if (save_problem_count++ == 0) std::snprintf(save_problem, sizeof save_problem, "%s", message);
    show_save_problem();
}

// A save step that failed (a seek, a short write, a failed flush): the message
// is shown at once on the last row of the message window, and again after the
// entry has been drawn anew, so that nothing fails unseen; nothing is committed.
void report_save_problem(const char* message) {
    save_refused = true;
    report_save_notice(message);
}

// A failed step named with the system's text for its cause (errno).
void report_failure_of(const char* what, const char* file) {
    char line[sizeof save_problem];
    std::snprintf(line, sizeof line, "%s %s: %s", what, file, std::strerror(errno));
    report_save_problem(line);
}

// A step of the committed save that failed; the commit then undoes the save.
void report_commit_failure(const char* file, SaveStep step) {
    switch (step) {
    case SAVE_STEP_OPEN:
        report_failure_of("Can't open", file);
        break;
    case SAVE_STEP_READ:
    case SAVE_STEP_SEEK:
        report_save_problem(std::strcmp(file, "tlcombos.dat") == 0 ? "Error seeking xcombosptr"
                                                                   : "Can't access this record.");
        break;
    case SAVE_STEP_WRITE:
    case SAVE_STEP_SYNC:
    case SAVE_STEP_COMMIT:
        report_failure_of("Error writing", file);
        break;
    }
}

// A listed line that no longer lies inside tlcombos.dat: told at once, until a key.
void report_seek_failure() {
    open_message_window();
    out_text("Error seeking xcombosptr");
    wait_for_key();
    flush_keys();
    report_save_problem("Error seeking xcombosptr");
}

// The cause, and what became of the save, on the one row.
void note_nothing_saved() {
    const std::string line = std::string(save_problem) + "; nothing was saved.";
    std::snprintf(save_problem, sizeof save_problem, "%s", line.c_str());
    show_save_problem();
}

// ---- Plans ----

// Copies the NUL-terminated text of from (at most its width) into to, cut to
// fit, NUL-filled: the bytes after a key's NUL are written as zeros.
template <size_t N, size_t M>
void copy_text(char (&to)[N], const char (&from)[M]) {
    std::memset(to, 0, N);
    for (size_t i = 0; i + 1 < N && i < M && from[i]; ++i) to[i] = from[i];
}

// Plans rewriting entry k of an index file. The entry must lie inside the
// file: the save keeps every index at one entry per record and never
// lengthens one.
void plan_entry_at(FILE* f, const char* file, int32_t k, const void* entry, size_t size) {
    const int64_t at = int64_t(k) * int64_t(size);
    if (!tl_valid_offset(f, at, size)) {
        report_save_problem("Can't access this record.");
        return;
    }
    save_plan(file, long(at), entry, size);
}

// Plans writing the entry under edit and its index entries at the record's
// own position k: tlsc.idx (only with a newly drawn stroke sequence),
// tarnelo3.dat, tlrad.idx, tlpy.idx, tlgb.idx. An entry that cannot be placed
// is reported and skipped; the others are still planned.
void plan_record() {
    const int32_t k = record_number(current_offset);

    if (!edit_record_loaded || !tl_valid_offset(xcharfileptr, current_offset, sizeof edit_record)) {
        // No record stands there (or it could not be read): writing would add
        // one, or put made-up data over a real one.
        report_save_problem("Can't access this record.");
        record_modified = 0;
        return;
    }

    const bool new_strokes = strokes_drawn == 1;
    if (new_strokes) {
        copy_text(edit_record.char_strokes, drawn_strokes);
        edit_record.total_strokes = drawn_count;
        strokes_drawn = 0;
    }
    StrokeIndexEntry strokes;
    RadicalIndexEntry rad;
    PinyinIndexEntry py;
    GbIndexEntry gb;
    make_index_entries(edit_record, current_offset, strokes, rad, py, gb);
    if (new_strokes) plan_entry_at(xscidxptr, "tlsc.idx", k, &strokes, sizeof strokes);

    save_plan("tarnelo3.dat", long(current_offset), &edit_record, sizeof edit_record);
    plan_entry_at(xradidxptr, "tlrad.idx", k, &rad, sizeof rad);
    plan_entry_at(xpyidxptr, "tlpy.idx", k, &py, sizeof py);
    plan_entry_at(xgbidxptr, "tlgb.idx", k, &gb, sizeof gb);

    record_modified = 0;
}

// Plans the header line a new tlcombos.dat starts with, and its index entry
// at entry_at of tlcombos.dex.
void plan_header(long entry_at) {
    const ComboRecord header = combos_header_line();
    save_plan("tlcombos.dat", 0, &header, sizeof header);
    const ComboIndexEntry combodex{0, header.indexer};
    save_plan("tlcombos.dex", entry_at, &combodex, sizeof combodex);
}

// Plans appending the waiting new line to tlcombos.dat and its entry to
// tlcombos.dex; the commit writes both or neither.
void plan_new_line() {
    const ComboRecord combos = held_new;
    const int32_t owner = combos.indexer;
    new_line = 0;
    combo_saved = 1;
    selected_offset = current_offset;
    if (!tl_valid_offset(xcharfileptr, owner, sizeof(CharacterRecord))) {
        // A damaged index can name an owner that is no record: such a line
        // could never be listed.
        report_save_problem("The line names no record of the database: it was not added.");
        return;
    }
    // A file the start could not open reads as empty here: writing after
    // its "end" would overwrite what it holds.
    if (!xcombosptr || !xcombodexptr) {
        report_save_problem("The compound-word files could not be opened at the start: the word was not added.");
        return;
    }
    const long lines = tl_length(xcombosptr), entries = tl_length(xcombodexptr);
    if (lines < 0 || entries < 0) {
        report_save_problem("Error seeking xcombosptr");
        return;
    }
    // A torn last line or index entry (a write cut short before these saves
    // were whole) is cut off: the new ones take its place, on their grids.
    long at = lines - lines % kLine;
    const long entry_at = entries - entries % long(sizeof(ComboIndexEntry));
    if (at != lines || entry_at != entries)
        report_save_notice("A torn line at the end of the compound words was cut off.");
    long entry = entry_at;
    if (at == 0) {
        plan_header(entry);
        at = kLine;
        entry += long(sizeof(ComboIndexEntry));
    }
    // Every line's offset is an int32 in the index (combodexoffset).
    if (at > INT32_MAX) {
        report_save_problem("The compound-word file is full (2 GiB)");
        return;
    }
    save_plan("tlcombos.dat", at, &combos, sizeof combos);
    const ComboIndexEntry combodex{int32_t(at), owner};
    save_plan("tlcombos.dex", entry, &combodex, sizeof combodex);
}

// Plans writing each waiting edited line back over the line it was opened
// from; a line that no longer lies inside the file is reported and skipped.
void plan_rewrites() {
    for (int i = 0; line_edited == 1 && i < held_rewrite_count; ++i) {
        const HeldRewrite& w = held_rewrites[i];
        if (!tl_valid_offset(xcombosrwptr, w.offset, sizeof w.line)) {
            report_seek_failure();
            continue;
        }
        save_plan("tlcombos.dat", w.offset, &w.line, sizeof w.line);
    }
    held_rewrite_count = 0;
    combo_saved = 1;
    line_edited = 0;
    combo_list_mode = 0;
}

// ---- The commit ----

// A save starts with nothing planned and nothing reported.
void begin_save() {
    save_problem_count = 0;
    save_refused = false;
    save_begin();
}

// Commits what the save steps planned: every write, or, when one fails,
// none of them. A step that could not be planned (a record or an index entry
// that is not there) stops the whole save too: a part of it would leave the
// record and its index entries disagreeing.
void commit_save() {
    if (save_refused) {
        save_refused = false;
        save_begin();
        note_nothing_saved();
        return;
    }
    const SaveResult result = save_commit(report_commit_failure);
    switch (result) {
    case SAVE_LOCKED:
        // Another copy may have saved since this one read the files: writing
        // now would put back what it read before.
        report_save_problem(dictionary_busy() ? "Another tarnelo is editing this dictionary: nothing was saved."
                                              : "The dictionary cannot be locked here: nothing was saved.");
        break;
    case SAVE_BLOCKED:
        report_save_problem("An unfinished save waits to be undone (tlsave.jnl): restart tarnelo.");
        break;
    case SAVE_NO_JOURNAL: {
        char line[sizeof save_problem];
        std::snprintf(line, sizeof line, "Can't write %s (%s): nothing was saved.", kJournalName,
                      std::strerror(errno));
        report_save_problem(line);
        break;
    }
    case SAVE_NOT_STARTED:
    case SAVE_UNDONE:
        note_nothing_saved();
        break;
    default:
        break;
    }
}

}  // namespace

void load_edit_record() {
    edit_record_loaded = read_character(current_offset, edit_record) == RECORD_READ;
    if (!edit_record_loaded) std::memset(&edit_record, 0, sizeof edit_record);
}

void hold_new_line(const ComboRecord& line) {
    held_new = line;
    new_line = 1;
}

void hold_rewrite(int32_t offset, const ComboRecord& line) {
    if (line_edited == 0) held_rewrite_count = 0;  // nothing else is waiting
    HeldRewrite* w = find_rewrite(offset);
    if (!w) {
        if (held_rewrite_count == COMBO_PAGES * COMBO_SLOTS) return;  // the list holds no more lines
        w = &held_rewrites[held_rewrite_count++];
        w->offset = offset;
    }
    w->line = line;
    line_edited = 1;
}

const ComboRecord* held_new_line() { return new_line == 1 ? &held_new : nullptr; }

const ComboRecord* held_rewrite(int32_t offset) {
    const HeldRewrite* w = find_rewrite(offset);
    return w ? &w->line : nullptr;
}

void drop_held_edits() {
    record_modified = 0;
    new_line = 0;
    line_edited = 0;
}

void save_edits() {
    begin_save();
    if (record_modified == 1) plan_record();
    if (new_line == 1) plan_new_line();
    if (line_edited == 1) plan_rewrites();
    commit_save();
    clear_upper_work();
    show_entry(current_offset);
    load_edit_record();
    show_save_problem();
    save_problem_count = 0;
}

void save_entry_first() {
    begin_save();
    if (record_modified == 1) {
        plan_record();
        commit_save();
    }
}

void start_combos_file() {
    if (!xcombosptr || !xcombodexptr || tl_size(xcombosptr) != 0) return;
    save_begin();
    // An index that is not empty does not fit an empty file either way: the
    // start-up check reports it, and tlredex mends it.
    if (tl_size(xcombodexptr) != 0) return;
    plan_header(0);
    // Nothing is lost if this fails: the first word added writes the header.
    save_commit(nullptr);
}

void save_reset() {
    current_offset = 0;
    drop_held_edits();
    std::memset(&edit_record, 0, sizeof edit_record);
    edit_record_loaded = false;
    std::memset(&held_new, 0, sizeof held_new);
    std::memset(held_rewrites, 0, sizeof held_rewrites);
    held_rewrite_count = 0;
    std::memset(save_problem, 0, sizeof save_problem);
    save_problem_count = 0;
    save_refused = false;
}
