// SPDX-License-Identifier: GPL-2.0-or-later
// The compound-word panel: listing a character's lines, paging, the cursor
// loop that opens a line for editing, and looking up the characters of a line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/loop.h"
#include "data/fileio.h"
#include "entry/comboedit.h"
#include "entry/combos.h"
#include "lookup/entryview.h"
#include "lookup/search.h"
#include "lookup/strokes.h"
#include "tests/support/fixture.h"
#include "tests/support/session.h"
#include "ui/headless.h"
#include "ui/platform.h"
#include "ui/screen.h"
#include "ui/zones.h"

namespace {

constexpr int kLine = sizeof(ComboRecord);

// A fresh program past its title screen, on the files of the current directory.
void start_program() {
    new_session();
    script_key(13);
    ASSERT_EQ(run_session(), -1);
}

// "[comBos]" of the entry of owner, in view mode.
void open_panel(RecordOffset owner) {
    start_program();
    selected_offset = owner;
    run_guarded([] { dispatch(18); });
}

// The edit menu on owner's entry; the script that follows starts with Alt-B.
void open_edit_menu(RecordOffset owner) {
    start_program();
    selected_offset = owner;
    run_guarded([] { dispatch(12); });
}

// The text of screen row `row` from column 40 on: the panel's part of it.
std::string panel_row(int row) {
    std::string s = screen_row(row);
    return s.size() > 39 ? s.substr(39) : std::string();
}

std::string line_text(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "line %02d", i);
    return buf;
}

// Which 44-byte line of `after` differs from `before` (-1 none, -2 more than
// one); lines past the end of `before` are not compared.
int changed_line(const std::string& before, const std::string& after) {
    int found = -1;
    for (size_t p = 0; p + kLine <= before.size(); p += kLine)
        if (before.compare(p, kLine, after, p, kLine) != 0) found = found == -1 ? int(p / kLine) : -2;
    return found;
}

// The standard dictionary; 木 owns lines "line 01".."line NN" with lines of 人
// between them, and the line at offset 0 belongs to no character.
class ComboPanel : public ::testing::Test {
protected:
    void SetUp() override {
        write_standard_fixture();
        owner = standard_offset(0xC4BE);
        other = standard_offset(0xC8CB);
        lonely = standard_offset(0xBFDA);
    }
    void write_lines(int n) {
        std::vector<ComboRecord> lines{make_combo(-1, "owned by no record")};
        for (int i = 1; i <= n; ++i) {
            lines.push_back(make_combo(owner, line_text(i)));
            if (i % 3 == 0) lines.push_back(make_combo(other, "someone else's"));
        }
        write_combos(lines);
    }
    // File offset of owner's line i (1-based) as write_lines lays them out.
    int32_t line_offset(int i) const { return (i + (i - 1) / 3) * kLine; }

    FixtureDir dir;
    RecordOffset owner = 0, other = 0, lonely = 0;
};

TEST_F(ComboPanel, EmptyPanelShowsFrameButtonsAndPageOne) {
    write_lines(3);
    open_panel(lonely);
    EXPECT_EQ(combo_count, 0);
    EXPECT_EQ(list_context, 'b');
    for (int row = 3; row <= 21; ++row) EXPECT_EQ(panel_row(row), "") << "row " << row;
    EXPECT_EQ(panel_row(23), std::string(14, ' ') + "<Page Up>   <Page Down> 1");

    // The frame fills screen pixels 311-638 x 32-367 in black on the grey work area.
    EXPECT_EQ(pixel_at(311, 32), 0);
    EXPECT_EQ(pixel_at(638, 367), 0);
    EXPECT_EQ(pixel_at(310, 100), 8);
    EXPECT_EQ(pixel_at(500, 368), 8);

    struct Z { int row, col; ZoneId want; };
    const Z zones[] = {
        {3, 40, ZONE_PANEL},     {21, 79, ZONE_PANEL},    {2, 40, 0},   {24, 40, 0},
        {23, 54, ZONE_PANEL},    {23, 55, ZONE_PAGE_UP},  {23, 63, ZONE_PAGE_UP},
        {23, 64, ZONE_PANEL},    {23, 67, ZONE_PAGE_DOWN}, {23, 77, ZONE_PAGE_DOWN},
        {23, 78, ZONE_PANEL},
    };
    for (const Z& z : zones) EXPECT_EQ(zone_at(z.row, z.col), z.want) << z.row << "," << z.col;
}

