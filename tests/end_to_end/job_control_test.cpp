// The shell's job control over a run that shows its screen: stopped, continued in the foreground
// or the background, or quit, the run leaves the terminal as the shell had it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_folder.h"
#include "support/tmux_terminal.h"
#include "support/warning_text.h"

namespace {

// A warning for every other line, and each read of the file slowed, so that the run is still
// drawing warnings long after its first one has been seen, however fast the machine.
constexpr int line_pairs = 100000;
const std::string slowed_reads = "read@jobs.txt:1:slow";
constexpr int stopped_status = 128 + 20;  // SIGTSTP
constexpr int quit_status = 128 + 3;      // SIGQUIT
const std::string long_line(70, 'x');

std::string job_input()
{
    std::string text;
    for (int i = 0; i < line_pairs; ++i)
        text += long_line + "\r\nkeep  \r\n";
    return text;
}

std::string job_result()
{
    std::string text;
    for (int i = 0; i < line_pairs; ++i)
        text += "keep\r\n";
    return text;
}

// A line of 100 characters, written with the terminal's own wrap: cut at column 80 if autowrap
// was left off.
void expect_long_line_wraps(TmuxTerminal& terminal)
{
    EXPECT_EQ(terminal.run_line("printf '%0100d\\n' 0"), 0);
    const std::vector<std::string> rows = terminal.screen();
    bool wrapped = false;
    for (size_t i = 0; i + 1 < rows.size(); ++i)
        wrapped = wrapped || (rows[i] == std::string(80, '0') && rows[i + 1] == std::string(20, '0'));
    EXPECT_TRUE(wrapped) << "the long line did not wrap";
}

class JobControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!TmuxTerminal::available())
            GTEST_SKIP() << "tmux is not installed: the terminal tests need it (scripts/packages)";
        write_file(folder / "jobs.txt", job_input());
        terminal.start_shell(folder.path());
        terminal.wait_for_prompt();
        terminal.run_line("ulimit -c 0; stty tostop; stty -a > before.txt");
    }

    // Starts the run and waits until it is drawing its warnings.
    void start_run()
    {
        terminal.type(std::string(ZELMOR_INJECTION_BINARY) + " " + slowed_reads + " report.txt jobs.txt");
        terminal.press("Enter");
        ASSERT_TRUE(terminal.wait_for_text("too long")) << "the run showed no warning";
    }

    // The last warnings, one a row, with the cursor's row under them.
    void expect_last_warnings_shown()
    {
        const std::vector<std::string> rows = terminal.screen();
        for (int row = 0; row < 23; ++row)
            EXPECT_EQ(rows[static_cast<size_t>(row)], too_long_warning(2 * line_pairs - 1 - 2 * (22 - row)));
    }

    void expect_settings_as_before(const std::string& name)
    {
        EXPECT_EQ(terminal.run_line("stty -a > " + name), 0);
        EXPECT_EQ(read_file(folder / name), read_file(folder / "before.txt")) << name;
    }

    ScratchFolder folder;
    TmuxTerminal terminal{80, 24};
};

// Stopped, the terminal is the shell's as before; continued, the run draws its whole screen again
// and ends as it would have.
TEST_F(JobControl, StopThenForegroundGivesTheTerminalBackAndRedraws)
{
    start_run();
    terminal.press("C-z");
    EXPECT_EQ(terminal.wait_for_prompt(), stopped_status);
    expect_settings_as_before("stopped.txt");
    expect_long_line_wraps(terminal);
    EXPECT_EQ(terminal.run_line("fg"), 0);
    expect_last_warnings_shown();
    EXPECT_EQ(read_file(folder / "jobs.txt"), job_result());
    expect_settings_as_before("after.txt");
}

// Continued in the background (where touching the terminal would stop it again, with tostop
// set), the run goes on to its end.
TEST_F(JobControl, StopThenBackgroundRunsToTheEnd)
{
    start_run();
    terminal.press("C-z");
    EXPECT_EQ(terminal.wait_for_prompt(), stopped_status);
    EXPECT_EQ(terminal.run_line("bg"), 0);
    EXPECT_EQ(terminal.run_line("wait %1"), 0);
    EXPECT_EQ(read_file(folder / "jobs.txt"), job_result());
    for (const std::string& row : terminal.history())
        EXPECT_EQ(row.find("tty output"), std::string::npos) << row;
    for (const std::string& row : terminal.screen())
        EXPECT_EQ(row.find("tty output"), std::string::npos) << row;
    expect_settings_as_before("after.txt");
    expect_long_line_wraps(terminal);
}

