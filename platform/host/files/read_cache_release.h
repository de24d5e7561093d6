#pragma once
#include <sys/types.h>

// The host's cache of a file being read is given up behind the pass, on a thread of its own. Its
// bytes were copied out when they were read, and the file is replaced at the end, when freeing
// its whole cache at once would hold up the replacement. Advice only: a refusal changes nothing.
// One file at a time; the helper thread takes no signals.
namespace host::files {

// Asks for the cache of fd's first up_to bytes to be given up; returns at once. A request that
// comes while the one before it waits takes its place.
void release_read_cache(int fd, off_t up_to);

// Waits until every release asked for fd has been made: to be called before fd is closed.
void wait_for_cache_release(int fd);

}
