// The host's PC text adapter model.
// - The model: memory regions, cells, the CRT controller's port, its start and its watcher.
// - The BIOS video functions over it (namespace bios).
// - Memory and port access over it (namespace machine).
#include "platform/host/pc/pc_adapter.h"

#include <string.h>

#include "platform/bios.h"
#include "platform/host/host_signals.h"
#include "platform/machine.h"
#include "platform/pc_layout.h"

namespace host {

PcAdapter adapter;

namespace {

constexpr uint16_t colour_crtc_port = 0x3D4;
constexpr uint16_t monochrome_crtc_port = 0x3B4;
constexpr uint8_t blank = ' ';
constexpr uint8_t bell_character = 0x07;
constexpr uint8_t default_attribute = 0x07;
constexpr uint8_t crtc_register_mask = 31;
// What setting a mode gives: 40 or 80 columns by the mode, always 25 rows.
constexpr uint8_t narrow_columns = 40;
constexpr uint8_t wide_columns = 80;
constexpr uint8_t rows_after_mode_set = 25;

const AdapterWatcher* watcher;

template<typename Event, typename... Arguments>
void tell(Event AdapterWatcher::*event, Arguments... arguments)
{
    if (watcher != nullptr && watcher->*event != nullptr)
        (watcher->*event)(arguments...);
}

uint8_t* memory_of(uint16_t segment, uint16_t& offset)
{
    if (segment == pc::bios_data_segment && offset < sizeof adapter.bios_data)
        return adapter.bios_data;
    if (segment == pc::colour_video_segment && offset < video_memory_size)
        return adapter.colour_memory;
    if (segment == pc::monochrome_video_segment && offset < video_memory_size)
        return adapter.monochrome_memory;
    return nullptr;
}

uint8_t mode()
{
    return adapter.bios_data[pc::video_mode_offset];
}

uint8_t columns()
{
    return adapter.bios_data[pc::column_count_offset];
}

uint8_t* screen_memory()
{
    return mode() == pc::monochrome_text_mode ? adapter.monochrome_memory : adapter.colour_memory;
}

uint8_t* cell(uint8_t row, uint8_t column)
{
    return screen_memory() + 2 * (row * columns() + column);
}

// Eight cells a step, then one at a time.
void blank_cells(uint8_t* cells, size_t bytes, uint8_t attribute)
{
    uint8_t pattern[16];
    for (size_t i = 0; i < sizeof pattern; i += 2) {
        pattern[i] = blank;
        pattern[i + 1] = attribute;
    }
    size_t done = 0;
    for (; done + sizeof pattern <= bytes; done += sizeof pattern)
        memcpy(cells + done, pattern, sizeof pattern);
    for (; done + 1 < bytes; done += 2)
        memcpy(cells + done, pattern, 2);
}

void fill(uint8_t attribute)
{
    blank_cells(screen_memory(), 2 * static_cast<size_t>(adapter.rows) * columns(), attribute);
}

void store_cursor(uint8_t row, uint8_t column)
{
    adapter.bios_data[pc::cursor_offset] = column;
    adapter.bios_data[pc::cursor_offset + 1] = row;
    const uint16_t position = static_cast<uint16_t>(row * columns() + column);
    adapter.crtc_registers[pc::crtc_cursor_high] = static_cast<uint8_t>(position >> 8);
    adapter.crtc_registers[pc::crtc_cursor_low] = static_cast<uint8_t>(position);
}

void place_cursor()
{
    if (!adapter.cursor_unplaced)
        return;
    adapter.cursor_unplaced = false;
    uint8_t row = adapter.bios_data[pc::cursor_offset + 1];
    uint8_t column = adapter.bios_data[pc::cursor_offset];
    if (watcher != nullptr && watcher->place_cursor != nullptr)
        watcher->place_cursor(row, column);
    store_cursor(row, column);
}

// An unplaced cursor is placed before its bytes in the BIOS data area are read or written.
void place_cursor_at(uint16_t segment, uint16_t offset)
{
    if (segment == pc::bios_data_segment && (offset == pc::cursor_offset || offset == pc::cursor_offset + 1))
        place_cursor();
}

uint16_t crtc_port()
{
    return static_cast<uint16_t>(adapter.bios_data[pc::crtc_port_offset] | adapter.bios_data[pc::crtc_port_offset + 1]
                                                                               << 8);
}

}

void watch_adapter(const AdapterWatcher* new_watcher)
{
    watcher = new_watcher;
}

void leave_cursor_unplaced()
{
    adapter.cursor_unplaced = true;
}

ShownScreen shown_screen()
{
    const uint16_t cursor = static_cast<uint16_t>(adapter.crtc_registers[pc::crtc_cursor_high] << 8 |
                                                  adapter.crtc_registers[pc::crtc_cursor_low]);
    return ShownScreen{screen_memory(), columns(), adapter.rows, cursor};
}

void start_adapter(const AdapterStart& start)
{
    adapter = PcAdapter{};
    adapter.bios_data[pc::video_mode_offset] = start.mode;
    adapter.bios_data[pc::column_count_offset] = start.columns;
    uint16_t port = start.mode == pc::monochrome_text_mode ? monochrome_crtc_port : colour_crtc_port;
    adapter.bios_data[pc::crtc_port_offset] = static_cast<uint8_t>(port);
    adapter.bios_data[pc::crtc_port_offset + 1] = static_cast<uint8_t>(port >> 8);
    adapter.rows = start.rows;
    adapter.has_ega_bios = start.has_ega_bios;
    fill(start.attribute);
    bios::set_cursor(start.cursor_row, start.cursor_column);
}

}

