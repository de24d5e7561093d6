/* Writes a settings file as people write them to standard output: mostly plain lines, some with
 * trailing blanks, comments, section markers in many spellings and about 4% of lines that are too
 * long (a few past 255 characters). Every line ends in CR LF. The same seed gives the same bytes on
 * every machine. Usage: generate_input [lines, default 3000000] [seed, default 7] */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { longest_kept = 65, line_room = 512 };

static uint64_t state;

static uint32_t next_random(void)
{
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return (uint32_t)((state * 0x2545F4914F6CDD1DULL) >> 32);
}

static uint32_t below(uint32_t limit)
{
    return next_random() % limit;
}

static const char* const words[] = {"alpha",
                                    "beta",
                                    "gamma",
                                    "delta",
                                    "key",
                                    "value",
                                    "=",
                                    "setting",
                                    "x",
                                    "path",
                                    "/usr/local/lib",
                                    "colour",
                                    "42",
                                    "queue",
                                    "main",
                                    "timeout",
                                    "0x1F",
                                    "\tindent"};

/* Words until the text reaches at least `length` characters, then cut to exactly that. */
static size_t put_words(char* text, size_t length)
{
    size_t used = 0;
    while (used < length) {
        const char* word = words[below(sizeof words / sizeof words[0])];
        size_t size = strlen(word);
        if (used + size + 1 > line_room - 1)
            break;
        memcpy(text + used, word, size);
        used += size;
        text[used++] = ' ';
    }
    if (used > length)
        used = length;
    /* The cut may end on a blank: such lines lose it, like the ones given blanks below. */
    return used;
}

static size_t put_marker(char* text)
{
    int number = (int)below(100000);
    switch (below(10)) {
    case 0:
        return (size_t)sprintf(text, "[ %d ]", number % 1000);
    case 1:
        return (size_t)sprintf(text, "[%d]", number);
    case 2:
        return (size_t)sprintf(text, "[$%X]", number % 4096);
    case 3:
        return (size_t)sprintf(text, "[-%03d]", number % 100);
    case 4:
        return (size_t)sprintf(text, "[  %d  ]", number % 100);
    case 5:
        return (size_t)sprintf(text, "[%d] section %d", number % 100, number);
    case 6:
        return (size_t)sprintf(text, "[x]");
    case 7:
        return (size_t)sprintf(text, "[+%d]", number % 10000);
    case 8:
        return (size_t)sprintf(text, "[$%x]   ", number % 256);
    default:
        return (size_t)sprintf(text, "[%07d]", number);
    }
}

int main(int argc, char** argv)
{
    long lines = argc > 1 ? atol(argv[1]) : 3000000;
    state = 0x9E3779B97F4A7C15ULL ^ (uint64_t)(argc > 2 ? atol(argv[2]) : 7);
    static char out[1 << 16];
    setvbuf(stdout, out, _IOFBF, sizeof out);
    char text[line_room];
    for (long n = 0; n < lines; ++n) {
        uint32_t kind = below(10000);
        size_t length;
        if (kind < 396) {
            /* Too long even without its trailing blanks; one in fifty past what is read of it. */
            size_t target = below(50) == 0 ? 256 + below(200) : longest_kept + 1 + below(60);
            length = put_words(text, target);
            while (length > 0 && text[length - 1] == ' ')
                --length;
            while (length <= longest_kept)
                text[length++] = 'z';
        } else if (kind < 796) {
            text[0] = '!';
            length = 1 + put_words(text + 1, below(80));
        } else if (kind < 1096)
            length = put_marker(text);
        else if (kind < 1196)
            length = 0;
        else
            length = put_words(text, below(longest_kept - 8));
        if (below(8) == 0) {
            uint32_t blanks = 1 + below(12);
            while (blanks-- > 0 && length < line_room - 1)
                text[length++] = ' ';
        }
        text[length++] = '\r';
        text[length++] = '\n';
        fwrite(text, 1, length, stdout);
    }
    return fflush(stdout) == 0 ? 0 : 1;
}
