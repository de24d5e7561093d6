#include "normaliser/temporary_name.h"

#include "textfile/short_string.h"

namespace {

bool ends_directory(uint8_t character)
{
    return character == '\\' || character == '/' || character == ':';
}

}

void make_temporary_name(ByteView file_name, TemporaryName& temporary)
{
    const ByteView own_name = literal_view("~ZELMOR~.TMP");
    uint16_t directory_length = file_name.length;
    while (directory_length > 0 && !ends_directory(file_name.data[directory_length - 1]))
        --directory_length;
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
