// The interrupt vectors on the host: a table of entries, the system's own ones at start.
#include "platform/interrupts.h"

#include "console/interrupt_handlers.h"
#include "platform/host/host_process.h"
#include "platform/host/host_signals.h"

namespace {

using interrupts::Address;
using interrupts::Vector;

// Entries of the system's own handlers, and of the program's, as the table holds them.
constexpr Address system_entry = 0x00010000;
constexpr Address own_entry = 0x00020000;

// DOS's answer when the critical-error handler fails a call it cannot ask the user about.
constexpr dos::ErrorCode fail_on_critical_error = 83;

Address vector_table[3] = {
    system_entry | static_cast<uint8_t>(Vector::ctrl_break),
    system_entry | static_cast<uint8_t>(Vector::ctrl_c_exit),
    system_entry | static_cast<uint8_t>(Vector::critical_error),
};

int slot_of(Vector vector)
{
    switch (vector) {
    case Vector::ctrl_break:
        return 0;
    case Vector::ctrl_c_exit:
        return 1;
    case Vector::critical_error:
        break;
    }
    return 2;
}

// Read without the DOS call's own delivery of signals: this is part of delivering them.
bool holds_own_handler(Vector vector)
{
    return vector_table[slot_of(vector)] == interrupts::own_handler(vector);
}

}

namespace interrupts {

Address get_vector(Vector vector)
{
    host::at_dos_call();
    return vector_table[slot_of(vector)];
}

void set_vector(Vector vector, Address address)
{
    host::at_dos_call();
    if (vector == Vector::ctrl_c_exit && address != own_handler(vector) && holds_own_handler(vector))
        host::ignore_signals_from_now();
    vector_table[slot_of(vector)] = address;
}

Address own_handler(Vector vector)
{
    return own_entry | static_cast<uint8_t>(vector);
}

}

namespace host {

dos::ErrorCode raise_critical_error(uint8_t error_number)
{
    if (holds_own_handler(Vector::critical_error))
        return handle_critical_error(error_number);
    return fail_on_critical_error;
}

void raise_ctrl_break()
{
    if (holds_own_handler(Vector::ctrl_break))
        handle_ctrl_break();
    else
        note_break_for_dos();
}

void raise_ctrl_c_exit(int signal_number)
{
    if (holds_own_handler(Vector::ctrl_c_exit))
        handle_ctrl_c_exit();
    end_by_signal(signal_number);
}

}
