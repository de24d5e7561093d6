/*
 * Takes a path's status without following links, then a regular file's bytes through read_file.
 */
#include "support/seen_file.h"

#include "support/scratch_folder.h"

Seen seen(const std::string& path)
{
    Seen file{"", {}};
    lstat(path.c_str(), &file.status);
    if (S_ISREG(file.status.st_mode))
        file.bytes = read_file(path);
    return file;
}
