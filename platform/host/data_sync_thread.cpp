#include "platform/host/data_sync_thread.h"

#include <errno.h>
#include <unistd.h>

#include "platform/host/descriptor_requests.h"
#include "platform/host/posix_calls.h"

namespace {

int sync_data(int fd, off_t)
{
    return host::retried(host::posix.fdatasync, fd) == 0 ? 0 : errno;
}

host::DescriptorRequests data_syncs{sync_data};

}

namespace host {

// Without a helper the sync at the close does all the work, as it would anyway.
void ask_for_data_sync(int fd)
{
    ask(data_syncs, fd, 0);
}

int wait_for_data_sync(int fd)
{
    return wait_for(data_syncs, fd);
}

}
