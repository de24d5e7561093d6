#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

#include "support/run_program.h"

// A user a child process runs as: ids, which need not have an account.
struct User {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;  // supplementary
};

inline const User root_user = {0, 0, {}};

// Takes on the user's ids for good (root only); ends the process with 126 when it cannot.
void become(const User& user);

// The program built with its calls under a plan, run as a user with its output in files of the
// outputs folder; a plan whose fault is SIGSTOP holds it before the call it names until it is
// continued. A run that hangs is ended after 30 s.
class PausedRun {
public:
    PausedRun(const User& user, const std::string& plan, const std::string& word, const std::string& folder,
              const std::string& outputs);

    // True once the run stands still at its pause; false when it ended instead.
    bool paused();

    pid_t pid() const { return pid_; }

    RunResult finish();

private:
    std::string outputs_;
    pid_t pid_ = -1;
    int ended_ = -1;
};
