#pragma once
#include <sys/stat.h>

#include "platform/dos.h"

// The file last opened for reading: a file written to take its place gets its owner, group and
// mode before it is closed, so nothing is left to fail once it has replaced it.
namespace host::files {

void remember_read_file(const struct stat& status);

// The owner and group where allowed (not being allowed is no failure), then the mode, which a
// change of owner may have cleared. A read-only file's mode is not taken: its erase fails, and
// the result left under the temporary name must stay reusable.
dos::ErrorCode take_read_file_status(int fd);

}
