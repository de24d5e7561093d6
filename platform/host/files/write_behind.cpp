/*
 * Writes buffers out on one helper thread, started at the first request, through a single job slot
 * guarded by a mutex. write_behind fills the slot; the thread writes the bytes, leaves the outcome
 * in the file and clears the slot; finish_writing_behind waits for that and takes the outcome.
 * There is no queue, so the slot must be empty before write_behind is called, and the bytes must
 * stay unchanged until the job is done.
 */
#include "platform/host/files/write_behind.h"

#include <pthread.h>

#include "platform/host/files/write_back.h"
#include "platform/host/helper_thread.h"

namespace {

using host::files::OpenFile;

struct Job {
    OpenFile* file;  // null while the writer has no buffer
    const uint8_t* bytes;
    uint32_t count;
};

pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
bool writer_started;
Job job;

void* write_jobs(void*)
{
    pthread_mutex_lock(&lock);
    for (;;) {
        while (job.file == nullptr)
            pthread_cond_wait(&changed, &lock);
        const Job taken = job;
        // The write runs without the lock; job.file stays set meanwhile, which is what keeps
        // finish_writing_behind waiting.
        pthread_mutex_unlock(&lock);
        bool short_write = false;
        const dos::ErrorCode code = host::files::write_out(*taken.file, taken.bytes, taken.count, short_write);
        pthread_mutex_lock(&lock);
        taken.file->behind_code = code;
        taken.file->behind_short = short_write;
        job.file = nullptr;
        pthread_cond_broadcast(&changed);
    }
    return nullptr;
}

}

namespace host::files {

bool write_behind(OpenFile& file, const uint8_t* bytes, uint32_t count)
{
    pthread_mutex_lock(&lock);
    // A failed start leaves the flag false, so the next call tries again.
    if (!writer_started)
        writer_started = host::start_helper_thread(write_jobs);
    if (writer_started) {
        job = Job{&file, bytes, count};
        pthread_cond_broadcast(&changed);
    }
    pthread_mutex_unlock(&lock);
    return writer_started;
}

dos::ErrorCode finish_writing_behind(OpenFile& file, bool& short_write)
{
    pthread_mutex_lock(&lock);
    while (job.file != nullptr)
        pthread_cond_wait(&changed, &lock);
    const dos::ErrorCode code = file.behind_code;
    short_write = file.behind_short;
    file.behind_code = 0;
    file.behind_short = false;
    pthread_mutex_unlock(&lock);
    return code;
}

}
