// Device failures on real file systems: a read-only one stands for a write-protected disk.
#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/tmpfs_mount.h"

namespace {

TEST(DeviceFailure, ReadOnlyFileSystemIsAWriteProtectedDisk)
{
    if (!running_as_root())
        GTEST_SKIP() << "not root: mounting a read-only tmpfs needs root";
    ScratchFolder folder;
    TmpfsMount disk(folder.path(), "1m");
    ASSERT_TRUE(disk.mounted()) << "could not mount a tmpfs";
    // A pass would change both lines, stripping the blanks of the first and dropping the second
    // for its 70 characters, so identical bytes show that the input was not replaced.
    const std::string input = "kept   \r\n" + std::string(70, 'x') + "\r\n";
    write_file(folder / "f.txt", input);
    // Comes after the input is written, because from here on nothing can be created on the mount.
    ASSERT_TRUE(disk.make_read_only());

    RunResult run = run_zelmor({"f.txt"}, folder.path());
    EXPECT_EQ(run.exit_status, 150);
    EXPECT_EQ(run.standard_output, "Runtime error 150 at 0000:0138.\r\n");
    EXPECT_EQ(run.standard_error, "");
    EXPECT_EQ(read_file(folder / "f.txt"), input);
    EXPECT_FALSE(file_exists_at(folder / "~ZELMOR~.TMP"));
}

}
