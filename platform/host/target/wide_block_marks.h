#pragma once
// Target: the Linux program (platform/host) on x86 with SSE2, 64-bit or 32-bit: its ByteWord's
// look at a block in AVX2 words (target/byte_word.h), where the processor has them.
#include <stddef.h>
#include <stdint.h>

#include "platform/byte_tests.h"

namespace platform::x86 {

#if defined(__SSE2__)

constexpr size_t wide_word_size = 32;  // an AVX2 register's bytes

// Set once at start: whether the processor and the system take AVX2's 32-byte registers.
extern const bool processor_has_avx2;

// Whether blocks are looked at in AVX2 words: where the processor has them, and in a build for
// the tests of one variant, always (its tests run only where the processor has them) or never.
inline bool takes_avx2()
{
#if defined(ZELMOR_SCAN_ONLY_AVX2)
    return true;
#elif defined(ZELMOR_SCAN_ONLY_SSE2)
    return false;
#else
    return __builtin_expect(processor_has_avx2, 1);
#endif
}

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

// 32 bytes as one operand of the instructions below.
struct WideBytes {
    uint8_t bytes[wide_word_size];
};

inline const WideBytes& wide_at(const uint8_t* bytes)
{
    return *reinterpret_cast<const WideBytes*>(bytes);
}

// A block of 64 bytes in two AVX2 words, a bit a byte, every byte equal to one of Bytes marked;
// only where takes_avx2(). The instructions are written out, so that the scan can take them
// inline and still run on any x86: the compiler makes them only in a function that requires
// AVX2, and a call to one cost the scan a third of the look. The tests are read where they lie.
// The marks come out in general registers of the machine's width (unsigned long), written as
// their 32 bits, the rest cleared; vzeroupper clears the upper halves of every vector register,
// where a build for AVX2 may keep values of its own.
template<uint8_t... Bytes>
[[gnu::always_inline]] inline uint64_t avx2_block_marks(const uint8_t* start)
{
    constexpr ByteTests<sizeof...(Bytes)> tests = tests_of_members<Bytes...>();
    static_assert(tests.count == 2 && tests.tests[0].mask == 0xFF && tests.tests[1].mask != 0xFF,
                  "the instructions below make an exact test and a masked one");
    const WideTests<sizeof...(Bytes)>& wide = wide_tests<Bytes...>;
    unsigned long low;
    unsigned long high;
    asm("vmovdqu %[first], %%ymm0\n\t"
        "vmovdqu %[second], %%ymm1\n\t"
        "vpand %[mask], %%ymm0, %%ymm2\n\t"
        "vpand %[mask], %%ymm1, %%ymm3\n\t"
        "vpcmpeqb %[exact], %%ymm0, %%ymm0\n\t"
        "vpcmpeqb %[exact], %%ymm1, %%ymm1\n\t"
        "vpcmpeqb %[masked], %%ymm2, %%ymm2\n\t"
        "vpcmpeqb %[masked], %%ymm3, %%ymm3\n\t"
        "vpor %%ymm2, %%ymm0, %%ymm0\n\t"
        "vpor %%ymm3, %%ymm1, %%ymm1\n\t"
        "vpmovmskb %%ymm0, %k[low]\n\t"
        "vpmovmskb %%ymm1, %k[high]\n\t"
        "vzeroupper"
        : [low] "=r"(low), [high] "=r"(high)
        : [first] "m"(wide_at(start)),
          [second] "m"(wide_at(start + wide_word_size)),
          [mask] "m"(wide_at(wide.masks[1])),
          [exact] "m"(wide_at(wide.values[0])),
          [masked] "m"(wide_at(wide.values[1]))
        : "xmm0",
          "xmm1",
          "xmm2",
          "xmm3",
          "xmm4",
          "xmm5",
          "xmm6",
          "xmm7"
#if defined(__x86_64__)
          ,
          "xmm8",
          "xmm9",
          "xmm10",
          "xmm11",
          "xmm12",
          "xmm13",
          "xmm14",
          "xmm15"
#endif
    );
    return low | static_cast<uint64_t>(high) << 32;
}

#endif

}
