#include "normaliser/trim_chars.h"

namespace {

bool in_set(const ShortString& set, uint8_t character)
{
    for (uint16_t i = 0; i < set.length; ++i) {
        if (set.text[i] == character)
            return true;
    }
    return false;
}

}

ShortString trim_chars(const ShortString& set, const ShortString& text)
{
    uint16_t first = 0;
    uint16_t end = text.length;
    while (first < end && in_set(set, text.text[first]))
        ++first;
    while (end > first && in_set(set, text.text[end - 1]))
        --end;
    ShortString result;
    result.length = static_cast<uint8_t>(end - first);
    for (uint16_t i = first; i < end; ++i)
        result.text[i - first] = text.text[i];
    return result;
}
