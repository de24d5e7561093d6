// The interrupt vectors on the host: a table of entries, the system's own ones at start.
#include "platform/interrupts.h"

#include "platform/interrupt_handlers.h"
#include "platform/pc_model/interrupt_raising.h"
#include "target/model_calls.h"

namespace {

using interrupts::Address;
using interrupts::Vector;

// Entries of the system's own handlers, and of the program's, as the table holds them.
constexpr Address system_entry = 0x00010000;
constexpr Address own_entry = 0x00020000;

struct VectorTable {
    Address entries[interrupts::vector_count];
};

constexpr VectorTable system_vectors()
{
    VectorTable table{};
    for (uint8_t index = 0; index < interrupts::vector_count; ++index)
        table.entries[index] = system_entry | interrupts::vector_numbers[index];
    return table;
}

VectorTable vector_table = system_vectors();

Address& entry_of(Vector vector)
{
    return vector_table.entries[interrupts::index_of(vector)];
}

// Read without the DOS call's own delivery of signals: this is part of delivering them.
bool holds_own_handler(Vector vector)
{
    return entry_of(vector) == interrupts::own_handler(vector);
}

}

namespace interrupts {

Address get_vector(Vector vector)
{
    host::at_dos_call();
    return entry_of(vector);
}

void set_vector(Vector vector, Address address)
{
    host::at_dos_call();
    if (vector == Vector::ctrl_c_exit && address != own_handler(vector) && holds_own_handler(vector))
        host::ignore_signals_from_now();
    entry_of(vector) = address;
}

Address own_handler(Vector vector)
{
    return own_entry | number_of(vector);
}

}

namespace host {

dos::ErrorCode raise_critical_error(uint8_t error_number)
{
    if (holds_own_handler(Vector::critical_error))
        return handle_critical_error(error_number);
    return dos::fail_on_critical_error;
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
