#pragma once
#include <stddef.h>
#include <stdint.h>

#include "platform/bios.h"
#include "platform/pc_layout.h"

// The host's model of a PC text adapter: the BIOS data area fields the console reads, video
// memory, the CRT controller's registers and status port; the BIOS and machine functions work
// over it.
namespace host {

constexpr uint16_t video_memory_size = 0x8000;
// How far the screen's cells slide before they are moved back to the start at once.
constexpr uint32_t video_slide_room = 0x10000;

// One adapter's video memory. A scroll of the whole screen turns its rows by sliding where the
// screen starts, rather than moving every cell: the screen's cells lie from top in cells, and the
// memory past them (other pages) in beyond, at its own offsets. The cells after the screen are
// blanked all at once when the screen slides back to the start, so that the rows a turn brings in
// are blank already: blank_ahead is then their attribute plus one (0 before the first slide).
struct VideoMemory {
    uint8_t cells[video_memory_size + video_slide_room];
    uint32_t top;
    uint16_t blank_ahead;
    uint8_t beyond[video_memory_size];
};

struct PcAdapter {
    uint8_t bios_data[256];         // segment 0040h
    VideoMemory colour_memory;      // B800h
    VideoMemory monochrome_memory;  // B000h
    uint8_t crtc_index;
    uint8_t crtc_registers[32];
    uint8_t status;  // bit 0 toggles on every read, as a retrace comes and goes
    uint32_t status_reads;
    bool interrupts_disabled;
    bool in_retrace_since_disabled;           // a status read showed a retrace after the last cli
    uint32_t stores_outside_guarded_retrace;  // video memory stores not made under cli in a retrace
    uint8_t rows;
    bool has_ega_bios;
    bool cursor_unplaced;  // the watcher places it when it is first asked for
};

extern PcAdapter adapter;

struct AdapterStart {
    uint8_t mode;
    uint8_t columns;
    uint8_t rows;
    bool has_ega_bios;
    uint8_t attribute;  // of every cell
    uint8_t cursor_row;
    uint8_t cursor_column;
};

// Puts the model in a given state: any mode, size, attribute and cursor.
void start_adapter(const AdapterStart& start);

// The start of a colour text screen for a display of columns × rows (0 × 0: there is none, and
// the screen is an unseen 80 × 25): as much of the display as a PC's video memory holds, from its
// top-left corner, every cell of attribute, the cursor at the top left.
AdapterStart start_for_display(uint16_t columns, uint16_t rows, uint8_t attribute);

// Leaves the cursor where it is until the program first asks where it is; then the watcher says
// where it goes (a display finds out where the terminal's cursor is only when it must).
void leave_cursor_unplaced();

// What a display of the model is told. cursor_moved: the shown cursor moved, so everything up to
// now is to be seen. scrolled_up: the cells of a window moved up by lines rows (0: all blanked).
// place_cursor: an unplaced cursor is asked for, and goes where it says.
struct AdapterWatcher {
    void (*cursor_moved)();
    void (*scrolled_up)(uint8_t lines, bios::Window window);
    void (*mode_set)();
    void (*bell)();
    void (*place_cursor)(uint8_t& row, uint8_t& column);
};

// At most one watcher; none (the default) leaves the model unseen.
void watch_adapter(const AdapterWatcher* watcher);

// The cells on show (character, then attribute, row after row) and the hardware cursor's cell.
struct ShownScreen {
    const uint8_t* cells;
    uint8_t columns;
    uint8_t rows;
    uint16_t cursor;  // row × columns + column, as the CRT controller holds it
};

ShownScreen shown_screen();

// What the BIOS and machine functions over the model share with it.

extern const AdapterWatcher* adapter_watcher;

// Tells the watcher, if there is one and it listens for the event.
template<typename Event, typename... Arguments>
void tell(Event AdapterWatcher::*event, Arguments... arguments)
{
    if (adapter_watcher != nullptr && adapter_watcher->*event != nullptr)
        (adapter_watcher->*event)(arguments...);
}

inline uint8_t mode()
{
    return adapter.bios_data[pc::video_mode_offset];
}

inline uint8_t columns()
{
    return adapter.bios_data[pc::column_count_offset];
}

inline uint32_t screen_bytes()
{
    return 2 * static_cast<uint32_t>(adapter.rows) * columns();
}

// The screen's cells and the memory past them are regions of their own; a run across the line
// between them lies in neither.
inline uint8_t* video_region(VideoMemory& video, uint32_t offset, uint32_t bytes)
{
    const uint32_t screen_end = screen_bytes();
    if (offset + bytes <= screen_end)
        return video.cells + video.top;
    return offset >= screen_end ? video.beyond : nullptr;
}

// The memory region of bytes from a segment and offset on, null outside the BIOS data area and
// video memory or where they do not all lie in one region: the byte is the region's at that
// offset. Inline: every memory access of the machine functions looks here first.
inline uint8_t* memory_of(uint16_t segment, uint16_t offset, uint32_t bytes = 1)
{
    const uint32_t end = offset + bytes;
    if (segment == pc::bios_data_segment)
        return end <= sizeof adapter.bios_data ? adapter.bios_data : nullptr;
    if (segment == pc::colour_video_segment && end <= video_memory_size)
        return video_region(adapter.colour_memory, offset, bytes);
    if (segment == pc::monochrome_video_segment && end <= video_memory_size)
        return video_region(adapter.monochrome_memory, offset, bytes);
    return nullptr;
}

uint8_t* cell(uint8_t row, uint8_t column);
// count cells from cells on, each a character with the attribute.
void put_cells(uint8_t* cells, const uint8_t* characters, uint8_t attribute, uint16_t count);
// The cells in bytes (an odd last byte left as it is) blank in attribute.
void blank_cells(uint8_t* cells, size_t bytes, uint8_t attribute);
// Scrolls the whole screen up by lines rows (1 to rows - 1), the new rows blank in attribute.
void turn_screen_up(uint8_t lines, uint8_t attribute);
void store_cursor(uint8_t row, uint8_t column);

// Asks the watcher where an unplaced cursor goes.
void place_cursor();

// An unplaced cursor is placed before its bytes in the BIOS data area are read or written: the
// byte at offset, or any of count bytes from offset on.
void place_cursor_at(uint16_t segment, uint16_t offset);
void place_cursor_among(uint16_t segment, uint16_t offset, uint16_t count);

uint16_t crtc_port();

}
