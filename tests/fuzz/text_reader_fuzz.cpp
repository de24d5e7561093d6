// The text-file reader over a real file of arbitrary bytes, read with every maximum line length.
// Besides the lines it delivers, it is watched through the bytes it has taken from the file.
#include <stddef.h>
#include <stdint.h>
#include <string>

#include "fuzz_support.h"
#include "support/scratch_folder.h"
#include "support/short_string_text.h"
#include "textfile/io_error.h"
#include "textfile/text_file.h"

namespace {

// The file's own transfer operation, and the sum of the bytes it has delivered since the file was
// opened. Both are set afresh by each read_all_lines.
DeviceOperation disk_transfer;
size_t bytes_loaded;

uint16_t counting_transfer(TextFile& file)
{
    uint16_t code = disk_transfer(file);
    // Counts on each transfer filling the buffer from its start, so that buffer_end is the number
    // of bytes just loaded.
    bytes_loaded += file.buffer_end;
    return code;
}

// Loaded bytes less those still unread in the buffer. With fills of 128 and 72 bytes and
// buffer_pos at 10, that is 200 - (72 - 10) = 138, which is also the offset in the content of the
// next byte to read.
size_t bytes_taken(const TextFile& file)
{
    return bytes_loaded - (file.buffer_end - file.buffer_pos);
}

bool holds_line_end(const ShortString& line)
{
    for (uint16_t i = 0; i < line.length; ++i) {
        const uint8_t character = line.text[i];
        if (character == carriage_return || character == line_feed || character == end_of_text)
            return true;
    }
    return false;
}

void read_all_lines(const std::string& path, const std::string& content, uint8_t max)
{
    static TextFile file;
    file.assign(byte_view(path));
    file.open_read();
    require(pending_io_error == 0, "the file opens");
    // Taken after open_read and before the first read, so that no fill goes uncounted. It must not
    // pick up counting_transfer itself, which would then call itself without end.
    disk_transfer = file.transfer_fn;
    file.transfer_fn = counting_transfer;
    bytes_loaded = 0;

    ShortString line;
    for (;;) {
        const size_t before = bytes_taken(file);
        const bool at_end = file.at_end();
        // at_end may have to fill the buffer to look ahead; that raises bytes_loaded and the
        // unread bytes alike, so the difference stays put.
        require(bytes_taken(file) == before, "at_end takes no byte");
        require(at_end == (before == content.size() || content[before] == end_of_text),
                "at_end is true exactly where the bytes end or a Ctrl-Z comes next");
        file.read_line(line, max);
        require(pending_io_error == 0, "reading succeeds");
        if (at_end) {
            require(line.length == 0, "read_line at the end delivers an empty line");
            require(bytes_taken(file) == before, "read_line at the end takes no byte");
            require(file.at_end(), "the end stays the end");
            break;
        }
        // This also bounds the loop: with at least one byte taken each turn, the end is reached
        // after at most content.size() lines.
        require(bytes_taken(file) > before, "read_line before the end moves on");
        require(line.length <= max, "a line never exceeds max");
        require(!holds_line_end(line), "a line never holds a CR, an LF or a Ctrl-Z");
        require(content.compare(before, line.length, reinterpret_cast<const char*>(line.text), line.length) == 0,
                "a line is the bytes that follow the previous line");
    }
    file.close();
    require(pending_io_error == 0, "the file closes");
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = scratch_path("text.txt");
    const std::string content(reinterpret_cast<const char*>(data), size);
    write_file(path, content);
    // The counter is wider than max so that it can step past the capacity and end the loop even if
    // that is the largest uint8_t.
    for (uint16_t max = 1; max <= ShortString::capacity; ++max)
        read_all_lines(path, content, static_cast<uint8_t>(max));
    return 0;
}
