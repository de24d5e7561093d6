// zelmor --check FILE...: the verdict for each kind of file, the list and the exit status over
// many names, nothing on disk or on the terminal changed, a break, and a failed read never taken
// for a normalised file.
//
// Parts: one file each; many files; what is left alone; failures and breaks.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/seen_file.h"
#include "support/tmux_terminal.h"
#include "support/warning_text.h"

namespace {

const std::string long_line(70, 'L');
const std::string normalised = "[1]\r\nvalue\r\n\r\n   indent\r\n";
const std::string would_change = "value  \r\n";

enum class Listed : uint8_t { no, yes };

struct CheckRow {
    const char* name;
    std::string bytes;
    Listed listed;
    std::string warnings;  // what standard error shows
};

const CheckRow check_rows[] = {
    {"already normalised", normalised, Listed::no, ""},
    {"empty", "", Listed::no, ""},
    {"a comment", "!c\r\nvalue\r\n", Listed::yes, ""},
    {"a trailing blank", "value \r\n", Listed::yes, ""},
    {"a line too long", "value\r\n" + long_line + "\r\n", Listed::yes, named_warning("f.txt", 2) + "\n"},
    {"a comment too long is no warning", "!" + long_line + "\r\n", Listed::yes, ""},
    {"a section marker", "[ 1 ]\r\n", Listed::yes, ""},
    {"a marker dropped", "[x]\r\n", Listed::yes, ""},
    {"LF-only line ends", "one\ntwo\n", Listed::yes, ""},
    {"a lone CR", "one\rtwo\r\n", Listed::yes, ""},
    {"a Ctrl-Z at the end", "value\r\n\x1a", Listed::yes, ""},
    {"text after a Ctrl-Z", "value\r\n\x1agone\r\n", Listed::yes, ""},
    {"no final line end", "value\r\nlast", Listed::yes, ""},
    {"a line of 255 and more cut", std::string(300, ' ') + "\r\n", Listed::yes, ""},
    {"65 characters and a tab kept", std::string(64, 't') + "\t\r\n\x01\xff\r\n", Listed::no, ""},
    {"many warnings",
     [] {
         std::string text;
         for (int i = 0; i < 300; ++i)
             text += long_line + "\r\n";
         return text;
     }(),
     Listed::yes,
     [] {
         std::string text;
         for (int i = 1; i <= 300; ++i)
             text += named_warning("f.txt", i) + "\n";
         return text;
     }()},
};

TEST(CheckWord, TellsWhetherARunWouldChangeTheFile)
{
    for (const CheckRow& row : check_rows) {
        ScratchFolder folder;
        write_file(folder / "f.txt", row.bytes);
        const RunResult run = run_zelmor({"--check", "f.txt"}, folder.path());
        EXPECT_EQ(run.exit_status, row.listed == Listed::yes ? 1 : 0) << row.name;
        EXPECT_EQ(run.standard_output, row.listed == Listed::yes ? "f.txt\n" : "") << row.name;
        EXPECT_EQ(run.standard_error, row.warnings) << row.name;
        EXPECT_EQ(read_file(folder / "f.txt"), row.bytes) << row.name;
    }
}

// A link to a file in another folder is followed for that file alone: a later name, or an earlier
// one, is looked up in its own folder, whichever order they come in.
TEST(CheckWord, LinkToAnotherFolderLeadsOnlyItself)
{
    struct Row {
        const char* name;
        std::vector<std::string> words;
        std::string listed;
        std::string warnings;
    };
    const Row rows[] = {
        {"the link first", {"--check", "link", "name.txt"}, "name.txt\n", ""},
        {"the link last", {"--check", "name.txt", "link"}, "name.txt\n", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        ASSERT_EQ(mkdir((folder / "other").c_str(), 0755), 0);
        write_file(folder / "other/target.txt", "normalised\r\n");
        write_file(folder / "other/name.txt", std::string(70, 'x') + "\r\n");
        write_file(folder / "name.txt", "trailing   \r\n");
        ASSERT_EQ(symlink("other/target.txt", (folder / "link").c_str()), 0);
        const RunResult run = run_zelmor(row.words, folder.path());
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.standard_output, row.listed);
        EXPECT_EQ(run.standard_error, row.warnings);
    }
}

struct RefusalRow {
    const char* name;
    std::string word;
};

// Every name a normal run refuses with "Could not locate" is named so, with status 2.
TEST(CheckWord, NamesWhatANormalRunRefuses)
{
    const RefusalRow rows[] = {
        {"a missing file", "missing.txt"},
        {"a folder", "sub"},
        {"a device", "/dev/null"},
        {"a name ending in a slash", "f.txt/"},
        {"an empty name", ""},
        {"a name too long", std::string(300, 'n')},
    };
    for (const RefusalRow& row : rows) {
        ScratchFolder folder;
        ASSERT_EQ(mkdir((folder / "sub").c_str(), 0755), 0);
        write_file(folder / "f.txt", normalised);
        const RunResult run = run_zelmor({"--check", row.word}, folder.path());
        EXPECT_EQ(run.exit_status, 2) << row.name;
        EXPECT_EQ(run.standard_output, "") << row.name;
        EXPECT_EQ(run.standard_error, row.word + ": Could not locate\n") << row.name;
    }
}

// Run as root, the check runs as a second user, who may not read f.txt and reads other.txt, which
// is not the user's own (so its access time is not the user's to keep).
TEST(CheckWord, NamesAFileItMayNotRead)
{
    ScratchFolder folder;
    write_file(folder / "f.txt", would_change);
    write_file(folder / "other.txt", would_change);
    ASSERT_EQ(chmod((folder / "f.txt").c_str(), 0), 0);
    RunResult run;
    if (running_as_root()) {
        ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
        run = run_program(
            "/usr/bin/setpriv",
            {"--reuid=65534", "--regid=65534", "--clear-groups", ZELMOR_BINARY, "--check", "f.txt", "other.txt"},
            folder.path());
    } else {
        run = run_zelmor({"--check", "f.txt", "other.txt"}, folder.path());
    }
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.standard_output, "other.txt\n");
    EXPECT_EQ(run.standard_error, "f.txt: Could not locate\n");
}

