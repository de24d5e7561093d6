/*
 * Strips a set's characters from both ends of a text by moving two indexes inward; the view form
 * copies nothing, and the ShortString form runs it and copies the kept bytes into a new string.
 */
#include "normaliser/trim_chars.h"

namespace {

bool in_set(ByteView set, uint8_t character)
{
    for (uint16_t i = 0; i < set.length; ++i) {
        if (set.data[i] == character)
            return true;
    }
    return false;
}

}

ByteView trim_chars(ByteView set, ByteView text)
{
    uint16_t first = 0;
    uint16_t end = text.length;
    while (first < end && in_set(set, text.data[first]))
        ++first;
    // Stopping at first makes a text wholly of set characters come out with length 0.
    while (end > first && in_set(set, text.data[end - 1]))
        --end;
    return ByteView{text.data + first, static_cast<uint16_t>(end - first)};
}

ShortString trim_chars(const ShortString& set, const ShortString& text)
{
    const ByteView kept = trim_chars(set.view(), text.view());
    ShortString result;
    result.length = static_cast<uint8_t>(kept.length);
    for (uint16_t i = 0; i < kept.length; ++i)
        result.text[i] = kept.data[i];
    return result;
}
