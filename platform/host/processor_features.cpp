/*
 * Detects AVX2 during static initialization; earlier reads see false.
 */
#include "target/wide_block_marks.h"

namespace platform::x86 {

#if defined(__SSE2__)
const bool processor_has_avx2 = [] {
    // Fills the data that __builtin_cpu_supports tests.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

}
