#pragma once
#include "platform/dos.h"

// The directory this process creates its file in, locked so that two runs never write one
// temporary file at once: a later run waits until the earlier one has ended.
namespace host::files {

// Takes the lock on the folder of the name, once per run, waiting while another run holds it.
dos::ErrorCode lock_directory_of(const char* name);

// Once the result is in place the folder is given up, so the run may then wait for the terminal.
dos::ErrorCode unlock_directory();

}

namespace host {

// True while this run holds its folder's lock (it makes a file there), until its end.
bool folder_is_locked();

}
