/*
 * Holds one failure code; taking it clears it, letting text file transfers resume.
 */
#include "textfile/io_error.h"

uint16_t pending_io_error;

void set_io_error(uint16_t code)
{
    if (code != 0)
        pending_io_error = code;
}

uint16_t take_io_error()
{
    uint16_t code = pending_io_error;
    pending_io_error = 0;
    return code;
}
