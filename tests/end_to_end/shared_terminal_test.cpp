// Runs that share one terminal, as `xargs -P` starts them from an interactive shell: they take
// turns at the screen, and the terminal is the shell's again afterwards.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_folder.h"
#include "support/tmux_terminal.h"
#include "support/warning_text.h"

namespace {

const std::string long_line(70, 'x');
constexpr int file_count = 8;

// Eight files, each with its own too-long lines (file k: lines k + 1 and k + 11 of 20), and two
// names that do not exist, whose messages are written at the terminal's cursor.
TEST(SharedTerminal, ParallelRunsTakeTurnsAndGiveTheTerminalBack)
{
    if (!TmuxTerminal::available())
        GTEST_SKIP() << "tmux is not installed: the terminal tests need it (scripts/packages)";
    ScratchFolder folder;
    std::set<std::string> messages = {"Could not locate gone1.ini", "Could not locate gone2.ini"};
    for (int k = 0; k < file_count; ++k) {
        std::string text;
        for (int number = 1; number <= 20; ++number)
            text += (number == k + 1 || number == k + 11 ? long_line : "keep  ") + "\r\n";
        write_file(folder / ("f" + std::to_string(k) + ".ini"), text);
        messages.insert(too_long_warning(k + 1));
        messages.insert(too_long_warning(k + 11));
    }
    write_file(folder / "runs.sh",
               "stty -a > before.txt\nprintf '%s\\n' gone1.ini f*.ini gone2.ini | xargs -P 8 -n 1 " +
                   std::string(ZELMOR_BINARY) + "\nstatus=$?\nstty -a > after.txt\nexit $status\n");
    TmuxTerminal terminal(80, 24);
    terminal.start_shell(folder.path());
    terminal.wait_for_prompt();
    EXPECT_EQ(terminal.run_line("sh runs.sh"), 0);
    // Whatever a run asked the terminal and did not read would come before these keys.
    EXPECT_EQ(terminal.run_line("echo typed-ok > typed.txt"), 0);

    EXPECT_EQ(read_file(folder / "after.txt"), read_file(folder / "before.txt"));
    EXPECT_EQ(read_file(folder / "typed.txt"), "typed-ok\n");
    for (int k = 0; k < file_count; ++k) {
        std::string expected;
        for (int number = 1; number <= 18; ++number)
            expected += "keep\r\n";
        EXPECT_EQ(read_file(folder / ("f" + std::to_string(k) + ".ini")), expected) << k;
    }
    // Every row the runs showed holds one whole message; each message was shown.
    std::vector<std::string> rows = terminal.history();
    for (const std::string& row : terminal.screen())
        rows.push_back(row);
    std::set<std::string> shown;
    for (const std::string& row : rows) {
        if (row.empty() || row == "$" || row.rfind("$ ", 0) == 0)
            continue;
        EXPECT_EQ(messages.count(row), 1U) << "a row not of one whole message: " << row;
        shown.insert(row);
    }
    EXPECT_EQ(shown, messages);
}

// A run that waits for its turn (another run holds it) has given the terminal back first: its
// settings are the shell's again, another run uses the terminal meanwhile, and the waiting run
// draws its screen when it goes on.
TEST(SharedTerminal, RunWaitingForItsTurnLeavesTheTerminalToOthers)
{
    if (!TmuxTerminal::available())
        GTEST_SKIP() << "tmux is not installed: the terminal tests need it (scripts/packages)";
    ScratchFolder folder;
    ASSERT_EQ(mkdir((folder / "a").c_str(), 0700), 0);
    write_file(folder / "a/f.txt", long_line + "\r\nkeep  \r\n");
    // Another run's temporary file in the making, as a run sees it: this user's, with its lock held.
    const int another_runs_turn =
        open((folder / "a/~ZELMOR~.TMP").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_EQ(flock(another_runs_turn, LOCK_EX), 0);
    const std::string program = ZELMOR_BINARY;
    write_file(folder / "runs.sh", program + " a/f.txt &\necho $! > waiting.pid\n" + program + " nofile\nwait $!\n");
    TmuxTerminal terminal(80, 24);
    terminal.start("/bin/sh", {"runs.sh"}, folder.path());
    EXPECT_TRUE(terminal.wait_for_text("Could not locate nofile"));
    const auto waits_for_its_turn = [&] {
        if (!file_exists_at(folder / "waiting.pid"))
            return false;
        const std::string pid = read_file(folder / "waiting.pid");
        const std::string call = read_file("/proc/" + pid.substr(0, pid.size() - 1) + "/syscall");
        return call.rfind(std::to_string(SYS_clock_nanosleep) + " ", 0) == 0;
    };
    for (int i = 0; i < 6000 && !waits_for_its_turn(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(waits_for_its_turn()) << "the run never waited for its turn";
    const struct termios settings = terminal.settings();
    EXPECT_NE(settings.c_lflag & ECHO, 0U) << "the waiting run holds the terminal's settings";
    EXPECT_NE(settings.c_lflag & ICANON, 0U) << "the waiting run holds the terminal's settings";
    close(another_runs_turn);
    TerminalRun run = terminal.finish();
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(folder / "a/f.txt"), "keep\r\n");
    EXPECT_EQ(run.rows[0], too_long_warning(1));
    std::vector<std::string> rows = run.history;
    rows.insert(rows.end(), run.rows.begin(), run.rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Could not locate nofile"), rows.end());
}

}
