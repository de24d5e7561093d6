// Runs that share one terminal, as `xargs -P` or a shell's jobs in the foreground and the
// background start them: they take turns at the screen, and the terminal is the shell's again
// afterwards.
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

// Files with warnings of their own spread through them: a/0-3, large, for runs in the foreground,
// and b/00-15 for runs in the background, one after another, so that the two overlap; b/07 is
// read-only, so its run ends with a stop report. Runs in one folder take turns at its temporary
// file: the two sets lie in folders of their own.
std::vector<std::vector<std::string>> write_spread_files(const ScratchFolder& folder)
{
    constexpr int warnings_each = 3;
    std::vector<std::string> names = {"a/0", "a/1", "a/2", "a/3"};
    for (int k = 0; k < 16; ++k)
        names.push_back((k < 10 ? "b/0" : "b/") + std::to_string(k));
    EXPECT_EQ(mkdir((folder / "a").c_str(), 0755), 0);
    EXPECT_EQ(mkdir((folder / "b").c_str(), 0755), 0);
    std::vector<std::vector<std::string>> warnings_of;
    for (size_t k = 0; k < names.size(); ++k) {
        const int line_count = names[k][0] == 'a' ? 6000000 : 300000;
        std::string text;
        text.reserve(static_cast<size_t>(line_count) * 3);
        std::vector<std::string> warnings;
        for (int number = 1; number <= line_count; ++number) {
            const bool is_long = static_cast<size_t>(number % (line_count / warnings_each)) == k + 1;
            text += is_long ? long_line + "\r\n" : "k\r\n";
            if (is_long)
                warnings.push_back(too_long_warning(number));
        }
        write_file(folder / (names[k] + ".ini"), text);
        warnings_of.push_back(warnings);
    }
    EXPECT_EQ(chmod((folder / "b/07.ini").c_str(), 0444), 0);
    return warnings_of;
}

// However the shell's jobs mix, every warning and report shows whole, on the screen or in the
// scrollback, each run's in its order, and the terminal's settings end as they began.
TEST(SharedTerminal, ForegroundAndBackgroundRunsNeverGarbleIt)
{
    if (!TmuxTerminal::available())
        GTEST_SKIP() << "tmux is not installed: the terminal tests need it (scripts/packages)";
    const std::string background_loop = "sh b.sh &\n";
    const std::string foreground_loop = "for f in a/*.ini; do ./z $f; done\n";
    struct Mix {
        const char* name;
        std::string commands;  // run by the interactive shell itself, with its job control
    };
    const Mix mixes[] = {
        {"runs in the background beside runs in the foreground", background_loop + foreground_loop + "wait\n"},
        {"xargs -P in the background beside xargs -P in the foreground",
         "printf '%s\\n' b/*.ini | xargs -P 4 -n 1 ./z &\nprintf '%s\\n' a/*.ini | xargs -P 4 -n 1 ./z\nwait\n"},
        {"runs in the background brought to the foreground",
         background_loop + "./z a/0.ini\n./z a/1.ini\nfg\n./z a/2.ini\n./z a/3.ini\n"},
    };
    for (const Mix& mix : mixes) {
        SCOPED_TRACE(mix.name);
        ScratchFolder folder;
        const std::vector<std::vector<std::string>> warnings_of = write_spread_files(folder);
        write_file(folder / "mix.sh", mix.commands);
        write_file(folder / "b.sh", "for f in b/*.ini; do ./z $f; done\n");
        // The program under a short name, so that the shell's news of a job fits one row.
        ASSERT_EQ(symlink(ZELMOR_BINARY, (folder / "z").c_str()), 0);
        TmuxTerminal terminal(80, 24);
        terminal.start_shell(folder.path());
        terminal.wait_for_prompt();
        terminal.run_line("stty -a > before.txt");
        terminal.run_line(". ./mix.sh");
        terminal.run_line("stty -a > after.txt");
        EXPECT_EQ(read_file(folder / "after.txt"), read_file(folder / "before.txt"));

        std::vector<std::string> rows = terminal.history();
        for (const std::string& row : terminal.screen())
            rows.push_back(row);
        const std::string report = "Runtime error 005 at 0000:02D5.";
        std::set<std::string> messages = {report};
        for (const std::vector<std::string>& warnings : warnings_of)
            messages.insert(warnings.begin(), warnings.end());
        EXPECT_NE(std::find(rows.begin(), rows.end(), report), rows.end());
        for (const std::string& row : rows) {
            if (row.empty() || row[0] == '$' || row[0] == '[' || row.rfind("sh b.sh", 0) == 0)
                continue;  // the shell's prompt and its news of jobs
            EXPECT_EQ(messages.count(row), 1U) << "a row not of one whole message: " << row;
        }
        for (const std::vector<std::string>& warnings : warnings_of) {
            auto from = rows.begin();
            for (const std::string& warning : warnings) {
                from = std::find(from, rows.end(), warning);
                EXPECT_NE(from, rows.end()) << warning << " not shown, or not after the run's earlier ones";
            }
        }
    }
}

// Where no screen is shown (TERM is dumb here), a run's lines wait while another holds the
// terminal; a stop meanwhile stops the run, and it goes on when continued and the terminal is free.
TEST(SharedTerminal, LinesWaitForTheTerminalAndAStopStillStops)
{
    if (!TmuxTerminal::available())
        GTEST_SKIP() << "tmux is not installed: the terminal tests need it (scripts/packages)";
    ScratchFolder folder;
    write_file(folder / "f.txt", long_line + "\r\nkeep  \r\n");
    TmuxTerminal terminal(80, 24);
    terminal.start_shell(folder.path());
    terminal.wait_for_prompt();
    const int other_run = open(terminal.pane_terminal().c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(other_run, 0);
    ASSERT_EQ(flock(other_run, LOCK_EX), 0);
    terminal.type("TERM=dumb " + std::string(ZELMOR_BINARY) + " f.txt");
    terminal.press("Enter");
    // The result is in place before the run's end, where the lines wait.
    for (int i = 0; i < 6000 && read_file(folder / "f.txt") != "keep\r\n"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(read_file(folder / "f.txt"), "keep\r\n");
    const auto times_shown = [&] {
        std::vector<std::string> rows = terminal.history();
        for (const std::string& row : terminal.screen())
            rows.push_back(row);
        return std::count(rows.begin(), rows.end(), too_long_warning(1));
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(times_shown(), 0) << "the line went out while another run held the terminal";
    terminal.press("C-z");
    EXPECT_EQ(terminal.wait_for_prompt(), 128 + SIGTSTP);
    close(other_run);
    EXPECT_EQ(terminal.run_line("fg"), 0);
    EXPECT_EQ(times_shown(), 1) << "the warning shows once, whole";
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
    // Another run's turn at the same file, as a run sees it: the file's lock held.
    const int another_runs_turn = open((folder / "a/f.txt").c_str(), O_RDONLY | O_CLOEXEC);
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
        return call.rfind(std::to_string(SYS_flock) + " ", 0) == 0;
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