struct ManyRow {
    const char* name;
    std::vector<std::string> words;  // after --check
    int exit_status;
    std::string listed;
    std::string messages;
};

// Files in folder: good.txt (normalised), bad.txt and "with space.txt" (would change), long.txt
// (would change, one warning) and --odd (would change).
TEST(CheckWord, ListsTheFilesThatWouldChangeInTheirOrder)
{
    const ManyRow rows[] = {
        {"none", {}, 0, "", ""},
        {"all normalised", {"good.txt", "good.txt"}, 0, "", ""},
        {"mixed", {"bad.txt", "good.txt", "with space.txt"}, 1, "bad.txt\nwith space.txt\n", ""},
        {"warnings in order",
         {"long.txt", "good.txt", "./long.txt"},
         1,
         "long.txt\n./long.txt\n",
         named_warning("long.txt", 1) + "\n" + named_warning("./long.txt", 1) + "\n"},
        {"a missing one wins over a change",
         {"bad.txt", "missing.txt", "long.txt"},
         2,
         "bad.txt\nlong.txt\n",
         "missing.txt: Could not locate\n" + named_warning("long.txt", 1) + "\n"},
        {"a missing one among normalised ones", {"good.txt", "missing.txt"}, 2, "", "missing.txt: Could not locate\n"},
        {"-- ends the words", {"--", "--odd"}, 1, "--odd\n", ""},
        {"a word with a dash is a name without --", {"--odd", "bad.txt"}, 1, "--odd\nbad.txt\n", ""},
        {"a second -- is a name", {"--", "--"}, 2, "", "--: Could not locate\n"},
        {"--check again is a name", {"--check"}, 2, "", "--check: Could not locate\n"},
    };
    for (const ManyRow& row : rows) {
        ScratchFolder folder;
        write_file(folder / "good.txt", normalised);
        write_file(folder / "bad.txt", would_change);
        write_file(folder / "with space.txt", would_change);
        write_file(folder / "long.txt", long_line + "\r\n");
        write_file(folder / "--odd", would_change);
        std::vector<std::string> arguments = {"--check"};
        arguments.insert(arguments.end(), row.words.begin(), row.words.end());
        const RunResult run = run_zelmor(arguments, folder.path());
        EXPECT_EQ(run.exit_status, row.exit_status) << row.name;
        EXPECT_EQ(run.standard_output, row.listed) << row.name;
        EXPECT_EQ(run.standard_error, row.messages) << row.name;
    }
}

// Sent to one place, a file's warnings come before its name, and the files in their order.
TEST(CheckWord, KeepsTheOrderOnASharedStream)
{
    ScratchFolder folder;
    write_file(folder / "long.txt", long_line + "\r\n");
    write_file(folder / "bad.txt", would_change);
    const RunResult run = run_script("\"$1\" --check long.txt bad.txt missing.txt long.txt 2>&1", folder.path());
    EXPECT_EQ(run.exit_status, 2);
    const std::string warning = named_warning("long.txt", 1) + "\n";
    EXPECT_EQ(run.standard_output,
              warning + "long.txt\nbad.txt\nmissing.txt: Could not locate\n" + warning + "long.txt\n");
}

