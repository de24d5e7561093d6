#include "platform/host/files/folder_lock.h"

#include <errno.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/host/files/file_errors.h"
#include "platform/host/files/folders.h"
#include "platform/host/host_signals.h"
#include "platform/host/posix_calls.h"
#include "platform/host/process.h"
#include "platform/host/terminal/terminal_display.h"

namespace {

int locked_directory = -1;

}

namespace host::files {

dos::ErrorCode unlock_directory()
{
    const int fd = locked_directory;
    locked_directory = -1;
    if (fd >= 0 && close_failed(fd))
        return other_error(errno);
    return 0;
}

namespace {

// A run that stops early gives the folder up at its end. The close of a descriptor that only held
// a lock loses nothing and the exit status is chosen by then, so its result cannot matter.
void unlock_directory_at_end()
{
    (void)unlock_directory();
}

}

dos::ErrorCode lock_directory_of(const char* name)
{
    if (locked_directory >= 0)
        return 0;
    const int fd = open_directory(name);
    if (fd < 0)
        return other_error(errno);
    // A run that holds the folder may wait for the terminal to show its last screen: this one
    // gives the terminal back before it waits for the folder. A termination request while another
    // run holds the lock is acted on at once; a break waits, as always, for the next console output.
    if (posix.flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return close_after(fd, other_error(errno));
        host::give_screen_back(host::ScreenPause::wait_for_folder);
    }
    while (posix.flock(fd, LOCK_EX) != 0) {
        host::at_dos_call();
        if (errno != EINTR)
            return close_after(fd, other_error(errno));
    }
    locked_directory = fd;
    host::at_terminate(unlock_directory_at_end);
    return 0;
}

}

namespace host {

bool folder_is_locked()
{
    return locked_directory >= 0;
}

}