using host::adapter;

namespace bios {

VideoMode get_video_mode()
{
    host::at_platform_call();
    return VideoMode{host::mode(), host::columns()};
}

void set_video_mode(uint8_t mode)
{
    host::at_platform_call();
    const uint8_t columns = mode <= pc::last_40_column_mode ? host::narrow_columns : host::wide_columns;
    host::AdapterStart start{
        mode, columns, host::rows_after_mode_set, adapter.has_ega_bios, host::default_attribute, 0, 0};
    host::start_adapter(start);
    host::tell(&host::AdapterWatcher::mode_set);
}

// As the BIOS does, the hardware cursor follows.
void set_cursor(uint8_t row, uint8_t column)
{
    host::at_platform_call();
    adapter.cursor_unplaced = false;
    host::store_cursor(row, column);
    host::tell(&host::AdapterWatcher::cursor_moved);
}

void get_cursor(uint8_t& row, uint8_t& column)
{
    host::at_platform_call();
    host::place_cursor();
    column = adapter.bios_data[pc::cursor_offset];
    row = adapter.bios_data[pc::cursor_offset + 1];
}

void scroll_up(uint8_t lines, uint8_t attribute, Window window)
{
    host::at_platform_call();
    const int height = window.bottom - window.top + 1;
    if (lines == 0 || lines >= height)
        lines = static_cast<uint8_t>(height);
    // A screen full of warnings scrolls once per line: a window as wide as the screen is one block
    // of memory, moved at once and blanked at its end at once; a narrower one goes row by row.
    const size_t row_bytes = 2 * static_cast<size_t>(window.right - window.left + 1);
    const int kept_rows = height - lines;
    if (window.left == 0 && row_bytes == 2 * static_cast<size_t>(host::columns())) {
        uint8_t* top = host::cell(window.top, 0);
        memmove(top, top + lines * row_bytes, static_cast<size_t>(kept_rows) * row_bytes);
        host::blank_cells(top + kept_rows * row_bytes, lines * row_bytes, attribute);
    } else {
        for (int row = window.top; row <= window.bottom; ++row) {
            uint8_t* target = host::cell(static_cast<uint8_t>(row), window.left);
            if (row + lines <= window.bottom)
                memcpy(target, host::cell(static_cast<uint8_t>(row + lines), window.left), row_bytes);
            else
                host::blank_cells(target, row_bytes, attribute);
        }
    }
    host::tell(&host::AdapterWatcher::scrolled_up, lines == height ? static_cast<uint8_t>(0) : lines, window);
}

// Every cell of an unplaced cursor's screen is the same: the cell under it is read where it is.
uint16_t read_cell()
{
    host::at_platform_call();
    const uint8_t* under = host::cell(adapter.bios_data[pc::cursor_offset + 1], adapter.bios_data[pc::cursor_offset]);
    return static_cast<uint16_t>(under[0] | under[1] << 8);
}

void write_cell(uint8_t character, uint8_t attribute)
{
    host::at_platform_call();
    uint8_t row;
    uint8_t column;
    get_cursor(row, column);
    uint8_t* under = host::cell(row, column);
    under[0] = character;
    under[1] = attribute;
}

// Of the teletype output only the bell is used.
void teletype(uint8_t character)
{
    host::at_platform_call();
    if (character == host::bell_character)
        host::tell(&host::AdapterWatcher::bell);
}

uint8_t font_last_row()
{
    host::at_platform_call();
    return adapter.has_ega_bios ? static_cast<uint8_t>(adapter.rows - 1) : 0;
}

}

