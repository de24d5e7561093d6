#include "platform/host/background_sync.h"

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include "platform/host/posix_calls.h"

namespace {

// The helper needs next to no stack; a small one keeps the program's memory small.
constexpr size_t helper_stack_size = 64 * 1024;
constexpr int no_file = -1;

pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
bool helper_started;
int requested_fd = no_file;  // waiting for the helper
int syncing_fd = no_file;    // in the helper's hands
int failure;                 // errno of a failed background sync, until taken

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

// The helper starts with every signal blocked, so that they all reach the program's own thread.
bool start_helper()
{
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, helper_stack_size);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t helper;
    const bool started = pthread_create(&helper, &attributes, sync_requests, nullptr) == 0;
    pthread_attr_destroy(&attributes);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return started;
}

}

namespace host {

void sync_in_background(int fd)
{
    pthread_mutex_lock(&lock);
    if (!helper_started)
        helper_started = start_helper();
    // Without a helper the sync at the close does all the work, as it would anyway.
    if (helper_started) {
        requested_fd = fd;
        pthread_cond_broadcast(&changed);
    }
    pthread_mutex_unlock(&lock);
}

int end_background_sync(int fd)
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
