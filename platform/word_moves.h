#pragma once
#include <stdint.h>

namespace platform {

// Loading and storing a word of bytes at any address, whatever the word's kind.
template<typename Bytes>
struct WordMoves {
    using Word = Bytes;
    static constexpr uint16_t size = sizeof(Word);

    static Word load(const uint8_t* bytes)
    {
        Word word;
        __builtin_memcpy(&word, bytes, size);
        return word;
    }

    static void store(uint8_t* bytes, Word word) { __builtin_memcpy(bytes, &word, size); }
};

}
