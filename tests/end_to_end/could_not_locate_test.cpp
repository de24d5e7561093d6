/*
 * Runs the program on names it does not accept as an input file and checks the "Could not locate"
 * message, the exit status and that the folder is left as it was. A table covers the kinds of
 * name, each tried in a freshly filled folder. Two further tests cover what a table row cannot
 * show: a writer waiting on a FIFO stays blocked, and an interrupt during the lookup takes effect
 * after the message, with status 255 in place of 0.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/run_program.h"
#include "support/scratch_folder.h"

namespace {

std::string repeated(const std::string& part, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

struct LocateRow {
    const char* name;
    std::vector<std::string> arguments;
    // Empty for a missing or empty argument: the message then ends in its blank, just before the
    // line end.
    std::string shown;  // what follows "Could not locate "
};

// The long name is 124 times "./" plus 9 characters, 257 in all, so it is refused for its length
// though the path resolves.
const LocateRow locate_rows[] = {
    {"no argument", {}, ""},
    {"empty argument", {""}, ""},
    {"ends in a backslash, though that file exists", {"notes.txt\\"}, "notes.txt\\"},
    {"ends in a slash", {"sub/"}, "sub/"},
    {"a directory", {"sub"}, "sub"},
    {"a missing file", {"missing.txt"}, "missing.txt"},
    {"a missing directory on the path", {"nowhere/notes.txt"}, "nowhere/notes.txt"},
    {"quotes belong to the name", {"\"notes.txt\""}, "\"notes.txt\""},
    {"a tab belongs to the name", {"\tnotes.txt"}, "\tnotes.txt"},
    {"over 255 characters, though it names an existing file",
     {repeated("./", 124) + "notes.txt"},
     repeated("./", 124) + "notes.txt"},
    {"a FIFO", {"pipe"}, "pipe"},
    {"a character device", {"/dev/null"}, "/dev/null"},
    {"a link that leads nowhere", {"dangling"}, "dangling"},
    {"a link to a directory", {"link-to-sub"}, "link-to-sub"},
    {"a link to a FIFO", {"link-to-pipe"}, "link-to-pipe"},
    {"a link down a path longer than any name", {"deep-dangling"}, "deep-dangling"},
};

TEST(CouldNotLocate, NamesTheArgumentTouchesNothingAndEndsWithZero)
{
    for (const LocateRow& row : locate_rows) {
        ScratchFolder folder;
        // The trailing blanks are what a normal run would cut, so unchanged bytes show that the
        // file was not processed.
        write_file(folder / "notes.txt", "keep   \r\n");
        write_file(folder / "notes.txt\\", "keep   \r\n");
        ASSERT_EQ(mkdir((folder / "sub").c_str(), 0755), 0);
        ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0644), 0);
        ASSERT_EQ(symlink("missing.txt", (folder / "dangling").c_str()), 0);
        ASSERT_EQ(symlink("sub", (folder / "link-to-sub").c_str()), 0);
        ASSERT_EQ(symlink("pipe", (folder / "link-to-pipe").c_str()), 0);
        // The target has 60 * 7 + 11 = 431 characters; sub exists, so the lookup gets through
        // every "sub/../" and fails at missing.txt.
        ASSERT_EQ(symlink((repeated("sub/../", 60) + "missing.txt").c_str(), (folder / "deep-dangling").c_str()), 0);
        // Taken after the set-up, so any file the run adds or removes shows as a difference.
        const std::vector<std::string> names_before = folder_names(folder.path());

        RunResult run = run_zelmor(row.arguments, folder.path());
        EXPECT_EQ(run.exit_status, 0) << row.name;
        EXPECT_EQ(run.standard_error, "Could not locate " + row.shown + "\n") << row.name;
        EXPECT_EQ(run.standard_output, "") << row.name;
        EXPECT_EQ(folder_names(folder.path()), names_before) << row.name;
        EXPECT_EQ(read_file(folder / "notes.txt"), "keep   \r\n") << row.name;
        EXPECT_TRUE(folder_names(folder / "sub").empty()) << row.name;
    }
}

// Opening a FIFO has an effect of its own: it would let a writer waiting at the other end go on.
TEST(CouldNotLocate, FifoIsNeverOpened)
{
    ScratchFolder folder;
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0644), 0);
    pid_t writer = fork();
    if (writer == 0) {
        int fd = open((folder / "pipe").c_str(), O_WRONLY);  // waits for a reader
        _exit(fd >= 0 ? 0 : 1);
    }
    RunResult run = run_zelmor({"pipe"}, folder.path());
    EXPECT_EQ(run.standard_error, "Could not locate pipe\n");
    // Gives a writer that was let through time to exit before it is looked at.
    usleep(100 * 1000);
    int status = 0;
    // With WNOHANG, 0 means that the child is still running, here still blocked in its open.
    EXPECT_EQ(waitpid(writer, &status, WNOHANG), 0) << "the writer was let through";
    kill(writer, SIGKILL);
    waitpid(writer, &status, 0);
}

// A break that comes while the name is looked for is acted on after the whole message line.
TEST(CouldNotLocate, BreakComesAfterTheWholeMessage)
{
    struct Row {
        const char* name;
        const char* plan;
        std::string word;
    };
    const Row rows[] = {
        {"a missing file", "fstatat:1:SIGINT", "missing.txt"},
        {"a directory", "fstatat:1:SIGINT", "sub"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        ScratchFolder reports;
        ASSERT_EQ(mkdir((folder / "sub").c_str(), 0755), 0);
        const RunResult run = run_injected(row.plan, reports / "report", {row.word}, folder.path());
        // Shows that the planned signal was really sent during the run.
        EXPECT_NE(read_file(reports / "report").find("fired"), std::string::npos);
        EXPECT_EQ(run.exit_status, 255);
        // rfind from position 0 tests for a prefix: the full message line, then ^C, whatever
        // follows.
        EXPECT_EQ(run.standard_error.rfind("Could not locate " + row.word + "\n^C", 0), 0u) << run.standard_error;
    }
}

}
