// The Linux program in a real terminal emulator: what the terminal shows after each run is what a
// PC screen of that size would show. Parts: fixtures; a table of sizes and messages; the
// scrollback; terminals that cannot show a screen; glyphs; redirected output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch_folder.h"
#include "support/tmux_terminal.h"
#include "support/warning_text.h"

namespace {

// Seventy characters are enough for the program to report the line as too long; the word "short"
// used for the other lines is not. The files built from the two decide which warnings a run has to
// show.
const std::string long_line(70, 'x');

// A file whose lines numbered in long_lines are too long, the others kept.
std::string file_with_long_lines(int line_count, const std::vector<int>& long_lines)
{
    // Numbers count from 1, as in the warnings, and one beyond line_count matches no line. For 5
    // and {2, 4} the text is short, long, short, long, short, each ended by CR LF.
    std::string text;
    for (int number = 1; number <= line_count; ++number) {
        bool is_long = false;
        for (int long_number : long_lines)
            is_long = is_long || long_number == number;
        text += (is_long ? long_line : "short") + "\r\n";
    }
    return text;
}

// Both ends are included: 1 and 30 give thirty numbers. A last below first gives none.
std::vector<int> numbers_from(int first, int last)
{
    std::vector<int> numbers;
    for (int number = first; number <= last; ++number)
        numbers.push_back(number);
    return numbers;
}

std::vector<std::string> warnings(int first, int last)
{
    std::vector<std::string> rows;
    for (int number = first; number <= last; ++number)
        rows.push_back(too_long_warning(number));
    return rows;
}

// The left operand is taken by value, so appending to it leaves the caller's rows as they were. A
// braced list cannot be an operand, which is why the table spells out the vector type around its
// literal rows.
std::vector<std::string> operator+(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The table fills these fields by position, so a change of their order must be made in every case
// too. Cursor positions count from 0: after two one-row messages on a cleared screen the cursor is
// at row 2, column 0.
struct ScreenCase {
    const char* name;
    int columns;
    int rows;
    // Control characters are written here as backslash sequences, not as the bytes themselves;
    // they have to be expanded on the way to the terminal.
    std::string prelude;  // what the terminal showed before
    std::string file;     // the content of f.txt, none when empty
    std::vector<std::string> arguments;
    std::vector<std::string> top_rows;  // every other row is empty
    int cursor_row;
    int cursor_column;
};

// Fills the screen of the tall terminals before a run; a count of 0 gives an empty text.
std::string repeated(const std::string& text, int count)
{
    std::string all;
    for (int i = 0; i < count; ++i)
        all += text;
    return all;
}

std::vector<ScreenCase> screen_cases()
{
    const std::string name_of_23(23, 'n');
    // Each message ends with a new line, so the cursor needs a row of its own below the last one.
    // Thirty warnings and that row make 31, six more than the 25 of the screen: 1 to 6 scroll off,
    // 7 to 30 fill rows 0 to 23 and the cursor stands on row 24.
    std::vector<std::string> scrolled_25 = warnings(7, 30);
    // The same sum for 50 rows: 60 warnings and the cursor's row are 61, so eleven scroll off and
    // 12 to 60 remain.
    std::vector<std::string> scrolled_50 = warnings(12, 60);
    // The names' lengths are chosen against the 17 characters of "Could not locate ". At 40
    // columns, "$ " and those leave room for 21 of 30 w's, and 9 wrap. Names of 23 and 63 fill 40
    // and 80 columns exactly: the cursor has wrapped already, so the final new line leaves an
    // empty row. From the bottom row a message of two rows scrolls twice, ending on rows 22 and
    // 23. In the 90-row case the prompt stands on row 89 and the message is expected on row 79,
    // with ten old rows gone from the top.
    return {
        {"cleared screen and warnings",
         80,
         25,
         "old text\\r\\n$ ",
         file_with_long_lines(5, {2, 4}),
         {"f.txt"},
         warnings(2, 2) + warnings(4, 4),
         2,
         0},
        {"could not locate at the cursor without a clear",
         80,
         25,
         "old text\\r\\n$ ",
         "",
         {"missing.txt"},
         {"old text", "$ Could not locate missing.txt"},
         2,
         0},
        {"could not locate wraps at 40 columns",
         40,
         25,
         "$ ",
         "",
         {std::string(30, 'w')},
         {"$ Could not locate " + std::string(21, 'w'), std::string(9, 'w')},
         2,
         0},
        {"exactly full row leaves an empty row",
         40,
         25,
         "",
         "",
         {name_of_23},
         {"Could not locate " + name_of_23, ""},
         2,
         0},
        {"exactly full row at 80 columns",
         80,
         25,
         "",
         "",
         {std::string(63, 'n')},
         {"Could not locate " + std::string(63, 'n'), ""},
         2,
         0},
        {"scrolls once the bottom row is passed",
         80,
         25,
         "",
         file_with_long_lines(30, numbers_from(1, 30)),
         {"f.txt"},
         scrolled_25,
         24,
         0},
        {"fifty rows are kept",
         80,
         50,
         "",
         file_with_long_lines(30, numbers_from(1, 30)),
         {"f.txt"},
         warnings(1, 30),
         30,
         0},
        {"fifty rows scroll at their bottom",
         80,
         50,
         "",
         file_with_long_lines(60, numbers_from(1, 60)),
         {"f.txt"},
         scrolled_50,
         49,
         0},
        {"forty columns scroll too",
         40,
         25,
         "",
         file_with_long_lines(27, numbers_from(1, 27)),
         {"f.txt"},
         warnings(4, 27),
         24,
         0},
        {"a terminal larger than the model is blank after the clear",
         300,
         100,
         repeated("old\\r\\n", 98) + std::string(299, 'o') + "\\r\\n$ ",
         file_with_long_lines(5, {2, 4}),
         {"f.txt"},
         warnings(2, 2) + warnings(4, 4),
         2,
         0},
        {"below the model's last row, could not locate lands beside the cursor",
         200,
         90,
         repeated("old\\r\\n", 89) + "$ ",
         "",
         {"nofile"},
         std::vector<std::string>(79, "old") + std::vector<std::string>{"$ Could not locate nofile"},
         80,
         0},
        {"could not locate scrolls from the bottom row",
         40,
         25,
         "\\033[25;1H$ ",
         "",
         {std::string(30, 'w')},
         std::vector<std::string>(22, "") +
             std::vector<std::string>{"$ Could not locate " + std::string(21, 'w'), std::string(9, 'w')},
         24,
         0},
    };
}

// Every case starts from its own folder and terminal, so neither an f.txt nor a screen is left
// over from the case before. The whole screen is compared, not just the rows with messages, and a
// name that is not found still ends with status 0.
TEST(TerminalScreen, ShowsWhatAPcScreenOfThatSizeShows)
{
    if (!TmuxTerminal::available())
        GTEST_SKIP() << "tmux is not installed: the terminal tests need it (scripts/packages)";
    for (const ScreenCase& screen_case : screen_cases()) {
        SCOPED_TRACE(screen_case.name);
        ScratchFolder folder;
        if (!screen_case.file.empty())
            write_file(folder / "f.txt", screen_case.file);
        TmuxTerminal terminal(screen_case.columns, screen_case.rows);
        terminal.start_zelmor(screen_case.arguments, folder.path(), screen_case.prelude);
        TerminalRun run = terminal.finish();
        EXPECT_EQ(run.exit_status, 0);
        std::vector<std::string> expected = screen_case.top_rows;
        // The added rows are empty strings, so old text left anywhere below the listed rows fails
        // the comparison.
        expected.resize(static_cast<size_t>(screen_case.rows));
        EXPECT_EQ(run.rows, expected);
        EXPECT_EQ(run.cursor_row, screen_case.cursor_row);
        EXPECT_EQ(run.cursor_column, screen_case.cursor_column);
    }
}

// The clear scrolls what the terminal showed, the command just typed too, up into its scrollback.
TEST(TerminalScreen, ClearKeepsTheOldScreenInTheScrollback)
{
    if (!TmuxTerminal::available())
        GTEST_SKIP() << "tmux is not installed: the terminal tests need it (scripts/packages)";
    ScratchFolder folder;
    write_file(folder / "f.txt", file_with_long_lines(5, {2, 4}));
    std::string prelude;
    std::vector<std::string> expected_history;
    // Forty lines and the command make 41 rows on a screen of 24. The first 17 scroll off while
    // the prelude is written; the other 24 reach the scrollback only if the clear pushes them
    // there rather than erasing them.
    for (int number = 1; number <= 40; ++number) {
        prelude += "line " + std::to_string(number) + "\\r\\n";
        expected_history.push_back("line " + std::to_string(number));
    }
    // The command has no line end after it, so the cursor still stands on its row when the run
    // starts. That row must be kept as well, as the newest of the history.
    expected_history.push_back("$ zelmor f.txt");
    TmuxTerminal terminal(80, 24);
    terminal.start_zelmor({"f.txt"}, folder.path(), prelude + "$ zelmor f.txt");
    TerminalRun run = terminal.finish();
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.history, expected_history);
    std::vector<std::string> expected_rows = warnings(2, 2) + warnings(4, 4);
    expected_rows.resize(24);
    EXPECT_EQ(run.rows, expected_rows);
}

// A terminal that cannot move its cursor (TERM dumb or unset) gets the message lines of a log at
// its cursor: nothing is cleared, asked or drawn.
TEST(TerminalScreen, DumbTerminalGetsPlainLines)
{
    if (!TmuxTerminal::available())
        GTEST_SKIP() << "tmux is not installed: the terminal tests need it (scripts/packages)";
    // Arguments for env: the first sets TERM, the second removes it from the environment.
    const std::vector<std::vector<std::string>> environments = {{"TERM=dumb"}, {"-u", "TERM"}};
    for (const std::vector<std::string>& environment : environments) {
        SCOPED_TRACE(environment.back());
        ScratchFolder folder;
        write_file(folder / "f.txt", file_with_long_lines(5, {2, 4}));
        // The order matters to env: its settings and options come first, then the program, then
        // the program's own arguments.
        std::vector<std::string> arguments = environment;
        arguments.push_back(ZELMOR_BINARY);
        arguments.push_back("f.txt");
        TmuxTerminal terminal(80, 24);
        terminal.start("/usr/bin/env", arguments, folder.path(), "old text\\r\\n$ ");
        TerminalRun run = terminal.finish();
        EXPECT_EQ(run.exit_status, 0);
        // The first warning follows the prompt on the same row, which shows that nothing was
        // cleared and the cursor was not moved before it.
        std::vector<std::string> expected = {"old text", "$ Line 2 too long", "Line 4 too long"};
        expected.resize(24);
        EXPECT_EQ(run.rows, expected);
        EXPECT_EQ(run.cursor_row, 3);
        // A terminal answers a question as if the answer were typed, so a reply that nobody read
        // would be left among the keys.
        EXPECT_EQ(run.keys_left, "");
    }
}

// No byte of a name reaches the terminal raw: each shows as the PC font's glyph for its code, the
// bell, the backspace, CR and LF too, so nothing of the name moves over the message.
// In a locale whose character set is not UTF-8, a glyph it lacks shows as an ASCII stand-in.
TEST(TerminalScreen, ShowsEveryCodeAsItsGlyph)
{
    if (!TmuxTerminal::available())
        GTEST_SKIP() << "tmux is not installed: the terminal tests need it (scripts/packages)";
    // Both rows come from the same name, one cell for each byte: the tab is a circle or an "o",
    // ESC a left arrow or "<", CR a note or "d", LF an inverse circle or "#".
    const std::vector<std::pair<std::string, std::string>> locales = {
        {"LC_ALL=C.UTF-8",
         "Could not locate a\u25CBb\u0398\u263A\u2302\u00A0\u2190[31mred\u2190]0;title\u2022\u25D8E\u2642\u2640"
         "\u266A\u25D9x"},
        {"LC_ALL=C", "Could not locate aobOo^ <[31mred<]0;title*#Emfd#x"},
    };
    for (const auto& [locale, shown] : locales) {
        SCOPED_TRACE(locale);
        ScratchFolder folder;
        TmuxTerminal terminal(80, 25);
        // The name's literal is split before the E because a hex escape takes every hex digit that
        // follows: joined, \x08 and E would be read as one number.
        terminal.start("/usr/bin/env",
                       {locale,
                        ZELMOR_BINARY,
                        "a\tb\xE9\x01\x7F\xFF\x1B[31mred\x1B]0;title\x07\x08"
                        "E\x0B\x0C\r\nx"},
                       folder.path());
        TerminalRun run = terminal.finish();
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.rows[0], shown);
        // Sequences that set a foreground colour begin this way, as the one in the name would if
        // its ESC went out as a raw byte.
        EXPECT_EQ(run.styled.find("\x1B[3"), std::string::npos) << "a colour reached the terminal";
        // One row down means that only the message's own line end moved the cursor, not the CR and
        // LF within the name.
        EXPECT_EQ(run.cursor_row, 1);
        EXPECT_EQ(run.cursor_column, 0);
    }
}

// Standard output redirected to a file takes none of the messages; the terminal shows them.
TEST(TerminalScreen, RedirectedOutputCapturesNoMessage)
{
    if (!TmuxTerminal::available())
        GTEST_SKIP() << "tmux is not installed: the terminal tests need it (scripts/packages)";
    ScratchFolder folder;
    write_file(folder / "f.txt", file_with_long_lines(3, {2}));
    TmuxTerminal terminal(80, 25);
    // With -c, the first argument after the command text becomes $0, so the program's path needs
    // no quoting inside the text. The exec puts the program in the shell's place, and the exit
    // status is then its own.
    terminal.start("/bin/sh", {"-c", "exec \"$0\" f.txt > out.txt", ZELMOR_BINARY}, folder.path());
    TerminalRun run = terminal.finish();
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.rows[0], "Line 2 too long");
    EXPECT_EQ(read_file(folder / "out.txt"), "");
}

}
