// TextFile: opening, reading lines, writing, closing, erasing and renaming.
// - Helpers: states, taking bytes from the buffer, the line ends, putting bytes into the buffer.
// - The operations in the order the header declares them.
#include "textfile/text_file.h"

#include "platform/dos_services.h"
#include "textfile/byte_runs.h"
#include "textfile/decimal_text.h"
#include "textfile/io_error.h"

namespace {

bool is_open(TextFileState state)
{
    return state == TextFileState::input || state == TextFileState::output;
}

bool is_assigned(TextFileState state)
{
    return state == TextFileState::closed || is_open(state);
}

void open_as(TextFile& file, TextFileState state)
{
    if (is_open(file.state))
        file.close();
    if (!is_assigned(file.state)) {
        set_io_error(file_not_assigned);
        return;
    }
    file.state = state;
    file.buffer_pos = 0;
    file.buffer_end = 0;
    file.use_room(nullptr, 0, nullptr);  // not what a platform lent the file when it was last used
    uint16_t code = file.open_fn(file);
    if (code != 0) {
        set_io_error(code);
        file.state = TextFileState::closed;
    }
    file.settle_line_limit();
}

// Reading and writing do nothing while a code is pending, and refuse a file in the wrong state.
bool ready_for(TextFile& file, TextFileState state, uint16_t refusal)
{
    if (pending_io_error != 0)
        return false;
    if (file.state != state) {
        set_io_error(refusal);
        return false;
    }
    return true;
}

// True when a byte waits at buffer_pos, after refilling an empty buffer once.
bool refill_if_empty(TextFile& file)
{
    if (file.buffer_pos < file.buffer_end)
        return true;
    set_io_error(file.transfer_fn(file));
    return file.buffer_pos < file.buffer_end;
}

const uint8_t line_end[2] = {carriage_return, line_feed};

// A scan from buffer_pos over the bytes at hand, whatever the file's state.
LineScan scan_from(const TextFile& file)
{
    const uint8_t* next = file.buffer_in_use + file.buffer_pos;
    return LineScan{next, file.buffer_in_use + file.buffer_end, next, 0};
}

// Copies the line from buffer_pos on into spill, as far as max, and drops the rest of it and its
// line end, refilling the buffer as it runs out: a word at a time to the line end, then its
// length by the line-end rules. A Ctrl-Z stays in front of the reader. False when a refill failed
// before max characters were copied.
bool take_line_across(TextFile& file, ShortString& spill, uint8_t max, uint16_t& stored)
{
    stored = 0;
    while (refill_if_empty(file)) {
        const uint8_t* from = file.buffer_in_use + file.buffer_pos;
        const auto run = static_cast<uint16_t>(file.buffer_end - file.buffer_pos);
        const uint16_t at = byte_runs::find_first<LineEnds>(from, run);
        const auto room = static_cast<uint16_t>(max - stored);
        const uint16_t kept = at < room ? at : room;
        byte_runs::copy(spill.text + stored, from, kept);
        stored = static_cast<uint16_t>(stored + kept);
        file.buffer_pos = static_cast<uint16_t>(file.buffer_pos + at);
        if (at == run)
            continue;
        const uint8_t length = line_end_length(from + at, from + run);
        if (length != line_end_undecided) {
            file.buffer_pos = static_cast<uint16_t>(file.buffer_pos + length);
            return true;
        }
        ++file.buffer_pos;
        if (refill_if_empty(file) && file.buffer_in_use[file.buffer_pos] == line_feed)
            ++file.buffer_pos;
        return true;
    }
    return pending_io_error == 0 || stored == max;
}

// The bytes that fill the buffer, each time it is written out, and the rest.
void put_bytes_across(TextFile& file, const uint8_t* bytes, uint16_t count)
{
    while (count > 0) {
        const uint16_t room = static_cast<uint16_t>(file.buffer_size - file.buffer_pos);
        uint16_t chunk = count < room ? count : room;
        byte_runs::copy(file.buffer_in_use + file.buffer_pos, bytes, chunk);
        file.buffer_pos = static_cast<uint16_t>(file.buffer_pos + chunk);
        bytes += chunk;
        count = static_cast<uint16_t>(count - chunk);
        if (file.buffer_pos >= file.buffer_size)
            set_io_error(file.transfer_fn(file));
        else
            file.hand_over_whole_blocks();
    }
}

// Most texts fit in the room left: one copy, and the buffer cannot be full after it.
inline void put_bytes(TextFile& file, const uint8_t* bytes, uint16_t count)
{
    if (count >= file.buffer_size - file.buffer_pos) {
        put_bytes_across(file, bytes, count);
        return;
    }
    byte_runs::copy(file.buffer_in_use + file.buffer_pos, bytes, count);
    file.buffer_pos = static_cast<uint16_t>(file.buffer_pos + count);
    file.hand_over_whole_blocks();
}

// A line and its line end, each as write_text and end_line put them, and then the flush.
[[gnu::noinline]] void put_line_across(TextFile& file, ByteView text)
{
    // A console line mostly fits the buffer whole with its line end, which cannot fill it: one move.
    LinePut put{file.buffer_in_use, file.buffer_pos, file.buffer_size};
    if (file.put_line(put, text)) {
        file.end_put(put);
    } else {
        put_bytes(file, text.data, text.length);
        // A write-out that failed within the text leaves the line without its end, as it would
        // be written apart.
        if (pending_io_error != 0)
            return;
        put_bytes(file, line_end, sizeof line_end);
    }
    if (file.flush_fn != nullptr)
        set_io_error(file.flush_fn(file));
}

void put_padding(TextFile& file, int16_t width, uint16_t length)
{
    static const uint8_t blank = ' ';
    for (int32_t pad = static_cast<int32_t>(width) - length; pad > 0; --pad)
        put_bytes(file, &blank, 1);
}

// The decimal form of a number, after the blanks that pad it to width.
void put_number(TextFile& file, int32_t value, int16_t width)
{
    uint8_t text[longest_number_text];
    const uint16_t length = put_number_text(value, text + sizeof text);
    // Said for the compiler, which cannot follow length and would see a longer copy from text.
    if (length > sizeof text)
        __builtin_unreachable();
    put_padding(file, width, length);
    put_bytes(file, text + sizeof text - length, length);
}

}

