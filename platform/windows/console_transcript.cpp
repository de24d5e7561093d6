// Each console message line goes to standard error in one write where standard error is a file or
// a pipe, ended by an LF alone as on Linux; where it is a console, the screen alone shows it.
#include "platform/console_transcript.h"

#include <windows.h>

#include <string.h>

#include "platform/windows/console_log.h"
#include "platform/windows/console_screen.h"
#include "target/model_calls.h"

namespace {

constexpr uint16_t line_limit = 1024;
uint8_t pending_line[line_limit];
uint16_t pending_length;

// A log that cannot take them loses the lines.
void put_pending()
{
    const HANDLE error_stream = GetStdHandle(STD_ERROR_HANDLE);
    uint16_t done = 0;
    while (done < pending_length) {
        DWORD written = 0;
        if (!WriteFile(error_stream, pending_line + done, pending_length - done, &written, nullptr) || written == 0)
            break;
        done = static_cast<uint16_t>(done + written);
    }
    pending_length = 0;
}

}

namespace platform {

// Every console transfer comes here before its break test, so a break noted since the last
// platform call reaches the Ctrl-Break vector in time, also when the transfer is empty.
void console_transcript(const uint8_t* characters, uint16_t count, ControlCodes codes)
{
    host::at_platform_call();
    if (win::screen_is_shown())
        return;
    for (uint16_t i = 0; i < count; ++i) {
        if (pending_length == line_limit)
            put_pending();
        const bool line_end = characters[i] == '\n' && codes == ControlCodes::acted_on;
        // A line goes out with its LF alone, as on Linux.
        if (line_end && pending_length > 0 && pending_line[pending_length - 1] == '\r')
            --pending_length;
        pending_line[pending_length++] = characters[i];
        if (line_end)
            put_pending();
    }
}

}

namespace win {

void write_console_log()
{
    if (pending_length > 0)
        put_pending();
}

}
