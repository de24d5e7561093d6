/*
 * Turns a child's wait status into an exit code or a signal, so an exit with 3 gives 3 and 0 while
 * SIGKILL gives -1 and 9, and drains descriptors.
 */
#include "support/child_process.h"

#include <sys/wait.h>

ChildEnd wait_for_child(pid_t child)
{
    int status = 0;
    ChildEnd end;
    if (waitpid(child, &status, 0) != child)
        return end;
    end.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    end.killed_by = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return end;
}

std::string read_to_end(int fd)
{
    std::string text;
    char chunk[512];
    for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<size_t>(got));
    close(fd);
    return text;
}
