#include "platform/host/name_list.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "platform/console_transcript.h"
#include "platform/host/host_signals.h"
#include "platform/host/posix_calls.h"
#include "platform/host/process.h"
#include "platform/host/terminal/console_log.h"
#include "platform/host/terminal/cp437_glyphs.h"

namespace {

constexpr int first_name = 2;
constexpr char end_of_words[] = "--";

// A terminal gets each character of a name as its glyph, never a byte that it would act on.
bool listed_to_terminal()
{
    static const bool is_terminal = isatty(STDOUT_FILENO) == 1;
    return is_terminal;
}

constexpr size_t list_part = 1024;  // characters of a name turned into glyphs at a time
uint8_t list_buffer[list_part * host::longest_glyph + 1];
size_t list_length;

// Each write is a DOS call's, so that a break or a termination request that comes while a reader
// holds the list up ends the check at once. A reader that has gone loses the list; the exit
// status still tells.
void write_list()
{
    host::settle_console_log();
    const uint8_t* bytes = list_buffer;
    size_t left = list_length;
    list_length = 0;
    while (left > 0) {
        host::at_dos_call();
        const ssize_t written = host::posix.write(STDOUT_FILENO, bytes, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        left -= static_cast<size_t>(written);
    }
}

// At most the glyphs of list_part characters at a time.
void list_bytes(const uint8_t* bytes, size_t count)
{
    if (list_length + count > sizeof list_buffer)
        write_list();
    memcpy(list_buffer + list_length, bytes, count);
    list_length += count;
}

}

namespace host {

int first_name_index(int count, const char* const* values)
{
    int next = first_name;
    if (next < count && strcmp(values[next], end_of_words) == 0)
        ++next;
    return next;
}

void begin_named_message(const char* name)
{
    static const uint8_t separator[] = {':', ' '};
    const ByteView shown = view_of(name);
    platform::console_transcript(shown.data, shown.length, platform::ControlCodes::shown);
    platform::console_transcript(separator, sizeof separator, platform::ControlCodes::acted_on);
}

void tell(const char* name, const char* message)
{
    begin_named_message(name);
    const ByteView text = view_of(message);
    platform::console_transcript(text.data, text.length, platform::ControlCodes::acted_on);
    static const uint8_t line_end = '\n';
    platform::console_transcript(&line_end, 1, platform::ControlCodes::acted_on);
    finish_console_log();
}

bool is_standard_input(const char* name)
{
    return strcmp(name, "-") == 0;
}

void list_name(const char* name)
{
    const auto* characters = reinterpret_cast<const uint8_t*>(name);
    size_t left = strlen(name);
    while (left > 0) {
        const size_t part = left < list_part ? left : list_part;
        if (listed_to_terminal()) {
            uint8_t shown[list_part * host::longest_glyph];
            list_bytes(shown, host::put_glyphs(characters, part, shown));
        } else {
            list_bytes(characters, part);
        }
        characters += part;
        left -= part;
    }
    static const uint8_t line_end = '\n';
    list_bytes(&line_end, 1);
    write_list();
}

}
