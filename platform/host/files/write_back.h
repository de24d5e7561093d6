#pragma once
#include "platform/dos.h"
#include "platform/host/files/open_files.h"

// Writing a file's buffer out, and the disk started on written data while the pass goes on, so
// that making the file durable at close waits only for its last part.
namespace host::files {

// Hands the buffered bytes to the host. A full disk is reported as the short write it is.
dos::ErrorCode flush(OpenFile& file, bool& short_write);

}

namespace host {

// Runs at 4Ch, before the process ends: writes out every buffered file handle.
void flush_open_files();

}
