// SPDX-License-Identifier: GPL-2.0-or-later
// Input that arrives while a command runs: clicks are lost (they were aimed
// at the screen before the command), keys are kept, and a field's discard of
// type-ahead also takes the keys still waiting in the window backend. Whether
// a command runs is the dispatcher's to say: a key that runs none, and the
// tracing of a stroke, lose nothing.
#include <gtest/gtest.h>

#include <string>

#include "lookup/search.h"
#include "lookup/strokes.h"
#include "tests/support/lookup_support.h"
#include "tests/support/fixture.h"
#include "tests/support/session.h"
#include "ui/headless.h"
#include "ui/screen.h"

namespace {

class Input : public ::testing::Test {
protected:
    void SetUp() override {
        write_standard_fixture();
        new_session();
        script_key(13);
        script_alt('s');
        script_text("4\r");  // the command: a grid of the 4-stroke characters
    }
    FixtureDir dir;
};

TEST_F(Input, ClickDuringACommandIsLostKeysAreKept) {
    script_while_busy(true);
    script_click(20, 40);  // on the first cell of the grid about to be drawn
    script_alt('g');
    script_while_busy(false);
    EXPECT_EQ(run_session(), -1);
    EXPECT_EQ(selected_offset, 0) << "the click opened no entry";
    EXPECT_TRUE(screen_shows("Enter", MESSAGE_TOP, MESSAGE_BOTTOM)) << "Alt-G, typed meanwhile, opened its prompt: " << screen_row(25) << "/" << screen_row(26);
}

// The same click on the grid's first cell, after the search, at different times.
TEST_F(Input, AClickIsLostOnlyWhileACommandRuns) {
    struct Case { const char* name; bool plain_key_first, busy, opens; };
    const Case kCases[] = {
        {"during the search", false, true, false},
        {"once the program waits", false, false, true},
        {"behind a key that runs no command", true, true, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        new_session();
        script_key(13);
        script_alt('s');
        script_text("4\r");
        if (c.plain_key_first) script_key('q');
        script_while_busy(c.busy);
        script_click(20, 40);
        script_while_busy(false);
        run_session();
        EXPECT_EQ(screen_shows("Character  Radical", MESSAGE_TOP, MESSAGE_BOTTOM), c.opens) << screen_row(25);
    }
}

// The release that comes while the last point of a stroke is drawn ends it.
TEST(InputWhileTracing, TheReleaseThatComesWhileAPointIsDrawnEndsTheStroke) {
    FixtureDir dir;
    write_standard_fixture();
    start_at_lookup_screen();
    script_click(200, 8);  // "Drawing"
    script_press(400, 100);
    script_move(420, 100);
    script_while_busy(true);
    script_move(440, 100);
    script_release(440, 100);
    script_while_busy(false);
    run_session();
    EXPECT_STREQ(drawn_strokes, "1");
}

TEST_F(Input, AFieldDiscardsTheKeysTypedDuringACommand) {
    script_while_busy(true);
    script_alt('p');
    script_text("ma\r");
    script_while_busy(false);
    EXPECT_EQ(run_session(), -1) << "the prompt waits, empty";
    EXPECT_TRUE(screen_shows("Enter Pinyin romanization or <ENTER> to cancel:", MESSAGE_TOP, MESSAGE_BOTTOM));
    EXPECT_FALSE(screen_shows(" ma", MESSAGE_TOP, MESSAGE_BOTTOM)) << screen_row(25);
    EXPECT_FALSE(screen_shows("records read.", MESSAGE_TOP, MESSAGE_BOTTOM));
}

}  // namespace
