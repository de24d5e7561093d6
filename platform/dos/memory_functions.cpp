// The memory routines gcc may call on its own for copies and clears of objects; there is no C
// library to provide them.
#include <stddef.h>
#include <stdint.h>

extern "C" {

void* memcpy(void* target, const void* source, size_t count)
{
    uint8_t* to = static_cast<uint8_t*>(target);
    const uint8_t* from = static_cast<const uint8_t*>(source);
    while (count-- > 0)
        *to++ = *from++;
    return target;
}

void* memmove(void* target, const void* source, size_t count)
{
    uint8_t* to = static_cast<uint8_t*>(target);
    const uint8_t* from = static_cast<const uint8_t*>(source);
    if (to <= from)
        return memcpy(target, source, count);
    while (count-- > 0)
        to[count] = from[count];
    return target;
}

void* memset(void* target, int value, size_t count)
{
    uint8_t* to = static_cast<uint8_t*>(target);
    while (count-- > 0)
        *to++ = static_cast<uint8_t>(value);
    return target;
}

int memcmp(const void* left, const void* right, size_t count)
{
    const uint8_t* a = static_cast<const uint8_t*>(left);
    const uint8_t* b = static_cast<const uint8_t*>(right);
    for (size_t i = 0; i < count; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}
}
