#pragma once
#include <sys/types.h>

#include "platform/host/files/open_files.h"

// The host's cache of a file being read is given up behind the pass, on a thread of its own. Its
// bytes were copied out when they were read, and the file is replaced at the end, when freeing
// its whole cache at once would hold up the replacement. Advice only: a refusal changes nothing.
// One file at a time; the helper thread takes no signals.
namespace host::files {

// Counts got more bytes read from the file; once a step more has been read since the last
// release, asks for the cache of all read so far to be given up, and returns at once. Each step
// gives up all from the start: the cache may hold a file in parts larger than a step, which only
// a range that covers them whole gives up. A file only checked, not replaced, keeps its cache.
void release_cache_behind(OpenFile& file, ssize_t got);

// Waits until every release asked for fd has been made: to be called before fd is closed.
void wait_for_cache_release(int fd);

}
