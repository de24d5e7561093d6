#include "platform/host/data_sync_thread.h"

#include <errno.h>
#include <pthread.h>
#include <unistd.h>

#include "platform/host/helper_thread.h"
#include "platform/host/posix_calls.h"

namespace {

constexpr int no_file = -1;

pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
bool helper_started;
int requested_fd = no_file;  // waiting for the helper
int syncing_fd = no_file;    // in the helper's hands
int failure;                 // errno of a failed data sync, until taken

void* sync_requests(void*)
{
    pthread_mutex_lock(&lock);
    for (;;) {
        while (requested_fd == no_file)
            pthread_cond_wait(&changed, &lock);
        syncing_fd = requested_fd;
        requested_fd = no_file;
        pthread_mutex_unlock(&lock);
        const int result = host::retried(host::posix.fdatasync, syncing_fd);
        const int reason = errno;
        pthread_mutex_lock(&lock);
        if (result != 0 && failure == 0)
            failure = reason;
        syncing_fd = no_file;
        pthread_cond_broadcast(&changed);
    }
    return nullptr;
}

}

namespace host {

void ask_for_data_sync(int fd)
{
    pthread_mutex_lock(&lock);
    if (!helper_started)
        helper_started = start_helper_thread(sync_requests);
    // Without a helper the sync at the close does all the work, as it would anyway.
    if (helper_started) {
        requested_fd = fd;
        pthread_cond_broadcast(&changed);
    }
    pthread_mutex_unlock(&lock);
}

int wait_for_data_sync(int fd)
{
    pthread_mutex_lock(&lock);
    while (requested_fd == fd || syncing_fd == fd)
        pthread_cond_wait(&changed, &lock);
    const int reason = failure;
    failure = 0;
    pthread_mutex_unlock(&lock);
    return reason;
}

}
