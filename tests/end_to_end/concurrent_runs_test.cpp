// Runs side by side in one folder: a run on another file finishes as if it were alone while one
// stands still anywhere before its rename, and runs on one file all succeed, in turn, and lose
// nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/paused_run.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"

namespace {

// One line for each kind of change a run makes: the comment is dropped, trailing blanks are cut,
// the 70-character line goes, and "[ 3 ]" closes up to "[3]".
const std::string input_text = "! comment\r\nvalue   \r\n" + std::string(70, 'x') + "\r\n[ 3 ]\r\n";
// A further run must leave this text as it is, since the second test compares with it after 64
// runs in turn.
const std::string result_text = "value\r\n[3]\r\n";

User this_user()
{
    return User{getuid(), getgid(), {}};
}

TEST(ConcurrentRuns, RunBesideAStoppedOneFinishesAsIfAlone)
{
    struct Row {
        const char* name;
        // A call, optionally narrowed by @ to what it acts on, then a number and the signal that
        // stops the run there.
        const char* plan;
    };
    const Row rows[] = {
        {"stopped as it makes its temporary file", "openat@folder:1:SIGSTOP"},
        {"stopped as it writes the result", "write@~ZELMOR~.TMP:1:SIGSTOP"},
        {"stopped in the sync of its result, as on a slow disk", "fsync@~ZELMOR~.TMP:1:SIGSTOP"},
        {"stopped at the erase", "faccessat:1:SIGSTOP"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        // Kept apart from the runs' folder, so that the closing list of names there holds just the
        // two inputs.
        ScratchFolder outputs;
        write_file(folder / "a.txt", input_text);
        write_file(folder / "b.txt", input_text);
        PausedRun stopped(this_user(), row.plan, "a.txt", folder.path(), outputs.path());
        ASSERT_TRUE(stopped.paused());
        const RunResult beside = run_zelmor({"b.txt"}, folder.path());
        EXPECT_EQ(beside.exit_status, 0) << beside.standard_output;
        EXPECT_EQ(read_file(folder / "b.txt"), result_text);
        // The stopped run has not reached its rename, so a.txt must still hold its input after the
        // other run has finished.
        EXPECT_EQ(read_file(folder / "a.txt"), input_text);
        const RunResult continued = stopped.finish();
        EXPECT_EQ(continued.exit_status, 0) << continued.standard_output;
        EXPECT_EQ(read_file(folder / "a.txt"), result_text);
        EXPECT_EQ(folder_names(folder.path()), (std::vector<std::string>{"a.txt", "b.txt"}));
    }
}

// Each run waits for the one before to be done with the file, then reads what it left.
TEST(ConcurrentRuns, RunsOnOneFileAllSucceedAndLoseNothing)
{
    constexpr int runs = 64;
    constexpr int bursts = 20;
    // How far the runs overlap varies with timing, so the burst is repeated, each time on a fresh
    // file.
    for (int burst = 0; burst < bursts; ++burst) {
        SCOPED_TRACE("burst " + std::to_string(burst));
        ScratchFolder folder;
        write_file(folder / "f.txt", input_text);
        std::vector<pid_t> children;
        children.reserve(runs);
        for (int i = 0; i < runs; ++i) {
            // All 64 are started before the first is waited for; waiting inside this loop would
            // run them one by one.
            children.push_back(start_child([&] {
                const int quiet = open("/dev/null", O_RDWR);
                dup2(quiet, 0);
                dup2(quiet, 1);
                dup2(quiet, 2);
                if (chdir(folder.path().c_str()) == 0)
                    execl(ZELMOR_BINARY, ZELMOR_BINARY, "f.txt", static_cast<char*>(nullptr));
            }));
        }
        int failed = 0;
        // Every child is waited for, failed or not, so the file and folder are read after the last
        // run has ended.
        for (const pid_t child : children)
            failed += wait_for_child(child).exit_status == 0 ? 0 : 1;
        EXPECT_EQ(failed, 0) << "of " << runs << " runs on one file";
        EXPECT_EQ(read_file(folder / "f.txt"), result_text);
        EXPECT_EQ(folder_names(folder.path()), std::vector<std::string>{"f.txt"});
    }
}

}
