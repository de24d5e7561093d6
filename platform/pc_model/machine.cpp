// Memory outside the program's segment and the I/O ports over the host's PC adapter model: the
// BIOS data area, video memory, and the CRT controller's index, data and status ports.
#include "platform/machine.h"

#include <string.h>

#include "platform/pc_layout.h"
#include "platform/pc_model/pc_adapter.h"
#include "target/model_calls.h"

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

// What the CRT controller's data port does with a byte: the register the index chose takes it.
void put_in_crtc_register(uint8_t value)
{
    const uint8_t index = adapter.crtc_index & crtc_register_mask;
    adapter.crtc_registers[index] = value;
    if (index == pc::crtc_cursor_low)
        host::tell(&host::AdapterWatcher::cursor_moved);
}

void store_byte(uint16_t segment, uint16_t offset, uint8_t value)
{
    host::at_platform_call();
    uint8_t* memory = host::memory_of(segment, offset);
    note_store(segment, offset, memory);
    if (memory != nullptr)
        memory[offset] = value;
}

// One byte as a read sees it: 0FFh outside the BIOS data area and video memory.
uint8_t load_byte(uint16_t segment, uint16_t offset)
{
    host::place_cursor_at(segment, offset);
    const uint8_t* memory = host::memory_of(segment, offset);
    return memory != nullptr ? memory[offset] : 0xFF;
}

// At once where the bytes lie in one region, as the BIOS data fields always do.
void read_bytes_at(uint16_t segment, uint16_t offset, uint8_t* into, uint16_t count)
{
    const uint8_t* memory = host::memory_of(segment, offset, count);
    if (memory == nullptr) {
        for (uint16_t i = 0; i < count; ++i)
            into[i] = load_byte(segment, static_cast<uint16_t>(offset + i));
        return;
    }
    host::place_cursor_among(segment, offset, count);
    memcpy(into, memory + offset, count);
}

// One cell of video memory, or a word of the BIOS data, in one step; inlined, so that the
// console's store of the cursor folds to the two bytes it writes.
[[gnu::always_inline]] inline void store_word(uint16_t segment, uint16_t offset, uint16_t value)
{
    uint8_t* memory = host::memory_of(segment, offset, sizeof value);
    if (memory != nullptr) {
        note_store(segment, offset, memory);
        memory[offset] = static_cast<uint8_t>(value);
        memory[offset + 1] = static_cast<uint8_t>(value >> 8);
        return;
    }
    store_byte(segment, offset, static_cast<uint8_t>(value));
    store_byte(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

// A run of cells within one region of video memory in one step; any other cell by cell.
void store_cells(uint16_t segment, uint16_t offset, const uint8_t* characters, uint8_t attribute, uint16_t count)
{
    uint8_t* memory = host::memory_of(segment, offset, 2 * static_cast<uint32_t>(count));
    if (count == 0 || memory == nullptr || memory == adapter.bios_data) {
        for (uint16_t i = 0; i < count; ++i)
            store_word(
                segment, static_cast<uint16_t>(offset + 2 * i), static_cast<uint16_t>(characters[i] | attribute << 8));
        return;
    }
    note_store(segment, offset, memory, count);
    host::put_cells(memory + offset, characters, attribute, count);
}

void put_byte_to_port(uint16_t port, uint8_t value)
{
    const uint16_t index_port = host::crtc_port();
    if (port == index_port)
        adapter.crtc_index = value;
    else if (port == index_port + 1)
        put_in_crtc_register(value);
}

// The index and the register's value in one step, as the console sets the cursor.
void put_word_to_port(uint16_t port, uint16_t value)
{
    if (port == host::crtc_port()) {
        adapter.crtc_index = static_cast<uint8_t>(value);
        put_in_crtc_register(static_cast<uint8_t>(value >> 8));
        return;
    }
    put_byte_to_port(port, static_cast<uint8_t>(value));
    put_byte_to_port(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

}

namespace machine {

void read_bytes(uint16_t segment, uint16_t offset, uint8_t* into, uint16_t count)
{
    host::at_platform_call();
    read_bytes_at(segment, offset, into, count);
}

void write_word(uint16_t segment, uint16_t offset, uint16_t value)
{
    host::at_platform_call();
    store_word(segment, offset, value);
}

void write_cells(uint16_t segment, uint16_t offset, const uint8_t* characters, uint8_t attribute, uint16_t count)
{
    host::at_platform_call();
    store_cells(segment, offset, characters, attribute, count);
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
    put_byte_to_port(port, value);
}

void out_words(uint16_t port, const uint16_t* words, uint16_t count)
{
    host::at_platform_call();
    for (uint16_t i = 0; i < count; ++i)
        put_word_to_port(port, words[i]);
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
