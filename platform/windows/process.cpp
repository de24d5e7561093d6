// DOS's process services on Windows: the command line, the stop report's output and the end; and
// the console's keyboard buffer, which the program only ever empties.
#include "platform/windows/process.h"

#include <windows.h>

#include "platform/dos_services.h"
#include "platform/windows/console_log.h"
#include "platform/windows/open_files.h"
#include "platform/windows/wide_names.h"
#include "platform/words/information_words.h"
#include "target/model_calls.h"

namespace {

int argument_count;
wchar_t** argument_values;

// A command line holds at most 32767 characters, each of at most three bytes here.
constexpr size_t most_argument_bytes = 3 * 32768;
uint8_t first_word[most_argument_bytes];
uint8_t other_word[most_argument_bytes];

void finish_process()
{
    win::write_out_open_files();
    win::write_console_log();
}

}

namespace win {

void set_arguments(int count, wchar_t** values)
{
    argument_count = count;
    argument_values = values;
}

ByteView argument_bytes(const wchar_t* argument)
{
    return bytes_of(argument, other_word, sizeof other_word);
}

}

namespace dos {

ByteView command_word(uint16_t n)
{
    if (n >= 1 && n < argument_count)
        return win::bytes_of(argument_values[n], n == 1 ? first_word : other_word, sizeof first_word);
    return ByteView{nullptr, 0};
}

// A standard output that cannot take it loses the character.
void direct_console_output(uint8_t character)
{
    host::at_dos_call();
    win::write_console_log();
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), &character, 1, &written, nullptr);
}

void terminate(uint8_t exit_status)
{
    host::at_dos_call();
    finish_process();
    ExitProcess(exit_status);
}

}

namespace host {

void end_by_signal(int)
{
    finish_process();
    ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

bool write_standard_output(const uint8_t* bytes, size_t count)
{
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    while (count > 0) {
        DWORD written = 0;
        const DWORD part = count < MAXDWORD ? static_cast<DWORD>(count) : MAXDWORD;
        if (!WriteFile(output, bytes, part, &written, nullptr) || written == 0)
            return false;
        bytes += written;
        count -= written;
    }
    return true;
}

// Keys typed while the program runs are never read: the keyboard buffer is emptied at once.
bool terminal_key_pending()
{
    FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
    return false;
}

uint8_t read_terminal_key()
{
    return 0;
}

}