// Only as the exact first argument: later on, or spelt otherwise, it is a file's name for a
// normal run, and ./--check reaches a file of that name.
TEST(CheckWord, IsAWordOnlyAsTheFirstArgument)
{
    ScratchFolder folder;
    write_file(folder / "--check", would_change);
    write_file(folder / "f.txt", would_change);
    RunResult run = run_zelmor({"./--check"}, folder.path());
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(folder / "--check"), "value\r\n");
    run = run_zelmor({"f.txt", "--check"}, folder.path());
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(folder / "f.txt"), "value\r\n");
    run = run_zelmor({"--CHECK", "f.txt"}, folder.path());
    EXPECT_EQ(run.standard_error, "Could not locate --CHECK\n");
}

void expect_unchanged(const Seen& before, const Seen& after, const std::string& name)
{
    EXPECT_EQ(after.bytes, before.bytes) << name;
    EXPECT_EQ(after.status.st_ino, before.status.st_ino) << name;
    EXPECT_EQ(after.status.st_mode, before.status.st_mode) << name;
    EXPECT_EQ(after.status.st_atim.tv_sec, before.status.st_atim.tv_sec) << name;
    EXPECT_EQ(after.status.st_atim.tv_nsec, before.status.st_atim.tv_nsec) << name;
    EXPECT_EQ(after.status.st_mtim.tv_sec, before.status.st_mtim.tv_sec) << name;
    EXPECT_EQ(after.status.st_mtim.tv_nsec, before.status.st_mtim.tv_nsec) << name;
    EXPECT_EQ(after.status.st_ctim.tv_nsec, before.status.st_ctim.tv_nsec) << name;
}

// Contents, inode, mode, access, modification and change times of the files and of their folder stay;
// no temporary file appears, also over a leftover one, and a read-only file is only read.
TEST(CheckWord, ChangesNothingOnDisk)
{
    ScratchFolder folder;
    const std::vector<std::string> names = {"good.txt", "bad.txt", "read-only.txt", "~ZELMOR~.TMP"};
    write_file(folder / "good.txt", normalised);
    write_file(folder / "bad.txt", would_change);
    write_file(folder / "read-only.txt", would_change);
    write_file(folder / "~ZELMOR~.TMP", "left over  \r\n");
    ASSERT_EQ(chmod((folder / "read-only.txt").c_str(), 0444), 0);
    std::vector<Seen> before;
    before.reserve(names.size());
    for (const std::string& name : names)
        before.push_back(seen(folder / name));
    const Seen folder_before = seen(folder.path());
    // Access times a day before the modification, which a read updates on any mount, and the
    // status taken again a moment before the run, so that a change within the same tick shows.
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string path = folder / names[i];
        const struct timespec times[2] = {{before[i].status.st_mtim.tv_sec - 86400, 0}, before[i].status.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        ASSERT_EQ(lstat(path.c_str(), &before[i].status), 0);
    }
    usleep(20 * 1000);

    std::vector<std::string> arguments = {"--check"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    const RunResult run = run_zelmor(arguments, folder.path());
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.standard_output, "bad.txt\nread-only.txt\n~ZELMOR~.TMP\n");
    for (size_t i = 0; i < names.size(); ++i)
        expect_unchanged(before[i], seen(folder / names[i]), names[i]);
    expect_unchanged(folder_before, seen(folder.path()), "the folder");
    EXPECT_EQ(folder_names(folder.path()).size(), names.size());
}

// On a terminal the lines go where the cursor stands, nothing cleared, and every byte of a name is
// shown as its glyph, in the list and in the warnings alike.
TEST(CheckWord, LeavesTheScreenAndShowsNamesAsGlyphs)
{
    if (!TmuxTerminal::available())
        GTEST_SKIP() << "tmux is not installed: the terminal tests need it (scripts/packages)";
    ScratchFolder folder;
    const std::string odd_name = "we\x01ird\n\x1b[2J.txt";
    write_file(folder / odd_name, long_line + "\r\n");
    write_file(folder / "good.txt", normalised);
    TmuxTerminal terminal(80, 25);
    terminal.start_zelmor({"--check", "good.txt", odd_name}, folder.path(), "shown before\\r\\n");
    const TerminalRun run = terminal.finish();
    EXPECT_EQ(run.exit_status, 1);
    ASSERT_GE(run.rows.size(), 3u);
    EXPECT_EQ(run.rows[0], "shown before");
    EXPECT_EQ(run.rows[1], named_warning("we☺ird◙←[2J.txt", 1));
    EXPECT_EQ(run.rows[2], "we☺ird◙←[2J.txt");
}

}
