#pragma once
#include <sys/stat.h>

#include "platform/dos.h"

// What a file must be before the program opens, replaces or erases it.
namespace host::files {

// DOS's read-only attribute stands for the owner's write bit, also for root.
bool is_read_only(mode_t mode);

bool is_same_file(const struct stat& one, const struct stat& other);

// Opened without waiting, so that a FIFO or device put under the name cannot hold the program;
// once the file is known to be a regular file, its transfers go back to the usual kind. On a
// failure the descriptor is closed.
dos::ErrorCode stop_nonblocking(int fd);

}
