#include "console/named_messages.h"

#include "platform/console_transcript.h"

namespace {

ByteView message_name;
bool at_line_start;

// A name's control codes are shown as glyphs, as the console shows a name: a line feed in it
// ends no line.
void put_name()
{
    static const uint8_t separator[] = {':', ' '};
    platform::console_transcript(message_name.data, message_name.length, platform::ControlCodes::shown);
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
            put_name();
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