// Where no screen is shown (TERM is dumb), a run stopped amid its lines holds no lock on the
// terminal while it is stopped; continued, it shows each warning once and in its order.
TEST_F(JobControl, StopAmidLinesLeavesTheTerminalFree)
{
    terminal.type("TERM=dumb " + std::string(ZELMOR_INJECTION_BINARY) + " " + slowed_reads + " report.txt jobs.txt");
    terminal.press("Enter");
    ASSERT_TRUE(terminal.wait_for_text("too long")) << "the run showed no warning";
    terminal.press("C-z");
    EXPECT_EQ(terminal.wait_for_prompt(), stopped_status);
    const int another_run = open(terminal.pane_terminal().c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(another_run, 0);
    EXPECT_EQ(flock(another_run, LOCK_EX | LOCK_NB), 0) << "the stopped run holds the terminal";
    close(another_run);
    EXPECT_EQ(terminal.run_line("fg"), 0);
    EXPECT_EQ(read_file(folder / "jobs.txt"), job_result());

    std::vector<std::string> rows = terminal.history();
    for (const std::string& row : terminal.screen())
        rows.push_back(row);
    long last_shown = 0;
    for (const std::string& row : rows) {
        if (row.rfind("Line ", 0) != 0)
            continue;  // the shell's prompt, its news of the job, the command lines
        const long number = std::stol(row.substr(5));
        EXPECT_EQ(row, too_long_warning(number));
        if (last_shown != 0)
            EXPECT_EQ(number, last_shown + 2) << "a warning lost or shown twice before " << row;
        last_shown = number;
    }
    EXPECT_EQ(last_shown, 2 * line_pairs - 1);
    expect_settings_as_before("after.txt");
}

// The quit key ends the run as the quit signal does, with the terminal given back first.
TEST_F(JobControl, QuitGivesTheTerminalBack)
{
    start_run();
    terminal.press("C-\\");
    EXPECT_EQ(terminal.wait_for_prompt(), quit_status);
    expect_settings_as_before("after.txt");
    expect_long_line_wraps(terminal);
}

// With the terminal's output stopped (Ctrl-S) while the run draws, a termination request still
// ends it in its orderly way: the screen output that cannot be written is dropped.
TEST(StoppedOutput, TerminationRequestEndsTheRun)
{
    if (!TmuxTerminal::available())
        GTEST_SKIP() << "tmux is not installed: the terminal tests need it (scripts/packages)";
    ScratchFolder folder;
    write_file(folder / "jobs.txt", job_input());
    TmuxTerminal terminal(80, 24);
    terminal.start(ZELMOR_INJECTION_BINARY, {slowed_reads, folder / "report.txt", "jobs.txt"}, folder.path());
    const pid_t pid = terminal.program_pid();
    ASSERT_TRUE(terminal.wait_for_text("too long")) << "the run showed no warning";
    terminal.press("C-s");
    // Waits (a while at most) until the run waits for the terminal to take its output, in poll,
    // and stays there: a terminal slow to read makes it wait there a moment before the key is in.
    const auto waits_in_poll = [&] {
        const std::string call = read_file("/proc/" + std::to_string(pid) + "/syscall");
        const auto in = [&](long number) {
            return call.rfind(std::to_string(number) + " ", 0) == 0;
        };
#if defined(SYS_poll)
        if (in(SYS_poll))
            return true;
#endif
        // arm64 and riscv64 have ppoll alone.
        return in(SYS_ppoll);
    };
    constexpr int samples_that_show_a_stay = 40;
    int samples_in_poll = 0;
    for (int i = 0; i < 2000 && samples_in_poll < samples_that_show_a_stay; ++i) {
        samples_in_poll = waits_in_poll() ? samples_in_poll + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(waits_in_poll()) << "the run never waited for the terminal";
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (kill(pid, 0) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    terminal.press("C-q");
    TerminalRun run = terminal.finish();
    EXPECT_EQ(run.exit_status, 255);
    EXPECT_EQ(read_file(folder / "jobs.txt"), job_input());
}

// Two warnings at once, then none for a long while: the second is shown while the run goes on, in
// a frame drawn when it is due rather than at the next warning or the end.
TEST(DrawnFrames, ALastWarningShowsWhileTheRunGoesOn)
{
    if (!TmuxTerminal::available())
        GTEST_SKIP() << "tmux is not installed: the terminal tests need it (scripts/packages)";
    ScratchFolder folder;
    std::string text = long_line + "\r\n" + long_line + "\r\n";
    for (int i = 0; i < 1000000; ++i)
        text += "keep\r\n";
    write_file(folder / "jobs.txt", text);
    TmuxTerminal terminal(80, 24);
    terminal.start(ZELMOR_INJECTION_BINARY, {slowed_reads, folder / "report.txt", "jobs.txt"}, folder.path());
    const pid_t pid = terminal.program_pid();
    ASSERT_TRUE(terminal.wait_for_text(too_long_warning(2))) << "the second warning was never shown";
    EXPECT_EQ(kill(pid, 0), 0) << "the run had ended before the warning was shown";
    TerminalRun run = terminal.finish();
    EXPECT_EQ(run.exit_status, 0);
    ASSERT_GE(run.rows.size(), 2U);
    EXPECT_EQ(run.rows[0], too_long_warning(1));
    EXPECT_EQ(run.rows[1], too_long_warning(2));
}

}
