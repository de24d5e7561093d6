#include "platform/host/check_word.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "platform/file_check.h"
#include "platform/host/files/access_times.h"
#include "platform/host/host_signals.h"
#include "platform/host/posix_calls.h"
#include "platform/host/process.h"
#include "platform/host/terminal/console_log.h"
#include "platform/host/terminal/cp437_glyphs.h"
#include "platform/words/check_status.h"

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

// The name as typed and a line end, in one write where they fit one.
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

namespace host {

bool is_check_word(int count, const char* const* values)
{
    return count >= 2 && strcmp(values[1], "--check") == 0;
}

void run_check(int count, char** values)
{
    catch_signals();
    files::set_access_times(files::AccessTimes::kept);
    check_start();
    int next = first_name;
    if (next < count && strcmp(values[next], end_of_words) == 0)
        ++next;
    CheckStatus status = CheckStatus::all_normalised;
    for (; next < count; ++next) {
        const CheckVerdict verdict = check_file(view_of(values[next]));
        // The file's warnings come before its name where both streams go to one place.
        write_console_log();
        if (verdict == CheckVerdict::would_change)
            list_name(values[next]);
        status = worse(status, status_of(verdict));
    }
    check_end(static_cast<uint8_t>(status));
}

}
