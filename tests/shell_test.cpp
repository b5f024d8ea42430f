// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/loop.h"
#include "data/indexcheck.h"
#include "data/streams.h"
#include "entry/combos.h"
#include "entry/save.h"
#include "lookup/search.h"
#include "lookup/strokes.h"
#include "tests/support/fixture.h"
#include "tests/support/session.h"
#include "ui/headless.h"
#include "ui/mouse.h"
#include "ui/platform.h"
#include "ui/screen.h"
#include "ui/zones.h"

namespace {

// Drives the whole program from start-up to exit with scripted keys and clicks, then checks what
// the user would see: text rows, pixels, zones, standard error and the program's global state. A
// test queues input first and then calls run_session, which returns -1 once the input is used up
// and the program waits again, or 1 when it has ended. The globals outlive a run, so table-driven
// tests either call new_session for each case or set every variable the case depends on. Later
// tests skip start-up and enter through run_main_loop, poll_events or dispatch.
constexpr int kEsc = 27;

// Pixel at the middle of text cell (row, column).
int cell_pixel(int row, int column) { return pixel_at(cell_middle_x(column), cell_middle_y(row)); }

// Every scenario starts from a fresh program on the standard fixture.
class Shell : public ::testing::Test {
protected:
    // The fixture files go into the directory dir has already made. new_session does not open them
    // yet, so a test body can still remove or rewrite a file and the first run_session will meet
    // the change.
    void SetUp() override {
        write_standard_fixture();
        new_session();
    }
    // gtest calls TearDown before it destroys the fixture object, so the data files are closed
    // while dir still exists.
    void TearDown() override { close_data_files(); }
    // Runs the program to the lookup screen (a key leaves the title).
    void reach_lookup_screen() {
        script_key(' ');
        // A failed ASSERT returns from this helper only. The failure is recorded, but the calling
        // test continues with its next statement.
        ASSERT_EQ(run_session(), -1);
        ASSERT_EQ(menu_level, 1);
    }
    FixtureDir dir;
};

// The level alone is not enough, because start-up can also be waiting at a report before any title
// is drawn. The texts of the top and bottom rows tell the two apart.
bool title_shown() {
    return menu_level == 0 && screen_row(1) == "Exit to DOS" &&
           screen_shows("press any key to continue or <ESC> to exit", 25, 25);
}

// The whole row is compared, so this also fails if a command leaves stray text on the bar. It says
// nothing about the area below, and stays true while a chart or result is shown there.
bool lookup_screen_shown() {
    return menu_level == 1 &&
           screen_row(1) == "   EXIT   Look up by: Drawing     Radical    Stroke-count    Pinyin   Guobiao";
}

TEST_F(Shell, TitleScreen) {
    ASSERT_EQ(run_session(), -1);  // waits on the title screen
    save_screen("shell_title");
    EXPECT_TRUE(title_shown());
    EXPECT_EQ(screen_row(11), std::string(20, ' ') + "a Chinese-English character dictionary");
    EXPECT_EQ(screen_row(13), std::string(36, ' ') + "by");
    EXPECT_EQ(screen_row(15), std::string(31, ' ') + "the tarnelo developers");
    EXPECT_EQ(screen_row(17), std::string(31, ' ') + "VERSION  3.0");
    // The prompt is 42 characters long, so 19 blanks on the left centre it in 80 columns.
    EXPECT_EQ(screen_row(25), std::string(19, ' ') + "press any key to continue or <ESC> to exit");

    // Dark grey from drawing (1, 1), which is screen pixel (2, 2) once the
    // viewport's origin is (1, 1).
    EXPECT_EQ(pixel_at(2, 20), 8);
    // Together with the pixel before it this pins the first grey column and the first grey row;
    // the next two checks take the far corner and the black column just outside.
    EXPECT_EQ(pixel_at(200, 2), 8);
    EXPECT_EQ(pixel_at(639, 479), 8);
    EXPECT_EQ(pixel_at(1, 200), 0);
    EXPECT_EQ(cell_pixel(12, 30), 0);    // the text box is black
    // Text rows are 16 pixels high, so y 390 lies in row 25 (384 to 399), the first row of the
    // message window.
    EXPECT_EQ(pixel_at(10, 390), 7);     // the message window
    // The four glyphs: a frame of ink on a white cell each, at x 120, 240, 360, 480.
    for (int x : {120, 240, 360, 480}) {
        EXPECT_EQ(pixel_at(x, 80), 0) << x;
        EXPECT_EQ(pixel_at(x + 2, 82), 15) << x;
        // The white cell covers x to x + 23, so x + 24 must be grey again: for the first glyph
        // that is pixel 144.
        EXPECT_EQ(pixel_at(x + 24, 90), 8) << x;
    }
    struct Z { int row, col; ZoneId want; };
    // "Exit to DOS" has 11 letters, but its zone reaches one column further, to 12. Column 80 has
    // a zone of its own on every row tried here.
    for (Z z : {Z{1, 1, 254}, Z{1, 12, 254}, Z{1, 13, 0}, Z{1, 79, 0}, Z{1, 80, 255},
                Z{25, 1, 0}, Z{24, 40, 0}, Z{30, 79, 0}, Z{30, 80, 255}})
        EXPECT_EQ(zone_at(z.row, z.col), z.want) << z.row << "," << z.col;
    EXPECT_TRUE(headless_pointer_shown());
}

TEST_F(Shell, TitleScreenKeysAndClicks) {
    enum Want { Ends, Lookup, StaysOnTitle };
    struct Case { const char* name; void (*script)(); Want want; };
    // Zone 0 counts as a click anywhere and leaves the title just as a key does, while column 80
    // is ignored. Ctrl+C arrives as plain key 3 and does not end the program.
    const Case cases[] = {
        {"ESC", [] { script_key(kEsc); }, Ends},
        {"click on Exit to DOS, left", [] { click_cell(1, 1); }, Ends},
        {"click on Exit to DOS, right end", [] { click_cell(1, 12); }, Ends},
        {"a letter", [] { script_key('q'); }, Lookup},
        {"Enter", [] { script_key(13); }, Lookup},
        {"an extended key", [] { script_ext(72); }, Lookup},
        {"F1", [] { script_ext(59); }, Lookup},
        {"Ctrl+C", [] { script_key(3); }, Lookup},
        {"click in zone 0 beside Exit to DOS", [] { click_cell(1, 13); }, Lookup},
        {"click on the work area", [] { script_click(300, 300); }, Lookup},
        {"click on column 80", [] { click_cell(5, 80); }, StaysOnTitle},
        {"click in the message window", [] { click_cell(26, 40); }, Lookup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        new_session();
        c.script();
        int status = run_session();
        if (c.want == Ends) {
            EXPECT_EQ(status, 1);
        } else {
            EXPECT_EQ(status, -1);
            // Comparing the two truth values checks both directions: a Lookup case must show the
            // lookup screen and must not show the title, and the reverse for StaysOnTitle.
            EXPECT_EQ(c.want == Lookup, lookup_screen_shown());
            EXPECT_EQ(c.want == StaysOnTitle, title_shown());
        }
    }
}

// An Alt+letter leaves the title whole: its scan code runs nothing afterwards
// (Alt+U's is the byte of Ctrl+V, which would paste the clipboard's 中).
TEST_F(Shell, TitleScreenAltLettersOnlyLeaveTheTitle) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        SCOPED_TRACE(std::string("Alt+") + letter);
        new_session();
        headless_set_clipboard("\xE4\xB8\xAD");
        script_alt(letter);
        EXPECT_EQ(run_session(), -1);
        EXPECT_TRUE(lookup_screen_shown());
        EXPECT_EQ(screen_row(25), "      Database file contains 14 character records.");
        EXPECT_EQ(screen_row(30), "");
        EXPECT_EQ(headless_beeps(), 0);
    }
}

