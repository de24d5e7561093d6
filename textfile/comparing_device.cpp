#include "textfile/comparing_device.h"

#include "platform/dos.h"

namespace {

// The named file's bytes lie at reference + taken up to reference + loaded: in reference_buffer,
// or where the platform lent them.
uint8_t reference_buffer[text_buffer_size];
const uint8_t* reference;
uint16_t taken;
uint16_t loaded;
Comparison comparison;

// Loads the next bytes of the named file once the last are taken; false at its end or a failure.
bool reference_available(TextFile& file)
{
    if (taken < loaded)
        return true;
    uint8_t* bytes = reference_buffer;
    uint16_t done = 0;
    const uint16_t code = dos::read_file(file.handle, reference_buffer, sizeof reference_buffer, bytes, done);
    if (code != 0) {
        comparison = Comparison{ComparisonOutcome::unreadable, code};
        return false;
    }
    reference = bytes;
    taken = 0;
    loaded = done;
    return done > 0;
}

// The first difference decides: the rest is let through unlooked at. Always 0.
uint16_t compare_written(TextFile& file)
{
    const uint8_t* written = file.buffer_in_use;
    uint16_t count = file.buffer_pos;
    file.buffer_pos = 0;
    while (count > 0 && comparison.outcome == ComparisonOutcome::same) {
        if (!reference_available(file)) {
            if (comparison.outcome == ComparisonOutcome::same)
                comparison.outcome = ComparisonOutcome::different;  // the file ends before the result
            break;
        }
        const uint16_t room = static_cast<uint16_t>(loaded - taken);
        const uint16_t chunk = count < room ? count : room;
        if (__builtin_memcmp(written, reference + taken, chunk) != 0)
            comparison.outcome = ComparisonOutcome::different;
        taken = static_cast<uint16_t>(taken + chunk);
        written += chunk;
        count = static_cast<uint16_t>(count - chunk);
    }
    return 0;
}

// The file must end where the result ends: a byte left over is a difference. Gives the close's
// own failure only.
uint16_t finish_comparison(TextFile& file)
{
    if (comparison.outcome == ComparisonOutcome::same && reference_available(file))
        comparison.outcome = ComparisonOutcome::different;
    return dos::close_file(file.handle);
}

uint16_t comparison_open(TextFile& file)
{
    comparison = Comparison{ComparisonOutcome::same, 0};
    taken = 0;
    loaded = 0;
    file.handle = 0;
    if (file.name_too_long)
        return dos::path_not_found;
    dos::Handle handle = 0;
    const uint16_t code = dos::open_file(file.name, dos::Access::read_only, handle);
    if (code != 0)
        return code;
    file.handle = handle;
    file.transfer_fn = compare_written;
    file.flush_fn = nullptr;
    file.close_fn = finish_comparison;
    return 0;
}

}

void bind_comparison(TextFile& file, ByteView name)
{
    file.assign(name);
    file.open_fn = comparison_open;
}

Comparison comparison_result()
{
    return comparison;
}