uint16_t device_does_nothing(TextFile&)
{
    return 0;
}

void TextFile::assign(ByteView new_name)
{
    handle = 0;
    state = TextFileState::closed;
    buffer_pos = 0;
    buffer_end = 0;
    use_room(nullptr, 0, nullptr);
    open_fn = disk_open;
    transfer_fn = nullptr;
    flush_fn = nullptr;
    close_fn = nullptr;
    name_too_long = !copy_name(new_name, name);
}

void TextFile::open_read()
{
    open_as(*this, TextFileState::input);
}

void TextFile::open_write()
{
    open_as(*this, TextFileState::output);
}

ByteView TextFile::next_line(ShortString& spill, uint8_t max)
{
    if (!ready_for(*this, TextFileState::input, file_not_open_for_input))
        return ByteView{spill.text, 0};
    // The common line: it and its line end lie whole in the bytes at hand, and are seen there.
    if (refill_if_empty(*this)) {
        LineScan scan = scan_from(*this);
        ByteView line;
        if (scan.take(line, max)) {
            end_scan(scan);
            if (flush_fn != nullptr)
                set_io_error(flush_fn(*this));
            return line;
        }
    }
    // A line that runs past them is copied, as far as max, while the buffer is refilled.
    uint16_t stored = 0;
    const bool copied = take_line_across(*this, spill, max, stored);
    const ByteView line{spill.text, stored};
    if (!copied)
        return line;
    if (flush_fn != nullptr)
        set_io_error(flush_fn(*this));
    return line;
}

