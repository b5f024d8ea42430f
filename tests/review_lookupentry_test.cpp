// The text window the edit menu leaves behind: the message rows, one column
// narrower than the message window, so text written there wraps before the
// last column.
#include <gtest/gtest.h>

#include <string>

#include "entry/edit.h"
#include "tests/support/fixture.h"
#include "tests/support/lookup_support.h"
#include "ui/headless.h"
#include "ui/platform.h"

namespace {

TEST(EditMenuBar, LeavesTheMessageRowsUpToColumn78) {
    FixtureDir dir;
    write_standard_fixture();
    open_harness();
    draw_edit_menu();
    out_text(std::string(77, 'x').c_str());
    EXPECT_EQ(headless_text_row(25).substr(2, 76), std::string(76, 'x'));
    EXPECT_EQ(headless_text_row(25)[78], ' ') << "column 79 lies outside the window";
    EXPECT_EQ(headless_text_row(26).substr(2, 1), "x") << "the 77th character wraps to the next row";
}

}  // namespace
