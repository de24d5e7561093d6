#include "platform/host/helper_thread.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace {

// A helper needs next to no stack; a small one keeps the program's memory small. Some systems
// (arm64, ppc64el, mips64el) refuse one below a larger minimum of their own.
size_t helper_stack_size()
{
    constexpr size_t enough = 64 * 1024;
    const long least = sysconf(_SC_THREAD_STACK_MIN);
    return least > 0 && static_cast<size_t>(least) > enough ? static_cast<size_t>(least) : enough;
}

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
    pthread_t helper;
    const bool started = pthread_attr_setstacksize(&attributes, helper_stack_size()) == 0 &&
                         pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) == 0 &&
                         pthread_create(&helper, &attributes, body, argument) == 0;
    pthread_attr_destroy(&attributes);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return started;
}

}
