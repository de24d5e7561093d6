// Reading text files: lines and their ends from real files, the positions a line leaves
// untouched, missing files and failing reads.
// - Rows of files and the lines they give, those across the host's buffers and lends among them.
// - Where a line's view lies, and its end at the next read.
// - A device that loads a few bytes at a time; the positions left untouched; failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#endif
#endif

#include "support/scratch_folder.h"
#include "support/short_string_text.h"
#include "textfile/io_error.h"
#include "textfile/text_file.h"

namespace {

const std::string ctrl_z = "\x1a";

// Every byte value but the three that end a line or the text, in order.
std::string every_ordinary_byte()
{
    std::string bytes;
    for (int value = 0; value < 256; ++value) {
        if (value != 0x0A && value != 0x0D && value != 0x1A)
            bytes += static_cast<char>(value);
    }
    return bytes;
}

constexpr size_t host_buffer = 256 * 1024;
// The most bytes the host lends at once: its buffer is lent in parts of this size.
constexpr size_t one_lend = UINT16_MAX;

// Lines of 100 bytes with CR LF, then as many 'a' as reach the byte at.

std::string filler_up_to(size_t at, std::vector<std::string>& lines)
{
    std::string text;
    while (at - text.size() > 100) {
        text += std::string(98, 'f') + "\r\n";
        lines.push_back(std::string(98, 'f'));
    }
    return text + std::string(at - text.size(), 'a');
}

struct ReadRow {
    const char* name;
    std::string bytes;
    uint8_t max;
    std::vector<std::string> lines;
};

const ReadRow read_rows[] = {
    {"CR LF ends lines", "ab\r\ncd\r\n", 255, {"ab", "cd"}},
    {"no final line end", "ab\r\ncd", 255, {"ab", "cd"}},
    {"empty file", "", 255, {}},
    {"only a Ctrl-Z", ctrl_z, 255, {}},
    {"Ctrl-Z after the last line end", "ab\r\n" + ctrl_z, 255, {"ab"}},
    {"Ctrl-Z cuts the text", "ab" + ctrl_z + "cd\r\n", 255, {"ab"}},
    {"Ctrl-Z deep in a long line",
     "line one\r\nabcdefghijk" + ctrl_z + "lmnopqrstuvwxyz\r\n",
     255,
     {"line one", "abcdefghijk"}},
    {"lone CR", "a\rb", 255, {"a", "b"}},
    {"CR CR LF", "\r\r\n", 255, {"", ""}},
    {"lone LF ends a line", "a\nb\n", 255, {"a", "b"}},
    {"LF then CR are two line ends", "a\n\rb", 255, {"a", "", "b"}},
    {"CR LF then LF", "a\r\n\nb", 255, {"a", "", "b"}},
    {"300 characters read with max 255", std::string(300, 'x') + "\r\nnext", 255, {std::string(255, 'x'), "next"}},
    {"300 characters ended by a lone LF", std::string(300, 'x') + "\nnext", 255, {std::string(255, 'x'), "next"}},
    {"exactly 255 characters", std::string(255, 'y') + "\r\nnext\r\n", 255, {std::string(255, 'y'), "next"}},
    {"CR at byte 128, LF at byte 129", std::string(127, 'a') + "\r\nb", 255, {std::string(127, 'a'), "b"}},
    {"lone CR at byte 128, LF at byte 130", std::string(127, 'a') + "\rc\n", 255, {std::string(127, 'a'), "c"}},
    {"a line across two buffer loads", std::string(200, 'z') + "\r\n", 255, {std::string(200, 'z')}},
    {"the rest of a long line across loads, CR LF split",
     std::string(383, 'w') + "\r\nnext",
     255,
     {std::string(255, 'w'), "next"}},
    {"the rest of a long line across loads, lone CR last",
     std::string(383, 'w') + "\rnext",
     255,
     {std::string(255, 'w'), "next"}},
    {"the rest of a long line across loads, then a Ctrl-Z",
     std::string(400, 'w') + ctrl_z + "gone\r\n",
     255,
     {std::string(255, 'w')}},
    {"max cuts the line", "abcdef\r\ngh", 3, {"abc", "gh"}},
    {"max reached right before the line end", "abc\r\nd", 3, {"abc", "d"}},
    {"max reached, then a Ctrl-Z", "abcdef" + ctrl_z + "gh", 3, {"abc"}},
    {"high bytes, tab and NUL are characters",
     std::string("\x80\xff\t\0x", 5) + "\r\n",
     255,
     {std::string("\x80\xff\t\0x", 5)}},
    {"every other byte value is a character",
     every_ordinary_byte() + "\r\n" + every_ordinary_byte(),
     255,
     {every_ordinary_byte(), every_ordinary_byte()}},
    {"line ends at every position of a word",
     "a\rbc\nde\x0bf\r\ng\x19h\x1bi\rjklmnopq\r",
     255,
     {"a", "bc", "de\x0bf", "g\x19h\x1bi", "jklmnopq"}},
};

// Rows whose line ends meet the end of the host's first buffer: each a last line that starts
// before it, its head at the byte at, then the tail.
std::vector<ReadRow> host_buffer_rows()
{
    struct Ending {
        const char* name;
        size_t at;
        std::string head;
        std::string tail;
        std::vector<std::string> tail_lines;
    };
    const Ending endings[] = {
        {"CR LF across the host's buffers", host_buffer - 1, "", "\r\nnext", {"next"}},
        {"CR LF first in the host's second buffer", host_buffer, "", "\r\nnext", {"next"}},
        {"Ctrl-Z first in the host's second buffer", host_buffer, "", ctrl_z + "hidden\r\n", {}},
        {"a line across the host's buffers", host_buffer - 30, std::string(60, 'b'), "\r\nnext", {"next"}},
        {"CR LF across two lends", one_lend - 1, "", "\r\nnext", {"next"}},
        {"lone CR last of a lend", one_lend - 1, "", "\rnext", {"next"}},
        {"a line across two lends", one_lend - 30, std::string(60, 'c'), "\r\nnext", {"next"}},
    };
    std::vector<ReadRow> rows;
    for (const Ending& ending : endings) {
        std::vector<std::string> lines;
        const std::string text = filler_up_to(ending.at, lines);
        lines.push_back(text.substr(text.rfind('\n') + 1) + ending.head);
        lines.insert(lines.end(), ending.tail_lines.begin(), ending.tail_lines.end());
        rows.push_back(ReadRow{ending.name, text + ending.head + ending.tail, 255, lines});
    }
    return rows;
}

// Every row: those above and those meeting the host's buffers.
std::vector<ReadRow> all_read_rows()
{
    std::vector<ReadRow> rows(std::begin(read_rows), std::end(read_rows));
    for (ReadRow& row : host_buffer_rows())
        rows.push_back(row);
    return rows;
}

class TextFileReading : public ::testing::Test {
protected:
    void SetUp() override { take_io_error(); }
    void TearDown() override { take_io_error(); }

