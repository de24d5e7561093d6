// Runs that share one terminal, as `xargs -P` starts them from an interactive shell: they take
// turns at the screen, and the terminal is the shell's again afterwards.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/scratch_folder.h"
#include "support/tmux_terminal.h"

namespace {

const std::string long_line(70, 'x');
constexpr int file_count = 8;

std::string warning(int number)
{
    return "Line " + std::to_string(number) + " too long";
}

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
        messages.insert(warning(k + 1));
        messages.insert(warning(k + 11));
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

}
