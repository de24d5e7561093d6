// The interrupt key and termination requests with real signals in a real terminal, each given to
// the program while it is stopped in its pass (after the first line's warning, long before the
// last line), so the moment is always the same.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/scratch_folder.h"
#include "support/tmux_terminal.h"

namespace {

// Enough lines that the pass is still running long after it has been caught at its start.
constexpr int pass_lines = 3000000;
const std::string long_line(70, 'x');
const char* const temporary = "~ZELMOR~.TMP";

// Waits until the program's temporary file, which has no name until the rename, has received its
// first data: the first block of the result, which comes after the first line's warning has been
// shown and long before the pass ends.
bool wait_for_first_data(pid_t pid)
{
    for (int waited = 0; waited < 30000; ++waited) {
        if (unnamed_file_size(pid) > 0)
            return true;
        usleep(1000);
    }
    return false;
}

enum class Warnings : uint8_t { first_and_last_line, first_line_only };

// Lines with trailing blanks (so a replaced file differs from the input), the first line too
// long, and the last one too when asked.
std::string pass_input(Warnings warnings)
{
    std::string text = long_line + "\r\n";
    for (int i = 0; i < pass_lines; ++i)
        text += "x \r\n";
    if (warnings == Warnings::first_and_last_line)
        text += long_line + "\r\n";
    return text;
}

std::string replaced_input(Warnings warnings)
{
    std::string text;
    for (int i = 0; i < pass_lines; ++i)
        text += "x\r\n";
    (void)warnings;
    return text;
}

const std::string last_warning = "Line " + std::to_string(pass_lines + 2) + " too long";

enum class Event : uint8_t { interrupt_key, termination_request, none };

struct BreakCase {
    const char* name;
    Warnings warnings;
    std::string typed_ahead;
    Event event;
    int exit_status;
    std::vector<std::string> top_rows;  // every other row is empty
    int cursor_row;
    bool input_replaced;
    std::string keys_left;
};

std::vector<BreakCase> break_cases()
{
    return {
        {"interrupt key, an over-long line still to come, keys typed ahead",
         Warnings::first_and_last_line,
         "abc",
         Event::interrupt_key,
         255,
         {"Line 1 too long", last_warning, "^C"},
         3,
         false,
         ""},
        {"interrupt key, no warning to come",
         Warnings::first_line_only,
         "",
         Event::interrupt_key,
         255,
         {"Line 1 too long", "^C"},
         2,
         true,
         ""},
        {"interrupt key, no warning to come, keys typed ahead",
         Warnings::first_line_only,
         "ls -l",
         Event::interrupt_key,
         255,
         {"Line 1 too long", "^C"},
         2,
         true,
         ""},
        {"keys typed ahead are kept for the shell after a normal end",
         Warnings::first_and_last_line,
         "echo kept",
         Event::none,
         0,
         {"Line 1 too long", last_warning},
         2,
         true,
         "echo kept"},
        {"termination request during the pass",
         Warnings::first_and_last_line,
         "",
         Event::termination_request,
         255,
         {"Line 1 too long"},
         1,
         false,
         ""},
    };
}

TEST(BreakKeys, ActAtTheirPointsWithNothingEchoedOrLost)
{
    if (!TmuxTerminal::available())
        GTEST_SKIP() << "tmux is not installed: the terminal tests need it (scripts/packages)";
    for (const BreakCase& break_case : break_cases()) {
        SCOPED_TRACE(break_case.name);
        ScratchFolder folder;
        const std::string input = pass_input(break_case.warnings);
        write_file(folder / "f.txt", input);
        TmuxTerminal terminal(80, 25);
        terminal.start_zelmor({"f.txt"}, folder.path());
        const pid_t pid = terminal.program_pid();
        ASSERT_TRUE(wait_for_first_data(pid)) << "the pass never began";
        stop_process(pid);
        ASSERT_EQ(read_file(folder / "f.txt").size(), input.size()) << "the pass ended before it was stopped";
        if (!break_case.typed_ahead.empty())
            terminal.type_keys(break_case.typed_ahead, break_case.typed_ahead.size());
        if (break_case.event == Event::interrupt_key)
            terminal.press_interrupt_key();
        if (break_case.event == Event::termination_request) {
            kill(pid, SIGTERM);
            EXPECT_TRUE(signal_pending(pid, SIGTERM));
        }
        continue_process(pid);
        TerminalRun run = terminal.finish();

        EXPECT_EQ(run.exit_status, break_case.exit_status);
        std::vector<std::string> expected = break_case.top_rows;
        expected.resize(25);
        EXPECT_EQ(run.rows, expected);
        EXPECT_EQ(run.cursor_row, break_case.cursor_row);
        EXPECT_EQ(run.cursor_column, 0);
        EXPECT_EQ(run.keys_left, break_case.keys_left);
        if (break_case.input_replaced) {
            EXPECT_TRUE(read_file(folder / "f.txt") == replaced_input(break_case.warnings)) << "input not replaced";
            EXPECT_FALSE(file_exists_at(folder / temporary));
        } else {
            EXPECT_TRUE(read_file(folder / "f.txt") == input) << "input changed";
            EXPECT_TRUE(file_exists_at(folder / temporary));
        }
    }
}

}
