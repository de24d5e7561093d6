/*
 * Mounts a tmpfs of limited size for one test, can remount it read-only, and unmounts it only if
 * mounting succeeded.
 */
#include "support/tmpfs_mount.h"

#include <sys/mount.h>
#include <sys/stat.h>

namespace {

constexpr unsigned long mount_flags = MS_NOSUID | MS_NODEV;

}

TmpfsMount::TmpfsMount(const std::string& folder, const std::string& size)
    : folder_(folder), options_("size=" + size + ",mode=0755")
{
    mkdir(folder.c_str(), 0755);
    mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", mount_flags, options_.c_str()) == 0;
}

TmpfsMount::~TmpfsMount()
{
    // MNT_DETACH succeeds even while files there are still open.
    if (mounted_)
        umount2(folder_.c_str(), MNT_DETACH);
}

bool TmpfsMount::make_read_only() const
{
    return mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | mount_flags, options_.c_str()) == 0;
}
