// Standard error as a log that is no terminal: whole lines, in the program's order, also when
// several runs share it.
#include <gtest/gtest.h>

#include <sstream>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>

#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/stop_report_text.h"

namespace {

const std::string long_line(70, 'x');

std::string long_lines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += long_line + "\r\n";
    return text;
}

// Two runs on files of their own folders write one pipe at once, as under xargs -P or make -j.
TEST(Log, RunsSharingStandardErrorNeverTearALine)
{
    constexpr int warnings_each = 20000;
    ScratchFolder folder;
    for (const char* part : {"one", "two"}) {
        ASSERT_EQ(system(("mkdir " + folder / part).c_str()), 0);
        write_file(folder / part + "/f.txt", long_lines(warnings_each));
    }
    RunResult run = run_script("{ \"$1\" one/f.txt & \"$1\" two/f.txt & wait; } 2>&1", folder.path());
    ASSERT_EQ(run.exit_status, 0);
    std::istringstream lines(run.standard_output);
    int whole = 0;
    int torn = 0;
    for (std::string line; std::getline(lines, line);) {
        const bool is_warning = line.rfind("Line ", 0) == 0 && line.size() > 14 &&
                                line.compare(line.size() - 9, 9, " too long") == 0 &&
                                line.find("Line", 1) == std::string::npos;
        ++(is_warning ? whole : torn);
    }
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(whole, 2 * warnings_each);
}

// Lines held back for one write still come before the stop report that follows them.
TEST(Log, WarningsComeBeforeTheStopReport)
{
    ScratchFolder folder;
    write_file(folder / "f.txt", long_lines(3));
    chmod((folder / "f.txt").c_str(), 0444);
    RunResult run = run_script("\"$1\" f.txt 2>&1", folder.path());
    EXPECT_EQ(run.exit_status, 5);
    EXPECT_EQ(run.standard_output, "Line 1 too long\nLine 2 too long\nLine 3 too long\n" + stop_report(5, "0000:02D5"));
}

}
