/*
 * Saves a vector's old handler before replacing it, and ends the program through DOS with its
 * memory kept up to bss_end.
 */
#include "helpers/resident.h"

#include "helpers/helper_text.h"
#include "platform/dos/dos_call.h"
#include "platform/dos/io.h"

extern "C" uint8_t bss_end[];

void hook_vector(uint8_t vector, void (*entry)(), uint32_t& previous)
{
    previous = io::dos_get_vector(vector);
    io::dos_set_vector(vector, io::code_segment(), dos::offset_of(reinterpret_cast<const void*>(entry)));
}

void stay_resident()
{
    constexpr uint16_t keep_resident_function = 0x3100;
    constexpr uint16_t paragraph = 16;
    // Rounded up, so a partly filled last paragraph is kept: an end at 0x1234 gives 0x124.
    const uint16_t kept = static_cast<uint16_t>((dos::offset_of(bss_end) + paragraph - 1) / paragraph);
    io::Registers registers{keep_resident_function, 0, 0, kept, 0, 0};
    io::dos_interrupt(registers);
    end_helper(false);
}
