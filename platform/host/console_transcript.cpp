// Each console message line goes to standard error as its text and an LF, for logs and pipes;
// when standard error is the terminal that shows the screen, the screen alone shows it.
#include "platform/console_transcript.h"

#include <errno.h>
#include <unistd.h>

#include "platform/host/terminal_display.h"

namespace {

uint8_t pending_line[1024];
uint16_t pending_length;

void write_out(const uint8_t* bytes, uint16_t count)
{
    while (count > 0) {
        ssize_t written = write(STDERR_FILENO, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        count = static_cast<uint16_t>(count - written);
    }
}

}

namespace platform {

void console_transcript(const uint8_t* characters, uint16_t count)
{
    if (host::adapter_is_shown())
        return;
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t character = characters[i];
        if (character == '\n') {
            if (pending_length > 0 && pending_line[pending_length - 1] == '\r')
                --pending_length;
            pending_line[pending_length++] = '\n';
            write_out(pending_line, pending_length);
            pending_length = 0;
            continue;
        }
        // A message longer than the line buffer goes out in parts, still unbroken on the log.
        if (pending_length == sizeof pending_line - 1) {
            write_out(pending_line, pending_length);
            pending_length = 0;
        }
        pending_line[pending_length++] = character;
    }
}

}
