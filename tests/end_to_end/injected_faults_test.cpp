// Single host calls made to fail, be interrupted, or meet a signal, each at a chosen point of a
// run, and what the run must then leave and say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <sys/stat.h>

#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/stop_report_text.h"

namespace {

const std::string long_line(70, 'x');
const std::string input_text = "value   \r\n" + long_line + "\r\n[ 3 ]\r\n";
const std::string result_text = "value\r\n[3]\r\n";
const std::string temporary = "~ZELMOR~.TMP";

enum class Left : uint8_t { input, result };
enum class Temporary : uint8_t { absent, empty, result, untouched_leftover };

struct FaultRow {
    const char* name;
    const char* plan;
    int exit_status;
    const char* location;  // of the stop report; nullptr: no report
    Left left;
    Temporary temporary;
};

// Turns count among the calls on that target: the input is looked at first for a link, then looked
// at and opened twice (the existence test first), looked at once its turn comes, for its erase, and
// twice more to see that it is still what was read. The temporary file is made in the folder
// without a name; the folder is opened for reading only for its sync.
const FaultRow fault_rows[] = {
    // A caught signal interrupts a call on a slow file system: the call is made again.
    {"interrupted open", "openat@f.txt:2:EINTR", 0, nullptr, Left::result, Temporary::absent},
    {"interrupted look at the name", "fstatat@f.txt:2:EINTR", 0, nullptr, Left::result, Temporary::absent},
    {"interrupted lock", "flock:1:EINTR", 0, nullptr, Left::result, Temporary::absent},
    {"interrupted creation", "openat@folder:1:EINTR", 0, nullptr, Left::result, Temporary::absent},
    {"interrupted sync", "fsync:1:EINTR", 0, nullptr, Left::result, Temporary::absent},
    {"interrupted link", "linkat:1:EINTR", 0, nullptr, Left::result, Temporary::absent},
    {"interrupted rename", "renameat2:1:EINTR", 0, nullptr, Left::result, Temporary::absent},
    {"interrupted write", "write@~ZELMOR~.TMP:1:EINTR", 0, nullptr, Left::result, Temporary::absent},
    {"temporary file not made", "openat@folder:1:EACCES", 5, "0000:0138", Left::input, Temporary::absent},
    // Without /proc a file without a name could not be named: the named form is made instead.
    {"no /proc to name it by", "fstatat@proc:1:ENOENT", 0, nullptr, Left::result, Temporary::absent},
    {"a file without a name refused", "openat@folder:1:EOPNOTSUPP", 0, nullptr, Left::result, Temporary::absent},
    // What the rename did must survive a crash before the run may say so.
    {"folder not opened for its sync", "openat@folder:2:EACCES", 5, "0000:0307", Left::result, Temporary::absent},
    {"folder's sync fails", "fsync@folder:1:EIO", 160, "0000:0307", Left::result, Temporary::absent},
    // Without its turn at the file the run makes nothing.
    {"turn at the file not taken", "fcntl@f.txt:1:EBADF", 6, "0000:0138", Left::input, Temporary::absent},
    {"turn's lock refused", "flock@f.txt:1:ENOLCK", 5, "0000:0138", Left::input, Temporary::absent},
    // Closing a file that was only read writes nothing: a device failure there is a general one.
    {"input's close fails", "close@f.txt:2:EIO", 162, "0000:02C1", Left::input, Temporary::empty},
    // The input stays whole until the result replaces it in one step; a signal at the erase's last
    // call is acted on as the rename begins.
    {"termination request after the erase", "faccessat:1:SIGTERM", 255, nullptr, Left::input, Temporary::result},
    {"hang-up after the erase", "faccessat:1:SIGHUP", 255, nullptr, Left::input, Temporary::result},
    {"rename fails", "renameat2:1:EIO", 162, "0000:0307", Left::input, Temporary::result},
    {"name not given to the result", "linkat:1:EIO", 162, "0000:0307", Left::input, Temporary::result},
    {"erase cannot look at the input", "fstatat@f.txt:6:EIO", 162, "0000:02D5", Left::input, Temporary::result},
    {"erase: folder not writable", "faccessat:1:EACCES", 5, "0000:02D5", Left::input, Temporary::result},
    {"erase: read-only file system", "faccessat:1:EROFS", 150, "0000:02D5", Left::input, Temporary::result},
    // Owner and mode go onto the result before it is closed: a failure there leaves the input.
    {"mode of the result refused", "fchmod:1:EIO", 162, "0000:02E9", Left::input, Temporary::result},
    {"owner of the result not allowed", "fchown:1:EPERM", 0, nullptr, Left::result, Temporary::absent},
};

TEST(InjectedFaults, EachEndsAsItMust)
{
    for (const FaultRow& row : fault_rows) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        ScratchFolder reports;
        write_file(folder / "f.txt", input_text);
        RunResult run = run_injected(row.plan, reports / "report", {"f.txt"}, folder.path());
        EXPECT_NE(read_file(reports / "report").find("fired"), std::string::npos) << "the fault was never injected";
        EXPECT_EQ(run.exit_status, row.exit_status);
        EXPECT_EQ(run.standard_output, row.location == nullptr ? "" : stop_report(row.exit_status, row.location));
        EXPECT_EQ(read_file(folder / "f.txt"), row.left == Left::input ? input_text : result_text);
        const bool left = file_exists_at(folder / temporary);
        EXPECT_EQ(left, row.temporary != Temporary::absent);
        if (left && row.temporary == Temporary::result)
            EXPECT_EQ(read_file(folder / temporary), result_text);
        if (left && row.temporary == Temporary::empty)
            EXPECT_EQ(read_file(folder / temporary), "");
    }
}

