#pragma once
#include <stdint.h>

#include "platform/dos_services.h"
#include "platform/host/files/open_files.h"

// A full buffer of a file being written goes out on a thread of its own while the pass fills the
// file's other buffer: copying it into the host's cache is then no part of the pass's time. One
// buffer is in the writer's hands at a time. Its outcome is taken by the file's next transfer or
// its close, so a failure is reported one buffer late.
namespace host::files {

// Hands count bytes of the file's buffer to the writer and returns at once: false, with nothing
// handed over, when no writer can run. To be called only after wait_for_writer.
bool give_to_writer(OpenFile& file, const uint8_t* bytes, uint32_t count);

// Waits until the writer has no buffer; the outcome of the file's last job, taken.
dos::ErrorCode wait_for_writer(OpenFile& file, bool& short_write);

}
