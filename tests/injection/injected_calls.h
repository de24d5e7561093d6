#pragma once

// A test build of the Linux program whose host calls pass through a plan: one call, picked by its
// name, what it works on and its turn, fails, transfers less, is interrupted, or has a signal
// raised just before it. What happened is told in a report file.
namespace injection {

// plan: "count" (every call is told, nothing injected), or "CALL[@TARGET]:TURN:FAULT" where CALL
// is an entry of the host's call table or "any", TARGET is "standard", "folder" or a file's last
// name part, TURN counts from 1 among the calls that match, and FAULT is an errno name (EIO,
// ENOSPC, ...), "EINTR", "short", or a signal's name (SIGINT, SIGTERM, SIGHUP).
// False for a plan it cannot read.
bool install(const char* plan, const char* report_path);

// From here on the calls are the program's own run rather than its start-up.
void enter_run();

}
