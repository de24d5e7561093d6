/* A planted fault for the power-cut tests: replaces FILE the plain way, writing its bytes, each
 * lower-case letter made upper-case, to a temporary file beside it with FILE's mode and renaming
 * that onto FILE, with no sync at all. Usage: plain_replace FILE */
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

static const char temporary_name[] = "~ZELMOR~.TMP";

enum { buffer_size = 65536 };

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const int input = open(argv[1], O_RDONLY);
    struct stat status;
    if (input < 0 || fstat(input, &status) != 0)
        return 1;
    const int output = open(temporary_name, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (output < 0 || fchmod(output, status.st_mode & 07777) != 0)
        return 1;
    static char buffer[buffer_size];
    ssize_t got;
    while ((got = read(input, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < got; at++)
            if (buffer[at] >= 'a' && buffer[at] <= 'z')
                buffer[at] = (char)(buffer[at] - 'a' + 'A');
        if (write(output, buffer, (size_t)got) != got)
            return 1;
    }
    if (got < 0 || close(input) != 0 || close(output) != 0)
        return 1;
    return rename(temporary_name, argv[1]) != 0;
}
