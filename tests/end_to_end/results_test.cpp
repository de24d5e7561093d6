/*
 * Runs the program on files in scratch folders and compares the bytes left behind, the exit status
 * and the output with what is expected. Two tables drive the first two tests, one for what becomes
 * of a file's content and one for which file the arguments name. The next two tests put a
 * temporary file in the folder before the run starts, first an abandoned one and then one whose
 * lock is held. The last test joins the shared marker rows with other lines into a single file, so
 * that an error in one rule can show in its neighbours.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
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

// The input and result are exact bytes, line ends included; messages is the whole of standard
// error, so an empty string demands silence.
struct ResultRow {
    const char* name;
    std::string input;
    std::string result;
    std::string messages;
};

const std::string long_line = std::string(66, 'L');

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
         // The 40000 lines come to 548,890 bytes.
         std::string text;
         for (int i = 0; i < 40000; ++i)
             text += "line " + std::to_string(i) + "   \n";
         return text;
     }(),
     [] {
         // Each line loses three blanks and gains a CR, so the result is 80,000 bytes shorter than
         // the input.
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
        // The listing must hold the one name, which also catches a leftover under an unexpected
        // name.
        EXPECT_EQ(folder_names(folder.path()), std::vector<std::string>{"notes.txt"}) << row.name;
    }
}

struct NameRow {
    const char* name;
    std::vector<std::string> arguments;
    std::string file;  // the file, relative to the folder, that the arguments name
};

// In the last row 251 letters and the four of ".txt" make 255, the longest single name that common
// Linux file systems take.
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
        // The row's own file may already be in the list; it is then written and checked twice,
        // which changes nothing. The last row needs the entry, as its long name is not among the
        // others.
        const std::vector<std::string> names = {"notes.txt", "other.txt", "sub/notes.txt", "my notes.txt", row.file};
        for (const std::string& name : names)
            write_file(folder / name, "x  \r\n");
        RunResult run = run_zelmor(row.arguments, folder.path());
        EXPECT_EQ(run.exit_status, 0) << row.name;
        // The files not named must keep their trailing blanks, so a run that picked the wrong
        // file, or went on to the second argument, fails here.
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
    // Far longer than the 7 bytes of the result, so old content that survived under the new text
    // would show as a tail.
    write_file(folder / "~ZELMOR~.TMP", std::string(5000, 'o'));
    RunResult run = run_zelmor({"notes.txt"}, folder.path());
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(folder / "notes.txt"), "short\r\n");
    EXPECT_FALSE(file_exists_at(folder / "~ZELMOR~.TMP"));
}

// Another run's temporary file (this user's, its lock held, or of mode 0 while it is being made)
// is waited for while it grows; one that shows no progress for a while ends the wait as DOS ends a
// sharing violation, and one whose run ends is a leftover to be replaced.
TEST(NormalisingRun, TemporaryFileOfAnotherRunIsWaitedForWhileItGrows)
{
    // The lock is held in all three cases; they differ in the file's mode and in whether it grows.
    enum class Other : uint8_t { stalled, being_made, growing_then_done };
    struct Row {
        const char* name;
        Other other;
        int exit_status;
    };
    const Row rows[] = {
        {"a run that makes no progress", Other::stalled, 32},
        {"a file still being made", Other::being_made, 32},
        {"a run that grows its file past the patience, then ends", Other::growing_then_done, 0},
    };
    constexpr int growth_steps = 70;  // 7 s, longer than the wait for a file that does not grow
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        write_file(folder / "notes.txt", "short   \r\n");
        const std::string temporary = folder / "~ZELMOR~.TMP";
        const mode_t mode = row.other == Other::being_made ? 0 : 0600;
        // Mode 0 limits later opens, not this descriptor, which stays writable. O_CLOEXEC keeps
        // the lock out of programs started from here: an inherited copy of the descriptor would
        // hold it after this one is closed.
        const int other_run = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        ASSERT_GE(other_run, 0);
        ASSERT_EQ(flock(other_run, LOCK_EX), 0);
        pid_t grower = -1;
        if (row.other == Other::growing_then_done) {
            grower = start_child([&] {
                for (int step = 0; step < growth_steps; ++step) {
                    usleep(100 * 1000);
                    if (write(other_run, "x", 1) != 1)
                        _exit(1);
                }
                // Ending closes the child's descriptor, the last one on the file, and that
                // releases the lock.
                _exit(0);
            });
        }
        // The lock is the grower's alone from here on: it ends with the grower.
        if (grower > 0)
            close(other_run);
        RunResult run = run_zelmor({"notes.txt"}, folder.path());
        // A status of 0 shows that every write succeeded, so the file really grew throughout. In
        // the other cases the lock is let go only now, after the run has given up.
        if (grower > 0)
            EXPECT_EQ(wait_for_child(grower).exit_status, 0);
        else
            close(other_run);
        EXPECT_EQ(run.exit_status, row.exit_status) << run.standard_output;
        if (row.exit_status == 0) {
            EXPECT_EQ(read_file(folder / "notes.txt"), "short\r\n");
            EXPECT_EQ(folder_names(folder.path()), std::vector<std::string>{"notes.txt"});
        } else {
            EXPECT_EQ(run.standard_output, stop_report(32, "0000:0138"));
            EXPECT_EQ(read_file(folder / "notes.txt"), "short   \r\n");
            // The temporary file belongs to the other run, so a run that gives up must leave it in
            // place.
            EXPECT_EQ(folder_names(folder.path()), (std::vector<std::string>{"notes.txt", "~ZELMOR~.TMP"}));
        }
    }
}

// Every rule in one file: comments, blanks, long lines, markers kept, rewritten and dropped.
TEST(NormalisingRun, MarkersMixedWithTheOtherRules)
{
    // Pairs of an input line and its result: an empty result means the line is dropped, while
    // "\x01" stands for an empty line that is kept.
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
    // Taken before the insert makes the list longer: with the comment and n marker rows in it, the
    // value is n + 3.
    const size_t long_line = lines.size() + 2;  // the second of the others, counted from 1
    lines.insert(lines.end(), others.begin(), others.end());
    std::string input;
    std::string expected;
    for (const auto& [line, result] : lines) {
        input += line + "\r\n";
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
    // This is the only message expected, so the comment of 101 characters has to go without a
    // warning, and no marker row may cause one.
    EXPECT_EQ(run.standard_error, "Line " + std::to_string(long_line) + " too long\n");
    EXPECT_EQ(run.standard_output, "");
}

}
