/*
 * Runs the program on files in scratch folders and compares the rewritten file, the exit status
 * and mostly also the messages with exact expected values. Three of the tests walk a table of rows
 * and make a new ScratchFolder for each row, so nothing one run leaves behind can reach the next.
 * The input goes in through write_file, the program runs with that folder as its working
 * directory, and the checks then read the folder again. Beyond the text itself, they cover which
 * argument is used and what becomes of a file already lying under the temporary name.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/child_process.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/section_marker_rows.h"
#include "support/stop_report_text.h"

namespace {

// One input and the exact bytes expected from it. The name is printed when a check fails.
struct ResultRow {
    const char* name;
    std::string input;
    std::string result;
    // The whole of standard error, one LF-ended line for each warning; empty means that the run
    // must print none.
    std::string messages;
};

// 66 characters with no blank among them, enough to be reported as too long and left out of the
// result.
const std::string long_line = std::string(66, 'L');

// Length counts without trailing blanks: "abc" and 297 blanks make 300 characters, yet give "abc"
// and no warning. The literals after \x1a are split because the d of "dropped" is a hex digit and
// would join the escape.
const ResultRow result_rows[] = {
    {"empty file", "", "", ""},
    {"only a Ctrl-Z", "\x1a", "", ""},
    {"only comments", "!one\r\n!two\r\n", "", ""},
    {"lone LF line ends become CR LF", "one\ntwo  \n\nthree", "one\r\ntwo\r\n\r\nthree\r\n", ""},
    {"lone CR line ends become CR LF", "one\rtwo\r", "one\r\ntwo\r\n", ""},
    {"a Ctrl-Z ends the text",
     "kept\r\n\x1a"
     "dropped\r\n",
     "kept\r\n",
     ""},
    {"warnings count every line read",
     "!c\r\n" + long_line + "\r\n[x]\r\n" + long_line + "  \r\nok\r\n",
     "ok\r\n",
     "Line 2 too long\nLine 4 too long\n"},
    {"a physical line of 300 characters is reported once",
     std::string(300, 'p') + "\r\nafter\r\n",
     "after\r\n",
     "Line 1 too long\n"},
    {"abc and 297 blanks", "abc" + std::string(297, ' ') + "\r\n", "abc\r\n", ""},
    {"a result longer than the host's buffers",
     [] {
         // With three blanks and an LF on each line this comes to 548,890 bytes; the expected
         // text, with CR LF and no blanks, to 468,890.
         std::string text;
         for (int i = 0; i < 40000; ++i)
             text += "line " + std::to_string(i) + "   \n";
         return text;
     }(),
     [] {
         std::string text;
         for (int i = 0; i < 40000; ++i)
             text += "line " + std::to_string(i) + "\r\n";
         return text;
     }(),
     ""},
};

TEST(NormalisingRun, ReplacesTheFileWithItsNormalisedLines)
{
    for (const ResultRow& row : result_rows) {
        ScratchFolder folder;
        write_file(folder / "notes.txt", row.input);
        RunResult run = run_zelmor({"notes.txt"}, folder.path());
        EXPECT_EQ(run.exit_status, 0) << row.name;
        EXPECT_EQ(read_file(folder / "notes.txt"), row.result) << row.name;
        EXPECT_EQ(run.standard_error, row.messages) << row.name;
        EXPECT_EQ(run.standard_output, "") << row.name;
        // The exact listing also shows that no temporary file stays behind.
        EXPECT_EQ(folder_names(folder.path()), std::vector<std::string>{"notes.txt"}) << row.name;
    }
}

struct NameRow {
    const char* name;
    std::vector<std::string> arguments;
    std::string file;  // the file, relative to the folder, that the arguments name
};

const NameRow name_rows[] = {
    {"two words: only the first is used", {"notes.txt", "other.txt"}, "notes.txt"},
    {"a name in a subdirectory", {"sub/notes.txt"}, "sub/notes.txt"},
    {"a blank inside one argument", {"my notes.txt"}, "my notes.txt"},
    {"a name of exactly 255 characters is used whole",
     {std::string(251, 'n') + ".txt"},
     std::string(251, 'n') + ".txt"},
};

TEST(NormalisingRun, TheFirstArgumentNamesTheFile)
{
    for (const NameRow& row : name_rows) {
        ScratchFolder folder;
        ASSERT_EQ(mkdir((folder / "sub").c_str(), 0755), 0);
        // For most rows row.file repeats an earlier name and is just written twice with the same
        // text; the 255-character name (251 + 4) is the one it adds.
        const std::vector<std::string> names = {"notes.txt", "other.txt", "sub/notes.txt", "my notes.txt", row.file};
        for (const std::string& name : names)
            write_file(folder / name, "x  \r\n");
        RunResult run = run_zelmor(row.arguments, folder.path());
        EXPECT_EQ(run.exit_status, 0) << row.name;
        // Every other file must keep its two trailing blanks, which shows that the run left it
        // alone.
        for (const std::string& name : names)
            EXPECT_EQ(read_file(folder / name), name == row.file ? "x\r\n" : "x  \r\n") << row.name << ": " << name;
        EXPECT_FALSE(file_exists_at(folder / "~ZELMOR~.TMP")) << row.name;
        EXPECT_FALSE(file_exists_at(folder / "sub/~ZELMOR~.TMP")) << row.name;
    }
}

// A leftover of an earlier run is removed and the run goes on, as if it had been emptied.
TEST(NormalisingRun, LeftoverTemporaryFileMakesWayForANewOne)
{
    ScratchFolder folder;
    write_file(folder / "notes.txt", "short\r\n");
    // Far longer than the 7-byte result, so old bytes would show at the end of notes.txt if the
    // leftover were written over without being emptied.
    write_file(folder / "~ZELMOR~.TMP", std::string(5000, 'o'));
    RunResult run = run_zelmor({"notes.txt"}, folder.path());
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(folder / "notes.txt"), "short\r\n");
    EXPECT_FALSE(file_exists_at(folder / "~ZELMOR~.TMP"));
}

// A file under the temporary name that no run holds is a leftover, removed at once whatever its
// mode and size; a run holds the name only for its rename, so one held longer (by a process that
// keeps it growing, say) refuses as another's file does on DOS, after a moment and never longer.
TEST(NormalisingRun, TemporaryNameIsHeldOnlyForARename)
{
    // What happens to the file under the temporary name during the run: nobody has it open, this
    // process holds its lock, or a child holds the lock and keeps writing.
    enum class Other : uint8_t { none, holds, grows };
    struct Row {
        const char* name;
        mode_t mode;
        Other other;
        int exit_status;
    };
    const Row rows[] = {
        {"left whole by a run killed before its rename", 0600, Other::none, 0},
        {"held by another process", 0600, Other::holds, 5},
        {"held by another process that keeps it growing", 0600, Other::grows, 5},
        {"of mode 0, which is read-only, kept growing", 0, Other::grows, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        write_file(folder / "notes.txt", "short   \r\n");
        const std::string temporary = folder / "~ZELMOR~.TMP";
        // The mode binds later opens only, so this descriptor can write even at mode 0. O_CLOEXEC
        // keeps the descriptor, and the lock that goes with it, out of the program under test.
        const int other = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, row.mode);
        ASSERT_GE(other, 0);
        ASSERT_EQ(write(other, "old", 3), 3);
        pid_t grower = -1;
        // A flock lock belongs to the open file description, which a forked child shares, so the
        // grower holds it too.
        if (row.other != Other::none)
            ASSERT_EQ(flock(other, LOCK_EX), 0);
        if (row.other == Other::grows) {
            grower = start_child([&] {
                for (;;) {
                    // One byte every tenth of a second, so the file's size keeps changing while
                    // the run waits.
                    usleep(100 * 1000);
                    if (write(other, "x", 1) != 1)
                        _exit(1);
                }
            });
        }
        // With a grower, this leaves the child as the lock's only holder; with none, nobody has
        // the file open any more. For holds, the descriptor must stay open until the run has
        // ended.
        if (row.other != Other::holds)
            close(other);
        RunResult run = run_zelmor({"notes.txt"}, folder.path());
        if (grower > 0) {
            // The grower's loop has no end of its own, so it is killed and then reaped before the
            // checks.
            kill(grower, SIGKILL);
            wait_for_child(grower);
        }
        if (row.other == Other::holds)
            close(other);
        EXPECT_EQ(run.exit_status, row.exit_status) << run.standard_output;
        if (row.exit_status == 0) {
            EXPECT_EQ(read_file(folder / "notes.txt"), "short\r\n");
            EXPECT_EQ(folder_names(folder.path()), std::vector<std::string>{"notes.txt"});
        } else {
            EXPECT_EQ(run.standard_output, stop_report(5, "0000:0138"));
            // A refused run leaves the input as it was, blanks included, and the other's file in
            // place.
            EXPECT_EQ(read_file(folder / "notes.txt"), "short   \r\n");
            EXPECT_EQ(folder_names(folder.path()), (std::vector<std::string>{"notes.txt", "~ZELMOR~.TMP"}));
        }
    }
}

// Every rule in one file: comments, blanks, long lines, markers kept, rewritten and dropped.
TEST(NormalisingRun, MarkersMixedWithTheOtherRules)
{
    // Pairs of an input line and its result. An empty result means the line is dropped; "\x01"
    // stands for a line kept but empty, which "" could not express.
    std::vector<std::pair<std::string, std::string>> lines = {{"! settings", ""}};
    for (const MarkerRow& row : section_marker_rows())
        lines.emplace_back(row.line, row.result);
    const std::vector<std::pair<std::string, std::string>> others = {
        {" [5]", " [5]"},
        {"[5" + std::string(70, ' ') + "x", ""},  // too long, never a marker
        {"!" + std::string(100, '!'), ""},
        {"name = value    ", "name = value"},
        {"      ", "\x01"},  // an empty line in the result
        {"[ 42 ]", "[42]"},
    };
    const size_t long_line = lines.size() + 2;  // the second of the others, counted from 1
    lines.insert(lines.end(), others.begin(), others.end());
    std::string input;
    std::string expected;
    for (const auto& [line, result] : lines) {
        input += line + "\r\n";
        // Tested first, since "\x01" is not empty and would otherwise be copied into the expected
        // text.
        if (result == "\x01")
            expected += "\r\n";
        else if (!result.empty())
            expected += result + "\r\n";
    }
    ScratchFolder folder;
    write_file(folder / "settings.ini", input);
    RunResult run = run_zelmor({"settings.ini"}, folder.path());
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(folder / "settings.ini"), expected);
    // The only warning allowed: the comment of 101 characters is dropped without one, while the
    // 73-character line that starts like a marker is reported.
    EXPECT_EQ(run.standard_error, "Line " + std::to_string(long_line) + " too long\n");
    EXPECT_EQ(run.standard_output, "");
}

}
