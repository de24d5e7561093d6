/*
 * Runs a program in a forked child with its output on two pipes, collects both streams until they
 * end, and only then reaps the child. The other runners pass through run_program, one with a fixed
 * binary and one with bash. Should the pipes not be made, the result keeps its defaults.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr unsigned hang_limit_seconds = 30;

// Polls both pipes together, because a program filling one while the parent waited on the other
// would block for ever.
void drain(int stdout_fd, int stderr_fd, RunResult& result)
{
    pollfd fds[2] = {{stdout_fd, POLLIN, 0}, {stderr_fd, POLLIN, 0}};
    std::string* targets[2] = {&result.standard_output, &result.standard_error};
    int open_count = 2;
    char chunk[4096];
    while (open_count > 0) {
        if (poll(fds, 2, -1) < 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            // A closed writer may show as POLLHUP without POLLIN, so whatever event comes leads to
            // a read, which then returns 0 and ends that stream.
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            ssize_t got = read(fds[i].fd, chunk, sizeof chunk);
            if (got > 0) {
                targets[i]->append(chunk, static_cast<size_t>(got));
            } else {
                close(fds[i].fd);
                // poll passes over a negative descriptor.
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
}

}

RunResult run_program(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder)
{
    int out_pipe[2];
    int err_pipe[2];
    RunResult result;
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0)
        return result;
    pid_t child = fork();
    if (child == 0) {
        int null_input = open("/dev/null", O_RDONLY);
        dup2(null_input, 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        // Only the standard handles lead to the pipes: a program that leaves a daemon behind must
        // not keep them open.
        close(out_pipe[0]);
        close(err_pipe[0]);
        close(out_pipe[1]);
        close(err_pipe[1]);
        // A program that hangs is ended, so a test fails instead of waiting for ever.
        alarm(hang_limit_seconds);
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // While the parent held these write ends, the reads in drain would never meet an end of file.
    close(out_pipe[1]);
    close(err_pipe[1]);
    drain(out_pipe[0], err_pipe[0], result);
    int status = 0;
    waitpid(child, &status, 0);
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

RunResult run_zelmor(const std::vector<std::string>& arguments, const std::string& folder)
{
    return run_program(ZELMOR_BINARY, arguments, folder);
}

RunResult run_script(const std::string& script, const std::string& folder)
{
    // After -c and the script, bash takes the next word as $0, so the binary becomes $1.
    return run_program("/bin/bash", {"-c", script, "bash", ZELMOR_BINARY}, folder);
}
