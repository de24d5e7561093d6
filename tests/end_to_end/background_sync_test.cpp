// A file large enough that its data is synced in the background while the pass goes on: the
// result is the whole result, and a termination request in the middle still ends the run as it
// would without the helper thread that does it.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/tmux_terminal.h"

namespace {

// The helper starts with the first megabyte of the result; a result past it by one host buffer
// has been written after the start.
constexpr off_t helper_started = (1024 + 64) * 1024;
constexpr int input_lines = 2000000;
constexpr int log_pipe_size = 1024 * 1024;

std::string large_input()
{
    std::string text;
    for (int i = 0; i < input_lines; ++i)
        text += "line " + std::to_string(i) + (i % 25 == 0 ? std::string(70, 'x') : "") + "\r\n";
    return text;
}

off_t size_of(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

int thread_count(pid_t pid)
{
    int count = 0;
    DIR* tasks = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
    if (tasks == nullptr)
        return -1;
    while (const dirent* entry = readdir(tasks))
        count += entry->d_name[0] != '.';
    closedir(tasks);
    return count;
}

// The log goes to a pipe that is read only at the end: once it is full the pass waits, so it is
// caught in its middle however loaded the machine is.
TEST(BackgroundSync, TerminationDuringALargePassEndsTheRunAsEver)
{
    ScratchFolder folder;
    const std::string input = large_input();
    write_file(folder / "f.txt", input);
    int log[2];
    ASSERT_EQ(pipe(log), 0);
    fcntl(log[1], F_SETPIPE_SZ, log_pipe_size);  // a smaller pipe only stops the pass sooner
    const pid_t pid = start_child([&] {
        const int quiet = open("/dev/null", O_RDWR);
        dup2(quiet, 0);
        dup2(quiet, 1);
        dup2(log[1], 2);
        close(log[0]);
        if (chdir(folder.path().c_str()) == 0)
            execl(ZELMOR_BINARY, ZELMOR_BINARY, "f.txt", static_cast<char*>(nullptr));
    });
    close(log[1]);
    for (int waited = 0; waited < 60000000 && unnamed_file_size(pid) < static_cast<long long>(helper_started);
         waited += 1000)
        usleep(1000);
    stop_process(pid);
    EXPECT_GE(unnamed_file_size(pid), static_cast<long long>(helper_started));
    EXPECT_EQ(thread_count(pid), 4) << "the helpers that write, sync and give up the read cache in the background run";
    kill(pid, SIGTERM);
    EXPECT_TRUE(signal_pending(pid, SIGTERM));
    continue_process(pid);
    read_to_end(log[0]);
    const ChildEnd end = wait_for_child(pid);
    ASSERT_NE(end.exit_status, -1);
    EXPECT_EQ(end.exit_status, 255);
    EXPECT_TRUE(read_file(folder / "f.txt") == input) << "input changed";
    EXPECT_TRUE(file_exists_at(folder / "~ZELMOR~.TMP"));
}

TEST(BackgroundSync, ALargeFileGetsItsWholeResult)
{
    ScratchFolder folder;
    const std::string input = large_input();
    write_file(folder / "f.txt", input);
    const RunResult run = run_zelmor({"f.txt"}, folder.path());
    EXPECT_EQ(run.exit_status, 0);
    std::string expected;
    for (int i = 0; i < input_lines; ++i)
        if (i % 25 != 0)
            expected += "line " + std::to_string(i) + "\r\n";
    EXPECT_TRUE(read_file(folder / "f.txt") == expected);
    EXPECT_EQ(std::count(run.standard_error.begin(), run.standard_error.end(), '\n'), input_lines / 25);
}

}

namespace {

// How many of the first bytes of a file lie in the host's cache, by the pages mapped over them.
size_t cached_pages(const std::string& path, size_t bytes)
{
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return 0;
    void* mapped = mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (mapped == MAP_FAILED)
        return 0;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((bytes + page - 1) / page);
    size_t count = 0;
    if (mincore(mapped, bytes, resident.data()) == 0)
        count = static_cast<size_t>(
            std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return (r & 1) != 0; }));
    munmap(mapped, bytes);
    return count;
}

// A folder whose files' cache is apart from their storage: a tmpfs keeps its files in the cache
// (as TMPDIR may be on a build machine). Empty when there is none.
std::string folder_with_a_cache()
{
    const char* tmpdir = getenv("TMPDIR");
    for (const char* base : {tmpdir, "/var/tmp", "/tmp"}) {
        struct statfs status;
        if (base != nullptr && statfs(base, &status) == 0 && status.f_type != TMPFS_MAGIC && access(base, W_OK) == 0)
            return base;
    }
    return "";
}

}

// The input's cache is given up behind a run that replaces it, whose bytes it copied out as it
// read them; a file only checked keeps its cache.
TEST(BackgroundSync, CacheOfTheInputIsGivenUpOnlyWhereItIsReplaced)
{
    const std::string base = folder_with_a_cache();
    if (base.empty())
        GTEST_SKIP() << "TMPDIR, /var/tmp and /tmp are all on tmpfs, which keeps no cache apart";
    ScratchFolder folder(base);
    ScratchFolder reports;
    const std::string input = large_input();
    write_file(folder / "f.txt", input);
    // Written out, as a file is that waits to be normalised: a page still to be written is kept.
    const int written = open((folder / "f.txt").c_str(), O_RDONLY);
    ASSERT_EQ(fsync(written), 0);
    close(written);
    constexpr size_t looked_at = 512 * 1024;
    const size_t pages = looked_at / static_cast<size_t>(sysconf(_SC_PAGESIZE));
    RunResult check = run_zelmor({"--check", "f.txt"}, folder.path());
    EXPECT_EQ(check.exit_status, 1);
    EXPECT_EQ(cached_pages(folder / "f.txt", looked_at), pages) << "a check gave up the cache";
    // Stopped by a failed read long after the first megabyte: the input stays, its cache given up.
    RunResult run = run_injected("read@f.txt:40:EIO", reports / "report", {"f.txt"}, folder.path());
    EXPECT_EQ(run.exit_status, 161);
    EXPECT_EQ(cached_pages(folder / "f.txt", looked_at), 0u) << "the cache read is kept";
    EXPECT_TRUE(read_file(folder / "f.txt") == input) << "input changed";
}
