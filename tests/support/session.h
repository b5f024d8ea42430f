// Headless sessions of tarnelo: a fresh program, a script of input, a run
// until the script is used up or the program ends.
#pragma once
#include <string>

// Fresh program state and a fresh headless screen with an empty script. Call
// before queuing the script.
void new_session();
// Runs tarnelo_main until the script is used up (returns -1) or the program
// ends (returns its exit status).
int run_session();
// The characters of screen row 1-30 with trailing blanks removed.
std::string screen_row(int row);
// Writes the screen to TL_BINARY_DIR/screens/<name>.png for looking at.
void save_screen(const std::string& name);
