// SPDX-License-Identifier: GPL-2.0-or-later
// Headless sessions of tarnelo: a fresh program, a script of input, a run
// until the script is used up or the program ends.
#pragma once
#include <string>

#include "ui/headless.h"

// Every subsystem's program-wide state back to its value at process start
// (the data files closed).
void reset_program_state();
// Fresh program state and a fresh headless screen with an empty script. Call
// before queuing the script.
void new_session();
// Runs tarnelo_main until the script is used up (returns -1) or the program
// ends (returns its exit status).
int run_session();
// Runs fn until the script is used up (-1) or the program ends (its status);
// 0 when fn returns by itself.
template <class F>
int run_guarded(F fn) {
    try {
        fn();
    } catch (const ScriptDone&) {
        return -1;
    } catch (const ProgramExit& e) {
        return e.status;
    }
    return 0;
}
// The main loop alone (no start-up), until the script is used up.
int run_main_loop();
// The characters of screen row 1-30 with trailing blanks removed.
std::string screen_row(int row);
// True when text stands on one of the screen rows first..last.
bool screen_shows(const std::string& text, int first = 1, int last = 30);
// Writes the screen to TL_BINARY_DIR/screens/<name>.png for looking at.
void save_screen(const std::string& name);

// The pixel at the middle of text cell (row 1-30, column 1-80), and a scripted
// left click there.
int cell_middle_x(int col);
int cell_middle_y(int row);
void click_cell(int row, int col);
// A click on the first cell (row-major) of the screen as it is now that
// carries zone id; a test failure when none does.
void click_zone(int id);