TEST_F(Shell, LookupScreen) {
    reach_lookup_screen();
    save_screen("shell_lookup");
    EXPECT_EQ(screen_row(25), "      Database file contains 14 character records.");
    EXPECT_EQ(pixel_at(10, 390), 7);     // message window
    EXPECT_EQ(pixel_at(10, 200), 8);     // work area
    EXPECT_EQ(pixel_at(4, 200), 0);      // left of the work area's fill
    EXPECT_EQ(pixel_at(300, 16), 8);     // the clip starts below the menu bar
    EXPECT_EQ(cell_pixel(1, 31), 0);     // menu bar background between labels
    struct Z { int col; ZoneId want; };
    // The zones follow the labels drawn on the bar except for Radical: its text fills columns 35
    // to 41, its zone 36 to 42. Each zone is tested at both ends and in the columns just outside.
    const Z zones[] = {{1, 0}, {3, 0}, {4, 10}, {7, 10}, {8, 0}, {22, 0}, {23, 2}, {29, 2},
                       {30, 0}, {35, 0}, {36, 3}, {42, 3}, {43, 0}, {45, 0}, {46, 5}, {57, 5},
                       {58, 0}, {61, 0}, {62, 4}, {67, 4}, {68, 0}, {71, 6}, {77, 6}, {78, 0},
                       {79, 0}, {80, 255}};
    for (Z z : zones) EXPECT_EQ(zone_at(1, z.col), z.want) << "column " << z.col;
    EXPECT_EQ(zone_at(2, 40), 0);
    EXPECT_EQ(zone_at(29, 79), 0);
    EXPECT_EQ(zone_at(30, 1), 0);   // the message window's zones
    EXPECT_EQ(zone_at(10, 80), 255);
}

