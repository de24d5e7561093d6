#pragma once
#include <stdint.h>

// A run of bytes owned by someone else: a command word as the platform hands it over.
struct ByteView {
    const uint8_t* data;
    uint16_t length;
};
