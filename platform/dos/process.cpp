// DOS's process services: the command tail in the program segment prefix, 06h and 4Ch.
#include "platform/dos/command_tail.h"
#include "platform/dos/io.h"
#include "platform/dos/start.h"
#include "platform/dos_services.h"

namespace {

constexpr uint16_t tail_length_offset = 0x80;
constexpr uint16_t tail_text_offset = 0x81;
constexpr uint8_t longest_tail = 127;
constexpr uint16_t direct_console_function = 0x0600;

}

namespace dos {

ByteView command_word(uint16_t n)
{
    uint8_t length = program_segment_prefix[tail_length_offset];
    // The text starts at 81h and the prefix ends at 100h, which leaves 127 bytes: a larger length
    // byte would carry the parse into the program itself.
    if (length > longest_tail)
        length = longest_tail;
    return word_of_command_tail(program_segment_prefix + tail_text_offset, length, n);
}

void direct_console_output(uint8_t character)
{
    // The character travels in DL, where FFh would ask function 06h for input instead of output.
    io::Registers registers{direct_console_function, 0, 0, character, 0, 0};
    io::dos_interrupt(registers);
}

void terminate(uint8_t exit_status)
{
    io::dos_terminate(exit_status);
}

}
