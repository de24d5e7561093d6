#include "platform/words/information_words.h"

#include <string.h>

namespace {

const char usage_text[] = "Usage: zelmor FILE\n"
                          "       zelmor --fix [--] FILE...\n"
                          "       zelmor --check [--] FILE...\n"
                          "\n"
                          "Normalises the text file FILE in place: drops comment lines (those that\n"
                          "begin with !), strips trailing blanks, reports and drops lines longer than\n"
                          "65 characters, rewrites section markers into the form [n], and ends every\n"
                          "line with CR LF. The result replaces FILE only once it is complete.\n"
                          "\n"
                          "Only the first argument is read, and it is always a file name but for the\n"
                          "four below: a file named --help is reached as ./--help. A missing file gives\n"
                          "\"Could not locate FILE\" and exit status 0. Warnings go to standard error;\n"
                          "a stop report goes to standard output, and its number is the exit status.\n"
                          "\n"
                          "  zelmor --fix FILE...\n"
                          "                     normalises each FILE in place the same way, with no\n"
                          "                     screen, and leaves a FILE that is normal already\n"
                          "                     untouched; lists on standard output each FILE it\n"
                          "                     changed, and gives its warnings on standard error\n"
                          "                     as FILE:N: Line N too long, a stop as FILE: and its\n"
                          "                     report; exit status 0 when every FILE is normal\n"
                          "                     now, 2 when one could not be located or stopped\n"
                          "  zelmor --check FILE...\n"
                          "                     changes nothing: lists on standard output each FILE\n"
                          "                     a run would change, and its warnings, named as for\n"
                          "                     --fix, on standard error; exit status 0 when none\n"
                          "                     would change, 1 when one would, 2 when one could not\n"
                          "                     be located or read\n"
                          "  zelmor --help      shows this text\n"
                          "  zelmor --version   shows the version\n"
                          "\n"
                          "For --fix and --check, - as FILE is standard input: --fix - writes the\n"
                          "result to standard output, as a filter (zelmor --fix - < in > out), and\n"
                          "--check - checks it; ./- names a file called -. After -- every word is a\n"
                          "FILE.\n"
                          "\n"
                          "The manual page zelmor(1) tells everything it does.\n";

const char version_text[] = "zelmor " ZELMOR_VERSION "\n"
                            "Copyright 2026 The zelmor developers.\n"
                            "Released under the MIT licence.\n";

}

namespace host {

InformationWord information_word(int count, const char* const* values)
{
    if (count < 2)
        return InformationWord::none;
    if (strcmp(values[1], "--help") == 0)
        return InformationWord::help;
    if (strcmp(values[1], "--version") == 0)
        return InformationWord::version;
    return InformationWord::none;
}

int answer(InformationWord word)
{
    const char* text = word == InformationWord::help ? usage_text : version_text;
    // A text that did not reach its reader whole is a failure the caller must see, as for any tool.
    bool written = write_standard_output(reinterpret_cast<const uint8_t*>(text), strlen(text));
    return written ? 0 : 1;
}

}
