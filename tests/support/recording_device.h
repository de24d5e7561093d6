#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "textfile/text_file.h"

// When the device is handed a file's bytes: a disk's when its buffer is full and at the close, a
// character device's at every line end as well. A lending disk lends room as the host does: the
// file writes on into it, its whole blocks are taken by the device's count with no transfer, a
// transfer hands over the rest where it lies, the next room follows, and once too little is left
// or a transfer failed it lends none.
enum class DeviceKind { disk, lending_disk, character_device };

// What a recording device was handed, one string for each transfer, and what it answers them.
struct DeviceRecord {
    std::vector<std::string> transfers;
    uint16_t transfer_result = 0;                                           // 0, or the failure code of every transfer
    std::vector<uint8_t> lent_room = std::vector<uint8_t>(lent_room_size);  // a lending disk's
    size_t lent_used = 0;     // the bytes of lent_room that transfers handed over
    uint32_t lent_taken = 0;  // the count: lent_used, then the whole blocks put into the room since

    // Room for five blocks, lent after the first transfer; once they are handed over, none.
    static constexpr size_t lent_room_size = 5 * 128;

    std::string written() const;  // the bytes of every transfer, one after another
};

// Binds the file, closed, to a device in memory in place of a screen or a disk, which adds every
// transfer it is handed to the record. Binding the file again gives it the new record; it is never
// read, and its close does nothing.
void bind_recorder(TextFile& file, DeviceRecord& record, DeviceKind kind);
