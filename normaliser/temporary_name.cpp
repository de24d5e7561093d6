#include "normaliser/temporary_name.h"

#include <stdint.h>

#include "platform/byte_view.h"

namespace {

bool ends_directory(uint8_t character)
{
    return character == '\\' || character == '/' || character == ':';
}

uint8_t upper_case(uint8_t character)
{
    return character >= 'a' && character <= 'z' ? static_cast<uint8_t>(character - 'a' + 'A') : character;
}

constexpr uint8_t own_name_text[] = "~ZELMOR~.TMP";
constexpr ByteView own_name = {own_name_text, sizeof own_name_text - 1};

uint16_t directory_length_of(ByteView file_name)
{
    uint16_t length = file_name.length;
    while (length > 0 && !ends_directory(file_name.data[length - 1]))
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
        if (upper_case(file_name.data[directory_length + i]) != own_name.data[i])
            return false;
    }
    return true;
}
