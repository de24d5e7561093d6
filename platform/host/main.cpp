/*
 * Picks this run's kind from its arguments: an information word's answer, a check, a fix, or else
 * the normal program, the only one for which signals are caught and the screen started here before
 * zelmor_main takes over.
 */
#include "platform/host/check_word.h"
#include "platform/host/fix_word.h"
#include "platform/host/host_signals.h"
#include "platform/host/pc/screen_start.h"
#include "platform/host/process.h"
#include "platform/program_entry.h"
#include "platform/words/information_words.h"

int main(int argc, char** argv)
{
    host::open_standard_streams();
    host::InformationWord word = host::information_word(argc, argv);
    if (word != host::InformationWord::none)
        return host::answer(word, host::FixForm::offered);
    if (host::is_check_word(argc, argv))
        host::run_check(argc, argv);
    if (host::is_fix_word(argc, argv))
        host::run_fix(argc, argv);
    host::set_arguments(argc, argv);
    host::catch_signals();
    host::start_screen();
    zelmor_main();
}
