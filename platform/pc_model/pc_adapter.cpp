// The host's PC text adapter model. The BIOS video functions (bios.cpp) and memory and port access
// (machine.cpp) work over it.
// - The screen's cells on show, and runs of cells written or blanked a word at a time.
// - The whole screen's turn, with the blanked cells ahead of it.
// - The cursor it stores and its placing, the CRT controller's port.
// - The watcher, the screen on show and the start.
#include "platform/pc_model/pc_adapter.h"

#include <string.h>

#include "platform/bios.h"
#include "platform/pc_layout.h"

namespace host {

PcAdapter adapter;

const AdapterWatcher* adapter_watcher;

namespace {

constexpr uint16_t colour_crtc_port = 0x3D4;
constexpr uint16_t monochrome_crtc_port = 0x3B4;
constexpr uint8_t blank = ' ';

VideoMemory& video_memory()
{
    return mode() == pc::monochrome_text_mode ? adapter.monochrome_memory : adapter.colour_memory;
}

uint8_t* screen_memory()
{
    VideoMemory& video = video_memory();
    return video.cells + video.top;
}

// The model is zero at start: only a later start clears it.
bool started;

void fill(uint8_t attribute)
{
    blank_cells(screen_memory(), 2 * static_cast<size_t>(adapter.rows) * columns(), attribute);
}

}

// A cell past the screen's end lies in the cells kept blank after it, which then are no longer.
uint8_t* cell(uint8_t row, uint8_t column)
{
    const uint32_t offset = 2 * (static_cast<uint32_t>(row) * columns() + column);
    if (offset >= screen_bytes())
        video_memory().blank_ahead = 0;
    return screen_memory() + offset;
}

namespace {

typedef uint8_t SixteenBytes __attribute__((vector_size(sizeof(uint8_t) * 16)));
constexpr uint16_t cells_a_word = sizeof(SixteenBytes) / 2;

void store(uint8_t* cells, SixteenBytes word)
{
    memcpy(cells, &word, sizeof word);
}

// Sixteen characters from characters on as sixteen cells with the attribute: two words stored.
void put_sixteen_cells(uint8_t* cells, const uint8_t* characters, SixteenBytes attributes)
{
    SixteenBytes sixteen;
    memcpy(&sixteen, characters, sizeof sixteen);
    store(cells, __builtin_shufflevector(sixteen, attributes, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
    store(cells + sizeof sixteen,
          __builtin_shufflevector(sixteen, attributes, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31));
}

}

// Sixteen cells a step, the last step ending on the last cell (and storing again some cells the
// step before stored); a run of fewer cells one at a time.
void put_cells(uint8_t* cells, const uint8_t* characters, uint8_t attribute, uint16_t count)
{
    constexpr uint16_t step = 2 * cells_a_word;
    if (count < step) {
        for (uint16_t i = 0; i < count; ++i) {
            cells[2 * i] = characters[i];
            cells[2 * i + 1] = attribute;
        }
        return;
    }
    const SixteenBytes attributes = SixteenBytes{} + attribute;
    const uint16_t last = static_cast<uint16_t>(count - step);
    for (uint16_t done = 0; done < last; done = static_cast<uint16_t>(done + step))
        put_sixteen_cells(cells + 2 * done, characters + done, attributes);
    put_sixteen_cells(cells + 2 * last, characters + last, attributes);
}

// Four words a step, then one, the last word ending on the last cell; fewer than a word's cells
// one at a time. Inlined into the whole screen's turn.
[[gnu::always_inline]] inline void blank_cells_inline(uint8_t* cells, size_t bytes, uint8_t attribute)
{
    // Built byte by byte, character first, as the cells lie in memory on any machine.
    SixteenBytes blanks;
    for (size_t i = 0; i < sizeof blanks; i += 2) {
        blanks[i] = blank;
        blanks[i + 1] = attribute;
    }
    if (bytes < sizeof blanks) {
        for (size_t done = 0; done + 1 < bytes; done += 2)
            memcpy(cells + done, &blanks, 2);
        return;
    }
    constexpr size_t word = sizeof blanks;
    size_t done = 0;
    for (; done + 4 * word <= bytes; done += 4 * word) {
        store(cells + done, blanks);
        store(cells + done + word, blanks);
        store(cells + done + 2 * word, blanks);
        store(cells + done + 3 * word, blanks);
    }
    for (; done + word <= bytes; done += word)
        store(cells + done, blanks);
    if (done + 1 < bytes)
        store(cells + (bytes & ~size_t{1}) - word, blanks);
}

void blank_cells(uint8_t* cells, size_t bytes, uint8_t attribute)
{
    blank_cells_inline(cells, bytes, attribute);
}

namespace {

// The screen's cells back at the start of the memory, and every cell after them blank.
[[gnu::noinline, gnu::cold]] void slide_back(VideoMemory& video, uint32_t bytes, uint8_t attribute)
{
    memmove(video.cells, video.cells + video.top, bytes);
    video.top = 0;
    blank_cells_inline(video.cells + bytes, sizeof video.cells - bytes, attribute);
    video.blank_ahead = static_cast<uint16_t>(attribute + 1);
}

}

void turn_screen_up(uint8_t lines, uint8_t attribute)
{
    VideoMemory& video = video_memory();
    const uint32_t bytes = screen_bytes();
    const uint32_t turned = 2 * static_cast<uint32_t>(lines) * columns();
    if (video.blank_ahead == 0 || video.top + turned + bytes > sizeof video.cells)
        slide_back(video, bytes, attribute);
    video.top += turned;
    if (video.blank_ahead != attribute + 1)
        blank_cells(video.cells + video.top + bytes - turned, turned, attribute);
}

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
    place_cursor_among(segment, offset, 1);
}

void place_cursor_among(uint16_t segment, uint16_t offset, uint16_t count)
{
    if (adapter.cursor_unplaced && count > 0 && segment == pc::bios_data_segment && offset <= pc::cursor_offset + 1 &&
        offset + count > pc::cursor_offset)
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

AdapterStart start_for_display(uint16_t columns, uint16_t rows, uint8_t attribute)
{
    constexpr uint8_t unseen_columns = 80;
    constexpr uint8_t unseen_rows = 25;
    constexpr uint16_t most_cells_a_line = 255;  // the BIOS data holds sizes in a byte
    if (columns == 0 || rows == 0) {
        columns = unseen_columns;
        rows = unseen_rows;
    }
    if (columns > most_cells_a_line)
        columns = most_cells_a_line;
    const auto fitting_rows = static_cast<uint16_t>(video_memory_size / (2 * columns));
    if (rows > most_cells_a_line)
        rows = most_cells_a_line;
    if (rows > fitting_rows)
        rows = fitting_rows;
    return AdapterStart{.mode = pc::colour_text_80x25,
                        .columns = static_cast<uint8_t>(columns),
                        .rows = static_cast<uint8_t>(rows),
                        .has_ega_bios = true,
                        .attribute = attribute,
                        .cursor_row = 0,
                        .cursor_column = 0};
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
    fill(start.attribute);
    bios::set_cursor(start.cursor_row, start.cursor_column);
}

}
