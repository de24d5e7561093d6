// The host's PC text adapter model: its memory regions and cells, the whole screen's scroll, the
// cursor it stores, the CRT controller's port, its start and its watcher. The BIOS video functions
// (bios.cpp) and memory and port access (machine.cpp) work over it.
#include "platform/host/pc/pc_adapter.h"

#include <string.h>

#include "platform/bios.h"
#include "platform/host/host_signals.h"
#include "platform/pc_layout.h"

namespace host {

PcAdapter adapter;

// Null while nothing watches; its place_cursor member may be null too, so both are tested before a
// call.
const AdapterWatcher* adapter_watcher;

namespace {

constexpr uint16_t colour_crtc_port = 0x3D4;
constexpr uint16_t monochrome_crtc_port = 0x3B4;
constexpr uint8_t blank = ' ';

VideoMemory& video_memory()
{
    return mode() == pc::monochrome_text_mode ? adapter.monochrome_memory : adapter.colour_memory;
}

// The visible screen is a window that starts at top and moves through cells as the screen scrolls,
// so this address holds only until the next turn_screen_up or start.
uint8_t* screen_memory()
{
    VideoMemory& video = video_memory();
    return video.cells + video.top;
}

uint32_t screen_bytes()
{
    return 2 * static_cast<uint32_t>(adapter.rows) * columns();
}

// Gives the base of a region, not the byte's address: the caller adds the offset itself. On an 80
// × 25 screen of 4000 bytes, offset 3999 falls in the moving window and offset 4000 in beyond,
// which a scroll leaves alone.
uint8_t* video_region(VideoMemory& video, uint16_t offset)
{
    return offset < screen_bytes() ? video.cells + video.top : video.beyond;
}

// The model is zero at start: only a later start clears it.
bool started;

void fill(uint8_t attribute)
{
    blank_cells(screen_memory(), 2 * static_cast<size_t>(adapter.rows) * columns(), attribute);
}

}

// The result is to be indexed with the same offset. Callers compare the results for two offsets to
// learn whether both bytes lie in one region; null means that no memory is modelled there.
uint8_t* memory_of(uint16_t segment, uint16_t offset)
{
    if (segment == pc::bios_data_segment && offset < sizeof adapter.bios_data)
        return adapter.bios_data;
    if (segment == pc::colour_video_segment && offset < video_memory_size)
        return video_region(adapter.colour_memory, offset);
    if (segment == pc::monochrome_video_segment && offset < video_memory_size)
        return video_region(adapter.monochrome_memory, offset);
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
    // 20 bytes take one step of 16 and two of 2; an odd last byte is left as it was.
    size_t done = 0;
    for (; done + sizeof pattern <= bytes; done += sizeof pattern)
        memcpy(cells + done, pattern, sizeof pattern);
    for (; done + 1 < bytes; done += 2)
        memcpy(cells + done, pattern, 2);
}

// Scrolls by moving the window down through cells instead of copying the screen each time. One
// line on an 80 × 25 screen adds 160 to top and blanks the 160 bytes from 3840 on in the new
// window, which may hold old cells.
void turn_screen_up(uint8_t lines, uint8_t attribute)
{
    VideoMemory& video = video_memory();
    const uint32_t bytes = screen_bytes();
    const uint32_t turned = 2 * static_cast<uint32_t>(lines) * columns();
    // The window would run past the end of cells, so the screen is first copied back to the start;
    // the two places may overlap, hence memmove.
    if (video.top + turned + bytes > sizeof video.cells) {
        memmove(video.cells, video.cells + video.top, bytes);
        video.top = 0;
    }
    video.top += turned;
    blank_cells(video.cells + video.top + bytes - turned, turned, attribute);
}

// Keeps both forms of the cursor in step: column and row in the BIOS data, and the cell's number
// in the CRT controller's registers. Row 2, column 5 of 80 columns gives 165, stored as high 0 and
// low A5h.
void store_cursor(uint8_t row, uint8_t column)
{
    adapter.bios_data[pc::cursor_offset] = column;
    adapter.bios_data[pc::cursor_offset + 1] = row;
    const uint16_t position = static_cast<uint16_t>(row * columns() + column);
    adapter.crtc_registers[pc::crtc_cursor_high] = static_cast<uint8_t>(position >> 8);
    adapter.crtc_registers[pc::crtc_cursor_low] = static_cast<uint8_t>(position);
}

namespace {

// Apart from its callers, which look at whether it is needed first: it runs once a run at most.
[[gnu::noinline]] void place_unplaced_cursor()
{
    // Cleared before the watcher is called, so that a cursor access made from within it does not
    // come back here.
    adapter.cursor_unplaced = false;
    uint8_t row = adapter.bios_data[pc::cursor_offset + 1];
    uint8_t column = adapter.bios_data[pc::cursor_offset];
    if (adapter_watcher != nullptr && adapter_watcher->place_cursor != nullptr)
        adapter_watcher->place_cursor(row, column);
    store_cursor(row, column);
}

}

void place_cursor()
{
    if (adapter.cursor_unplaced)
        place_unplaced_cursor();
}

// An unplaced cursor is placed before its bytes in the BIOS data area are read or written.
void place_cursor_at(uint16_t segment, uint16_t offset)
{
    if (adapter.cursor_unplaced && segment == pc::bios_data_segment &&
        (offset == pc::cursor_offset || offset == pc::cursor_offset + 1))
        place_unplaced_cursor();
}

uint16_t crtc_port()
{
    return static_cast<uint16_t>(adapter.bios_data[pc::crtc_port_offset] | adapter.bios_data[pc::crtc_port_offset + 1]
                                                                               << 8);
}

void watch_adapter(const AdapterWatcher* new_watcher)
{
    adapter_watcher = new_watcher;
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
    if (started)
        memset(&adapter, 0, sizeof adapter);
    started = true;
    adapter.bios_data[pc::video_mode_offset] = start.mode;
    adapter.bios_data[pc::column_count_offset] = start.columns;
    uint16_t port = start.mode == pc::monochrome_text_mode ? monochrome_crtc_port : colour_crtc_port;
    adapter.bios_data[pc::crtc_port_offset] = static_cast<uint8_t>(port);
    adapter.bios_data[pc::crtc_port_offset + 1] = static_cast<uint8_t>(port >> 8);
    adapter.rows = start.rows;
    adapter.has_ega_bios = start.has_ega_bios;
    // Needs the mode, columns and rows set above, as they decide which memory is blanked and how
    // much of it.
    fill(start.attribute);
    bios::set_cursor(start.cursor_row, start.cursor_column);
}

}
