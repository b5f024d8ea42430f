// SPDX-License-Identifier: GPL-2.0-or-later
// The edit menu: the menu bar, the edit commands of the dispatcher and the save
// of a record with its index entries.
#include "entry/edit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "data/fileio.h"
#include "data/journal.h"
#include "data/lock.h"
#include "data/streams.h"
#include "entry/combos.h"
#include "entry/comboedit.h"
#include "entry/fieldedit.h"
#include "lookup/entryview.h"
#include "lookup/search.h"
#include "lookup/strokes.h"
#include "ui/mouse.h"
#include "ui/platform.h"
#include "ui/screen.h"
#include "ui/zones.h"

RecordOffset current_offset;
uint8_t record_modified, new_line, line_edited;
CharacterRecord edit_record;

namespace {

// Copies the NUL-terminated text of from (at most its width) into to, cut to
// fit, NUL-filled: the bytes after a key's NUL are written as zeros.
template <size_t N, size_t M>
void copy_text(char (&to)[N], const char (&from)[M]) {
    std::memset(to, 0, N);
    for (size_t i = 0; i + 1 < N && i < M && from[i]; ++i) to[i] = from[i];
}

// The first problem of the running save, shown again after the entry is redrawn.
char save_problem[160];
int save_problem_count;
// A step of the running save could not be planned: nothing is committed.
bool save_refused;

// True once edit_record holds the record at current_offset as read from the
// file; a save never writes a record it could not read first.
bool edit_record_loaded;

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

// Reads the record under edit straight from the database into edit_record.
void load_edit_record() {
    edit_record_loaded = read_character(current_offset, edit_record) == RECORD_READ;
    if (!edit_record_loaded) std::memset(&edit_record, 0, sizeof edit_record);
}

// Plans rewriting entry k of an index file. The entry must lie inside the
// file: the save keeps every index at one entry per record and never
// lengthens one.
void rewrite_entry(FILE* f, const char* file, int32_t k, const void* entry, size_t size) {
    const int64_t at = int64_t(k) * int64_t(size);
    if (!tl_valid_offset(f, at, size)) {
        report_save_problem("Can't access this record.");
        return;
    }
    save_plan(file, long(at), entry, size);
}

// A step of the committed save that failed; the commit then undoes the save.
void report_commit_failure(const char* file, SaveStep step) {
    switch (step) {
    case SAVE_STEP_OPEN: {
        const std::string line = std::string("Can't open ") + file + ": " + std::strerror(errno);
        report_save_problem(line.c_str());
        break;
    }
    case SAVE_STEP_READ:
    case SAVE_STEP_SEEK:
        report_save_problem(std::strcmp(file, "tlcombos.dat") == 0 ? "Error seeking xcombosptr"
                                                                   : "Can't access this record.");
        break;
    case SAVE_STEP_WRITE:
    case SAVE_STEP_SYNC:
    case SAVE_STEP_COMMIT:
        report_write_problem(file);
        break;
    }
}

// The cause, and what became of the save, on the one row.
void note_nothing_saved() {
    const std::string line = std::string(save_problem) + "; nothing was saved.";
    std::snprintf(save_problem, sizeof save_problem, "%s", line.c_str());
    show_save_problem();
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
    // Whatever was written, every stream reads the files as they are now:
    // the save wrote through descriptors of its own.
    if (result != SAVE_NOTHING) refresh_data_files();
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

void report_save_notice(const char* message) {
    if (save_problem_count++ == 0) std::snprintf(save_problem, sizeof save_problem, "%s", message);
    show_save_problem();
}

void report_save_problem(const char* message) {
    save_refused = true;
    report_save_notice(message);
}

void report_write_problem(const char* file) {
    char line[sizeof save_problem];
    std::snprintf(line, sizeof line, "Error writing %s: %s", file, std::strerror(errno));
    report_save_problem(line);
}

// Plans writing the entry under edit and its index entries at the record's
// own position k: tlsc.idx (only with a newly drawn stroke sequence),
// tarnelo3.dat, tlrad.idx, tlpy.idx, tlgb.idx. An entry that cannot be placed
// is reported and skipped; the others are still planned. The caller commits.
void save_record() {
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
    if (new_strokes) rewrite_entry(xscidxptr, "tlsc.idx", k, &strokes, sizeof strokes);

    save_plan("tarnelo3.dat", long(current_offset), &edit_record, sizeof edit_record);
    rewrite_entry(xradidxptr, "tlrad.idx", k, &rad, sizeof rad);
    rewrite_entry(xpyidxptr, "tlpy.idx", k, &py, sizeof py);
    rewrite_entry(xgbidxptr, "tlgb.idx", k, &gb, sizeof gb);

    record_modified = 0;
}

void command_edit() {
    record_modified = 0;
    new_line = 0;
    line_edited = 0;
    clear_upper_work();
    edit_mode = 1;
    if (selected_offset != 0) {
        current_offset = selected_offset;
        show_entry(current_offset);
    }
    load_edit_record();
    draw_edit_menu();
}

void command_save() {
    save_problem_count = 0;
    save_refused = false;
    save_begin();
    if (record_modified == 1) save_record();
    if (new_line == 1) append_combo();
    if (line_edited == 1) rewrite_combo();
    commit_save();
    clear_upper_work();
    show_entry(current_offset);
    load_edit_record();
    show_save_problem();
    save_problem_count = 0;
}

void command_text() {
    clear_upper_work();
    show_entry(current_offset);  // unsaved changes of the fields are dropped
    load_edit_record();
    edit_fields();
}

void command_strokes() {
    clear_upper_work();
    if (record_modified == 0) {
        show_entry(current_offset);
        load_edit_record();
    }
    open_stroke_pad();
}

void command_edit_combos() {
    save_problem_count = 0;
    save_refused = false;
    // The line editor shows other entries: pending changes are written first.
    if (record_modified == 1) {
        save_begin();
        save_record();
        commit_save();
    }
    load_combos(current_offset);
    show_combo_page(0);
    browse_combos();
}

void edit_reset() {
    current_offset = 0;
    record_modified = 0;
    new_line = 0;
    line_edited = 0;
    std::memset(&edit_record, 0, sizeof edit_record);
    edit_record_loaded = false;
    std::memset(save_problem, 0, sizeof save_problem);
    save_problem_count = 0;
    save_refused = false;
}
