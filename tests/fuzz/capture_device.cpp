/*
 * Gathers the bytes written to a TextFile in a string the caller owns. bind_capture resets the
 * record and installs the open operation, which in turn installs the write, flush and close
 * operations, so a file is bound, then opened, then written. The sink is kept by pointer and must
 * outlive the writes.
 */
#include "capture_device.h"

#include "fuzz_support.h"

namespace {

// The handle of a capture TextFile is its index here; binding the TextFile again changes its sink.
constexpr uint16_t most_captures = 4;
const TextFile* bound_files[most_captures];
std::string* sinks[most_captures];
uint16_t capture_count;

uint16_t capture_write(TextFile& file)
{
    sinks[file.handle]->append(reinterpret_cast<const char*>(file.buffer_in_use), file.buffer_pos);
    file.buffer_pos = 0;
    return 0;
}

uint16_t capture_close(TextFile&)
{
    return 0;
}

uint16_t capture_open(TextFile& file)
{
    file.transfer_fn = capture_write;
    file.flush_fn = capture_write;
    file.close_fn = capture_close;
    return 0;
}

}

void bind_capture(TextFile& file, std::string& sink)
{
    uint16_t handle = 0;
    while (handle < capture_count && bound_files[handle] != &file)
        ++handle;
    if (handle == capture_count) {
        require(capture_count < most_captures, "few enough capture devices");
        bound_files[capture_count++] = &file;
    }
    sinks[handle] = &sink;
    // Wipes the whole record, so the handle and the other fields have to be set after it.
    file = TextFile{};
    file.handle = handle;
    file.state = TextFileState::closed;
    file.buffer_size = text_buffer_size;
    file.buffer_in_use = file.buffer;
    file.open_fn = capture_open;
}
