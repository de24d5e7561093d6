#include "support/tmpfs_mount.h"

#include <sys/mount.h>
#include <sys/stat.h>

TmpfsMount::TmpfsMount(const std::string& folder, const std::string& size) : folder_(folder)
{
    mkdir(folder.c_str(), 0755);
    const std::string options = "size=" + size + ",mode=0755";
    mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

TmpfsMount::~TmpfsMount()
{
    if (mounted_)
        umount2(folder_.c_str(), MNT_DETACH);
}
