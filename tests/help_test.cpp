// SPDX-License-Identifier: GPL-2.0-or-later
// The help screen (F1): what it shows, and that the key or click ending it
// brings back the screen it covered, pixel for pixel, with its zones, its text
// and its drawing state, and runs nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/fixture.h"
#include "tests/support/session.h"
#include "ui/headless.h"
#include "ui/keys.h"
#include "ui/platform.h"
#include "ui/screen.h"
#include "ui/zones.h"

namespace {

struct Screen {
    std::vector<uint8_t> pixels;
    std::vector<ZoneId> zones;
    std::vector<std::string> rows;
    bool pointer = false;
    int menu = 0;
};

Screen capture() {
    Screen s;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) s.pixels.push_back(uint8_t(pixel_at(x, y)));
    for (int r = 1; r <= 30; ++r)
        for (int c = 1; c <= 80; ++c) s.zones.push_back(zone_at(r, c));
    for (int r = 1; r <= 30; ++r) s.rows.push_back(headless_text_row(r));
    s.pointer = headless_pointer_shown();
    s.menu = menu_level;
    return s;
}

void expect_same(const Screen& want, const Screen& got, const std::string& what) {
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < want.pixels.size(); ++i)
        if (want.pixels[i] != got.pixels[i] && differ++ == 0) first = i;
    EXPECT_EQ(differ, 0u) << what << ": pixels differ, the first at (" << first % 640 << ", "
                          << first / 640 << ")";
    for (size_t i = 0; i < want.zones.size(); ++i)
        if (want.zones[i] != got.zones[i]) {
            ADD_FAILURE() << what << ": zone at row " << i / 80 + 1 << " col " << i % 80 + 1 << " is "
                          << int(got.zones[i]) << ", was " << int(want.zones[i]);
            break;
        }
    for (size_t r = 0; r < want.rows.size(); ++r)
        EXPECT_EQ(got.rows[r], want.rows[r]) << what << ": text row " << r + 1;
    EXPECT_EQ(got.pointer, want.pointer) << what << ": pointer shown";
    EXPECT_EQ(got.menu, want.menu) << what << ": menu level";
}

// Output through the text and drawing state left in force: text at the text
// position in the text colour, inside the text window; a fill in the drawing
// colour through the viewport and the clip.
void draw_probe() {
    out_text("probe\nprobe");
    fill_rect(0, 0, 639, 40);
    fill_rect(300, 200, 340, 230);
}

void look_up_zhong() {
    script_alt('g');
    script_text("d6d0\r");
}

class Help : public ::testing::Test {
protected:
    void SetUp() override { write_standard_fixture(); }
    FixtureDir dir;
};

// From each screen F1 shows the help; the input that ends it would run a
// command on that screen (or open the help again), yet afterwards the screen
// and its state are exactly those of a run without F1.
TEST_F(Help, ShowsAndGivesBackTheScreen) {
    struct Case {
        const char* name;
        std::function<void()> reach;   // after the title screen
        const char* shows;             // on the screen reached
        std::function<void()> end;     // ends the help
    };
    const Case cases[] = {
        {"lookup screen", [] {}, "Database file contains", [] { script_key(KEY_ESC); }},
        {"result grid", [] { script_alt('s'); script_text("3\r"); }, "4 records read.",
         [] { script_alt('r'); }},
        {"compound-word panel", [] { look_up_zhong(); script_alt('b'); }, "zhong1xin1 centre",
         [] { click_cell(1, 38); }},  // "Radical" in the menu bar
        {"stroke pad", [] { script_alt('d'); script_drag({{400, 100}, {420, 100}, {440, 100}}); },
         "eXit/done", [] { script_ext(SCAN_F1); }},
        {"edit menu", [] { look_up_zhong(); script_alt('e'); }, "edit: Text",
         [] { script_alt('t'); }},
    };
    for (const Case& c : cases) {
        auto start = [&] {
            new_session();
            script_key(KEY_ENTER);
            c.reach();
        };
        start();
        ASSERT_EQ(run_session(), -1) << c.name;
        const Screen before = capture();
        ASSERT_TRUE(screen_shows(c.shows)) << c.name << " not reached";
        draw_probe();
        const Screen probed = capture();

        start();
        script_ext(SCAN_F1);
        ASSERT_EQ(run_session(), -1) << c.name;
        EXPECT_NE(screen_row(1).find("HELP"), std::string::npos) << c.name << ": " << screen_row(1);
        for (const char* text : {"Alt-D     Drawing", "Alt-T     Text", "Alt-W     [Write]",
                                 "Shift+Ins", "F1        this help", "letters alone run nothing"})
            EXPECT_TRUE(screen_shows(text)) << c.name << ": " << text;
        for (int r = 1; r <= 30; ++r)
            for (int col = 1; col <= 80; ++col)
                if (zone_at(r, col) != ZONE_BACKGROUND) {
                    ADD_FAILURE() << c.name << ": zone " << int(zone_at(r, col)) << " at " << r << ","
                                  << col;
                    r = 31;
                    break;
                }
        EXPECT_TRUE(headless_pointer_shown()) << c.name;
        if (&c == cases) save_screen("help_page");

        start();
        script_ext(SCAN_F1);
        c.end();
        ASSERT_EQ(run_session(), -1) << c.name;
        expect_same(before, capture(), c.name);
        draw_probe();
        expect_same(probed, capture(), std::string(c.name) + ", drawn on after");
    }
}

}  // namespace
