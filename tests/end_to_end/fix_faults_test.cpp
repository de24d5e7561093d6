// zelmor --fix under injected faults: a step of the replacement that fails is the normal run's
// stop, named for the file, with status 2; the file is left as the normal run leaves it, and the
// run goes on with the next file.
#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"
#include "support/scratch_folder.h"

namespace {

const std::string would_change = "value  \r\n" + std::string(70, 'L') + "\r\n";
const std::string normalised = "[1]\r\nvalue\r\n";

TEST(FixFaults, AFailedStepIsTheNormalRunsStopNamed)
{
    // Calls that only the replacement makes, so that they fail at the same step in both runs.
    for (const char* plan :
         {"openat@folder:1:EACCES", "write@~ZELMOR~.TMP:1:ENOSPC", "fsync:1:EIO", "renameat2:1:EIO", "fchmod:1:EIO"}) {
        ScratchFolder model;
        ScratchFolder model_reports;
        write_file(model / "bad.txt", would_change);
        const RunResult normal = run_injected(plan, model_reports / "report", {"bad.txt"}, model.path());
        ASSERT_EQ(normal.standard_output.rfind("Runtime error ", 0), 0u) << plan;
        std::string named = "bad.txt: " + normal.standard_output;
        named.replace(named.size() - 2, 2, "\n");

        ScratchFolder folder;
        ScratchFolder reports;
        write_file(folder / "bad.txt", would_change);
        write_file(folder / "good.txt", normalised);
        const RunResult fix = run_injected(plan, reports / "report", {"--fix", "bad.txt", "good.txt"}, folder.path());
        EXPECT_EQ(fix.exit_status, 2) << plan;
        EXPECT_EQ(fix.standard_output, "") << plan;
        EXPECT_EQ(fix.standard_error, normal.standard_error.empty() ? named : "bad.txt:2: Line 2 too long\n" + named)
            << plan;
        EXPECT_EQ(read_file(folder / "bad.txt"), read_file(model / "bad.txt")) << plan;
        EXPECT_EQ(read_file(folder / "good.txt"), normalised) << plan;
    }
}

// A break or a termination request in one file's fix ends the whole run as it ends a normal run,
// and no later file is touched.
TEST(FixFaults, ABreakEndsTheWholeRun)
{
    const struct {
        const char* plan;
        int exit_status;
    } rows[] = {{"write@~ZELMOR~.TMP:1:SIGINT", 255}, {"write@~ZELMOR~.TMP:1:SIGTERM", 255}};
    for (const auto& row : rows) {
        ScratchFolder folder;
        ScratchFolder reports;
        write_file(folder / "bad.txt", would_change);
        write_file(folder / "later.txt", would_change);
        const RunResult fix =
            run_injected(row.plan, reports / "report", {"--fix", "bad.txt", "later.txt"}, folder.path());
        EXPECT_EQ(fix.exit_status, row.exit_status) << row.plan;
        EXPECT_EQ(fix.standard_output, "") << row.plan;
        EXPECT_EQ(read_file(folder / "bad.txt"), would_change) << row.plan;
        EXPECT_EQ(read_file(folder / "later.txt"), would_change) << row.plan;
    }
}

// Standard input that fails while it is read is not taken: the fix says so, writes nothing to
// standard output, and the check does the same.
TEST(FixFaults, AStandardInputThatFailsIsNotTaken)
{
    for (const char* word : {"--fix", "--check"}) {
        ScratchFolder folder;
        ScratchFolder reports;
        const RunResult run = run_injected("read@standard:1:EIO", reports / "report", {word, "-"}, folder.path());
        EXPECT_EQ(run.exit_status, 2) << word;
        EXPECT_EQ(run.standard_output, "") << word;
        EXPECT_EQ(run.standard_error, "-: Could not locate\n") << word;
        EXPECT_TRUE(folder_names(folder.path()).empty()) << word;
    }
}

}
