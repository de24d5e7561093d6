/*
 * Remembers one name as erased while its file stays in place. mark_erased records the name only
 * after the checks pass, replacing an earlier mark, and is_marked compares against it until
 * clear_mark.
 */
#include "platform/host/files/erase_marking.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <unistd.h>

#include "platform/host/files/file_checks.h"
#include "platform/host/files/file_errors.h"
#include "platform/host/files/folders.h"
#include "platform/host/posix_calls.h"

namespace {

using host::posix;
using host::retried;

char marked_name[PATH_MAX];
bool name_marked;

// Whether a name could be erased: what unlink would refuse, found without removing anything.
dos::ErrorCode check_erasable(const char* name, const struct stat& status)
{
    // unlink does not look at the file's own mode; refusing a read-only file is DOS's rule.
    if (S_ISDIR(status.st_mode) || host::files::is_read_only(status))
        return dos::access_denied;
    char directory[PATH_MAX];
    host::files::directory_of(name, directory, sizeof directory);
    struct stat folder;
    if (retried(posix.stat, directory, &folder) != 0)
        return host::files::name_error(errno, name);
    // Removing an entry takes write and search permission on its folder. AT_EACCESS asks with the
    // effective ids, which unlink goes by, instead of the real ones.
    if (retried(posix.faccessat, AT_FDCWD, static_cast<const char*>(directory), W_OK | X_OK, AT_EACCESS) != 0)
        return host::files::other_error(errno);
    // In a sticky directory only the owner of the file or of the directory may remove it.
    const uid_t user = geteuid();
    if ((folder.st_mode & S_ISVTX) != 0 && user != 0 && status.st_uid != user && folder.st_uid != user)
        return dos::access_denied;
    // Equal is already too long: the strcpy in mark_erased needs one more byte for the closing
    // zero.
    if (strlen(name) >= sizeof marked_name)
        return dos::path_not_found;
    return 0;
}

}

namespace host::files {

dos::ErrorCode mark_erased(const char* name, const struct stat& status)
{
    const dos::ErrorCode code = check_erasable(name, status);
    if (code != 0)
        return code;
    strcpy(marked_name, name);
    name_marked = true;
    return 0;
}

bool is_marked(const char* name)
{
    // The text is compared, not the file: a and ./a are different names here.
    return name_marked && strcmp(marked_name, name) == 0;
}

void clear_mark()
{
    name_marked = false;
}

}
