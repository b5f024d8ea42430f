// SPDX-License-Identifier: GPL-2.0-or-later
// Input that arrives while a command runs: clicks are lost (they were aimed
// at the screen before the command), keys are kept, and a field's discard of
// type-ahead also takes the keys still waiting in the window backend.
#include <gtest/gtest.h>

#include <string>

#include "lookup/search.h"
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
