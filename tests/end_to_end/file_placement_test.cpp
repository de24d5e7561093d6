/*
 * Runs the built program on files in scratch folders and checks where the result lands: on another
 * file system, behind symbolic links, beside a hard link, under names with odd characters, with
 * the input's mode and owner, and among parallel runs. A test writes its input, sets up links,
 * modes or owners, runs the program, then reads back what is there. Several tests compare a
 * folder's full list of names, so a leftover temporary file fails them.
 */
#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/tmpfs_mount.h"

namespace {

// Each line meets one rule: the blanks after "a" go, the line starting with "!" is dropped whole,
// and "[ 9 ]" closes up to "[9]". A run that changed nothing therefore cannot match the result.
const std::string input_text = "a   \r\n!b\r\n[ 9 ]\r\n";
const std::string result_text = "a\r\n[9]\r\n";

// Uses lstat so that a symbolic link reports itself and not its target; the S_ISLNK check relies
// on this.
struct stat status_of(const std::string& path)
{
    struct stat status {};
    lstat(path.c_str(), &status);
    return status;
}

TEST(FilePlacement, InputOnAnotherFileSystemIsReplacedThere)
{
    if (!running_as_root())
        GTEST_SKIP() << "mounting a tmpfs for a second file system needs root";
    ScratchFolder folder;
    ScratchFolder elsewhere;
    // Declared after elsewhere, so it is destroyed first, while the folder holding its mount point
    // still exists.
    TmpfsMount disk(elsewhere / "disk", "1m");
    if (!disk.mounted())
        GTEST_SKIP() << "could not mount a tmpfs here";
    const std::string input = disk.path() + "/notes.txt";
    write_file(input, input_text);
    // Input and current directory lie on different file systems, and a rename cannot cross between
    // them: the temporary file has to be made beside the input.
    RunResult run = run_zelmor({input}, folder.path());
    EXPECT_EQ(run.exit_status, 0) << run.standard_output;
    EXPECT_EQ(read_file(input), result_text);
    EXPECT_EQ(folder_names(disk.path()), std::vector<std::string>{"notes.txt"});
    EXPECT_TRUE(folder_names(folder.path()).empty()) << "nothing is left in the current directory";
}

TEST(FilePlacement, LinkNamedOnTheCommandLineLeadsToItsFile)
{
    ScratchFolder folder;
    ASSERT_EQ(mkdir((folder / "data").c_str(), 0755), 0);
    write_file(folder / "data/notes.txt", input_text);
    ASSERT_EQ(symlink("data/notes.txt", (folder / "link.txt").c_str()), 0);
    ASSERT_EQ(symlink("link.txt", (folder / "link-to-link.txt").c_str()), 0);
    for (const char* name : {"link.txt", "link-to-link.txt"}) {
        // Written again for each name, since the run through the first link has already normalised
        // the file.
        write_file(folder / "data/notes.txt", input_text);
        RunResult run = run_zelmor({name}, folder.path());
        EXPECT_EQ(run.exit_status, 0) << name << ": " << run.standard_output;
        EXPECT_EQ(read_file(folder / "data/notes.txt"), result_text) << name;
        EXPECT_TRUE(S_ISLNK(status_of(folder / name).st_mode)) << name << " stays a link";
        // readlink adds no terminating zero; the zeroed buffer and the byte held back provide it
        // for the string comparison.
        char target[PATH_MAX] = {};
        EXPECT_GT(readlink((folder / "link.txt").c_str(), target, sizeof target - 1), 0) << name;
        EXPECT_STREQ(target, "data/notes.txt") << name;
        EXPECT_EQ(folder_names(folder / "data"), std::vector<std::string>{"notes.txt"}) << name;
        EXPECT_EQ(folder_names(folder.path()), (std::vector<std::string>{"data", "link-to-link.txt", "link.txt"}))
            << name;
    }
}

TEST(FilePlacement, HardLinkKeepsTheOldContent)
{
    ScratchFolder folder;
    write_file(folder / "notes.txt", input_text);
    // Both names share one inode, so a result written in place would show under other-name.txt
    // too.
    ASSERT_EQ(link((folder / "notes.txt").c_str(), (folder / "other-name.txt").c_str()), 0);
    RunResult run = run_zelmor({"notes.txt"}, folder.path());
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(folder / "notes.txt"), result_text);
    EXPECT_EQ(read_file(folder / "other-name.txt"), input_text) << "the replacement breaks a hard link";
}

