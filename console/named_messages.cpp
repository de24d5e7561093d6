#include "console/named_messages.h"

#include "platform/console_transcript.h"

namespace {

ByteView message_name;
bool at_line_start;

// A warning names its line as "Line N ...": the name is followed by ":N: ", the place as compilers
// and editors read it; any other message by ": ". The line's first characters are all at hand,
// since every message line is written in one move.
void put_name(const uint8_t* line, uint16_t count)
{
    static const uint8_t separator[] = {':', ' '};
    static const uint8_t line_word[] = {'L', 'i', 'n', 'e', ' '};
    platform::console_transcript(message_name.data, message_name.length, platform::ControlCodes::shown);
    uint16_t digits_end = sizeof line_word;
    if (count > sizeof line_word && __builtin_memcmp(line, line_word, sizeof line_word) == 0) {
        while (digits_end < count && line[digits_end] >= '0' && line[digits_end] <= '9')
            ++digits_end;
    }
    if (digits_end > sizeof line_word) {
        platform::console_transcript(separator, 1, platform::ControlCodes::acted_on);
        platform::console_transcript(line + sizeof line_word,
                                     static_cast<uint16_t>(digits_end - sizeof line_word),
                                     platform::ControlCodes::acted_on);
    }
    platform::console_transcript(separator, sizeof separator, platform::ControlCodes::acted_on);
}

// Each line that begins in the buffered characters gets the name in front. Always 0.
uint16_t write_messages(TextFile& file)
{
    const uint8_t* characters = file.buffer_in_use;
    const uint16_t count = file.buffer_pos;
    file.buffer_pos = 0;
    uint16_t start = 0;
    for (uint16_t i = 0; i < count; ++i) {
        if (at_line_start) {
            platform::console_transcript(
                characters + start, static_cast<uint16_t>(i - start), platform::ControlCodes::acted_on);
            start = i;
            put_name(characters + i, static_cast<uint16_t>(count - i));
            at_line_start = false;
        }
        if (characters[i] == line_feed)
            at_line_start = true;
    }
    platform::console_transcript(
        characters + start, static_cast<uint16_t>(count - start), platform::ControlCodes::acted_on);
    return 0;
}

uint16_t messages_open(TextFile& file)
{
    at_line_start = true;
    file.state = TextFileState::output;
    file.transfer_fn = write_messages;
    file.flush_fn = write_messages;
    file.close_fn = device_does_nothing;
    return 0;
}

}

void bind_named_messages(TextFile& file, ByteView name)
{
    file.assign(ByteView{nullptr, 0});
    file.open_fn = messages_open;
    message_name = name;
}
