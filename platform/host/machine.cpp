// Memory outside the program's segment and the I/O ports over the host's PC adapter model: the
// BIOS data area, video memory, and the CRT controller's index, data and status ports.
#include "platform/machine.h"

#include "platform/host/host_signals.h"
#include "platform/host/pc/pc_adapter.h"
#include "platform/pc_layout.h"

namespace {

using host::adapter;

constexpr uint8_t crtc_register_mask = 31;

// What every store does besides storing, however many bytes it takes at once: an unplaced cursor
// is placed before its bytes are written, and a store into video memory outside a retrace taken
// with interrupts off is counted. A run of stores into video memory is noted as one.
void note_store(uint16_t segment, uint16_t offset, const uint8_t* memory, uint16_t stores = 1)
{
    host::place_cursor_at(segment, offset);
    if (memory != nullptr && memory != adapter.bios_data &&
        !(adapter.interrupts_disabled && adapter.in_retrace_since_disabled))
        adapter.stores_outside_guarded_retrace += stores;
}

void store_byte(uint16_t segment, uint16_t offset, uint8_t value)
{
    host::at_platform_call();
    uint8_t* memory = host::memory_of(segment, offset);
    note_store(segment, offset, memory);
    if (memory != nullptr)
        memory[offset] = value;
}

}

namespace machine {

uint8_t read_byte(uint16_t segment, uint16_t offset)
{
    host::at_platform_call();
    host::place_cursor_at(segment, offset);
    uint8_t* memory = host::memory_of(segment, offset);
    return memory != nullptr ? memory[offset] : 0xFF;
}

// Both bytes in one step where they lie in one region, as the BIOS data words always do; the
// BIOS data, read at every console write, found first.
uint16_t read_word(uint16_t segment, uint16_t offset)
{
    const uint16_t next = static_cast<uint16_t>(offset + 1);
    if (segment == pc::bios_data_segment && next < sizeof adapter.bios_data) {
        host::at_platform_call();
        host::place_cursor_at(segment, offset);
        host::place_cursor_at(segment, next);
        return static_cast<uint16_t>(adapter.bios_data[offset] | adapter.bios_data[next] << 8);
    }
    uint8_t* memory = host::memory_of(segment, offset);
    if (memory == nullptr || memory != host::memory_of(segment, next))
        return static_cast<uint16_t>(read_byte(segment, offset) | read_byte(segment, next) << 8);
    host::at_platform_call();
    return static_cast<uint16_t>(memory[offset] | memory[next] << 8);
}

// One cell of video memory per call while the console writes: both bytes in one step.
void write_word(uint16_t segment, uint16_t offset, uint16_t value)
{
    host::at_platform_call();
    uint16_t next = static_cast<uint16_t>(offset + 1);
    uint8_t* memory = host::memory_of(segment, offset);
    if (memory != nullptr && memory == host::memory_of(segment, next)) {
        note_store(segment, offset, memory);
        memory[offset] = static_cast<uint8_t>(value);
        memory[offset + 1] = static_cast<uint8_t>(value >> 8);
        return;
    }
    store_byte(segment, offset, static_cast<uint8_t>(value));
    store_byte(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

void write_cells(uint16_t segment, uint16_t offset, const uint8_t* characters, uint8_t attribute, uint16_t count)
{
    host::at_platform_call();
    uint16_t last = static_cast<uint16_t>(offset + 2 * count - 1);
    uint8_t* memory = host::memory_of(segment, offset);
    if (count == 0 || memory == nullptr || memory == adapter.bios_data || last < offset ||
        memory != host::memory_of(segment, last)) {
        for (uint16_t i = 0; i < count; ++i)
            write_word(
                segment, static_cast<uint16_t>(offset + 2 * i), static_cast<uint16_t>(characters[i] | attribute << 8));
        return;
    }
    note_store(segment, offset, memory, count);
    for (uint16_t i = 0; i < count; ++i) {
        memory[offset + 2 * i] = characters[i];
        memory[offset + 2 * i + 1] = attribute;
    }
}

uint8_t in_byte(uint16_t port)
{
    host::at_platform_call();
    if (port == host::crtc_port() + pc::crtc_status_port_offset) {
        ++adapter.status_reads;
        adapter.status ^= 1;
        adapter.in_retrace_since_disabled = adapter.interrupts_disabled && (adapter.status & 1) != 0;
        return adapter.status;
    }
    if (port == host::crtc_port() + 1)
        return adapter.crtc_registers[adapter.crtc_index & crtc_register_mask];
    return 0xFF;
}

void out_byte(uint16_t port, uint8_t value)
{
    host::at_platform_call();
    const uint16_t index_port = host::crtc_port();
    if (port == index_port)
        adapter.crtc_index = value;
    else if (port == index_port + 1) {
        const uint8_t index = adapter.crtc_index & crtc_register_mask;
        adapter.crtc_registers[index] = value;
        if (index == pc::crtc_cursor_low)
            host::tell(&host::AdapterWatcher::cursor_moved);
    }
}

void out_word(uint16_t port, uint16_t value)
{
    out_byte(port, static_cast<uint8_t>(value));
    out_byte(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

void disable_interrupts()
{
    adapter.interrupts_disabled = true;
    adapter.in_retrace_since_disabled = false;
}

void enable_interrupts()
{
    adapter.interrupts_disabled = false;
}

}