// Page keys in the main loop, from the first page to the last and back: pages
// 3-5 are empty but shown, and the keys stop at either end.
TEST_F(ComboPanel, PagingThirteenLines) {
    write_lines(13);
    open_panel(owner);
    ASSERT_EQ(combo_count, 13);
    EXPECT_EQ(panel_row(3), "line 01");
    EXPECT_EQ(panel_row(21), "line 10");

    struct Step { const char* name; int scan; int page; const char* row3; };
    const Step steps[] = {
        {"to page 2", 73, 2, "line 11"}, {"to page 3", 73, 3, ""}, {"to page 4", 73, 4, ""},
        {"to page 5", 73, 5, ""},        {"PgUp on the last page", 73, 5, ""},
        {"back to 4", 81, 4, ""},        {"back to 3", 81, 3, ""},  {"back to 2", 81, 2, "line 11"},
        {"back to 1", 81, 1, "line 01"}, {"PgDn on the first page", 81, 1, "line 01"},
    };
    for (const Step& s : steps) {
        script_ext(s.scan);
        run_main_loop();
        EXPECT_EQ(combo_page, s.page - 1) << s.name;
        EXPECT_EQ(panel_row(3), s.row3) << s.name;
        EXPECT_EQ(panel_row(23).substr(38), std::to_string(s.page)) << s.name;
        if (s.page == 2) {
            // Lines 11-13 at rows 1, 3, 5 of the panel; nothing below them.
            EXPECT_EQ(panel_row(5), "line 12");
            EXPECT_EQ(panel_row(7), "line 13");
            EXPECT_EQ(panel_row(9), "");
        }
    }

    // The buttons do the same: "<Page Up>" goes forward.
    click_cell(23, 58);
    run_main_loop();
    EXPECT_EQ(panel_row(3), "line 11");
    click_cell(23, 70);
    run_main_loop();
    EXPECT_EQ(panel_row(3), "line 01");
}