    // The row's bytes in a file of the folder, opened for reading.
    void open_row(TextFile& file, const ReadRow& row)
    {
        const std::string path = folder / "input.txt";
        write_file(path, row.bytes);
        file = TextFile{};
        file.assign(byte_view(path));
        file.open_read();
    }

    ScratchFolder folder;
};

TEST_F(TextFileReading, DeliversLinesUntilTheEnd)
{
    for (const ReadRow& row : all_read_rows()) {
        TextFile file;
        open_row(file, row);
        std::vector<std::string> lines;
        while (!file.at_end() && lines.size() <= row.lines.size()) {
            ShortString line{};
            line.length = 99;
            file.read_line(line, row.max);
            lines.push_back(text_of(line));
        }
        EXPECT_EQ(lines, row.lines) << row.name;
        EXPECT_TRUE(file.at_end()) << row.name;
        EXPECT_EQ(take_io_error(), 0) << row.name;
        file.close();
        EXPECT_EQ(file.state, TextFileState::closed) << row.name;
    }
}

// A scan takes line after line where they lie, its marks kept from one to the next, and leaves
// each line it cannot take whole to next_line: together they give the lines read_line gives.
TEST_F(TextFileReading, ScanAndLinesApartDeliverTheSameLines)
{
    for (const ReadRow& row : all_read_rows()) {
        TextFile file;
        open_row(file, row);
        std::vector<std::string> lines;
        size_t scanned = 0;
        while (lines.size() <= row.lines.size()) {
            LineScan scan = file.begin_scan();
            ByteView line;
            while (lines.size() <= row.lines.size() && scan.take(line, row.max)) {
                lines.emplace_back(reinterpret_cast<const char*>(line.data), line.length);
                ++scanned;
            }
            file.end_scan(scan);
            if (file.at_end())
                break;
            ShortString spill{};
            line = file.next_line(spill, row.max);
            lines.emplace_back(reinterpret_cast<const char*>(line.data), line.length);
        }
        EXPECT_EQ(lines, row.lines) << row.name;
        EXPECT_TRUE(file.at_end()) << row.name;
        EXPECT_EQ(take_io_error(), 0) << row.name;
        if (row.lines.size() > 2)
            EXPECT_GT(scanned, 0u) << row.name << ": the lines at hand are scanned";
        file.close();
    }
}

// A line that lies whole in the lent bytes is seen there; one that runs past them is copied into
// the spill line. A view ends at the next read of the file: a build with AddressSanitizer makes
// the bytes it saw unreadable then, so a view kept too long is caught where it is used.
TEST_F(TextFileReading, ViewsLieInTheLentBytesUntilTheNextRead)
{
    const std::string path = folder / "input.txt";
    std::vector<std::string> lines;
    const std::string text = filler_up_to(one_lend - 3, lines) + "\r\nacross the lends\r\nlast";
    write_file(path, text);
    TextFile file{};
    file.assign(byte_view(path));
    file.open_read();
    ShortString spill{};
    const ByteView first = file.next_line(spill, 255);
    EXPECT_NE(first.data, spill.text) << "a whole line is seen where it lies";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.data), first.length), lines.front());
    ByteView line = first;
    while (!file.at_end()) {
        line = file.next_line(spill, 255);
        if (line.data == spill.text)
            break;
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(line.data), line.length), "across the lends");
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    EXPECT_NE(__asan_address_is_poisoned(first.data), 0) << "a view ends when the bytes are read again";
#endif
#endif
    EXPECT_EQ(take_io_error(), 0);
    file.close();
}

