// QUIT: ends the PC emulator that runs the scenario, through QEMU's isa-debug-exit port F4h.
#include "platform/dos/io.h"
#include "platform/dos/start.h"

void dos_program()
{
    constexpr uint16_t debug_exit_port = 0xF4;
    io::out_byte(debug_exit_port, 0);
    for (;;)
        asm volatile("hlt");
}
