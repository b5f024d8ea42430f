// SPDX-License-Identifier: GPL-2.0-or-later
// Helpers for the lookup and entry-view tests: a session brought to the lookup
// screen, a field harness without the event loop, and checks of what a 24x24
// image cell shows.
#pragma once
#include <cstdint>
#include <set>
#include <string>

// A fresh session on the fixture in the current directory whose script first
// passes the title screen; queue the rest, then run_session().
void start_at_lookup_screen();

// A fresh program with the screen, the zone map, the pointer handler and the
// data files of the current directory, and the message window as the text
// window, for calling a field or a drawing operation directly.
void open_harness();

// Runs f() with the queued script; a field still waiting when the script ran
// out fails the test.
template <class F>
auto run_field(F f) -> decltype(f());

// The 72-byte bitmap of chart radical r (record r - 1 of tarnelo3.rad), and of
// the 24-dot glyph of code gb (0xB0A1) in tarnelo.f24.
std::string chart_bitmap(int r);
std::string glyph_bitmap(uint16_t gb);
// True when the 24x24 cell at screen pixel (x, y) shows bitmap: ink colour 0,
// everything else colour 15.
bool cell_shows(int x, int y, const std::string& bitmap);
// Colours of the pixels of text cell (row, col).
std::set<int> cell_colours(int row, int col);
// The text of screen row 1-30 from column col (1-based), n characters.
std::string row_text(int row, int col, int n);

#include "tests/support/lookup_support.inl"
