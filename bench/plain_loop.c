/* The floor for the benchmark: the same result and warnings as zelmor for one file, made the
 * plainest fast way: 64 KiB reads, one scan a line, 64 KiB writes, an fsync and a rename. It keeps
 * no promise beyond that (no stop reports, no screen). A line ends at CR, CR LF or LF alone, the
 * text at Ctrl-Z. Usage: plain_loop FILE */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { chunk = 1 << 16, line_max = 255, longest_kept = 65, window = 6 };

static int in_fd, out_fd;
static unsigned char in_buf[chunk], out_buf[chunk];
static size_t in_pos, in_end, out_used;

static void fail(const char* what)
{
    perror(what);
    exit(1);
}

static int refill(void)
{
    ssize_t got = read(in_fd, in_buf, chunk);
    if (got < 0)
        fail("read");
    in_pos = 0;
    in_end = (size_t)got;
    return got > 0;
}

static void put(const unsigned char* bytes, size_t count)
{
    while (count > 0) {
        size_t room = chunk - out_used, part = count < room ? count : room;
        memcpy(out_buf + out_used, bytes, part);
        out_used += part;
        bytes += part;
        count -= part;
        if (out_used == chunk) {
            if (write(out_fd, out_buf, chunk) != chunk)
                fail("write");
            out_used = 0;
        }
    }
}

/* A marker's number from the first six characters, trimmed of blanks and brackets; 0 when the
 * window holds none. */
static int marker_number(const unsigned char* line, size_t length, long* value)
{
    size_t first = 0, last = length < window ? length : window;
    while (first < last && strchr(" []", line[first]) && line[first])
        ++first;
    while (last > first && strchr(" []", line[last - 1]) && line[last - 1])
        --last;
    size_t at = first;
    while (at < last && line[at] == ' ')
        ++at;
    int negative = 0;
    if (at < last && (line[at] == '+' || line[at] == '-'))
        negative = line[at++] == '-';
    int base = 10;
    if (at < last && line[at] == '$') {
        base = 16;
        ++at;
    }
    if (at == last)
        return 0;
    uint32_t number = 0;
    for (; at < last; ++at) {
        unsigned char c = line[at];
        int digit = c >= '0' && c <= '9'                 ? c - '0'
                    : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                         : -1;
        if (digit < 0)
            return 0;
        number = number * (uint32_t)base + (uint32_t)digit; /* at most five digits here */
    }
    *value = negative ? -(long)number : (long)number;
    return 1;
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const char* name = argv[1];
    const char* temporary = "~ZELMOR~.TMP";
    in_fd = open(name, O_RDONLY);
    out_fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in_fd < 0 || out_fd < 0)
        fail(name);
    static char errors[chunk];
    setvbuf(stderr, errors, _IOFBF, sizeof errors);
    unsigned char line[line_max + 2];
    long number = 0;
    int ended = !refill();
    while (!ended && in_buf[in_pos] != 0x1A) {
        ++number;
        size_t length = 0;
        int skipping = 0;
        for (;;) { /* the line's characters, up to CR, LF or Ctrl-Z, the first 255 of them kept */
            const unsigned char* start = in_buf + in_pos;
            const unsigned char* end = start;
            const unsigned char* limit = in_buf + in_end;
            while (end < limit && !(*end <= 0x1A && (*end == '\r' || *end == '\n' || *end == 0x1A)))
                ++end;
            size_t taken = (size_t)(end - start);
            if (!skipping) {
                size_t keep = taken < line_max - length ? taken : line_max - length;
                memcpy(line + length, start, keep);
                length += keep;
                skipping = length == line_max;
            }
            in_pos += taken;
            if (in_pos < in_end || !refill())
                break;
        }
        if (in_pos < in_end && in_buf[in_pos] == '\n')
            ++in_pos;
        else if (in_pos < in_end && in_buf[in_pos] == '\r') {
            ++in_pos;
            if ((in_pos < in_end || refill()) && in_buf[in_pos] == '\n')
                ++in_pos;
        }
        ended = in_pos == in_end && !refill();
        if (length > 0 && line[0] == '!')
            continue;
        while (length > 0 && line[length - 1] == ' ')
            --length;
        if (length > longest_kept) {
            fprintf(stderr, "Line %ld too long\n", number);
            continue;
        }
        if (length > 0 && line[0] == '[') {
            long value;
            if (!marker_number(line, length, &value))
                continue;
            length = (size_t)sprintf((char*)line, "[%ld]", value);
        }
        line[length++] = '\r';
        line[length++] = '\n';
        put(line, length);
    }
    if (out_used > 0 && write(out_fd, out_buf, out_used) != (ssize_t)out_used)
        fail("write");
    if (fsync(out_fd) != 0 || close(out_fd) != 0 || rename(temporary, name) != 0)
        fail("finish");
    fflush(stderr);
    return 0;
}
