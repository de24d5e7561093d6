#pragma once
#include <windows.h>

#include <stdint.h>

#include "platform/dos_services.h"

// The files the program has open, each behind a DOS handle above the standard ones, with a buffer
// of its own: reading takes a file a buffer at a time, and writing hands it over a buffer at a
// time.
namespace win {

constexpr uint32_t file_buffer_size = 0x10000;

struct OpenFile {
    HANDLE handle;
    bool in_use;
    bool writing;
    uint32_t buffer_pos;  // reading: the next byte to lend; writing: the bytes waiting
    uint32_t buffer_end;  // reading: the bytes read
    uint8_t buffer[file_buffer_size];
};

// The open file behind a handle, null for one that is not open.
OpenFile* file_of(dos::Handle handle);

// A handle for a file just opened; too_many_open_files (and the file closed) when none is free.
dos::ErrorCode new_handle(HANDLE opened, bool writing, dos::Handle& handle);

// Hands what waits in the buffer of a file open for writing to Windows: its code, disk_full when
// Windows took fewer bytes.
dos::ErrorCode write_waiting_bytes(OpenFile& file);

// At the process's end: what waits in any buffer goes out, as DOS writes out what it still holds
// when it closes a program's files.
void write_out_open_files();

}