// On Linux only a slash ends a folder, and names differ in case: a colon or a backslash is part of
// the file's own name, and only "~ZELMOR~.TMP" itself is the temporary file.
TEST(FilePlacement, OnlyASlashEndsAFolderAndNamesKeepTheirCase)
{
    struct Row {
        const char* name;
        mode_t mode;
        int exit_status;
        std::vector<std::string> left;  // the folder's names afterwards
    };
    // The read-only rows end with 5 and leave the temporary file, whose name shows how the path
    // was split: had the colon ended a folder, "a:~ZELMOR~.TMP" would be listed instead.
    const Row rows[] = {
        {"a:b.txt", 0644, 0, {"a:b.txt"}},
        {"a:b.txt", 0444, 5, {"a:b.txt", "~ZELMOR~.TMP"}},
        {"a\\b.txt", 0444, 5, {"a\\b.txt", "~ZELMOR~.TMP"}},
        {"x:~ZELMOR~.TMP", 0644, 0, {"x:~ZELMOR~.TMP"}},
        {"x\\~ZELMOR~.TMP", 0644, 0, {"x\\~ZELMOR~.TMP"}},
        {"~zelmor~.tmp", 0644, 0, {"~zelmor~.tmp"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " mode " + std::to_string(row.mode));
        ScratchFolder folder;
        write_file(folder / row.name, input_text);
        // Set after the writing, which mode 0444 could refuse.
        ASSERT_EQ(chmod((folder / row.name).c_str(), row.mode), 0);
        RunResult run = run_zelmor({row.name}, folder.path());
        EXPECT_EQ(run.exit_status, row.exit_status) << run.standard_output;
        EXPECT_EQ(read_file(folder / row.name), row.exit_status == 0 ? result_text : input_text);
        EXPECT_EQ(folder_names(folder.path()), row.left);
    }
}

struct ModeRow {
    mode_t mode;
    uid_t owner;  // changed only as root
    gid_t group;
};

const ModeRow mode_rows[] = {
    {0600, 0, 0},
    {0644, 0, 0},
    {0751, 0, 0},
    {02775, 1234, 5678},
    {04755, 4321, 8765},
    {0640, 65534, 65534},
};

TEST(FilePlacement, ResultKeepsPermissionsAndOwner)
{
    for (const ModeRow& row : mode_rows) {
        ScratchFolder folder;
        const std::string path = folder / "notes.txt";
        write_file(path, input_text);
        const bool change_owner = running_as_root();
        if (change_owner)
            ASSERT_EQ(chown(path.c_str(), row.owner, row.group), 0);
        // Must follow chown, which clears the set-user-ID bit: 04755 would otherwise become 0755
        // before the run.
        ASSERT_EQ(chmod(path.c_str(), row.mode), 0);
        // Owner and group are compared with this status, not with the row, because without root
        // the row's owner was never applied.
        const struct stat before = status_of(path);
        RunResult run = run_zelmor({"notes.txt"}, folder.path());
        EXPECT_EQ(run.exit_status, 0) << std::oct << row.mode << ": " << run.standard_output;
        const struct stat after = status_of(path);
        EXPECT_EQ(read_file(path), result_text) << std::oct << row.mode;
        EXPECT_EQ(after.st_mode & 07777, row.mode) << std::oct << row.mode;
        EXPECT_EQ(after.st_uid, before.st_uid) << std::oct << row.mode;
        EXPECT_EQ(after.st_gid, before.st_gid) << std::oct << row.mode;
    }
}

TEST(FilePlacement, ConcurrentRunsInOneDirectoryLoseNothing)
{
    ScratchFolder folder;
    constexpr int file_count = 120;
    for (int i = 0; i < file_count; ++i) {
        std::string text;
        for (int line = 0; line < 300; ++line)
            text += "file " + std::to_string(i) + " line " + std::to_string(line) + "   \r\n!comment\r\n";
        write_file(folder / ("f" + std::to_string(i) + ".txt"), text);
    }
    // Up to 16 runs at once share one folder and so one temporary name. With -n 1 each file gets
    // its own process, and xargs returns 0 only if all 120 runs did.
    const std::string command = "printf '%s\\n' f*.txt | xargs -P 16 -n 1 '" + std::string(ZELMOR_BINARY) + "'";
    RunResult run = run_program("/bin/sh", {"-c", command}, folder.path());
    EXPECT_EQ(run.exit_status, 0) << run.standard_output << run.standard_error;
    EXPECT_EQ(run.standard_output, "");
    for (int i = 0; i < file_count; ++i) {
        std::string expected;
        for (int line = 0; line < 300; ++line)
            expected += "file " + std::to_string(i) + " line " + std::to_string(line) + "\r\n";
        EXPECT_EQ(read_file(folder / ("f" + std::to_string(i) + ".txt")), expected) << "f" << i;
    }
    EXPECT_FALSE(file_exists_at(folder / "~ZELMOR~.TMP"));
    EXPECT_EQ(folder_names(folder.path()).size(), static_cast<size_t>(file_count));
}

}
