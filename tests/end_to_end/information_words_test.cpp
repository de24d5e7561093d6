#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/tmux_terminal.h"

namespace {

const char untouched[] = "keep   \r\n";
const char normalised[] = "keep\r\n";

struct WordRow {
    std::vector<std::string> arguments;
    std::string output_begins;  // the start of standard output
};

// Exactly --help or --version as the first argument: the text on standard output and nothing else
// done, even with a file of that name in the folder.
TEST(InformationWords, AnswerWithoutTouchingAnything)
{
    const WordRow rows[] = {
        {{"--help"}, "Usage: zelmor FILE\n"},
        {{"--version"}, "zelmor 1.0.0\n"},
        {{"--help", "notes.txt"}, "Usage: zelmor FILE\n"},
        {{"--version", "--help"}, "zelmor 1.0.0\n"},
    };
    for (const WordRow& row : rows) {
        ScratchFolder folder;
        write_file(folder / "--help", untouched);
        write_file(folder / "--version", untouched);
        write_file(folder / "notes.txt", untouched);
        const std::vector<std::string> names_before = folder_names(folder.path());

        RunResult run = run_zelmor(row.arguments, folder.path());
        EXPECT_EQ(run.exit_status, 0) << row.arguments[0];
        EXPECT_EQ(run.standard_output.rfind(row.output_begins, 0), 0u) << run.standard_output;
        EXPECT_EQ(run.standard_error, "") << row.arguments[0];
        EXPECT_EQ(folder_names(folder.path()), names_before) << row.arguments[0];
        for (const char* name : {"--help", "--version", "notes.txt"})
            EXPECT_EQ(read_file(folder / name), untouched) << row.arguments[0] << " changed " << name;
    }
}

// A text that could not be written whole is not reported as success: a full device, a reader gone.
TEST(InformationWords, TextNotWrittenIsAFailure)
{
    ScratchFolder folder;
    for (const char* word : {"--help", "--version"}) {
        RunResult full = run_script(std::string("\"$1\" ") + word + " >/dev/full", folder.path());
        EXPECT_EQ(full.exit_status, 1) << word << " to a full device";
        RunResult gone = run_script(std::string("set -o pipefail; \"$1\" ") + word + " | true", folder.path());
        EXPECT_TRUE(gone.exit_status == 0 || gone.exit_status == 1) << word << " gave " << gone.exit_status;
    }
}

// Any other word is a file's name as before, a near miss too, and the words later on are ignored.
TEST(InformationWords, EveryOtherWordStaysAFileName)
{
    struct NameRow {
        std::vector<std::string> arguments;
        const char* normalised_file;  // the file expected normalised, or none for a missing one
    };
    const NameRow rows[] = {
        {{"./--help"}, "--help"},
        {{"./--version"}, "--version"},
        {{"notes.txt", "--help"}, "notes.txt"},
        {{"--HELP"}, nullptr},
        {{"-h"}, nullptr},
        {{"--help=x"}, nullptr},
        {{"--help "}, nullptr},
        {{"--versio"}, nullptr},
    };
    for (const NameRow& row : rows) {
        ScratchFolder folder;
        for (const char* name : {"--help", "--version", "notes.txt"})
            write_file(folder / name, untouched);

        RunResult run = run_zelmor(row.arguments, folder.path());
        EXPECT_EQ(run.exit_status, 0) << row.arguments[0];
        EXPECT_EQ(run.standard_output, "") << row.arguments[0];
        if (row.normalised_file == nullptr)
            EXPECT_EQ(run.standard_error, "Could not locate " + row.arguments[0] + "\n");
        else
            EXPECT_EQ(run.standard_error, "") << row.arguments[0];
        for (const char* name : {"--help", "--version", "notes.txt"}) {
            bool is_target = row.normalised_file != nullptr && std::string(name) == row.normalised_file;
            EXPECT_EQ(read_file(folder / name), is_target ? normalised : untouched) << row.arguments[0] << ": " << name;
        }
    }
}

// On a terminal the answer is written where the cursor stands: the screen is not cleared and the
// terminal is not asked for anything.
TEST(InformationWords, LeaveTheTerminalAsItWas)
{
    if (!TmuxTerminal::available())
        GTEST_SKIP() << "tmux is not installed: the terminal tests need it (scripts/packages)";
    ScratchFolder folder;
    TmuxTerminal terminal(80, 25);
    terminal.start_zelmor({"--version"}, folder.path(), "shown before\\r\\n");
    TerminalRun run = terminal.finish();
    EXPECT_EQ(run.exit_status, 0);
    ASSERT_GE(run.rows.size(), 2u);
    EXPECT_EQ(run.rows[0], "shown before");
    EXPECT_EQ(run.rows[1], "zelmor 1.0.0");
}

}
