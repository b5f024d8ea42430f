// SPDX-License-Identifier: GPL-2.0-or-later
// Data files that are not regular files: a FIFO, a device, a directory in the
// place of one of the dictionary's files is reported and treated as missing.
// Nothing blocks or spins: each session runs in a child under a time limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/streams.h"
#include "tests/support/as_user.h"
#include "tests/support/fixture.h"
#include "tests/support/session.h"
#include "ui/headless.h"

namespace {

TEST(SpecialFiles, AreReportedAndTreatedAsMissing) {
    struct Case {
        const char* file;
        const char* kind;  // "fifo", "zero" (a link to /dev/zero) or "dir"
        const char* says;  // on standard error
    };
    const Case cases[] = {
        {"tarnelo.f24", "fifo", "Can't open 24X font file!: Illegal seek"},
        {"tarnelo3.rad", "fifo", "Can't open radicals file for read: Illegal seek"},
        {"tlpy.idx", "zero", "Error opening pinyin index file : Illegal seek"},
        {"tlsc.idx", "dir", "Error opening stroke-count index file: Is a directory"},
    };
    for (const Case& c : cases) {
        FixtureDir dir;
        write_standard_fixture();
        std::filesystem::remove(c.file);
        ASSERT_NO_FATAL_FAILURE(make_special(c.file, c.kind, "/dev/zero"));
        const ChildRun run = run_timed([] {
            new_session();
            script_key(13);  // past the report
            script_key(13);  // past the title
            script_alt('p');
            script_text("zhong\r");
            script_alt('s');
            script_text("4\r");
            const int status = run_session();
            close_data_files();
            return status == -1 ? 0 : 1;
        });
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.status, 0) << c.file << " (" << c.kind << "): " << run.out;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    }
}

}  // namespace