// How a line's bytes become cells: a byte above 0x80 and the byte after it
// are one GB code, a 16-dot glyph over two columns with a zone and a
// combo_codes entry (the first 100 of a page only); any other byte, 0x80
// included, is one console character.
TEST_F(ComboPanel, LineLayout) {
    struct Row { int row; std::string text; };
    struct Cell { int row, col; ZoneId zone; };
    struct Code { int index; std::string bytes; };  // the first bytes.size() of combo_codes[index]
    struct Pixel { int x, y, colour; };
    struct Case {
        const char* name;
        std::vector<ComboRecord> lines;  // the owner's, in file order
        std::vector<Row> rows;
        std::vector<Cell> cells;
        std::vector<Code> codes;
        int next_zone;
        std::vector<Pixel> pixels;
    };

    const std::string full = "abcdefghijklmnopqrstuvwxyz0123456789ABC";  // 39 columns
    ComboRecord tail = make_combo(owner, std::string(38, '-'));
    tail.combotext[38] = 0xB0;  // first byte of a code; byte 39 (0) completes it
    ComboRecord spill = make_combo(owner, std::string(38, '=') + "\xB0");
    spill.combotext[39] = 0xA1;  // a file that broke the rule: B0A1 is a whole code
    std::vector<ComboRecord> crowded;  // 190 hanzi
    for (int l = 0; l < 10; ++l) {
        std::string text;
        for (int k = 0; k < 19; ++k) text += {char(0xB0 + l), char(0xA1 + k)};
        crowded.push_back(make_combo(owner, text));
    }

    const Case cases[] = {
        // Both codes stand in screen columns 78-79 with a zone of their own; the
        // glyph of B0A1 (a frame of ink in the test font) fills its two cells.
        {"codes at the right edge",
         {make_combo(owner, full), tail, spill},
         {{3, full}, {5, std::string(38, '-')}, {7, std::string(38, '=')}},
         {{5, 78, 20}, {5, 79, 20}, {7, 78, 21}},
         {{0, std::string("\xB0\x00\x00", 3)}, {1, std::string("\xB0\xA1\x00", 3)}},
         22,
         {{616, 96, 15}, {631, 111, 15}, {617, 97, 0}}},
        // Hanzi 100 (line 6, the fifth) is the last with a zone and a code; the
        // rest are drawn but not clickable.
        {"more hanzi than the code table", crowded, {},
         {{13, 48, 119}, {13, 50, ZONE_PANEL}, {21, 76, ZONE_PANEL}},
         {{99, "\xB5\xA5"}},
         120,
         {{392, 192, 15}, {608, 320, 15}}},
        // 0x80 is no lead byte: it takes one column, and B0A1 after it is a code.
        {"byte 0x80 is one character", {make_combo(owner, "a\x80\xB0\xA1" "b")},
         {{3, "a\x80  b"}},
         {{3, 41, ZONE_PANEL}, {3, 42, 20}, {3, 43, 20}, {3, 44, ZONE_PANEL}},
         {{0, std::string("\xB0\xA1\x00", 3)}},
         21,
         {{328, 32, 15}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ComboRecord> lines{make_combo(-1, "x")};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        write_combos(lines);
        open_panel(owner);
        ASSERT_EQ(combo_count, int(c.lines.size()));
        for (const Row& r : c.rows) EXPECT_EQ(panel_row(r.row), r.text) << "row " << r.row;
        for (const Cell& z : c.cells) EXPECT_EQ(zone_at(z.row, z.col), z.zone) << z.row << "," << z.col;
        for (const Code& k : c.codes)
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(combo_codes[k.index]), k.bytes.size()), k.bytes)
                << "code " << k.index;
        EXPECT_EQ(next_zone_id, c.next_zone);
        for (const Pixel& p : c.pixels) EXPECT_EQ(pixel_at(p.x, p.y), p.colour) << p.x << "," << p.y;
    }
}

// Zones 20 and up name the hanzi of the page in order; in edit mode the codes
// are kept all the same but the cells stay part of the panel.
TEST_F(ComboPanel, HanziCellsAndTheirZones) {
    write_combos({make_combo(-1, "x"), make_combo(owner, "\xD6\xD0\xB9\xFA zhong1guo2"),
                  make_combo(owner, "plain text"), make_combo(owner, "ab\xC8\xCB\xBF\xDA")});
    struct Cell { int row, col; const char* code; };
    const Cell cells[] = {
        {3, 40, "\xD6\xD0"}, {3, 42, "\xB9\xFA"}, {7, 42, "\xC8\xCB"}, {7, 44, "\xBF\xDA"},
    };
    for (int mode = 0; mode <= 1; ++mode) {
        open_panel(owner);
        if (mode == 1) {
            edit_mode = 1;
            run_guarded([] { show_combo_page(0); });
        }
        EXPECT_EQ(next_zone_id, 24) << "edit_mode " << mode;
        for (int i = 0; i < 4; ++i) {
            const Cell& c = cells[i];
            ZoneId want = mode == 0 ? ZoneId(20 + i) : ZoneId(ZONE_PANEL);
            EXPECT_EQ(zone_at(c.row, c.col), want) << "cell " << i << " edit_mode " << mode;
            EXPECT_EQ(zone_at(c.row, c.col + 1), want) << "cell " << i << " edit_mode " << mode;
            EXPECT_EQ(std::memcmp(combo_codes[i], c.code, 3), 0) << "cell " << i;
            EXPECT_EQ(pixel_at((c.col - 1) * 8, (c.row - 1) * 16), 15) << "glyph " << i;
        }
        EXPECT_EQ(panel_row(3), std::string(4, ' ') + " zhong1guo2");
        EXPECT_EQ(panel_row(5), "plain text");
        EXPECT_EQ(zone_at(7, 40), ZONE_PANEL);  // "ab" is text, not a cell
    }
    save_screen("combos_panel_hanzi");
}

