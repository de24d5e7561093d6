/*
 * Recognises the two information words and prints their texts. A caller first passes its arguments
 * to information_word, and calls answer only when the result is not none. The usage is kept as
 * separate pieces so that answer can leave out those about the fix form and still print a text
 * that reads on without a gap. Every piece goes through the platform's write_standard_output,
 * whose result decides the exit status.
 */
#include "platform/words/information_words.h"

#include <string.h>

namespace {

// The usage in parts: the fix form and standard input are the Linux program's alone.
const char usage_start[] = "Usage: zelmor FILE\n";
// The seven blanks put the command under the one after "Usage: ". Each piece holds whole lines and
// ends with a line end, so the next one printed starts on a fresh line whether or not this one was
// left out.
const char usage_fix_line[] = "       zelmor --fix [--] FILE...\n";
const char usage_body[] = "       zelmor --check [--] FILE...\n"
                          "\n"
                          "Normalises the text file FILE in place: drops comment lines (those that\n"
                          "begin with !), strips trailing blanks, reports and drops lines longer than\n"
                          "65 characters, rewrites section markers into the form [n], and ends every\n"
                          "line with CR LF. The result replaces FILE only once it is complete.\n"
                          "\n"
                          "Only the first argument is read, and it is always a file name but for the\n"
                          "words below: a file named --help is reached as ./--help. A missing file gives\n"
                          "\"Could not locate FILE\" and exit status 0. Warnings go to standard error;\n"
                          "a stop report goes to standard output, and its number is the exit status.\n"
                          "\n";
const char usage_fix_entry[] = "  zelmor --fix FILE...\n"
                               "                     normalises each FILE in place the same way, with no\n"
                               "                     screen, and leaves a FILE that is normal already\n"
                               "                     untouched; lists on standard output each FILE it\n"
                               "                     changed, and gives its warnings on standard error\n"
                               "                     as FILE:N: Line N too long, a stop as FILE: and its\n"
                               "                     report; exit status 0 when every FILE is normal\n"
                               "                     now, 2 when one could not be located or stopped\n";
const char usage_check_entry[] = "  zelmor --check FILE...\n"
                                 "                     changes nothing: lists on standard output each FILE\n"
                                 "                     a run would change, and gives its warnings on\n"
                                 "                     standard error as FILE:N: Line N too long; exit\n"
                                 "                     status 0 when none would change, 1 when one would,\n"
                                 "                     2 when one could not be located or read\n"
                                 "  zelmor --help      shows this text\n"
                                 "  zelmor --version   shows the version\n"
                                 "\n";
const char usage_standard_input[] = "For --fix and --check, - as FILE is standard input: --fix - writes the\n"
                                    "result to standard output, as a filter (zelmor --fix - < in > out), and\n"
                                    "--check - checks it; ./- names a file called -.\n";
const char usage_end[] = "After -- every word is a FILE.\n"
                         "\n"
                         "The manual page zelmor(1) tells everything it does.\n";

// ZELMOR_VERSION has to be a string literal, because it is joined to its neighbours at compile
// time.
const char version_text[] = "zelmor " ZELMOR_VERSION "\n"
                            "Copyright 2026 The zelmor developers.\n"
                            "Released under the MIT licence.\n";

}

namespace host {

InformationWord information_word(int count, const char* const* values)
{
    // With no argument after the program's name there is no values[1] to compare.
    if (count < 2)
        return InformationWord::none;
    // The whole argument must match, case included: --helpme or --HELP gives none and is left to
    // the caller.
    if (strcmp(values[1], "--help") == 0)
        return InformationWord::help;
    if (strcmp(values[1], "--version") == 0)
        return InformationWord::version;
    return InformationWord::none;
}

// Any word other than help gets the version text, none included, so the caller has to sort out
// none beforehand, as run_program does.
int answer(InformationWord word, FixForm fix_form)
{
    // A text that did not reach its reader whole is a failure the caller must see, as for any tool.
    const char* const usage[] = {
        usage_start, usage_fix_line, usage_body, usage_fix_entry, usage_check_entry, usage_standard_input, usage_end};
    // Runs parallel to usage: true marks a piece printed only when the fix form is offered. With
    // FixForm::absent the pieces at 0, 2, 4 and 6 are printed. The loop takes its bound from usage
    // alone, so a piece added there needs its flag here at the same index.
    const bool fix_part[] = {false, true, false, true, false, true, false};
    bool written = true;
    if (word == InformationWord::help) {
        for (size_t i = 0; i < sizeof usage / sizeof usage[0]; ++i) {
            // After a failed write no further piece is tried, and written stays false to the end,
            // so a later success cannot hide the failure.
            if (written && (!fix_part[i] || fix_form == FixForm::offered))
                written = write_standard_output(reinterpret_cast<const uint8_t*>(usage[i]), strlen(usage[i]));
        }
    } else {
        written = write_standard_output(reinterpret_cast<const uint8_t*>(version_text), strlen(version_text));
    }
    return written ? 0 : 1;
}

}
