// Windows's error numbers as the program reports them, for the Windows program's tests: prints a
// line "ERROR CODE" for each number given, with the program's own critical-error handler in
// place, as in a run.
#include <stdio.h>
#include <stdlib.h>

#include "platform/file_check.h"
#include "platform/windows/error_map.h"

int main(int argc, char** argv)
{
    check_start();
    for (int i = 1; i < argc; ++i) {
        const unsigned long error = strtoul(argv[i], nullptr, 10);
        printf("%lu %u\n", error, static_cast<unsigned>(win::dos_error_of(static_cast<uint32_t>(error))));
    }
    return 0;
}
