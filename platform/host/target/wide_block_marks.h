#pragma once
#include <stddef.h>
#include <stdint.h>

#include "platform/byte_tests.h"

namespace platform {

#if defined(__SSE2__)

constexpr size_t wide_word_size = 32;  // an AVX2 register's bytes

// Set once at start: whether the processor and the system take AVX2's 32-byte registers.
extern const bool processor_has_avx2;

// Each test of a set as wide_word_size copies of its mask and of its value.
template<size_t Most>
struct WideTests {
    uint8_t masks[Most][wide_word_size];
    uint8_t values[Most][wide_word_size];
};

template<uint8_t... Members>
constexpr WideTests<sizeof...(Members)> wide_tests_of()
{
    constexpr ByteTests<sizeof...(Members)> tests = tests_of_members<Members...>();
    WideTests<sizeof...(Members)> wide{};
    for (size_t i = 0; i < tests.count; ++i) {
        for (size_t j = 0; j < wide_word_size; ++j) {
            wide.masks[i][j] = tests.tests[i].mask;
            wide.values[i][j] = tests.tests[i].value;
        }
    }
    return wide;
}

template<uint8_t... Members>
constexpr WideTests<sizeof...(Members)> wide_tests = wide_tests_of<Members...>();

// A block of 64 bytes in two AVX2 words, a bit a byte, every byte equal to one of Bytes marked.
// Never inlined: its instructions must stay out of code that runs on any x86-64.
template<uint8_t... Bytes>
[[gnu::target("avx2"), gnu::noinline]] uint64_t wide_block_marks(const uint8_t* start)
{
    typedef uint8_t Wide __attribute__((vector_size(wide_word_size)));
    typedef char SignedWide __attribute__((vector_size(wide_word_size)));
    // The tests are read where they lie: made in registers, each would take three instructions
    // more, and the compiler would make them so if it could see them.
    constexpr ByteTests<sizeof...(Bytes)> byte_tests = tests_of_members<Bytes...>();
    const WideTests<sizeof...(Bytes)>* tests = &wide_tests<Bytes...>;
    asm("" : "+r"(tests));
    uint32_t halves[2];
    for (size_t half = 0; half < 2; ++half) {
        Wide word;
        __builtin_memcpy(&word, start + half * sizeof word, sizeof word);
        SignedWide passed = {};
        for (size_t i = 0; i < byte_tests.count; ++i) {
            Wide mask;
            Wide value;
            __builtin_memcpy(&mask, tests->masks[i], sizeof mask);
            __builtin_memcpy(&value, tests->values[i], sizeof value);
            const Wide tested = byte_tests.tests[i].mask == 0xFF ? word : (word & mask);
            passed |= reinterpret_cast<SignedWide>(tested == value);
        }
        halves[half] = static_cast<uint32_t>(__builtin_ia32_pmovmskb256(passed));
    }
    return uint64_t{halves[0]} | uint64_t{halves[1]} << 32;
}

#endif

}
