#include "platform/host/helper_thread.h"

#include <pthread.h>
#include <signal.h>

namespace {

// A helper needs next to no stack; a small one keeps the program's memory small.
constexpr size_t helper_stack_size = 64 * 1024;

}

namespace host {

// The thread starts with every signal blocked, as it inherits the mask it is created under.
bool start_helper_thread(void* (*body)(void*), void* argument)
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
    const bool started = pthread_create(&helper, &attributes, body, argument) == 0;
    pthread_attr_destroy(&attributes);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return started;
}

}
