/*
 * Lets a parent watch a child process: how it ended, what it wrote to a descriptor, and which
 * unnamed file it holds open. The size lookup starts from the path lookup, and both tell only of
 * the moment they are called.
 */
#include "support/child_process.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/wait.h>

ChildEnd wait_for_child(pid_t child)
{
    int status = 0;
    ChildEnd end;
    // A failed or interrupted wait leaves -1 and 0, a pair that neither an exit nor a signal
    // gives.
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
    // A read error ends the loop like the end of the data, keeping the text so far.
    for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<size_t>(got));
    close(fd);
    return text;
}

std::string unnamed_file_of(pid_t process)
{
    const std::string folder = "/proc/" + std::to_string(process) + "/fd";
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr)
        return "";
    std::string found;
    // Linux shows a file made without a name as "FOLDER/#INODE (deleted)".
    const std::string deleted = " (deleted)";
    while (const dirent* entry = readdir(listing)) {
        const std::string path = folder + "/" + entry->d_name;
        char target[PATH_MAX];
        const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
        // "." and ".." are no links, and a descriptor may close meanwhile.
        if (length <= 0)
            continue;
        const std::string shown(target, static_cast<size_t>(length));
        const size_t slash = shown.rfind('/');
        // "/tmp/#123 (deleted)" matches; "/tmp/a.txt (deleted)", a named file since removed, does
        // not.
        if (slash != std::string::npos && shown.compare(slash + 1, 1, "#") == 0 && shown.size() > deleted.size() &&
            shown.compare(shown.size() - deleted.size(), deleted.size(), deleted) == 0) {
            // The /proc link itself is kept, since stat can follow it to the file while the
            // target's text names nothing.
            found = path;
            break;
        }
    }
    closedir(listing);
    return found;
}

long long unnamed_file_size(pid_t process)
{
    const std::string path = unnamed_file_of(process);
    struct stat status;
    if (path.empty() || stat(path.c_str(), &status) != 0)
        return -1;
    return static_cast<long long>(status.st_size);
}