namespace {

// One byte stored as the program's own store would be: counted when it lands in video memory
// outside a retrace taken with interrupts off.
void store_byte(uint16_t segment, uint16_t offset, uint8_t value)
{
    host::at_platform_call();
    host::place_cursor_at(segment, offset);
    uint8_t* memory = host::memory_of(segment, offset);
    if (memory == nullptr)
        return;
    memory[offset] = value;
    if (memory != adapter.bios_data && !(adapter.interrupts_disabled && adapter.in_retrace_since_disabled))
        ++adapter.stores_outside_guarded_retrace;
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

uint16_t read_word(uint16_t segment, uint16_t offset)
{
    return static_cast<uint16_t>(read_byte(segment, offset) | read_byte(segment, static_cast<uint16_t>(offset + 1))
                                                                  << 8);
}

// One cell of video memory per call while the console writes: both bytes in one step.
void write_word(uint16_t segment, uint16_t offset, uint16_t value)
{
    host::at_platform_call();
    uint16_t next = static_cast<uint16_t>(offset + 1);
    uint8_t* memory = host::memory_of(segment, offset);
    if (memory != nullptr && memory == host::memory_of(segment, next)) {
        memory[offset] = static_cast<uint8_t>(value);
        memory[offset + 1] = static_cast<uint8_t>(value >> 8);
        return;
    }
    store_byte(segment, offset, static_cast<uint8_t>(value));
    store_byte(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

void write_words(uint16_t segment, uint16_t offset, const uint16_t* words, uint16_t count)
{
    host::at_platform_call();
    uint16_t last = static_cast<uint16_t>(offset + 2 * count - 1);
    uint8_t* memory = host::memory_of(segment, offset);
    if (count == 0 || memory == nullptr || last < offset || memory != host::memory_of(segment, last)) {
        for (uint16_t i = 0; i < count; ++i)
            write_word(segment, static_cast<uint16_t>(offset + 2 * i), words[i]);
        return;
    }
    for (uint16_t i = 0; i < count; ++i) {
        memory[offset + 2 * i] = static_cast<uint8_t>(words[i]);
        memory[offset + 2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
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
        return adapter.crtc_registers[adapter.crtc_index & host::crtc_register_mask];
    return 0xFF;
}

void out_byte(uint16_t port, uint8_t value)
{
    host::at_platform_call();
    if (port == host::crtc_port())
        adapter.crtc_index = value;
    else if (port == host::crtc_port() + 1) {
        const uint8_t index = adapter.crtc_index & host::crtc_register_mask;
        adapter.crtc_registers[index] = value;
        if (index == pc::crtc_cursor_low)
            host::tell(&host::AdapterWatcher::cursor_moved);
    }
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
