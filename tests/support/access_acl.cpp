#include "support/access_acl.h"

#include <stdint.h>
#include <sys/xattr.h>

namespace {

// One entry as the kernel keeps it: a tag, permissions and the id the tag needs.
struct Entry {
    uint16_t tag;
    uint16_t permissions;
    uint32_t id;
};

constexpr uint32_t acl_version = 2;
constexpr uint32_t no_id = UINT32_MAX;

}

std::string acl_denying(uid_t denied)
{
    const Entry entries[] = {
        {0x01, 6, no_id},   // the owner: rw
        {0x02, 0, denied},  // the denied user: nothing
        {0x04, 4, no_id},   // the group: r
        {0x10, 4, no_id},   // the mask: r
        {0x20, 4, no_id},   // others: r
    };
    std::string bytes(reinterpret_cast<const char*>(&acl_version), sizeof acl_version);
    bytes.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return bytes;
}

bool deny_by_acl(const std::string& path, uid_t denied)
{
    const std::string acl = acl_denying(denied);
    return setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
}
