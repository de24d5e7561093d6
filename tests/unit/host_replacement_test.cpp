// The host's erase and rename: an erase only checks and marks the name, and the rename onto that
// name replaces the file in one step; any other rename never replaces a name that exists.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string>
#include <sys/stat.h>

#include "platform/dos_services.h"
#include "support/scratch_folder.h"

namespace {

TEST(HostReplacement, EraseKeepsTheFileUntilTheRenameReplacesIt)
{
    ScratchFolder folder;
    write_file(folder / "f.txt", "old");
    write_file(folder / "new", "result");
    ASSERT_EQ(dos::delete_file((folder / "f.txt").c_str()), 0);
    EXPECT_EQ(read_file(folder / "f.txt"), "old");
    ASSERT_EQ(dos::rename_file((folder / "new").c_str(), (folder / "f.txt").c_str()), 0);
    EXPECT_EQ(read_file(folder / "f.txt"), "result");
    EXPECT_EQ(folder_names(folder.path()), std::vector<std::string>{"f.txt"});
}

TEST(HostReplacement, RenameOntoAnUnmarkedNameIsRefused)
{
    ScratchFolder folder;
    write_file(folder / "f.txt", "kept");
    write_file(folder / "new", "result");
    EXPECT_EQ(dos::rename_file((folder / "new").c_str(), (folder / "f.txt").c_str()), dos::access_denied);
    EXPECT_EQ(read_file(folder / "f.txt"), "kept");
    EXPECT_EQ(read_file(folder / "new"), "result");
    ASSERT_EQ(dos::rename_file((folder / "new").c_str(), (folder / "free").c_str()), 0);
    EXPECT_EQ(read_file(folder / "free"), "result");
}

TEST(HostReplacement, EraseFailsAsUnlinkWould)
{
    ScratchFolder folder;
    write_file(folder / "read-only", "x");
    chmod((folder / "read-only").c_str(), 0444);
    ASSERT_EQ(mkdir((folder / "folder").c_str(), 0755), 0);
    struct Row {
        std::string name;
        dos::ErrorCode code;
    };
    const Row rows[] = {
        {"read-only", dos::access_denied},
        {"missing", dos::file_not_found},
        {"no-such-folder/f.txt", dos::path_not_found},
        {"folder", dos::access_denied},
    };
    for (const Row& row : rows)
        EXPECT_EQ(dos::delete_file((folder / row.name).c_str()), row.code) << row.name;
    EXPECT_EQ(read_file(folder / "read-only"), "x");
}

// An erased name that holds another file by the time of the rename is not replaced.
TEST(HostReplacement, EraseCheckedNameReplacedMeanwhileIsKept)
{
    ScratchFolder folder;
    write_file(folder / "f.txt", "old");
    write_file(folder / "other", "put in its place");
    write_file(folder / "new", "result");
    ASSERT_EQ(dos::delete_file((folder / "f.txt").c_str()), 0);
    ASSERT_EQ(rename((folder / "other").c_str(), (folder / "f.txt").c_str()), 0);
    EXPECT_EQ(dos::rename_file((folder / "new").c_str(), (folder / "f.txt").c_str()), dos::access_denied);
    EXPECT_EQ(read_file(folder / "f.txt"), "put in its place");
    EXPECT_EQ(read_file(folder / "new"), "result");
}

}
