#include "platform/host/descriptor_requests.h"

#include "platform/host/helper_thread.h"

namespace {

void* work_on_requests(void* argument)
{
    host::DescriptorRequests& requests = *static_cast<host::DescriptorRequests*>(argument);
    pthread_mutex_lock(&requests.lock);
    for (;;) {
        while (requests.requested_fd == host::no_descriptor)
            pthread_cond_wait(&requests.changed, &requests.lock);
        requests.working_fd = requests.requested_fd;
        const off_t extent = requests.requested_extent;
        // Emptied before the lock is released, so that a request made during the work is kept for
        // the next round. working_fd is set under the same lock, so wait_for cannot find the
        // descriptor in neither field meanwhile.
        requests.requested_fd = host::no_descriptor;
        pthread_mutex_unlock(&requests.lock);
        const int failure = requests.work(requests.working_fd, extent);
        pthread_mutex_lock(&requests.lock);
        // The first failure stands until wait_for takes it; later results do not replace it.
        if (failure != 0 && requests.failure == 0)
            requests.failure = failure;
        requests.working_fd = host::no_descriptor;
        pthread_cond_broadcast(&requests.changed);
    }
    return nullptr;
}

}

namespace host {

bool ask(DescriptorRequests& requests, int fd, off_t extent)
{
    pthread_mutex_lock(&requests.lock);
    if (!requests.helper_started)
        requests.helper_started = start_helper_thread(work_on_requests, &requests);
    if (requests.helper_started) {
        requests.requested_fd = fd;
        requests.requested_extent = extent;
        pthread_cond_broadcast(&requests.changed);
    }
    const bool asked = requests.helper_started;
    pthread_mutex_unlock(&requests.lock);
    return asked;
}

int wait_for(DescriptorRequests& requests, int fd)
{
    pthread_mutex_lock(&requests.lock);
    while (requests.requested_fd == fd || requests.working_fd == fd)
        pthread_cond_wait(&requests.changed, &requests.lock);
    const int failure = requests.failure;
    requests.failure = 0;
    pthread_mutex_unlock(&requests.lock);
    return failure;
}

bool is_working_on(DescriptorRequests& requests, int fd)
{
    pthread_mutex_lock(&requests.lock);
    const bool working = requests.requested_fd == fd || requests.working_fd == fd;
    pthread_mutex_unlock(&requests.lock);
    return working;
}

}
