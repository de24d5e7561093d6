#pragma once
#include "platform/dos_services.h"

// The host's failures on files as DOS's error numbers, with the step that decides between them.
namespace host::files {

// ENOSPC, EDQUOT and EFBIG: the disk (or the user's share of it) is full.
bool is_full_disk(int error);

// A failure of any step but reading and writing data.
dos::ErrorCode other_error(int error);

// A failure while data comes in.
dos::ErrorCode reading_error(int error);

// A failure while data goes out; a full disk is the program's own disk_full.
dos::ErrorCode writing_error(int error);

// Closes a descriptor that is given up after a failure; the failure already reported stands.
dos::ErrorCode close_after(int fd, dos::ErrorCode code);

}
