#pragma once
#include <stdint.h>

// Whether reading a file updates its access time. A check, which must leave every time stamp of
// the files it reads as it found it, keeps them wherever the system lets it: for the user's own
// files, and for any file where the user may act as its owner (root).
namespace host::files {

enum class AccessTimes : uint8_t { updated, kept };

// For every file opened for reading from then on.
void set_access_times(AccessTimes times);

// Opens a file of a folder to read it, never through a link, without waiting and never as a
// controlling terminal; gives the descriptor, or -1 with errno set.
int open_for_reading(int folder, const char* name);

}
