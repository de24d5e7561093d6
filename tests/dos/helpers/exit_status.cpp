// EXITCODE FILE: writes the exit status of the program that ran before it (DOS function 4Dh).
#include "helpers/helper_text.h"
#include "platform/dos/io.h"
#include "platform/dos/start.h"

HelperText text;

void dos_program()
{
    constexpr uint16_t return_code_function = 0x4D00;
    io::Registers registers{return_code_function, 0, 0, 0, 0, 0};
    io::dos_interrupt(registers);
    text.add_decimal(static_cast<uint8_t>(registers.ax));
    text.add("\n");
    end_helper(text.save_as_command_word(1));
}
