#include "platform/words/information_words.h"

#include <string.h>

namespace {

const char usage_text[] = "Usage: zelmor FILE\n"
                          "       zelmor --check [--] FILE...\n"
                          "\n"
                          "Normalises the text file FILE in place: drops comment lines (those that\n"
                          "begin with !), strips trailing blanks, reports and drops lines longer than\n"
                          "65 characters, rewrites section markers into the form [n], and ends every\n"
                          "line with CR LF. The result replaces FILE only once it is complete.\n"
                          "\n"
                          "Only the first argument is read, and it is always a file name but for the\n"
                          "three below: a file named --help is reached as ./--help. A missing file gives\n"
                          "\"Could not locate FILE\" and exit status 0. Warnings go to standard error;\n"
                          "a stop report goes to standard output, and its number is the exit status.\n"
                          "\n"
                          "  zelmor --check FILE...\n"
                          "                     changes nothing: lists on standard output each FILE\n"
                          "                     a run would change, and its warnings, named, on\n"
                          "                     standard error; exit status 0 when none would\n"
                          "                     change, 1 when one would, 2 when one could not be\n"
                          "                     located or read\n"
                          "  zelmor --help      shows this text\n"
                          "  zelmor --version   shows the version\n"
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
