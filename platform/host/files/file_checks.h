#pragma once
#include <sys/stat.h>

#include "platform/dos.h"

// What a name must hold before the program opens, reuses or erases it.
namespace host::files {

// DOS's read-only attribute stands for the owner's write bit, also for root.
bool is_read_only(const struct stat& status);

bool is_same_file(const struct stat& one, const struct stat& other);

// A file found under the name being created is emptied and reused only when it is plainly this
// user's own leftover: a regular file, not read-only, with no second name (a planted hard link
// would carry the result into another file) and not another user's (who could hold it open).
bool may_reuse(const struct stat& status);

}
