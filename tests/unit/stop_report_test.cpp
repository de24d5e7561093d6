/*
 * Checks the one-line runtime error report and the exit status of a stopped program. Since
 * stopping ends the process, each case runs in a child whose standard output goes to a scratch
 * file, read back by the parent once the child has ended. The report's formatting is tested
 * directly first, then the step locations, and finally both together through stop_program.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>

#include "normaliser/stop.h"
#include "platform/dos_services.h"
#include "support/child_process.h"
#include "support/scratch_folder.h"

namespace {

// Runs a piece of the program in a child process whose standard output is a file, and gives what
// the child wrote there and its exit status.
template<typename Body>
std::pair<std::string, int> run_with_output_to_file(const ScratchFolder& folder, Body body)
{
    const std::string path = folder / "stdout.txt";
    const pid_t child = start_child([&] {
        // Truncation keeps the output of an earlier run in the same folder out of this one.
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDOUT_FILENO);
        close(fd);
        body();
        // Reached only when the body returns, so status 0 there means it did not end the process
        // itself.
        _exit(0);
    });
    // The wait comes before the read, so the file is complete by then.
    const ChildEnd end = wait_for_child(child);
    return {read_file(path), end.exit_status};
}

struct ReportRow {
    uint16_t code;
    CodeLocation location;
    const char* report;
};

// Code 261 is expected as 005, its low byte (261 - 256), and the location as four upper-case hex
// digits on each side.
const ReportRow report_rows[] = {
    {5, {0x0000, 0x0112}, "Runtime error 005 at 0000:0112.\r\n"},
    {101, {0x1234, 0xABCD}, "Runtime error 101 at 1234:ABCD.\r\n"},
    {255, {0xFFFF, 0x00EF}, "Runtime error 255 at FFFF:00EF.\r\n"},
    {261, {0x0A0B, 0xC0D0}, "Runtime error 005 at 0A0B:C0D0.\r\n"},
    {0, {0, 0}, "Runtime error 000 at 0000:0000.\r\n"},
};

TEST(StopReport, IsOneLineWithThreeDigitsAndTheLocation)
{
    ScratchFolder folder;
    for (const ReportRow& row : report_rows) {
        auto [output, status] = run_with_output_to_file(
            folder, [&] { put_stop_report(row.code, row.location, dos::direct_console_output); });
        EXPECT_EQ(output, row.report) << "code " << row.code;
        EXPECT_EQ(status, 0) << "code " << row.code;
    }
}

TEST(StopReport, TwelveCheckedStepsHaveDistinctFixedLocations)
{
    std::set<std::pair<uint16_t, uint16_t>> seen;
    // The value of none serves as the upper bound, so steps are taken to be numbered from 0 up to
    // it.
    for (uint8_t step = 0; step < static_cast<uint8_t>(CheckedStep::none); ++step) {
        CodeLocation location = location_of(static_cast<CheckedStep>(step));
        seen.insert({location.segment, location.offset});
    }
    // The set drops duplicates, so two steps sharing a location would make the count fall short.
    EXPECT_EQ(seen.size(), 12u);
}

TEST(StopReport, FailureStopEndsWithTheCodeAndItsReport)
{
    ScratchFolder folder;
    auto [output, status] = run_with_output_to_file(folder, [] { stop_program(101, CheckedStep::close_temporary); });
    EXPECT_EQ(output, "Runtime error 101 at 0000:02E9.\r\n");
    EXPECT_EQ(status, 101);

    auto [normal_output, normal_status] = run_with_output_to_file(folder, [] { stop_program(0, CheckedStep::none); });
    EXPECT_EQ(normal_output, "");
    EXPECT_EQ(normal_status, 0);
}

}
