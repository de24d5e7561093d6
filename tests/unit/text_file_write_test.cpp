/*
 * Checks writing through TextFile: which bytes reach the disk, when buffered blocks leave, and
 * what error code and state a misuse leaves behind. Some tests write real files in a scratch
 * folder and read them back; others bind the file to a recording device and look at the blocks it
 * was handed. Errors travel through one pending code kept outside the file objects: an operation
 * sets it, take_io_error returns and clears it, and reads and writes do nothing while it stands.
 * On a disk, short output stays in the buffer until close or a new open sends it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "support/recording_device.h"
#include "support/scratch_folder.h"
#include "support/short_string_text.h"
#include "textfile/io_error.h"
#include "textfile/text_file.h"

namespace {

class TextFileWriting : public ::testing::Test {
protected:
    // The pending code outlives a test's objects, so it is cleared on both sides: one left by an
    // earlier test would turn this test's writes into nothing.
    void SetUp() override { take_io_error(); }
    void TearDown() override { take_io_error(); }

    // Leaves the full name in path, where the test finds it for read_file; a second call
    // overwrites it. An error from opening is not looked at here and stays pending for the test's
    // own take_io_error.
    void open_for_writing(TextFile& file, const std::string& name)
    {
        path = folder / name;
        file.assign(byte_view(path));
        file.open_write();
    }

    // Opens the file for writing on a device that records what it is handed.
    void open_recorder(TextFile& file, DeviceKind kind)
    {
        bind_recorder(file, device, kind);
        file.open_write();
    }

    ScratchFolder folder;
    std::string path;
    // A member, not a local of open_recorder, because the file goes on handing blocks to it after
    // that function has returned.
    DeviceRecord device;
};

// The action runs on a file just opened for writing, and bytes is the whole content expected after
// close.
struct WriteRow {
    const char* name;
    std::function<void(TextFile&)> write;
    std::string bytes;
};

// Texts of every length up to 100, each of bytes of its own, each on a line: every size of copy
// meets every position in the buffer.
std::string text_of_length(size_t length)
{
    std::string text;
    // The values run from '!' (33) to 'z' (122), so no text holds a space, CR or LF that could
    // pass for padding or a line end. The first character moves with the length: length 3 gives
    // "$%&", length 4 starts at '%'.
    for (size_t i = 0; i < length; ++i)
        text += static_cast<char>('!' + (length + i) % 90);
    return text;
}

std::string lines_of_every_length()
{
    // Built with plain strings, so the expectation does not depend on the code under test. The 101
    // lines come to 5050 text bytes and 202 of line ends, 5252 in all: 41 full blocks of 128 and 4
    // bytes left for close.
    std::string bytes;
    for (size_t length = 0; length <= 100; ++length)
        bytes += text_of_length(length) + "\r\n";
    return bytes;
}

// A width is a minimum, filled with spaces on the left: -42 in width 6 gets three, while 12345 in
// width 3 is neither padded nor cut. Zero and negative widths add nothing.
const WriteRow write_rows[] = {
    {"number 0", [](TextFile& f) { f.write_number(0, 0); }, "0"},
    {"number -5", [](TextFile& f) { f.write_number(-5, 0); }, "-5"},
    {"largest number", [](TextFile& f) { f.write_number(INT32_MAX, 0); }, "2147483647"},
    {"most negative number", [](TextFile& f) { f.write_number(INT32_MIN, 0); }, "-2147483648"},
    {"number in width 6", [](TextFile& f) { f.write_number(-42, 6); }, "   -42"},
    {"number wider than its width", [](TextFile& f) { f.write_number(12345, 3); }, "12345"},
    {"text in width 5", [](TextFile& f) { f.write_text(literal_view("ab"), 5); }, "   ab"},
    {"text with negative width", [](TextFile& f) { f.write_text(literal_view("ab"), -5); }, "ab"},
    {"empty text in width 2", [](TextFile& f) { f.write_text(literal_view(""), 2); }, "  "},
    {"char in width 3", [](TextFile& f) { f.write_char('[', 3); }, "  ["},
    {"char in width 1", [](TextFile& f) { f.write_char(']', 1); }, "]"},
    {"three lines, the middle one empty",
     [](TextFile& f) {
         f.write_text(literal_view("one"), 0);
         f.end_line();
         f.end_line();
         f.write_text(literal_view("three"), 0);
         f.end_line();
     },
     "one\r\n\r\nthree\r\n"},
    {"200 characters across the 128-byte buffer",
     [](TextFile& f) {
         // One call has to empty the buffer midway: 128 characters leave as a block and 72 wait
         // for close.
         const std::string text(200, 'w');
         f.write_text(byte_view(text), 0);
     },
     std::string(200, 'w')},
    {"texts of every length up to 100",
     [](TextFile& f) {
         for (size_t length = 0; length <= 100; ++length) {
             const std::string text = text_of_length(length);
             f.write_text(byte_view(text), 0);
             f.end_line();
         }
     },
     lines_of_every_length()},
};

TEST_F(TextFileWriting, PutsExactlyTheBytesWrittenAndNoCtrlZ)
{
    // The rows reuse one name, so opening must also empty the file: the 6 bytes of "   -42" follow
    // a row of 11, whose tail would otherwise show.
    for (const WriteRow& row : write_rows) {
        TextFile file{};
        open_for_writing(file, "out.txt");
        row.write(file);
        file.close();
        EXPECT_EQ(take_io_error(), 0) << row.name;
        EXPECT_EQ(read_file(path), row.bytes) << row.name;
    }
}

TEST_F(TextFileWriting, OpeningAgainWritesOutTheBufferFirst)
{
    TextFile file{};
    open_for_writing(file, "out.txt");
    file.write_text(literal_view("kept"), 0);
    // The four bytes are still in the buffer here and no close comes between; were they dropped,
    // the line read back would be empty.
    file.open_read();
    ShortString line{};
    file.read_line(line, 255);
    EXPECT_EQ(text_of(line), "kept");
    EXPECT_EQ(take_io_error(), 0);
    file.close();
}

TEST_F(TextFileWriting, RenameBindsTheNewNameOnlyOnSuccess)
{
    TextFile file{};
    open_for_writing(file, "old.txt");
    file.close();
    const std::string new_path = folder / "new.txt";
    file.rename(byte_view(new_path));
    EXPECT_EQ(take_io_error(), 0);
    EXPECT_EQ(std::string(file.name), new_path);
    EXPECT_TRUE(file_exists_at(new_path));

    // The refused rename must leave both sides alone: the file keeps the name from the first
    // rename, and the existing file keeps its content.
    const std::string taken_path = folder / "taken.txt";
    write_file(taken_path, "other");
    file.rename(byte_view(taken_path));
    EXPECT_EQ(take_io_error(), 5) << "a rename never replaces an existing name";
    EXPECT_EQ(std::string(file.name), new_path);
    EXPECT_EQ(read_file(taken_path), "other");
}

TEST_F(TextFileWriting, NameLongerThanTheHostTakesIsRefusedNotCut)
{
    TextFile file{};
    const std::string long_name = folder / std::string(300, 'n');
    file.assign(byte_view(long_name));
    // A name cut to fit would open some other file with code 0. The code is taken only after this
    // call, so the test does not tell whether assign or open_write set it.
    file.open_write();
    EXPECT_EQ(take_io_error(), 3);
    EXPECT_EQ(file.state, TextFileState::closed);
}

// The state the test brings the file to before the row's action runs.
enum class Start { unassigned, closed, reading, writing };

struct StateRow {
    const char* name;
    Start start;
    std::function<void(TextFile&)> act;
    uint16_t code;
    TextFileState state_after;
};

// The codes go by what was asked: 102 for opening with no name assigned, 103 for closing what is
// not open, 104 for reading a file not open for input, 105 for writing one not open for output.
const StateRow state_rows[] = {
    {"open_read unassigned", Start::unassigned, [](TextFile& f) { f.open_read(); }, 102, TextFileState::unassigned},
    {"open_write unassigned", Start::unassigned, [](TextFile& f) { f.open_write(); }, 102, TextFileState::unassigned},
    {"close unassigned", Start::unassigned, [](TextFile& f) { f.close(); }, 103, TextFileState::unassigned},
    {"close closed", Start::closed, [](TextFile& f) { f.close(); }, 103, TextFileState::closed},
    {"read_line closed",
     Start::closed,
     [](TextFile& f) {
         ShortString l{};
         f.read_line(l, 255);
     },
     104,
     TextFileState::closed},
    {"at_end writing", Start::writing, [](TextFile& f) { EXPECT_TRUE(f.at_end()); }, 104, TextFileState::output},
    {"read_line writing",
     Start::writing,
     [](TextFile& f) {
         // Starts with old text to show that a refused read empties the line, so a caller cannot
         // take the previous line for a new one.
         ShortString line = short_string("stale");
         f.read_line(line, 255);
         EXPECT_EQ(line.length, 0);
     },
     104,
     TextFileState::output},
    {"write_text reading",
     Start::reading,
     [](TextFile& f) { f.write_text(literal_view("x"), 0); },
     105,
     TextFileState::input},
    {"write_char reading", Start::reading, [](TextFile& f) { f.write_char('x', 0); }, 105, TextFileState::input},
    {"write_number reading", Start::reading, [](TextFile& f) { f.write_number(1, 0); }, 105, TextFileState::input},
    {"end_line reading", Start::reading, [](TextFile& f) { f.end_line(); }, 105, TextFileState::input},
    {"write_text closed",
     Start::closed,
     [](TextFile& f) { f.write_text(literal_view("x"), 0); },
     105,
     TextFileState::closed},
};

TEST_F(TextFileWriting, WrongStateGivesItsCodeAndChangesNothing)
{
    const std::string content = "line\r\n";
    for (const StateRow& row : state_rows) {
        path = folder / "state.txt";
        // Written afresh for each row, since a row that starts in writing empties it.
        write_file(path, content);
        TextFile file{};
        if (row.start != Start::unassigned)
            file.assign(byte_view(path));
        if (row.start == Start::reading)
            file.open_read();
        if (row.start == Start::writing)
            file.open_write();
        // A code left by the preparation would be mistaken for the action's own, so the row stops
        // the test here.
        ASSERT_EQ(take_io_error(), 0) << row.name;
        row.act(file);
        EXPECT_EQ(take_io_error(), row.code) << row.name;
        EXPECT_EQ(file.state, row.state_after) << row.name;
        // Only open files are closed: closing the others would set 103 and fail the next row's
        // check above.
        if (row.start == Start::reading || row.start == Start::writing)
            file.close();
        EXPECT_EQ(read_file(path), row.start == Start::writing ? "" : content) << row.name;
    }
}

TEST_F(TextFileWriting, PendingCodeStopsReadsAndWritesButNotClose)
{
    const std::string input_path = folder / "in.txt";
    write_file(input_path, "abc\r\n");
    // Made first: a file made while another is read is that file's replacement, named only at its
    // rename.
    TextFile output{};
    open_for_writing(output, "out.txt");
    TextFile input{};
    input.assign(byte_view(input_path));
    input.open_read();
    // Has to come before the code is set; these bytes are the ones that close must still deliver.
    output.write_text(literal_view("before"), 0);

    set_io_error(150);
    ShortString line = short_string("stale");
    input.read_line(line, 255);
    EXPECT_EQ(line.length, 0);
    EXPECT_TRUE(input.at_end());
    output.write_text(literal_view("after"), 0);
    output.write_char('x', 0);
    output.write_number(7, 0);
    output.end_line();
    // Looked at without taking it, because the closes below must run with the code still pending.
    EXPECT_EQ(pending_io_error, 150);

    output.close();
    input.close();
    EXPECT_EQ(output.state, TextFileState::closed);
    EXPECT_EQ(input.state, TextFileState::closed);
    EXPECT_EQ(take_io_error(), 150);
    EXPECT_EQ(read_file(path), "before");
}

// What a line leaves: the blocks written, the code pending, the device's count of the bytes taken
// and the bytes still waiting.
struct LineOutcome {
    std::vector<std::string> transfers;
    uint16_t code;
    uint32_t taken;
    std::string waiting;
};

// A line written by write after the first block and filled bytes, on a disk that lends room.
LineOutcome write_after(uint16_t filled, const std::string& text, uint16_t failure,
                        const std::function<void(TextFile&, ByteView)>& write)
{
    TextFile file{};
    DeviceRecord record;
    bind_recorder(file, record, DeviceKind::lending_disk);
    file.open_write();
    // Two bytes short of a block, so that the line end fills it exactly.
    const std::string first_block(text_buffer_size - 2, 'p');
    file.write_text(byte_view(first_block), 0);
    file.end_line();  // the first block goes out from the file's own buffer: room is lent after it
    file.write_text(byte_view(std::string(filled, 'f')), 0);
    // Set only now, so that the blocks sent by the preparation succeed and a failure can strike
    // only the write being compared.
    record.transfer_result = failure;
    write(file, byte_view(text));
    // The file is not closed, so the waiting bytes are seen before anything sends them. Taking the
    // code also clears it for the next call, whose writes would otherwise do nothing.
    return LineOutcome{.transfers = record.transfers,
                       .code = take_io_error(),
                       .taken = record.lent_taken,
                       .waiting = std::string(reinterpret_cast<const char*>(file.buffer_in_use), file.buffer_pos)};
}

// A whole line written in one move, within a block, across blocks of the lent room or across its
// end, leaves what its text and then its line end written apart leave: also when the write-out
// fails. The count takes whole blocks alone, all of those put into the room and no more.
TEST_F(TextFileWriting, WholeLinesLeaveWhatTheirPartsLeave)
{
    const uint16_t room = DeviceRecord::lent_room_size;
    // Many of these sit just below a multiple of 128, to move the line end over a block's edge:
    // with an empty line, 126 filled ends exactly on it, while 127 puts the CR in one block and
    // the LF in the next.
    for (uint16_t filled : {0, 60, 125, 126, 127, 128, 253, 254, 255, 300, 509, 510, 511, 637, 638, 639}) {
        for (uint16_t length : {0, 1, 2, 3, 27, 28, 29, 127, 128, 300}) {
            for (uint16_t failure : {0, 101}) {
                const std::string text(length, 't');
                const LineOutcome whole =
                    write_after(filled, text, failure, [](TextFile& f, ByteView line) { f.write_line(line); });
                const LineOutcome apart = write_after(filled, text, failure, [](TextFile& f, ByteView line) {
                    f.write_text(line, 0);
                    f.end_line();
                });
                const std::string row = std::to_string(filled) + " filled, " + std::to_string(length) +
                                        " long, failure " + std::to_string(failure);
                EXPECT_EQ(whole.transfers, apart.transfers) << row;
                EXPECT_EQ(whole.code, apart.code) << row;
                EXPECT_EQ(whole.taken, apart.taken) << row;
                EXPECT_EQ(whole.waiting, apart.waiting) << row;
                const uint32_t put = filled + length + line_end_size;
                // While the room is not full, the first block stays the only transfer, and the
                // count is put rounded down to a multiple of 128: 126 filled and 3 long make 131
                // with the line end, so 128 are taken and 3 wait.
                if (failure == 0 && put < room) {
                    EXPECT_EQ(whole.transfers.size(), 1u) << row;
                    EXPECT_EQ(whole.taken, put & ~uint32_t{text_buffer_size - 1}) << row;
                }
            }
        }
    }
}

TEST_F(TextFileWriting, DiskDataLeavesInFullBlocksAndTheRestAtClose)
{
    TextFile file{};
    open_recorder(file, DeviceKind::disk);
    const std::string first(127, 'a');
    file.write_text(byte_view(first), 0);
    file.end_line();
    EXPECT_EQ(device.transfers.size(), 1u) << "the 128th byte fills the buffer";
    file.write_text(literal_view("bc"), 0);
    file.end_line();
    EXPECT_EQ(device.transfers.size(), 1u) << "a line end alone sends nothing";
    file.close();
    // Stops the test if a block is missing, since the lines below index both. The first line's CR
    // and LF fall into different blocks.
    ASSERT_EQ(device.transfers.size(), 2u);
    EXPECT_EQ(device.transfers[0], first + "\r");
    EXPECT_EQ(device.transfers[1], "\nbc\r\n");
}

TEST_F(TextFileWriting, CharacterDeviceGetsEveryLineAtItsEnd)
{
    TextFile file{};
    open_recorder(file, DeviceKind::character_device);
    file.write_text(literal_view("Line "), 0);
    file.write_number(12, 0);
    EXPECT_TRUE(device.transfers.empty());
    file.end_line();
    file.close();
    // Text and number wait together until the line end sends them as one block; close then still
    // makes a transfer, an empty one.
    EXPECT_EQ(device.transfers, (std::vector<std::string>{"Line 12\r\n", ""}));
}

TEST_F(TextFileWriting, FailedBlockIsLostAndLaterWritesDoNothing)
{
    TextFile file{};
    open_recorder(file, DeviceKind::disk);
    device.transfer_result = 101;
    const std::string text(130, 'f');
    file.write_text(byte_view(text), 0);
    // Only looked at: taking the code here would let "more" be written below.
    EXPECT_EQ(pending_io_error, 101);
    EXPECT_EQ(file.state, TextFileState::output);
    EXPECT_EQ(file.buffer_pos, 2) << "the copying goes on into the emptied buffer";
    file.write_text(literal_view("more"), 0);
    EXPECT_EQ(file.buffer_pos, 2);
    // The device works again for close, which sends the two bytes left of the 130. The code stays
    // 101 all the same, as a successful close does not clear it.
    device.transfer_result = 0;
    file.close();
    EXPECT_EQ(take_io_error(), 101);
    ASSERT_EQ(device.transfers.size(), 2u);
    EXPECT_EQ(device.transfers[1], "ff");
}

}
