#pragma once
#include <string>
#include <sys/types.h>

// The value of a file's system.posix_acl_access attribute that gives its owner rw, its group and
// others r, and the one user denied everything.
std::string acl_denying(uid_t denied);

// Gives the file that access ACL; false where its file system keeps no ACLs.
bool deny_by_acl(const std::string& path, uid_t denied);