LineScan TextFile::begin_scan()
{
    LineScan scan = scan_from(*this);
    if (pending_io_error != 0 || state != TextFileState::input || flush_fn != nullptr)
        scan.end = scan.next;
    return scan;
}

void TextFile::read_line(ShortString& line, uint8_t max)
{
    const ByteView read = next_line(line, max);
    if (read.data != line.text)
        byte_runs::copy(line.text, read.data, read.length);
    line.length = static_cast<uint8_t>(read.length);
}

bool TextFile::at_end()
{
    if (!ready_for(*this, TextFileState::input, file_not_open_for_input))
        return true;
    if (!refill_if_empty(*this))
        return true;
    return buffer_in_use[buffer_pos] == end_of_text;
}

void TextFile::write_text(ByteView text, int16_t width)
{
    if (!ready_for(*this, TextFileState::output, file_not_open_for_output))
        return;
    put_padding(*this, width, text.length);
    put_bytes(*this, text.data, text.length);
}

void TextFile::write_char(uint8_t character, int16_t width)
{
    if (!ready_for(*this, TextFileState::output, file_not_open_for_output))
        return;
    put_padding(*this, width, 1);
    put_bytes(*this, &character, 1);
}

void TextFile::write_number(int32_t value, int16_t width)
{
    if (!ready_for(*this, TextFileState::output, file_not_open_for_output))
        return;
    put_number(*this, value, width);
}

void TextFile::write_line(ByteView text)
{
    if (pending_io_error != 0)
        return;
    LinePut put = begin_put();
    if (put_line(put, text))
        end_put(put);
    else
        write_line_apart(text);
}

void TextFile::write_line_apart(ByteView text)
{
    if (!ready_for(*this, TextFileState::output, file_not_open_for_output))
        return;
    put_line_across(*this, text);
}

bool TextFile::put_line(LinePut& put, ByteView text)
{
    const uint32_t before = put.pos;
    const uint32_t end = before + text.length + line_end_size;
    if (end >= put.limit)
        return false;
    uint8_t* room = put.room + before;
    byte_runs::copy(room, text.data, text.length);
    // A copy of two known bytes: the line end in one store.
    __builtin_memcpy(room + text.length, line_end, sizeof line_end);
    put.pos = end;
    // The count changes only when the line ends in a later block than it began.
    if ((before ^ end) >= text_buffer_size)
        hand_over_blocks_before(end);
    return true;
}

void TextFile::use_room(uint8_t* start, uint16_t size, uint32_t* taken)
{
    if (start == nullptr) {
        buffer_in_use = buffer;
        buffer_size = text_buffer_size;
        unlent_count = 0;
        room_taken = &unlent_count;
        room_base = 0;
    } else {
        buffer_in_use = start;
        buffer_size = static_cast<uint16_t>(size & ~(text_buffer_size - 1));
        room_taken = taken;
        room_base = *taken;
    }
    settle_line_limit();
}

void TextFile::end_line()
{
    write_line(ByteView{nullptr, 0});
}

void TextFile::close()
{
    if (state == TextFileState::output)
        set_io_error(transfer_fn(*this));
    else if (state != TextFileState::input) {
        set_io_error(file_not_open);
        return;
    }
    set_io_error(close_fn(*this));
    state = TextFileState::closed;
    settle_line_limit();
}

void TextFile::erase()
{
    set_io_error(name_too_long ? dos::path_not_found : dos::delete_file(name));
}

void TextFile::rename(ByteView new_name)
{
    char renamed[platform::name_limit + 1];
    if (name_too_long || !copy_name(new_name, renamed)) {
        set_io_error(dos::path_not_found);
        return;
    }
    uint16_t code = dos::rename_file(name, renamed);
    if (code != 0) {
        set_io_error(code);
        return;
    }
    for (uint16_t i = 0; i <= platform::name_limit; ++i) {
        name[i] = renamed[i];
        if (renamed[i] == 0)
            break;
    }
}
