#include "fuzz_support.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/host/process.h"
#include "support/scratch_folder.h"

namespace {

// A stop of the program ends in the platform's terminate, which would end the run without a
// finding: a file step failed on a scratch file, which no input may cause.
void stopped_by_the_program()
{
    require(false, "the program stopped: a file step failed");
}

const ScratchFolder& folder()
{
    // Every pass closes its files with a sync, which costs nothing on a memory file system.
    if (getenv("TMPDIR") == nullptr && access("/dev/shm", W_OK) == 0)
        setenv("TMPDIR", "/dev/shm", 0);
    static const ScratchFolder scratch;
    static bool watching = false;
    if (!watching) {
        host::at_terminate(stopped_by_the_program);
        watching = true;
    }
    return scratch;
}

}

void require(bool holds, const char* property)
{
    if (holds)
        return;
    fprintf(stderr, "property does not hold: %s\n", property);
    abort();
}

std::string scratch_path(const char* name)
{
    return folder() / name;
}
