// ZELMOR.COM's entry. Before DOS 3.1 a critical-error handler cannot fail a call (its answer 3
// means something else there), so such a DOS is refused before anything is changed.
#include "platform/dos/io.h"
#include "platform/dos/start.h"
#include "platform/dos_services.h"
#include "platform/program_entry.h"

namespace {

constexpr uint16_t version_function = 0x3000;
constexpr uint16_t oldest_version = 3 << 8 | 10;  // major << 8 | minor
constexpr uint16_t write_function = 0x4000;
constexpr uint8_t refused_status = 1;
const char version_message[] = "ZELMOR needs DOS 3.1 or later.\r\n";

}

void dos_program()
{
    io::Registers registers{version_function, 0, 0, 0, 0, 0};
    io::dos_interrupt(registers);
    const uint16_t version = static_cast<uint16_t>((registers.ax & 0xFF) << 8 | registers.ax >> 8);
    if (version < oldest_version) {
        io::Registers message{write_function,
                              dos::standard_error_handle,
                              sizeof version_message - 1,
                              static_cast<uint16_t>(reinterpret_cast<uintptr_t>(version_message)),
                              0,
                              0};
        io::dos_interrupt(message);
        io::dos_terminate(refused_status);
    }
    zelmor_main();
}
