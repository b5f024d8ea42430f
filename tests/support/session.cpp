// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/session.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/loop.h"
#include "app/startup.h"
#include "data/journal.h"
#include "data/streams.h"
#include "entry/comboedit.h"
#include "entry/combos.h"
#include "entry/save.h"
#include "lookup/radicals.h"
#include "lookup/search.h"
#include "lookup/strokes.h"
#include "ui/headless.h"
#include "ui/linereader.h"
#include "ui/mouse.h"
#include "ui/platform.h"
#include "ui/screen.h"
#include "ui/zones.h"

// Runs the program inside the test process and turns the way it ends into a number. Its state is
// global, so new_session comes first, then the test queues input, then run_session plays it; the
// exceptions ScriptDone and ProgramExit bring control back out. The other helpers read the screen
// or queue clicks by text cell.
void reset_program_state() {
    zones_reset();
    mouse_reset_state();
    linereader_reset();
    screen_reset();
    strokes_reset();
    search_reset();
    radicals_reset();
    combos_reset();
    save_reset();
    comboedit_reset();
    journal_reset();
    close_data_files();
}

void new_session() {
    headless_reset();
    platform_reset();
    reset_program_state();
}

int run_session() {
    try {
        tarnelo_main();
    } catch (const ScriptDone&) {
        return -1;
    } catch (const ProgramExit& e) {
        return e.status;
    }
    // Reached when tarnelo_main returns without either exception; run_guarded gives 0 in that
    // case.
    return -2;
}

int run_main_loop() {
    return run_guarded([] {
        // The loop has no exit of its own: an exception out of poll_events ends it.
        for (;;) poll_events();
    });
}

bool screen_shows(const std::string& text, int first, int last) {
    for (int row = first; row <= last; ++row)
        if (headless_text_row(row).find(text) != std::string::npos) return true;
    return false;
}

std::string screen_row(int row) {
    std::string s = headless_text_row(row);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void save_screen(const std::string& name) {
#ifdef TL_BINARY_DIR
    std::filesystem::path dir = std::filesystem::path(TL_BINARY_DIR) / "screens";
#else
    std::filesystem::path dir = "screens";
#endif
    std::filesystem::create_directories(dir);
    headless_write_png((dir / (name + ".png")).string().c_str());
}

// Cells are 8 by 16 pixels, counted from 1: column 80 gives x = 636, and row 30 gives y = 472.
int cell_middle_x(int col) { return (col - 1) * 8 + 4; }
int cell_middle_y(int row) { return (row - 1) * 16 + 8; }
void click_cell(int row, int col) { script_click(cell_middle_x(col), cell_middle_y(row)); }

void click_zone(int id) {
    // Searches the zones as they are at this call, not when the click is played, so the zone must
    // already be set.
    for (int row = 1; row <= 30; ++row)
        for (int col = 1; col <= 80; ++col)
            if (zone_at(row, col) == id) return click_cell(row, col);
    ADD_FAILURE() << "no zone " << id;
}
