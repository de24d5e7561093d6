#include "normaliser/temporary_name.h"

#include <stdint.h>

#include "platform/byte_view.h"
#include "target/platform_limits.h"

namespace {

// A character of a name as the platform compares it.
uint8_t compared(uint8_t character)
{
    if (platform::name_case == platform::NameCase::exact)
        return character;
    return character >= 'a' && character <= 'z' ? static_cast<uint8_t>(character - 'a' + 'A') : character;
}

constexpr uint8_t own_name_text[] = "~ZELMOR~.TMP";
constexpr ByteView own_name = {own_name_text, sizeof own_name_text - 1};

uint16_t directory_length_of(ByteView file_name)
{
    uint16_t length = file_name.length;
    while (length > 0 && !platform::ends_folder(file_name.data[length - 1]))
        --length;
    return length;
}

}

void make_temporary_name(ByteView file_name, TemporaryName& temporary)
{
    uint16_t directory_length = directory_length_of(file_name);
    // A longer directory part cannot belong to a name that passed the existence test; keep as much
    // as fits so that the name stays too long and is refused.
    const uint16_t room = sizeof temporary.text - own_name.length;
    if (directory_length > room)
        directory_length = room;
    uint16_t length = 0;
    for (uint16_t i = 0; i < directory_length; ++i)
        temporary.text[length++] = file_name.data[i];
    for (uint16_t i = 0; i < own_name.length; ++i)
        temporary.text[length++] = own_name.data[i];
    temporary.view = ByteView{temporary.text, length};
}

namespace {

constexpr uint8_t part_separator = '.';
constexpr uint16_t dos_name_length = 8;
constexpr uint16_t dos_extension_length = 3;

// The last part of a name as the platform resolves it: whole, or its name cut to 8 characters
// and its extension, from the first dot on, to 3.
uint16_t resolved_name(ByteView last_part, uint8_t* resolved, uint16_t room)
{
    uint16_t length = 0;
    uint16_t kept = 0;
    bool in_extension = false;
    for (uint16_t i = 0; i < last_part.length && length < room; ++i) {
        const uint8_t character = last_part.data[i];
        if (platform::name_parts == platform::NameParts::cut_to_8_3) {
            if (character == part_separator && !in_extension) {
                in_extension = true;
                kept = 0;
            } else if (kept >= (in_extension ? dos_extension_length : dos_name_length)) {
                continue;
            } else {
                ++kept;
            }
        }
        resolved[length++] = compared(character);
    }
    return length;
}

}

bool is_temporary_name(ByteView file_name)
{
    const uint16_t directory_length = directory_length_of(file_name);
    const ByteView last_part = {file_name.data + directory_length,
                                static_cast<uint16_t>(file_name.length - directory_length)};
    uint8_t resolved[own_name_room];
    const uint16_t length = resolved_name(last_part, resolved, sizeof resolved);
    if (length != own_name.length)
        return false;
    for (uint16_t i = 0; i < own_name.length; ++i) {
        if (resolved[i] != own_name.data[i])
            return false;
    }
    return true;
}
