#include "platform/host/files/read_cache_release.h"

#include <fcntl.h>
#include <pthread.h>

#include "platform/host/helper_thread.h"
#include "platform/host/posix_calls.h"

namespace {

constexpr int no_file = -1;

pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
bool helper_started;
int requested_fd = no_file;  // waiting for the helper, with its first requested_end bytes
off_t requested_end;
int releasing_fd = no_file;  // in the helper's hands

void* release_requests(void*)
{
    pthread_mutex_lock(&lock);
    for (;;) {
        while (requested_fd == no_file)
            pthread_cond_wait(&changed, &lock);
        releasing_fd = requested_fd;
        const off_t end = requested_end;
        requested_fd = no_file;
        pthread_mutex_unlock(&lock);
        host::posix.fadvise(releasing_fd, 0, end, POSIX_FADV_DONTNEED);
        pthread_mutex_lock(&lock);
        releasing_fd = no_file;
        pthread_cond_broadcast(&changed);
    }
    return nullptr;
}

}

namespace host::files {

void release_read_cache(int fd, off_t up_to)
{
    pthread_mutex_lock(&lock);
    if (!helper_started)
        helper_started = start_helper_thread(release_requests);
    if (helper_started) {
        requested_fd = fd;
        requested_end = up_to;
        pthread_cond_broadcast(&changed);
    }
    pthread_mutex_unlock(&lock);
}

void wait_for_cache_release(int fd)
{
    pthread_mutex_lock(&lock);
    while (requested_fd == fd || releasing_fd == fd)
        pthread_cond_wait(&changed, &lock);
    pthread_mutex_unlock(&lock);
}

}
