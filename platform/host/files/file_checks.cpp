#include "platform/host/files/file_checks.h"

namespace host::files {

bool is_read_only(mode_t mode)
{
    return (mode & S_IWUSR) == 0;
}

bool is_same_file(const struct stat& one, const struct stat& other)
{
    return one.st_ino == other.st_ino && one.st_dev == other.st_dev;
}

}
