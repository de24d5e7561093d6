/*
 * Passes one buffer at a time from the caller to a detached helper thread that does the write. The
 * slot's file pointer is the whole state: set by give_to_writer, null again once the outcome lies
 * in the file, and watched by wait_for_writer. A second job given before that wait would overwrite
 * the first.
 */
#include "platform/host/files/writer_thread.h"

#include <pthread.h>

#include "platform/host/files/file_output.h"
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
        // Copied under the lock, so the write below works from its own copy of the slot.
        const Job taken = job;
        pthread_mutex_unlock(&lock);
        bool short_write = false;
        const dos::ErrorCode code = host::files::write_out(*taken.file, taken.bytes, taken.count, short_write);
        pthread_mutex_lock(&lock);
        taken.file->writer_code = code;
        taken.file->writer_short = short_write;
        // Cleared after the outcome is stored and under the same lock, so whoever finds the slot
        // empty also finds the outcome.
        job.file = nullptr;
        pthread_cond_broadcast(&changed);
    }
    return nullptr;
}

}

namespace host::files {

bool give_to_writer(OpenFile& file, const uint8_t* bytes, uint32_t count)
{
    pthread_mutex_lock(&lock);
    if (!writer_started)
        writer_started = host::start_helper_thread(write_jobs);
    if (writer_started) {
        job = Job{&file, bytes, count};
        pthread_cond_broadcast(&changed);
    }
    pthread_mutex_unlock(&lock);
    return writer_started;
}

dos::ErrorCode wait_for_writer(OpenFile& file, bool& short_write)
{
    pthread_mutex_lock(&lock);
    while (job.file != nullptr)
        pthread_cond_wait(&changed, &lock);
    const dos::ErrorCode code = file.writer_code;
    short_write = file.writer_short;
    // Reset once taken, so one failure is not reported again by the next wait.
    file.writer_code = 0;
    file.writer_short = false;
    pthread_mutex_unlock(&lock);
    return code;
}

}
