/*
 * Makes lent bytes readable when a lend begins and poisons them when it ends, in builds where
 * Clang's __has_feature or GCC's __SANITIZE_ADDRESS__ reports AddressSanitizer; elsewhere both
 * functions are empty.
 */
#include "platform/host/lent_bytes.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELMOR_POISONS_LENT_BYTES 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZELMOR_POISONS_LENT_BYTES 1
#endif

#if defined(ZELMOR_POISONS_LENT_BYTES)
#include <sanitizer/asan_interface.h>
#endif

namespace host {

#if defined(ZELMOR_POISONS_LENT_BYTES)

void lend_begins(const uint8_t* bytes, size_t count)
{
    ASAN_UNPOISON_MEMORY_REGION(bytes, count);
}

void lend_ends(const uint8_t* bytes, size_t count)
{
    ASAN_POISON_MEMORY_REGION(bytes, count);
}

#else

void lend_begins(const uint8_t*, size_t)
{
}

void lend_ends(const uint8_t*, size_t)
{
}

#endif

}