TEST_F(Shell, RecordCountRoundsDown) {
    struct Case { size_t bytes; const char* want; };
    // The count is the file size divided by 96 with the remainder dropped: 3 * 96 + 95 is 383
    // bytes and still gives 3. The content plays no part, so a filler byte will do.
    const Case cases[] = {
        {0, "Database file contains 0 character records."},
        {95, "Database file contains 0 character records."},
        {3 * 96, "Database file contains 3 character records."},
        {3 * 96 + 95, "Database file contains 3 character records."},
    };
    for (const Case& c : cases) {
        write_file("tarnelo3.dat", std::string(c.bytes, 'x'));
        new_session();
        reach_lookup_screen();
        EXPECT_EQ(screen_row(25), std::string(6, ' ') + c.want) << c.bytes;
    }
}

TEST_F(Shell, MissingIndexIsReportedAndStartUpWaitsForAKey) {
    std::remove("tlpy.idx");
    testing::internal::CaptureStderr();
    ASSERT_EQ(run_session(), -1);  // waits after the report
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error opening pinyin index file : No such file or directory\n");
    // The screen gets the same text as standard error, indented by two blanks and without the
    // newline.
    EXPECT_EQ(screen_row(25), "  Error opening pinyin index file : No such file or directory");
    EXPECT_EQ(pixel_at(10, 390), 7);
    EXPECT_NE(menu_level, 1);
    EXPECT_FALSE(title_shown());

    // The key that ends the wait stays unread: the title screen takes it.
    new_session();
    // One key is enough for two waits: it ends the wait after the report, remains queued, and then
    // leaves the title for the lookup screen.
    script_key('k');
    testing::internal::CaptureStderr();
    ASSERT_EQ(run_session(), -1);
    // Ends the capture and drops the text, which the first half of the test has already checked.
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(lookup_screen_shown());
    EXPECT_EQ(xpyidxptr, nullptr);
}

TEST_F(Shell, MissingFilesAreReportedInOrder) {
    // Each missing file gives a report of its own, and one closing line names the indexes among
    // them. The radicals file is no index, so that line leaves it out.
    for (const char* f : {"tarnelo3.rad", "tlsc.idx", "tlgb.idx"}) std::remove(f);
    script_key(kEsc);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_session(), 1);  // the ESC passes every wait and then ends the title screen
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Can't open radicals file for read: No such file or directory\n"
              "Error opening stroke-count index file: No such file or directory\n"
              "Error opening guobiao index file: No such file or directory\n"
              "Stale indexes (tlsc.idx tlgb.idx): run tlredex here.\n");
}

