#pragma once
#include "platform/dos_services.h"
#include "platform/host/files/open_files.h"

// Writing a file's buffer out, and the disk started on written data while the pass goes on, so
// that making the file durable at close waits only for its last part.
namespace host::files {

// Hands the buffered bytes to the host and returns once they are there, with the outcome of any
// buffer written out before. A full disk is reported as the short write it is.
dos::ErrorCode write_waiting_bytes(OpenFile& file, bool& short_write);

// The same for a full buffer during the pass: it goes out behind the pass, and what is reported
// is the outcome of the buffer before it.
dos::ErrorCode pass_on(OpenFile& file, bool& short_write);

// Writes count bytes out and starts their writing to disk: the work of both, on whichever thread.
dos::ErrorCode write_out(OpenFile& file, const uint8_t* bytes, uint32_t count, bool& short_write);

}

namespace host {

// Runs at 4Ch, before the process ends: writes out every buffered file handle.
void write_out_open_files();

}