// Which index entries make the owner's list: file order, entries that name no
// whole line of tlcombos.dat left out, the first fifty kept, and the line at
// offset 0 (which cannot be told from an empty slot) counted and kept in its
// row, blank, so that every later line opens from the row it is on.
TEST_F(ComboPanel, ListedLines) {
    struct Row { int row; const char* text; };
    struct Case {
        const char* name;
        std::function<void()> files;
        int count;
        int32_t last;  // the offset of the last line listed
        int page;      // the page whose rows are checked (0-4)
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {"the first fifty of 53", [&] { write_lines(53); }, 50, line_offset(50), 4,
         {{3, "line 41"}, {21, "line 50"}}},
        {"damaged index entries are skipped",
         [&] {
             write_lines(2);
             const long length = long(read_file("tlcombos.dat").size());
             std::string dex = read_file("tlcombos.dex");
             for (int32_t bad : {int32_t(length), int32_t(-kLine), int32_t(kLine + 2), int32_t(length - 20),
                                 int32_t(0x7FFFFFF0)}) {
                 ComboIndexEntry e{bad, owner};
                 dex.append(reinterpret_cast<const char*>(&e), sizeof e);
             }
             dex.append("\x01\x02\x03", 3);  // a torn last entry
             write_file("tlcombos.dex", dex);
         },
         2, line_offset(2), 0, {{3, "line 01"}, {5, "line 02"}, {7, ""}}},
        {"the line at offset zero is counted, not drawn",
         [&] {
             write_combos({make_combo(owner, "at offset zero"), make_combo(other, "someone else's"),
                           make_combo(owner, "second"), make_combo(owner, "third")});
         },
         3, 3 * kLine, 0, {{3, ""}, {5, "second"}, {7, "third"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.files();
        open_panel(owner);
        ASSERT_EQ(combo_count, c.count);
        EXPECT_EQ(combo_offsets[(c.count - 1) / 10][(c.count - 1) % 10], c.last);
        for (int i = 0; i < c.page; ++i) {
            script_ext(73);
            run_main_loop();
        }
        for (const Row& r : c.rows) EXPECT_EQ(panel_row(r.row), r.text) << "row " << r.row;
    }
}

// A line that cannot be read leaves its row blank instead of showing the line
// read before it again.
TEST_F(ComboPanel, UnreadableLineLeavesItsRowBlank) {
    write_lines(3);
    open_panel(owner);
    tl_fail_nth(4);  // seek and read line 1, seek line 2, read line 2
    run_guarded([] { show_combo_page(0); });
    tl_fail_nth(0);
    EXPECT_EQ(panel_row(3), "line 01");
    EXPECT_EQ(panel_row(5), "");
    EXPECT_EQ(panel_row(7), "line 03");
}

// In the edit menu, "comBos" runs the cursor loop; Enter (or a click) hands the
// line under the cursor to the line editor, which here types 'Z' and saves.
// A listed line is rewritten in place, 'Z' at the cursor's column; a row below
// the list appends a line.
TEST_F(ComboPanel, BrowseOpensTheLineUnderTheCursor) {
    enum Lines { Thirteen, NoneOfItsOwn, AtOffsetZero };
    struct Input { enum { Key, Ext, Click } kind; int a, b; };
    struct Case {
        const char* name;
        std::vector<Input> input;
        int line;  // the owner's line (1-based) that is rewritten; 0 = a line appended
        int col = 1;
        Lines lines = Thirteen;
    };
    const Input enter{Input::Key, 13, 0}, down{Input::Ext, 80, 0}, up{Input::Ext, 72, 0};
    const Input pgup{Input::Ext, 73, 0}, pgdn{Input::Ext, 81, 0};
    const Case cases[] = {
        {"Enter on line 1", {enter}, 1},
        {"Down twice", {down, down, enter}, 3},
        {"letter twins P, P, H", {{Input::Key, 'P', 0}, {Input::Key, 'P', 0}, {Input::Key, 'H', 0}, enter}, 2},
        {"Up at line 1 stays", {up, enter}, 1},
        {"Down past line 10 stays", [&] { std::vector<Input> v(12, down); v.push_back(enter); return v; }(), 10},
        {"page 2 line 3 is line 13", {pgup, down, down, enter}, 13},
        {"page 2 line 4 is new", {pgup, down, down, down, enter}, 0},
        {"page change puts the cursor on line 1", {down, pgup, enter}, 11},
        {"I then Q is back on page 1", {{Input::Key, 'I', 0}, {Input::Key, 'Q', 0}, enter}, 1},
        {"PgDn on page 1 stays", {pgdn, enter}, 1},
        {"PgUp stops at page 5", {pgup, pgup, pgup, pgup, pgup, pgdn, pgdn, pgdn, pgdn, enter}, 1},
        {"click on a line", {{Input::Click, 7, 45}}, 3, 6},
        {"click on the row above line 2", {{Input::Click, 4, 40}}, 2},
        {"click on row 22", {{Input::Click, 22, 45}}, 10, 6},
        {"click on row 23 left of the page keys", {{Input::Click, 23, 41}}, 10, 2},
        {"click on the page key", {{Input::Click, 23, 58}, enter}, 11},
        {"click left of the panel is Enter", {down, {Input::Click, 10, 10}}, 2},
        {"a character without lines: every row is a new line", {down, down, enter}, 0, 1, NoneOfItsOwn},
        {"the second row is the second line after one at offset zero", {down, enter}, 2, 1, AtOffsetZero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordOffset who = owner;
        int32_t at = 0;  // file offset of the line rewritten
        switch (c.lines) {
        case Thirteen:
            write_lines(13);
            at = line_offset(c.line);
            break;
        case NoneOfItsOwn:
            write_lines(3);
            who = lonely;
            break;
        case AtOffsetZero:
            write_combos({make_combo(owner, "at offset zero"), make_combo(other, "someone else's"),
                          make_combo(owner, "second"), make_combo(owner, "third")});
            at = (c.line == 1 ? 0 : c.line) * kLine;
            break;
        }
        const std::string before = read_file("tlcombos.dat");
        open_edit_menu(who);
        script_alt('b');
        for (const Input& in : c.input) {
            if (in.kind == Input::Key) script_key(in.a);
            if (in.kind == Input::Ext) script_ext(in.a);
            if (in.kind == Input::Click) click_cell(in.a, in.b);
        }
        script_key('Z');
        script_alt('a');
        run_main_loop();
        const std::string after = read_file("tlcombos.dat");
        if (c.line == 0) {
            ASSERT_EQ(after.size(), before.size() + kLine);
            EXPECT_EQ(changed_line(before, after), -1);
            ComboRecord added;
            std::memcpy(&added, after.data() + before.size(), kLine);
            EXPECT_EQ(added.indexer, who);
            EXPECT_EQ(after.substr(before.size() + 4, 2), "Z ");
        } else {
            ASSERT_EQ(after.size(), before.size());
            EXPECT_EQ(changed_line(before, after), at / kLine);
            std::string want = before.substr(size_t(at), kLine);
            want[size_t(4 + c.col - 1)] = 'Z';
            EXPECT_EQ(after.substr(size_t(at), kLine), want);
        }
    }
}

// ESC leaves the cursor loop and removes the panel without writing; the page
// keys of the main loop then bring it back on the next page.
TEST_F(ComboPanel, EscapeThenPageUpRedrawsThePanel) {
    write_lines(13);
    const std::string before = read_file("tlcombos.dat");
    open_edit_menu(owner);
    script_ext(80);
    script_key(27);
    run_guarded([&] {  // what the edit menu's "comBos" runs for an unchanged entry
        load_combos(owner);
        show_combo_page(0);
        browse_combos();
    });
    EXPECT_EQ(panel_row(3), "");
    EXPECT_EQ(panel_row(23), "");
    EXPECT_EQ(pixel_at(400, 100), 8);
    EXPECT_EQ(list_context, 'b');
    EXPECT_EQ(read_file("tlcombos.dat"), before);

    script_ext(73);
    run_main_loop();
    EXPECT_EQ(panel_row(3), "line 11");
    EXPECT_EQ(panel_row(23).substr(38), "2");
    EXPECT_EQ(pixel_at(400, 100), 0);
}

// A click on a hanzi of a line looks it up: the character's entry at once,
// the first of its readings, whose others are a click away; a search from the
// panel that finds two characters gives a grid left of the panel whose cells
// show their entries.
TEST_F(ComboPanel, ClickOnAHanziLooksItUp) {
    write_combos({make_combo(-1, "x"), make_combo(owner, "\xB3\xA4\xD6\xD0 long middle")});
    start_program();
    selected_offset = owner;
    run_guarded([&] { show_entry(owner); });
    click_cell(25, 73);  // "[comBos]"
    run_main_loop();
    ASSERT_EQ(panel_row(3), std::string(4, ' ') + " long middle");
    save_screen("combos_panel_view");

    click_cell(3, 43);  // 中: the only record with its code
    run_main_loop();
    EXPECT_NE(screen_row(27).find("middle; center"), std::string::npos) << screen_row(27);
    EXPECT_NE(panel_row(23).find("<Page Up>"), std::string::npos);

    click_cell(3, 40);  // 长: two readings, one entry
    run_main_loop();
    EXPECT_EQ(results.count, 1);
    EXPECT_NE(screen_row(27).find("long"), std::string::npos) << screen_row(27);
    EXPECT_EQ(screen_row(28), "  other readIngs: zhang3");
    click_cell(28, 19);  // "zhang3"
    run_main_loop();
    EXPECT_NE(screen_row(27).find("grow; chief"), std::string::npos) << screen_row(27);
    EXPECT_EQ(selected_offset, standard_offset(0xB3A4) + RecordOffset(sizeof(CharacterRecord)));
    EXPECT_EQ(panel_row(3), std::string(4, ' ') + " long middle");

    // 口 and the record without a code share the strokes 241.
    run_guarded([] {
        std::strcpy(drawn_strokes, "241");
        strokes_drawn = 1;
        search_stroke_order();
    });
    EXPECT_EQ(results.count, 2);
    EXPECT_EQ(panel_row(3), std::string(4, ' ') + " long middle");
    int cell_row = 0, cell_col = 0;
    for (int r = 2; r <= 24 && !cell_row; ++r)
        for (int c = 1; c <= 37 && !cell_row; ++c)
            if (zone_at(r, c) == next_zone_id + 1) cell_row = r, cell_col = c;
    ASSERT_NE(cell_row, 0) << "no second grid cell left of the panel";
    save_screen("combos_panel_grid");

    click_cell(cell_row, cell_col);
    run_main_loop();
    EXPECT_NE(screen_row(27).find("(a record without a code)"), std::string::npos) << screen_row(27);

    // Another page renumbers the panel's cells, so the grid, numbered after
    // them, goes with it.
    script_ext(73);
    script_ext(81);
    run_main_loop();
    EXPECT_EQ(zone_at(cell_row, cell_col), 0);
    EXPECT_EQ(pixel_at(cell_middle_x(cell_col), cell_middle_y(cell_row)), 8);
    EXPECT_EQ(panel_row(3), std::string(4, ' ') + " long middle");
}

}  // namespace
