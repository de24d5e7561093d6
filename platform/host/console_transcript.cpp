// Each console message line goes to standard error as its text and an LF, for logs and pipes;
// when standard error is the terminal that shows the screen, the screen alone shows it.
#include "platform/console_transcript.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "platform/host/cp437_glyphs.h"
#include "platform/host/terminal_display.h"
#include "platform/host/write_all.h"

namespace {

uint8_t pending_line[1024];
uint16_t pending_length;

void write_out(const uint8_t* bytes, uint16_t count)
{
    host::write_all(STDERR_FILENO, bytes, count);  // a log that cannot take it loses the line
}

// A terminal that does not show the screen (the program runs in the background, say) still never
// gets a byte of a name raw: each character goes out as its glyph, as the screen would show it.
void write_text(const uint8_t* text, uint16_t length)
{
    static const bool to_terminal = isatty(STDERR_FILENO) == 1;
    if (!to_terminal) {
        write_out(text, length);
        return;
    }
    uint8_t glyphs[256];
    uint16_t used = 0;
    for (uint16_t i = 0; i < length; ++i) {
        const char* glyph = host::glyph_of(text[i]);
        const size_t size = strlen(glyph);
        if (used + size > sizeof glyphs) {
            write_out(glyphs, used);
            used = 0;
        }
        for (size_t byte = 0; byte < size; ++byte)
            glyphs[used++] = static_cast<uint8_t>(glyph[byte]);
    }
    write_out(glyphs, used);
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
            write_text(pending_line, pending_length);
            static const uint8_t line_end = '\n';
            write_out(&line_end, 1);
            pending_length = 0;
            continue;
        }
        // A message longer than the line buffer goes out in parts, still unbroken on the log.
        if (pending_length == sizeof pending_line) {
            write_text(pending_line, pending_length);
            pending_length = 0;
        }
        pending_line[pending_length++] = character;
    }
}

}
