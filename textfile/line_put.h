#pragma once
#include <stdint.h>

// The write position of a file being written, held by a loop that puts whole lines into it. The
// record is the caller's own, so that the loop keeps the position in registers while it reads
// elsewhere; TextFile::begin_put takes it and TextFile::end_put gives it back before anything
// else uses the file.
struct LinePut {
    uint8_t* room;   // the buffer in use
    uint32_t pos;    // the bytes waiting in it
    uint32_t limit;  // a line that ends before this is put with no call
};
