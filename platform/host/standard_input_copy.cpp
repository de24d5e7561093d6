#include "platform/host/standard_input_copy.h"

#include <fcntl.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/host/host_signals.h"
#include "platform/host/posix_calls.h"
#include "platform/host/terminal/console_log.h"
#include "platform/host/write_all.h"

namespace {

constexpr char copy_name[] = "standard-input";
constexpr size_t chunk_size = 64 * 1024;

// Room for the folder's path, with room after it for the names made in it.
char folder_path[PATH_MAX - NAME_MAX];
char copy_path[PATH_MAX];
bool copy_made;
uint8_t chunk[chunk_size];

// The folder for temporary files that the user chose, when it is a full path; else /tmp.
const char* temporary_folder()
{
    const char* chosen = getenv("TMPDIR");
    return chosen != nullptr && chosen[0] == '/' ? chosen : "/tmp";
}

host::CopyEnd copy_end;

// Every byte from one descriptor to the other. Each read is a DOS call's, so that a break or a
// termination request ends a wait for a writer that never finishes.
bool copy_bytes(int from, int to)
{
    for (;;) {
        host::at_dos_call();
        const ssize_t got = host::posix.read(from, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            if (copy_end != nullptr && copy_end())
                return false;
            continue;
        }
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!host::write_all(to, chunk, static_cast<size_t>(got)))
            return false;
    }
}

}

namespace host {

bool copy_standard_input(CopyEnd ended)
{
    remove_standard_input_copy();
    copy_end = ended;
    if (snprintf(folder_path, sizeof folder_path, "%s/zelmor-XXXXXX", temporary_folder()) >=
            static_cast<int>(sizeof folder_path) ||
        mkdtemp(folder_path) == nullptr)
        return false;
    snprintf(copy_path, sizeof copy_path, "%s/%s", folder_path, copy_name);
    copy_made = true;
    const int fd = retried(posix.open, copy_path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t{0600});
    bool copied = fd >= 0 && copy_bytes(STDIN_FILENO, fd);
    if (fd >= 0 && close_failed(fd))
        copied = false;
    if (!copied)
        remove_standard_input_copy();
    return copied;
}

const char* standard_input_copy_path()
{
    return copy_path;
}

bool put_standard_input_copy_out(CopyEnd ended)
{
    copy_end = ended;
    const int fd = retried(posix.open, copy_path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC, mode_t{0});
    if (fd < 0)
        return false;
    settle_console_log();
    const bool copied = copy_bytes(fd, STDOUT_FILENO);
    posix.close(fd);
    return copied;
}

void remove_standard_input_copy()
{
    if (!copy_made)
        return;
    copy_made = false;
    // A run that stopped may have left its temporary file beside the copy.
    char leftover[PATH_MAX];
    snprintf(leftover, sizeof leftover, "%s/~ZELMOR~.TMP", folder_path);
    unlink(leftover);
    unlink(copy_path);
    rmdir(folder_path);
}

}
