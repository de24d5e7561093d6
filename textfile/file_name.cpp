/*
 * Measures a name before copying it, so an overlong one is never cut short.
 */
#include "textfile/text_file.h"

bool copy_name(ByteView name, char* field)
{
    uint16_t length = 0;
    while (length < name.length && name.data[length] != 0)
        ++length;
    if (length > platform::name_limit) {
        field[0] = 0;
        return false;
    }
    for (uint16_t i = 0; i < length; ++i)
        field[i] = static_cast<char>(name.data[i]);
    // At most index name_limit, the field's last byte.
    field[length] = 0;
    return true;
}
