#include "platform/windows/check_word.h"

#include <windows.h>

#include <wchar.h>

#include "platform/file_check.h"
#include "platform/windows/break_events.h"
#include "platform/windows/console_log.h"
#include "platform/windows/process.h"
#include "platform/words/check_status.h"
#include "target/model_calls.h"

namespace {

constexpr int first_name = 2;

// The name as typed and a line end: to a console in its own characters, elsewhere in the bytes
// the program keeps of it. A reader that has gone loses the list; the exit status still tells.
void list_name(const wchar_t* name)
{
    host::at_dos_call();
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    DWORD mode = 0;
    if (GetConsoleMode(output, &mode)) {
        WriteConsoleW(output, name, static_cast<DWORD>(wcslen(name)), &written, nullptr);
        WriteConsoleW(output, L"\n", 1, &written, nullptr);
        return;
    }
    const ByteView bytes = win::argument_bytes(name);
    WriteFile(output, bytes.data, bytes.length, &written, nullptr);
    WriteFile(output, "\n", 1, &written, nullptr);
}

}

namespace win {

bool is_check_word(int count, wchar_t** values)
{
    return count >= 2 && wcscmp(values[1], L"--check") == 0;
}

void run_check(int count, wchar_t** values)
{
    catch_break_events();
    check_start();
    int next = first_name;
    if (next < count && wcscmp(values[next], L"--") == 0)
        ++next;
    host::CheckStatus status = host::CheckStatus::all_normalised;
    for (; next < count; ++next) {
        const ByteView name = argument_bytes(values[next]);
        const CheckVerdict verdict = check_file(name, name);
        // The file's warnings come before its name where both streams go to one place.
        write_console_log();
        if (verdict == CheckVerdict::would_change)
            list_name(values[next]);
        status = host::worse(status, host::status_of(verdict));
    }
    check_end(static_cast<uint8_t>(status));
}

}
