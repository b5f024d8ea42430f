// SPDX-License-Identifier: GPL-2.0-or-later
// SIGTERM and SIGINT end tarnelo through its shutdown: the files closed, the
// lock released, even when the signal comes during a command.
#include <gtest/gtest.h>
#include <signal.h>

#include "data/fileio.h"
#include "data/lock.h"
#include "data/streams.h"
#include "lookup/search.h"
#include "tests/support/as_user.h"
#include "tests/support/fixture.h"
#include "tests/support/session.h"
#include "ui/headless.h"

namespace {

TEST(Stop, SignalsEndTheProgramThroughItsShutdown) {
    struct Case { const char* name; int signal; bool during_search; };
    const Case cases[] = {
        {"SIGTERM while waiting", SIGTERM, false},
        {"SIGINT while waiting", SIGINT, false},
        {"SIGTERM during a search", SIGTERM, true},
    };
    for (const Case& c : cases) {
        FixtureDir dir;
        write_standard_fixture();
        const ChildRun run = run_in_child([&c] {
            new_session();
            script_key(13);
            if (run_session() != -1) return 10;
            if (!dictionary_lock_held()) return 11;
            raise(c.signal);  // the handler only asks for the stop
            if (c.during_search) {
                // A scan already running reads nothing more once the stop is
                // asked for: it ends at once, and the next wait ends the program.
                run_guarded([] { search_stroke_count(4); });
                if (results.count != 0) return 12;
            }
            const int status = run_main_loop();
            if (dictionary_lock_held() || xcharfileptr != nullptr) return 13;  // shutdown closed them
            return status == 1 ? 0 : 14;
        });
        ASSERT_TRUE(run.ran) << c.name;
        EXPECT_EQ(run.status, 0) << c.name << ": " << run.out;
    }
}

}  // namespace
