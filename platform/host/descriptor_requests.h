#pragma once
#include <pthread.h>
#include <sys/types.h>

// Requests about a file descriptor, made one at a time on a helper thread of their own while the
// program goes on; a request that comes while the one before it waits takes its place. One file
// at a time. The helper takes no signals.
namespace host {

// The work a request asks for, up to its extent: 0, or the errno of its failure.
using DescriptorWork = int (*)(int fd, off_t extent);

constexpr int no_descriptor = -1;

// The requests of one kind of work: DescriptorRequests{work} holds none yet.
struct DescriptorRequests {
    DescriptorWork work;
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
    bool helper_started = false;
    int requested_fd = no_descriptor;  // waiting for the helper, with requested_extent
    off_t requested_extent = 0;
    int working_fd = no_descriptor;  // in the helper's hands
    int failure = 0;                 // errno of a failed request, until taken
};

// Asks for the work on fd up to extent and returns at once; without a helper nothing is done
// (false).
bool ask(DescriptorRequests& requests, int fd, off_t extent);

// Waits until every request asked for fd has been worked: to be called before fd is closed.
// Returns the errno of a request that failed since the last wait (then taken), else 0.
int wait_for(DescriptorRequests& requests, int fd);

// True while a request asked for fd has not been worked yet.
bool is_working_on(DescriptorRequests& requests, int fd);

}