// A device that loads the text into the file's own buffer a few bytes at a time, as DOS loads 128:
// every line end and Ctrl-Z meets the edge of a load somewhere.
std::string device_text;
size_t device_taken;
uint16_t device_load_size;

uint16_t load_from_text(TextFile& file)
{
    const size_t left = device_text.size() - device_taken;
    const uint16_t count = left < device_load_size ? static_cast<uint16_t>(left) : device_load_size;
    device_text.copy(reinterpret_cast<char*>(file.buffer), count, device_taken);
    device_taken += count;
    file.buffer_in_use = file.buffer;
    file.buffer_pos = 0;
    file.buffer_end = count;
    return 0;
}

// A test device's opening: its loads, nothing to flush and nothing to close.
uint16_t bind_loading_device(TextFile& file, DeviceOperation load)
{
    file.transfer_fn = load;
    file.flush_fn = nullptr;
    file.close_fn = [](TextFile&) -> uint16_t {
        return 0;
    };
    return 0;
}

uint16_t open_text_device(TextFile& file)
{
    device_taken = 0;
    return bind_loading_device(file, load_from_text);
}

TEST_F(TextFileReading, DeliversTheSameLinesWhateverTheLoads)
{
    for (const uint16_t load_size : {1, 3, 16, 100, 128}) {
        device_load_size = load_size;
        for (const ReadRow& row : read_rows) {
            device_text = row.bytes;
            TextFile file{};
            file.assign(literal_view("device"));
            file.open_fn = open_text_device;
            file.open_read();
            std::vector<std::string> lines;
            while (!file.at_end() && lines.size() <= row.lines.size()) {
                ShortString line{};
                file.read_line(line, row.max);
                lines.push_back(text_of(line));
            }
            EXPECT_EQ(lines, row.lines) << row.name << ", loads of " << load_size;
            EXPECT_EQ(take_io_error(), 0) << row.name;
            file.close();
        }
    }
}

