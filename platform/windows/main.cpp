/*
 * Passes the wide-character arguments to win::run_program and returns its result.
 */
#include "platform/windows/program_start.h"

int wmain(int argc, wchar_t** argv)
{
    return win::run_program(argc, argv);
}
