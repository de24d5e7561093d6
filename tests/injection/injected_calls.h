#pragma once
#include <string>

// A test build of the Linux program whose host calls pass through a plan: one call, picked by its
// name, what it works on and its turn, fails, transfers less, is interrupted, or has a signal
// raised just before it. What happened is told in a report file.
namespace injection {

// A plan names a call that the program's helper threads make "helper.NAME"; NAME alone is one of
// the program's own thread. The helpers' calls are told and counted apart, and take no signal.
inline const std::string helper_call_prefix = "helper.";

// The entry of the host's call table that a call named in a plan is.
inline std::string table_name(const std::string& call)
{
    return call.rfind(helper_call_prefix, 0) == 0 ? call.substr(helper_call_prefix.size()) : call;
}

// plan: "count" (every call is told, nothing injected), or "CALL[@TARGET]:TURN:FAULT" where CALL
// is an entry of the host's call table, the same after "helper.", or "any", TARGET is "standard", "folder" or a file's
// last name part, TURN counts from 1 among the calls that match, and FAULT is an errno name (EIO, ENOSPC, ...),
// "EINTR", "short", a signal's name (SIGINT, SIGTERM, SIGHUP, SIGKILL; SIGSTOP pauses the run there), or
// "slow" (every matching call from TURN on waits a moment first). False for a plan it cannot read.
// Several, joined by "+", hold together: "count+openat@folder:1:EOPNOTSUPP" tells every call of a
// run whose creation of a file without a name is refused.
bool install(const char* plan, const char* report_path);

// From here on the calls are the program's own run rather than its start-up.
void enter_run();

}
