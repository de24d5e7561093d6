#pragma once
#include <stdint.h>

#include "platform/byte_view.h"
#include "platform/dos_services.h"
#include "target/platform_limits.h"
#include "textfile/byte_runs.h"
#include "textfile/control_characters.h"
#include "textfile/io_error.h"
#include "textfile/line_put.h"
#include "textfile/line_scan.h"
#include "textfile/short_string.h"

enum class TextFileState : uint16_t { unassigned = 0, closed = 1, input = 2, output = 3 };

struct TextFile;

// A device operation returns 0 for success or the failure code to make pending.
using DeviceOperation = uint16_t (*)(TextFile& file);

// The operation of a device that keeps nothing back or holds nothing open, for its flush or its
// close. Always 0.
uint16_t device_does_nothing(TextFile& file);

constexpr uint16_t text_buffer_size = 128;
constexpr uint16_t line_end_size = 2;  // CR LF
static_assert(2 * text_buffer_size <= dos::lent_room_size, "lent room must hold more than one block");

// A text file bound to a name, a DOS handle and its own buffer. The state of a transfer is the
// buffer positions alone; what kind of device lies behind is known only to the operations.
struct TextFile {
    uint16_t handle;
    TextFileState state;
    uint16_t buffer_size;
    uint16_t buffer_pos;  // reading: next byte to take; writing: bytes waiting
    uint16_t buffer_end;  // reading: valid bytes
    // A line that ends before this is put with no call: buffer_size while the file is open for
    // output with no flush, 0 otherwise. Kept by open_as, use_room and close (settle_line_limit).
    uint16_t line_limit;
    uint8_t* buffer_in_use;  // the own buffer, or bytes or room the platform lends a disk file
    DeviceOperation open_fn;
    DeviceOperation transfer_fn;
    DeviceOperation flush_fn;  // may be none
    DeviceOperation close_fn;
    // A name longer than the platform takes is kept out of `name` and refused by every file step.
    bool name_too_long;
    char name[platform::name_limit + 1];
    uint8_t buffer[text_buffer_size];
    // Room a platform lent a disk file for writes is its buffer, whole blocks of it: buffer_in_use
    // and buffer_size. Every whole block put there goes to the platform as its count of the bytes
    // taken, with no call: room_taken holds room_base and those blocks, from buffer_in_use on.
    // While no room is lent, room_taken points at unlent_count, which nothing reads.
    uint32_t* room_taken;
    uint32_t room_base;
    uint32_t unlent_count;

    void assign(ByteView new_name);
    void open_read();
    void open_write();

    // The next line, at most its first max characters, looked at where it lies. When the line and
    // its line end lie whole in the bytes at hand, the view is of them there: in the file's own
    // buffer or in bytes the platform lent (dos::read_file). Otherwise the line is copied into
    // spill and the view is of spill. A view into the buffer or lent bytes ends at the next
    // reading operation on the file (at_end, next_line, read_line), its close or its opening:
    // any of these may refill the buffer, and the platform may reuse lent bytes at its next read.
    ByteView next_line(ShortString& spill, uint8_t max);
    // A scan of the whole lines at hand, each as next_line gives it, for a file open for input
    // with nothing pending and no flush: while it takes lines, at_end would be false and neither
    // it nor the reading could fail, having nothing to refill. Otherwise the scan takes nothing.
    // Its views end as next_line's do; end_scan gives back what it took before the file is used
    // again.
    LineScan begin_scan();
    void end_scan(const LineScan& scan) { buffer_pos = static_cast<uint16_t>(scan.next - buffer_in_use); }
    // The same line copied into line, whose characters beyond its length stay as they were.
    void read_line(ShortString& line, uint8_t max);
    bool at_end();

    void write_text(ByteView text, int16_t width);
    void write_char(uint8_t character, int16_t width);
    void write_number(int32_t value, int16_t width);
    void end_line();
    // write_text with width 0, then end_line: a whole line in one move where it fits the room.
    // Nothing is written while a failure is pending.
    void write_line(ByteView text);
    // write_line, with no failure pending, for a line that put_line did not take: across the
    // buffer's end, to a device, or refused.
    void write_line_apart(ByteView text);

    // The write position for a loop that puts whole lines, and its return to the file.
    LinePut begin_put() const { return LinePut{buffer_in_use, buffer_pos, line_limit}; }
    void end_put(const LinePut& put) { buffer_pos = static_cast<uint16_t>(put.pos); }
    // The text and CR LF in one move at put's position, when they end before its limit: true, and
    // nothing that could fail. False, with nothing put, when they do not; a pass that stops at
    // every failure then writes the line apart and tests that alone.
    bool put_line(LinePut& put, ByteView text);
    // The whole blocks put so far, counted for the platform; nothing where no room is lent, since
    // the file's own buffer is written out as soon as it holds a block.
    void hand_over_whole_blocks() { hand_over_blocks_before(buffer_pos); }
    void hand_over_blocks_before(uint32_t written)
    {
        *room_taken = room_base + (written & ~static_cast<uint32_t>(text_buffer_size - 1));
    }
    // Writes go to room from start on, size bytes of it rounded down to whole blocks, that a
    // platform lent with its count of the bytes taken; or, with start null, to the own buffer.
    void use_room(uint8_t* start, uint16_t size, uint32_t* taken);
    void settle_line_limit()
    {
        line_limit = state == TextFileState::output && flush_fn == nullptr ? buffer_size : uint16_t{0};
    }

    void close();
    void erase();
    void rename(ByteView new_name);
};

// Copies name, up to its first zero byte, into a zero-ended field of platform::name_limit + 1
// bytes. False, with the field empty, when it holds more than platform::name_limit characters.
bool copy_name(ByteView name, char* field);

// The open_fn that assign installs, and what it installs for disk files and DOS devices.
uint16_t disk_open(TextFile& file);
