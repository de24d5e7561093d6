// VECTORS FILE: writes the interrupt vectors 1Bh, 23h and 24h as "1B SSSS:OOOO" lines.
#include "helpers/helper_text.h"
#include "platform/dos/io.h"
#include "platform/dos/start.h"

HelperText text;

void dos_program()
{
    static const uint8_t vectors[] = {0x1B, 0x23, 0x24};
    for (uint8_t vector : vectors) {
        const uint32_t address = io::dos_get_vector(vector);
        text.add_hex(vector, 2);
        text.add(" ");
        text.add_hex(static_cast<uint16_t>(address >> 16), 4);
        text.add(":");
        text.add_hex(static_cast<uint16_t>(address), 4);
        text.add("\n");
    }
    end_helper(text.save_as_command_word(1));
}
