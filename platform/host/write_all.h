#pragma once
#include <stddef.h>
#include <stdint.h>

namespace host {

// Writes every byte, going on after an interrupted call; false with errno set when the host took
// fewer (ENOSPC when it took none without saying why).
bool write_all(int fd, const uint8_t* bytes, size_t count);

}
