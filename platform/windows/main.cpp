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
    if (count < 2 || WideCharToMultiByte(CP_UTF8, 0, values[1], -1, first, longest_word, nullptr, nullptr) == 0)
        return host::InformationWord::none;
    const char* const words[] = {"zelmor", first};
    return host::information_word(2, words);
}

}

int wmain(int argc, wchar_t** argv)
{
    const host::InformationWord word = information_word_of(argc, argv);
    if (word != host::InformationWord::none)
        return host::answer(word);
    if (win::is_check_word(argc, argv))
        win::run_check(argc, argv);
    win::catch_break_events();
    win::set_arguments(argc, argv);
    win::start_screen();
    zelmor_main();
}