// The scan keeps the marks of the 64 bytes it last looked at; a refill into the same bytes must
// not reuse them. Each load of 64 bytes holds whole lines whose ends lie elsewhere in the next.
TEST_F(TextFileReading, RefilledBytesAreScannedAfresh)
{
    const std::string first_load = std::string(10, 'a') + "\r\n" + std::string(50, 'b') + "\r\n";
    const std::string second_load = std::string(40, 'c') + "\r\n" + std::string(20, 'd') + "\r\n";
    device_text = first_load + second_load + first_load;
    device_load_size = 64;
    TextFile file{};
    file.assign(literal_view("device"));
    file.open_fn = open_text_device;
    file.open_read();
    std::vector<std::string> lines;
    while (!file.at_end() && lines.size() <= 6) {
        ShortString line{};
        file.read_line(line, 255);
        lines.push_back(text_of(line));
    }
    const std::vector<std::string> expected = {std::string(10, 'a'),
                                               std::string(50, 'b'),
                                               std::string(40, 'c'),
                                               std::string(20, 'd'),
                                               std::string(10, 'a'),
                                               std::string(50, 'b')};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(take_io_error(), 0);
    file.close();
}

TEST_F(TextFileReading, EmptyLineLeavesTheCharactersUntouched)
{
    const std::string path = folder / "input.txt";
    write_file(path, "\r\n");
    TextFile file{};
    file.assign(byte_view(path));
    file.open_read();
    ShortString line = short_string("# marker");
    file.read_line(line, 255);
    EXPECT_EQ(line.length, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(line.text), 8), "# marker");
    file.close();
}

// Lines are copied a word at a time: whatever their length and wherever a control byte stands in
// them, the positions past the line are left as they were.
TEST_F(TextFileReading, ShortLinesLeaveThePositionsPastThemUntouched)
{
    const std::string before(40, '#');
    for (size_t length = 1; length <= 20; ++length) {
        std::string text(length, 'x');
        text[length / 2] = '\t';
        const std::string path = folder / "input.txt";
        write_file(path, text + "\r\n");
        TextFile file{};
        file.assign(byte_view(path));
        file.open_read();
        ShortString line = short_string(before);
        file.read_line(line, 255);
        EXPECT_EQ(text_of(line), text) << length;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(line.text) + length, before.size() - length),
                  before.substr(length))
            << length;
        file.close();
    }
}

TEST_F(TextFileReading, MissingFileOrPathLeavesItsCodeAndTheFileClosed)
{
    struct MissingRow {
        const char* name;
        uint16_t code;
    };
    const MissingRow rows[] = {{"missing.txt", 2}, {"nowhere/missing.txt", 3}};
    for (const MissingRow& row : rows) {
        TextFile file{};
        const std::string path = folder / row.name;
        file.assign(byte_view(path));
        file.open_read();
        EXPECT_EQ(take_io_error(), row.code) << row.name;
        EXPECT_EQ(file.state, TextFileState::closed) << row.name;
    }
}

// A device whose first load holds some bytes and whose next load fails, as a read error does.
uint16_t failing_load_count;

uint16_t load_then_fail(TextFile& file)
{
    if (failing_load_count++ > 0) {
        file.buffer_pos = 0;
        file.buffer_end = 0;
        return 152;
    }
    file.buffer_in_use[0] = 'a';
    file.buffer_in_use[1] = 'b';
    file.buffer_pos = 0;
    file.buffer_end = 2;
    return 0;
}

uint16_t open_failing_reader(TextFile& file)
{
    failing_load_count = 0;
    return bind_loading_device(file, load_then_fail);
}

TEST_F(TextFileReading, ReadFailureEndsTheLineAndStaysPending)
{
    TextFile file{};
    file.assign(literal_view("device"));
    file.open_fn = open_failing_reader;
    file.open_read();
    ShortString line{};
    file.read_line(line, 255);
    EXPECT_EQ(text_of(line), "ab");
    EXPECT_EQ(pending_io_error, 152);
    EXPECT_TRUE(file.at_end());
    file.read_line(line, 255);
    EXPECT_EQ(line.length, 0);
    EXPECT_EQ(take_io_error(), 152);
}

}
