#pragma once
#include <string>

#include "platform/byte_view.h"
#include "textfile/short_string.h"

inline ShortString short_string(const std::string& text)
{
    ShortString result{};
    result.length = static_cast<uint8_t>(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        result.text[i] = static_cast<uint8_t>(text[i]);
    return result;
}

inline std::string text_of(const ShortString& value)
{
    return std::string(reinterpret_cast<const char*>(value.text), value.length);
}

// The bytes of a test's string as the core takes them; the string must outlive the view.
inline ByteView byte_view(const std::string& text)
{
    return ByteView{reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint16_t>(text.size())};
}
