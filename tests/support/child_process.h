#pragma once
#include <string>
#include <sys/types.h>
#include <unistd.h>

// How a child process ended.
struct ChildEnd {
    int exit_status = -1;  // -1 when it did not exit by itself
    int killed_by = 0;     // the signal that ended it, or 0
};

// Forks a child that runs the body, which ends it (by exec, _exit or the code under test); a body
// that returns ends it with 127. Gives the child's id to the parent.
template<typename Body>
pid_t start_child(Body body)
{
    const pid_t child = fork();
    if (child == 0) {
        body();
        _exit(127);
    }
    return child;
}

ChildEnd wait_for_child(pid_t child);

// Everything that can be read from a descriptor until its end; the descriptor is closed then.
std::string read_to_end(int fd);

// A path through which a file that the process holds open without a name (its temporary file
// before the rename) can be looked at; empty while it holds none.
std::string unnamed_file_of(pid_t process);

// The size of that file, or -1 while the process holds none.
long long unnamed_file_size(pid_t process);
