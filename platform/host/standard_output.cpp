#include <signal.h>
#include <unistd.h>

#include "platform/host/write_all.h"
#include "platform/words/information_words.h"

namespace host {

// A reader that has gone is a failure to tell, not a signal that ends the program.
bool write_standard_output(const uint8_t* bytes, size_t count)
{
    signal(SIGPIPE, SIG_IGN);
    return write_all(STDOUT_FILENO, bytes, count);
}

}
