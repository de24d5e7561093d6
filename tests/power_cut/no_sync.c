/* A planted fault for the power-cut tests: loaded before the C library (LD_PRELOAD), it makes every
 * call that asks for data to reach the disk return success at once, having done nothing. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <unistd.h>

int fsync(int fd)
{
    (void)fd;
    return 0;
}

int fdatasync(int fd)
{
    (void)fd;
    return 0;
}

int syncfs(int fd)
{
    (void)fd;
    return 0;
}

void sync(void) {}

int sync_file_range(int fd, off_t offset, off_t count, unsigned int flags)
{
    (void)fd;
    (void)offset;
    (void)count;
    (void)flags;
    return 0;
}