// Only a name that is plainly absent counts as free: a look that fails is no licence to reuse
// what lies there.
TEST(InjectedFaults, FailedLookAtTheTemporaryNameStops)
{
    ScratchFolder folder;
    ScratchFolder reports;
    write_file(folder / "f.txt", input_text);
    write_file(folder / temporary, "old");
    chmod((folder / temporary).c_str(), 0444);
    RunResult run = run_injected("fstatat@~ZELMOR~.TMP:1:EIO", reports / "report", {"f.txt"}, folder.path());
    EXPECT_EQ(run.exit_status, 162);
    EXPECT_EQ(run.standard_output, stop_report(162, "0000:0138"));
    EXPECT_EQ(read_file(folder / "f.txt"), input_text);
    EXPECT_EQ(read_file(folder / temporary), "old");
}

// The result takes the input's mode before it replaces it; a read-only input's result stays
// writable under the temporary name, so that the next run may reuse it.
TEST(InjectedFaults, ResultTakesTheModeOfTheInputItReplaces)
{
    for (const mode_t mode : {0640, 0444}) {
        SCOPED_TRACE(mode);
        ScratchFolder folder;
        write_file(folder / "f.txt", input_text);
        chmod((folder / "f.txt").c_str(), mode);
        RunResult run = run_zelmor({"f.txt"}, folder.path());
        const std::string kept = mode == 0444 ? temporary : "f.txt";
        struct stat status {};
        ASSERT_EQ(lstat((folder / kept).c_str(), &status), 0);
        EXPECT_EQ(read_file(folder / kept), result_text);
        EXPECT_EQ(status.st_mode & 07777, mode == 0444 ? 0600u : mode);
        EXPECT_EQ(run.exit_status, mode == 0444 ? 5 : 0);
    }
}

// Signals once the vectors are given back change nothing: the report is written whole.
TEST(InjectedFaults, SignalDuringTheStopReportChangesNothing)
{
    for (const char* plan : {"write@standard:1:SIGTERM", "write@standard:5:SIGINT", "write@standard:9:SIGHUP"}) {
        SCOPED_TRACE(plan);
        ScratchFolder folder;
        ScratchFolder reports;
        write_file(folder / "f.txt", result_text);
        chmod((folder / "f.txt").c_str(), 0444);
        RunResult run = run_injected(plan, reports / "report", {"f.txt"}, folder.path());
        EXPECT_NE(read_file(reports / "report").find("fired"), std::string::npos);
        EXPECT_EQ(run.exit_status, 5);
        EXPECT_EQ(run.standard_output, stop_report(5, "0000:02D5"));
    }
}

// A break reaches a log as "^C" on a line of its own, after the warning it followed.
TEST(InjectedFaults, BreakIsInTheLog)
{
    struct BreakRow {
        std::string input;
        std::string log;
        std::string left;
    };
    const BreakRow rows[] = {
        {input_text, "Line 2 too long\n^C\n", input_text},
        {result_text, "^C\n", result_text},  // no warning follows: the run ends, then the break
    };
    for (const BreakRow& row : rows) {
        ScratchFolder folder;
        ScratchFolder reports;
        write_file(folder / "f.txt", row.input);
        RunResult run = run_injected("read@f.txt:1:SIGINT", reports / "report", {"f.txt"}, folder.path());
        EXPECT_EQ(run.exit_status, 255);
        EXPECT_EQ(run.standard_error, row.log);
        EXPECT_EQ(read_file(folder / "f.txt"), row.left);
    }
}

}

namespace {

// Lines of a kept setting with blanks to strip, numbered so that no two blocks look alike.
std::string kept_lines(size_t count, std::string& result)
{
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        const std::string value = "setting" + std::to_string(i) + "=" + std::string(i % 40, 'v');
        text += value + "   \r\n";
        result += value + "\r\n";
    }
    return text;
}

}

// A stop in the middle of a long pass leaves exactly the whole 128-byte blocks of the result made
// so far, however many went to the host without a call of their own.
TEST(InjectedFaults, StopInALongPassLeavesTheWholeBlocksMadeSoFar)
{
    struct StopRow {
        const char* name;
        const char* plan;
        int exit_status;
        const char* location;
    };
    const StopRow rows[] = {
        {"the third read fails", "read@f.txt:3:EIO", 161, "0000:019A"},
        {"a break, shown after the first warning", "read@f.txt:1:SIGINT", 255, nullptr},
    };
    constexpr size_t host_read = 256 * 1024;
    for (const StopRow& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        ScratchFolder reports;
        std::string result;
        std::string input = kept_lines(30000, result);
        const bool read_fails = row.location != nullptr;
        // The result made before the stop: of the lines ended within the first two reads, or of
        // those before the warning.
        std::string made = result;
        if (read_fails) {
            const size_t ended = input.rfind('\n', 2 * host_read - 1) + 1;
            made.clear();
            kept_lines(static_cast<size_t>(
                           std::count(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(ended), '\n')),
                       made);
        } else {
            const std::string lines = input;
            input.append(long_line).append("\r\n").append(lines);
        }
        ASSERT_GT(made.size(), host_read) << "the result fills more than one of the host's buffers";
        write_file(folder / "f.txt", input);
        RunResult run = run_injected(row.plan, reports / "report", {"f.txt"}, folder.path());
        EXPECT_EQ(run.exit_status, row.exit_status);
        EXPECT_EQ(run.standard_output, row.location == nullptr ? "" : stop_report(row.exit_status, row.location));
        EXPECT_EQ(read_file(folder / "f.txt"), input);
        EXPECT_EQ(read_file(folder / temporary), made.substr(0, made.size() / 128 * 128));
    }
}
