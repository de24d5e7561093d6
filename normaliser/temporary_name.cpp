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

bool is_temporary_name(ByteView file_name)
{
    const uint16_t directory_length = directory_length_of(file_name);
    if (file_name.length - directory_length != own_name.length)
        return false;
    for (uint16_t i = 0; i < own_name.length; ++i) {
        if (compared(file_name.data[directory_length + i]) != own_name.data[i])
            return false;
    }
    return true;
}