// The note under the record count fits its row (columns 7-79 of the screen)
// whole: four names where they fit, else the one that is not stale, and all
// five as such.
TEST_F(Shell, StaleIndexNoteFitsItsRow) {
    struct Case {
        std::vector<const char*> removed;
        const char* note;
    };
    const Case cases[] = {
        {{"tlsc.idx", "tlrad.idx", "tlpy.idx", "tlgb.idx"},
         "Stale indexes (tlsc.idx tlrad.idx tlpy.idx tlgb.idx): run tlredex here."},
        {{"tlrad.idx", "tlpy.idx", "tlgb.idx", "tlcombos.dex"}, "Stale indexes (all but tlsc.idx): run tlredex here."},
        {{"tlsc.idx", "tlrad.idx", "tlpy.idx", "tlgb.idx", "tlcombos.dex"},
         "Stale indexes (all five): run tlredex here."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        write_standard_fixture();
        for (const char* f : c.removed) std::remove(f);  // tlcombos.dex comes back empty
        new_session();
        script_key(' ');  // passes every wait for a missing file, then leaves the title
        testing::internal::CaptureStderr();
        ASSERT_EQ(run_session(), -1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(lookup_screen_shown());
        EXPECT_EQ(err.substr(err.rfind('\n', err.size() - 2) + 1), std::string(c.note) + "\n");
        EXPECT_EQ(screen_row(26), "      " + std::string(c.note));
        EXPECT_EQ(screen_row(27), "");
        close_data_files();
    }
}

// Missing compound-word files are made as tlredex makes them: the header
// line and its index entry, so that the indexes agree at the next start.
TEST_F(Shell, MissingCompoundWordFilesAreCreatedWithTheirHeaderSilently) {
    std::remove("tlcombos.dat");
    std::remove("tlcombos.dex");
    testing::internal::CaptureStderr();
    ASSERT_EQ(run_session(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(title_shown());
    close_data_files();
    const ComboRecord header = combos_header_line();
    const ComboIndexEntry entry{0, -1};
    EXPECT_EQ(read_file("tlcombos.dat"), std::string(reinterpret_cast<const char*>(&header), sizeof header));
    EXPECT_EQ(read_file("tlcombos.dex"), std::string(reinterpret_cast<const char*>(&entry), sizeof entry));
    EXPECT_TRUE(stale_indexes().empty());
}

TEST_F(Shell, WithoutDisplayOrMouseTheProgramSaysWhyAndEnds) {
    // The message waits for a key on the terminal; with no input it ends at once.
    ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
    // The mouse is absent in both rounds, so the second one shows that a display alone does not
    // let the program start. The message is the same whichever part is missing.
    for (bool display : {false, true}) {
        new_session();
        headless_set_display(display);
        headless_set_mouse(false);
        testing::internal::CaptureStdout();
        EXPECT_EQ(run_session(), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "This program requires VGA display ability\n"
                  "and a mouse with an installed mouse driver.\n");
    }
}

TEST_F(Shell, MenuBarClicks) {
    struct Case { const char* name; int col; bool clears_work; };
    const Case cases[] = {
        {"the R of Radical is background", 35, false},
        {"between the labels", 32, false},
        {"just behind Radical opens the radical chart", 42, true},
        {"column 80 after start-up", 80, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        new_session();
        script_key(' ');
        click_cell(1, c.col);
        ASSERT_EQ(run_session(), -1);
        EXPECT_TRUE(lookup_screen_shown());
        // The menu's commands start by clearing everything below the bar, the
        // record count in the message window included.
        EXPECT_EQ(screen_shows("Database file contains", 25, 25), !c.clears_work);
        // The context changes to 'r' only when the chart opens; a click on background leaves it at
        // 'c'.
        EXPECT_EQ(list_context, c.clears_work ? 'r' : 'c');
    }
}

// Both functions depend only on the scan code and list_context, so no session or fixture is
// needed. A result of 0 means the key has no command in that menu.
TEST(MenuKeys, AltKeyTables) {
    struct Case { const char* name; int scan; uint8_t lookup, edit; };
    const Case cases[] = {
        {"Alt-E", 18, 12, 0}, {"Alt-R", 19, 3, 0},  {"Alt-T", 20, 0, 15},
        {"Alt-O", 24, 0, 16}, {"Alt-P", 25, 4, 0},  {"Alt-A", 30, 0, 13},
        {"Alt-S", 31, 5, 0},  {"Alt-D", 32, 2, 0},  {"Alt-G", 34, 6, 0},
        {"Alt-X", 45, 8, 8},  {"Alt-V", 47, 7, 7},  {"Alt-B", 48, 18, 17},
        {"Alt-M", 50, 11, 0}, {"Page Up", 73, 200, 200}, {"Page Down", 81, 201, 201},
        {"no key", 0, 0, 0},  {"Up arrow", 72, 0, 0}, {"Alt-Q", 16, 0, 0},
    };
    // The lookup table must give the same answer in every context; only the edit table looks at
    // it.
    for (char context : {'c', 'r', '#', 'b'}) {
        list_context = context;
        for (const Case& c : cases) {
            EXPECT_EQ(lookup_menu_key(c.scan), c.lookup) << c.name << " in " << context;
            // Alt-X and Alt-V do nothing while the compound-word panel is shown.
            uint8_t edit = (context == 'b' && (c.edit == 8 || c.edit == 7)) ? 0 : c.edit;
            EXPECT_EQ(edit_menu_key(c.scan), edit) << c.name << " in " << context;
        }
    }
    // list_context is global and would otherwise carry the 'b' of the last round into later tests.
    list_context = 'c';
}

TEST_F(Shell, ShortcutsNeedAlt) {
    struct Case { const char* name; void (*script)(); bool runs; };
    const Case cases[] = {
        {"Alt-D", [] { script_alt('d'); }, true},
        {"Alt-R", [] { script_alt('r'); }, true},
        {"plain d", [] { script_key('d'); }, false},
        {"digit", [] { script_key('5'); }, false},
        {"Alt-T belongs to the edit menu", [] { script_alt('t'); }, false},
        {"an arrow key", [] { script_ext(72); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        new_session();
        script_key(' ');
        c.script();
        ASSERT_EQ(run_session(), -1);
        // A command that runs wipes the record count from row 25, so its disappearance is the sign
        // that the key was taken as a shortcut.
        EXPECT_EQ(screen_shows("Database file contains", 25, 25), !c.runs);
    }
}

// ESC from the lookup screen, with the program put into each menu state
// first: where it lands and what it leaves set.
TEST_F(Shell, EscapeLeavesEachMenuLevel) {
    enum Lands { Ends, Title, Lookup };
    struct Case {
        const char* name;
        void (*state)();  // set after the lookup screen is reached
        int escapes;
        Lands lands;
        void (*check)();
    };
    const Case cases[] = {
        {"lookup menu: the title, redrawn whole, the panel state a lookup left cleared",
         [] { combo_list_mode = 1; combo_saved = 0; }, 1, Title,
         [] {
             EXPECT_EQ(pixel_at(300, 350), 8);
             EXPECT_EQ(pixel_at(120, 80), 0);
             EXPECT_EQ(zone_at(1, 5), 254);
             EXPECT_EQ(combo_list_mode, 0);
             EXPECT_EQ(combo_saved, 1);
         }},
        {"a second ESC on the title ends the program", [] {}, 2, Ends, [] {}},
        {"lookup menu in edit mode (a lookup from the panel) only clears the work area",
         [] { edit_mode = 1; combo_list_mode = 1; }, 1, Lookup,
         [] {
             EXPECT_EQ(edit_mode, 1);
             // substr counts from 0, so this reads from column 66. The label's 13 characters end
             // at column 78, and its zone runs one column further, to 79. On a row shorter than 65
             // characters substr would throw.
             EXPECT_EQ(screen_row(23).substr(65), "[coMbos list]");
             EXPECT_EQ(zone_at(23, 66), 11);
             EXPECT_EQ(zone_at(23, 79), 11);
             EXPECT_EQ(zone_at(23, 65), 0);
         }},
        {"edit menu: back to the lookup menu", [] { menu_level = 2; edit_mode = 1; current_offset = 96; }, 1,
         Lookup,
         [] {
             EXPECT_EQ(current_offset, 0);
             EXPECT_EQ(edit_mode, 0);
             EXPECT_EQ(current_zone, ZONE_NONE);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        new_session();
        reach_lookup_screen();
        c.state();
        for (int i = 0; i < c.escapes; ++i) script_key(kEsc);
        // run_main_loop carries on from the state just set; run_session would go through start-up
        // first.
        const int status = run_main_loop();
        EXPECT_EQ(status, c.lands == Ends ? 1 : -1);
        if (c.lands == Title) {
            EXPECT_TRUE(title_shown());
        }
        if (c.lands == Lookup) {
            EXPECT_TRUE(lookup_screen_shown());
        }
        c.check();
    }
}

TEST_F(Shell, DoneAfterNewStrokesInEditModeMarksTheRecord) {
    reach_lookup_screen();
    struct Case { const char* name; uint8_t drawn, edit; char context; uint8_t want; };
    const Case cases[] = {
        {"strokes for the entry under edit", 1, 1, 'c', 1},
        {"nothing drawn", 0, 1, 'c', 0},
        {"key pad open", 1, 1, '#', 0},
    };
    for (const Case& c : cases) {
        strokes_drawn = c.drawn;
        edit_mode = c.edit;
        list_context = c.context;
        record_modified = 0;
        // The mask and the zone start at values other than the expected ones, so the checks below
        // prove that dispatch changed them.
        event_mask = 31;
        current_zone = 8;
        dispatch(8);
        // The record is marked only when strokes were drawn, edit mode is on and the context is
        // not '#'; each of the last two cases breaks one of these conditions.
        EXPECT_EQ(record_modified, c.want) << c.name;
        EXPECT_EQ(event_mask, 2) << c.name;
        EXPECT_EQ(current_zone, ZONE_NONE) << c.name;
    }
}

// The edit menu's Alt-X goes through the loop's second table, and not while the
// compound-word panel is shown.
TEST_F(Shell, EditMenuAltXThroughTheLoop) {
    reach_lookup_screen();
    for (char context : {'c', 'b'}) {
        // Level 2 makes the loop look the key up in the edit table. All the state is set again in
        // each round because the first one changes it.
        menu_level = 2;
        edit_mode = 1;
        strokes_drawn = 1;
        record_modified = 0;
        list_context = context;
        script_alt('x');
        poll_events();
        EXPECT_EQ(record_modified, context == 'c' ? 1 : 0) << context;
        // The key is consumed in both contexts, even where it has no effect, so it cannot linger
        // and act later.
        EXPECT_EQ(script_pending(), 0u);
    }
}

// Dynamic codes that name no cell do nothing and index no table.
TEST_F(Shell, DynamicCodesWithoutACellDoNothing) {
    reach_lookup_screen();
    struct Case { const char* name; char context; uint8_t code, zone; int32_t results; int16_t page, want_page; };
    // The first two cases sit at the ends of the page range, where a further step must not move:
    // Page Up at page 4, Page Down at page 0. The others use page 2, from which a wrong step in
    // either direction would show.
    const Case cases[] = {
        {"Page Up on the last page", 'b', 200, 255, 0, 4, 4},
        {"Page Down on the first page", 'b', 201, 255, 0, 0, 0},
        {"panel background", 'b', 19, 19, 0, 2, 2},
        {"a key in the panel", 'b', 30, 255, 0, 2, 2},
        {"one result in the grid", 'c', 25, 25, 1, 2, 2},
        {"no results", 'c', 40, 40, 0, 2, 2},
        {"Page Up with the grid", 'c', 200, 255, 5, 2, 2},
        {"Page Up with the chart", 'r', 200, 255, 0, 2, 2},
        {"a key pad cell", '#', 'A', 'A', 0, 2, 2},
    };
    for (const Case& c : cases) {
        list_context = c.context;
        results.count = c.results;
        combo_page = c.page;
        // With this value the panel case with code 30 falls exactly on the limit rather than below
        // it.
        next_zone_id = 30;
        current_zone = c.zone;
        dispatch(c.code);
        EXPECT_EQ(combo_page, c.want_page) << c.name;
        EXPECT_EQ(current_zone, ZONE_NONE) << c.name;
        EXPECT_TRUE(lookup_screen_shown()) << c.name;
        // The record count still being there shows that no command cleared the area below the bar.
        EXPECT_TRUE(screen_shows("Database file contains", 25, 25)) << c.name;
    }
}

}  // namespace
