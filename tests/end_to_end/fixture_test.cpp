/*
 * Runs the program on the input of each fixture folder named in the table, then compares the
 * rewritten file and standard error, byte for byte, with the expected texts stored beside that
 * input. A new case needs its folder and a row here.
 */
#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/scratch_folder.h"

namespace {

// The fixtures in tests/fixtures, which the DOS program's scenarios in DOSBox read as well.
struct FixtureCase {
    const char* name;
};

const FixtureCase fixture_cases[] = {
    {"line_rules"},
    {"unended_last_line"},
};

TEST(SharedFixtures, GiveTheirExpectedFileAndMessages)
{
    for (const FixtureCase& row : fixture_cases) {
        const std::string fixture = std::string(ZELMOR_SOURCE_DIR) + "/tests/fixtures/" + row.name;
        ScratchFolder folder;
        // Works on a copy, because the run replaces its input and the fixture must stay as it is.
        write_file(folder / "input.txt", read_file(fixture + "/input.txt"));
        RunResult run = run_zelmor({"input.txt"}, folder.path());
        EXPECT_EQ(run.exit_status, 0) << row.name;
        EXPECT_EQ(read_file(folder / "input.txt"), read_file(fixture + "/expected.txt")) << row.name;
        EXPECT_EQ(run.standard_error, read_file(fixture + "/messages.txt")) << row.name;
        EXPECT_EQ(run.standard_output, "") << row.name;
        EXPECT_FALSE(file_exists_at(folder / "~ZELMOR~.TMP")) << row.name;
    }
}

}
