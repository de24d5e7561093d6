#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/host/data_sync_thread.h"
#include "support/scratch_folder.h"

namespace {

// A sync that fails in the background is reported once, by the wait that follows it; a descriptor
// that syncs reports nothing.
TEST(DataSyncThread, ReportsAFailedSyncOnceAtTheWait)
{
    ScratchFolder folder;
    const int file = open((folder / "data").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, "data", 4), 4);
    host::ask_for_data_sync(file);
    EXPECT_EQ(host::wait_for_data_sync(file), 0);

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    host::ask_for_data_sync(ends[1]);  // a pipe cannot be synced
    EXPECT_EQ(host::wait_for_data_sync(ends[1]), EINVAL);
    EXPECT_EQ(host::wait_for_data_sync(ends[1]), 0);
    close(ends[0]);
    close(ends[1]);
    close(file);
}

}
