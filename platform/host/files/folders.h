#pragma once
#include <stddef.h>

#include "platform/dos.h"

// The folder a name lies in: its name, a descriptor on it, its sync, and DOS's errors on a name.
namespace host::files {

// The directory part of a name, "." when it has none.
void directory_of(const char* name, char* directory, size_t size);

// A descriptor on the directory the name lies in, or -1 with errno set.
int open_directory(const char* name);

// What was renamed in a directory survives a crash only once the directory itself is on disk.
dos::ErrorCode sync_directory_of(const char* name);

// The host says ENOENT both for a missing file and for a missing directory on its path; DOS tells
// them apart (2 and 3).
dos::ErrorCode name_error(int error, const char* name);

}
