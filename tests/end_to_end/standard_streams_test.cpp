// The standard streams as a daemon, a cron job or a pipeline leaves them: closed, or leading to a
// reader that has gone.
#include <gtest/gtest.h>

#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "support/child_process.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"

namespace {

const std::string input_text = std::string(70, 'x') + "\r\nkeep   \r\n";
const std::string result_text = "keep\r\n";

// Files the program opens must not take the places of closed standard streams: its warnings
// would land in them.
TEST(StandardStreams, ClosedOnesAreOpenedOnNothing)
{
    for (const char* closing : {"<&- >&- 2>&-", "2>&-", ">&- 2>&-"}) {
        SCOPED_TRACE(closing);
        ScratchFolder folder;
        write_file(folder / "f.txt", input_text);
        RunResult run = run_script(std::string("\"$1\" f.txt ") + closing, folder.path());
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(read_file(folder / "f.txt"), result_text);
        EXPECT_EQ(folder_names(folder.path()), std::vector<std::string>{"f.txt"});
    }
}

// Both output streams lead to a pipe whose reader has gone before the program starts.
int run_with_gone_reader(const std::string& folder)
{
    int ends[2];
    if (pipe(ends) != 0)
        return -2;
    close(ends[0]);
    const pid_t child = start_child([&] {
        signal(SIGPIPE, SIG_DFL);
        dup2(ends[1], STDOUT_FILENO);
        dup2(ends[1], STDERR_FILENO);
        close(ends[1]);
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        alarm(30);
        execl(ZELMOR_BINARY, ZELMOR_BINARY, "f.txt", static_cast<char*>(nullptr));
    });
    close(ends[1]);
    const ChildEnd end = wait_for_child(child);
    return end.killed_by != 0 ? -end.killed_by : end.exit_status;
}

// Console output never fails: what a gone reader cannot take is lost, the run goes on to its end
// and its status is its own.
TEST(StandardStreams, ReaderThatHasGoneLosesTheOutputNotTheRun)
{
    {
        ScratchFolder folder;
        write_file(folder / "f.txt", input_text);
        EXPECT_EQ(run_with_gone_reader(folder.path()), 0);
        EXPECT_EQ(read_file(folder / "f.txt"), result_text);
        EXPECT_EQ(folder_names(folder.path()), std::vector<std::string>{"f.txt"});
    }
    {
        ScratchFolder folder;
        write_file(folder / "f.txt", input_text);
        chmod((folder / "f.txt").c_str(), 0444);
        EXPECT_EQ(run_with_gone_reader(folder.path()), 5) << "the report to a gone reader";
        EXPECT_EQ(read_file(folder / "f.txt"), input_text);
    }
}

}
