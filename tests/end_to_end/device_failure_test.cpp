// Device failures on real file systems: a read-only one stands for a write-protected disk.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include "support/run_program.h"
#include "support/scratch_folder.h"

namespace {

// A tmpfs of its own on a scratch folder, unmounted at the end.
class TmpfsMount {
public:
    explicit TmpfsMount(const std::string& path) : path_(path)
    {
        mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=1m") == 0;
    }
    ~TmpfsMount()
    {
        if (mounted_)
            umount2(path_.c_str(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool mounted() const { return mounted_; }
    bool make_read_only() const
    {
        return mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=1m") == 0;
    }

private:
    std::string path_;
    bool mounted_;
};

TEST(DeviceFailure, ReadOnlyFileSystemIsAWriteProtectedDisk)
{
    if (!running_as_root())
        GTEST_SKIP() << "not root: mounting a read-only tmpfs needs root";
    ScratchFolder folder;
    TmpfsMount disk(folder.path());
    ASSERT_TRUE(disk.mounted()) << "could not mount a tmpfs";
    const std::string input = "kept   \r\n" + std::string(70, 'x') + "\r\n";
    write_file(folder / "f.txt", input);
    ASSERT_TRUE(disk.make_read_only());

    RunResult run = run_zelmor({"f.txt"}, folder.path());
    EXPECT_EQ(run.exit_status, 150);
    EXPECT_EQ(run.standard_output, "Runtime error 150 at 0000:0138.\r\n");
    EXPECT_EQ(run.standard_error, "");
    EXPECT_EQ(read_file(folder / "f.txt"), input);
    EXPECT_FALSE(file_exists_at(folder / "~ZELMOR~.TMP"));
}

}
