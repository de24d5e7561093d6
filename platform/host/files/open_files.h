#pragma once
#include <stdint.h>
#include <sys/types.h>
#include <time.h>

#include "platform/dos_services.h"

// The program's own open files by handle, from the first after the standard ones, each with two
// large buffers of its own, as DOS kept disk buffers: a file being written fills one while the
// other is written out.
namespace host::files {

// A file past 2 GiB, or dated after 2038, also on a 32-bit machine: the build asks for 64-bit
// offsets and times (CMakeLists.txt).
static_assert(sizeof(off_t) == sizeof(int64_t), "file offsets must be 64-bit");
static_assert(sizeof(time_t) == sizeof(int64_t), "times must be 64-bit");

constexpr dos::Handle handle_count = 20;
constexpr uint32_t host_buffer_size = 256 * 1024;

struct OpenFile {
    int fd;
    bool in_use;
    bool writing;
    bool read_from;       // a read reached the host's file since it was opened
    off_t read_to;        // reading: the bytes read so far, and of those
    off_t released_to;    // the bytes whose cache was last asked to be given up
    uint32_t buffer_pos;  // writing: also what the writer adds for the room lent it (dos::LentRoom)
    uint32_t buffer_end;
    off_t written;            // bytes handed to the host so far
    off_t sent_to_disk;       // of those, the bytes whose writing to disk has been started
    uint8_t filling;          // which of the two buffers takes the bytes
    uint8_t* filling_buffer;  // that buffer, looked up once for every write that lands in it
    // The outcome of the last buffer written out behind the pass, until taken.
    dos::ErrorCode writer_code;
    bool writer_short;
};

// The open file of a handle, or null when the handle holds none of the program's files.
OpenFile* file_of(dos::Handle handle);

// The lowest free handle for the descriptor; with none free the descriptor is closed.
dos::ErrorCode new_handle(int fd, bool writing, dos::Handle& handle);

// The buffer being filled.
uint8_t* buffer_of(const OpenFile& file);
void switch_buffers(OpenFile& file);

}
