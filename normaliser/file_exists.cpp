/*
 * A file counts as existing if DOS can open it for reading and close it again; one that refuses
 * opening counts as missing.
 */
#include "normaliser/file_exists.h"

#include "platform/dos_services.h"
#include "textfile/io_error.h"
#include "textfile/text_file.h"

namespace {

bool ends_in_separator(ByteView name)
{
    uint8_t last = name.data[name.length - 1];
    return last == '\\' || last == '/';
}

}

bool file_exists(ByteView name)
{
    // Length is tested first because ends_in_separator reads the last byte.
    if (name.length == 0 || ends_in_separator(name))
        return false;
    char field[platform::name_limit + 1];
    if (!copy_name(name, field)) {
        set_io_error(dos::path_not_found);
    } else {
        dos::Handle handle = 0;
        uint16_t code = dos::open_file(field, dos::Access::read_only, handle);
        set_io_error(code);
        if (code == 0)
            set_io_error(dos::close_file(handle));
    }
    // Taking the error clears it, so a failed probe leaves nothing pending.
    return take_io_error() == 0;
}
