/*
 * Starts the program in a fixed order: the first argument is tried as an information word, then
 * the arguments as a check request, and only after that are break events, arguments and screen set
 * up for zelmor_main.
 */
#include "platform/windows/program_start.h"

#include <windows.h>

#include "platform/program_entry.h"
#include "platform/windows/break_events.h"
#include "platform/windows/check_word.h"
#include "platform/windows/console_screen.h"
#include "platform/windows/process.h"
#include "platform/words/information_words.h"

namespace {

// The first argument as the words are compared, when it is short enough to be one.
constexpr int longest_word = 16;

host::InformationWord information_word_of(int count, wchar_t** values)
{
    char first[longest_word + 1] = {};
    // With -1 the closing zero is converted too, so at most 15 bytes of text fit in the 16
    // offered; for a longer argument the call returns 0.
    if (count < 2 || WideCharToMultiByte(CP_UTF8, 0, values[1], -1, first, longest_word, nullptr, nullptr) == 0)
        return host::InformationWord::none;
    const char* const words[] = {"zelmor", first};
    return host::information_word(2, words);
}

}

namespace win {

int run_program(int count, wchar_t** values)
{
    const host::InformationWord word = information_word_of(count, values);
    if (word != host::InformationWord::none)
        return host::answer(word, host::FixForm::absent);
    if (is_check_word(count, values))
        run_check(count, values);
    catch_break_events();
    set_arguments(count, values);
    start_screen();
    zelmor_main();
}

}
