// A comparison as a device: the writer's buffer is a window moved along a gathering area block
// after block, so that the written bytes gather there without a copy and are compared with the
// named file's bytes in long runs, not a block at a time.
#include "textfile/comparing_device.h"

#include "platform/dos_services.h"

namespace {

// The written bytes waiting to be compared: gathered[0] up to gathered[waiting]. Room is lent
// while lent_room_size bytes of it are left.
constexpr uint16_t gathered_size = 16 * 1024;
uint8_t gathered[gathered_size];
uint16_t waiting;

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

// Compares the waiting bytes with the file's next ones; the first difference decides, and the
// rest is let through unlooked at.
void compare_waiting(TextFile& file)
{
    const uint8_t* written = gathered;
    uint16_t count = waiting;
    waiting = 0;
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
}

// The block joins the waiting bytes, and the room after them is lent for the next one; once too
// little is left, they are compared and the room starts over. Always 0.
uint16_t gather_written(TextFile& file)
{
    waiting = static_cast<uint16_t>(waiting + file.buffer_pos);
    file.buffer_pos = 0;
    if (gathered_size - waiting < dos::lent_room_size)
        compare_waiting(file);
    file.buffer_in_use = gathered + waiting;
    return 0;
}

// The file must end where the result ends: a byte left over is a difference. Gives the close's
// own failure only.
uint16_t finish_comparison(TextFile& file)
{
    compare_waiting(file);
    if (comparison.outcome == ComparisonOutcome::same && reference_available(file))
        comparison.outcome = ComparisonOutcome::different;
    return dos::close_file(file.handle);
}

uint16_t comparison_open(TextFile& file)
{
    comparison = Comparison{ComparisonOutcome::same, 0};
    waiting = 0;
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
    file.buffer_in_use = gathered;
    file.transfer_fn = gather_written;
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
