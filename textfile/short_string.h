#pragma once
#include <stddef.h>
#include <stdint.h>

#include "platform/byte_view.h"

// A length-prefixed byte string of at most 255 characters: the lines read and written.
struct ShortString {
    static constexpr uint16_t capacity = 255;

    uint8_t length;
    uint8_t text[capacity];

    ByteView view() const { return ByteView{text, length}; }
};

// The bytes of a string literal, without its terminating zero. Its cast is never a constant, so a
// static initialised with it would need code at start-up: a static ByteView points at a uint8_t
// array instead.
template<size_t Size>
ByteView literal_view(const char (&literal)[Size])
{
    return ByteView{reinterpret_cast<const uint8_t*>(literal), static_cast<uint16_t>(Size - 1)};
}
