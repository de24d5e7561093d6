// trim_chars and parse_long on arbitrary text. The first byte gives the size of the trim set and
// the field width, the set follows, and the rest (up to 255 bytes) is the text.
#include <stddef.h>
#include <stdint.h>
#include <string>

#include "fuzz_support.h"
#include "normaliser/number_text.h"
#include "normaliser/trim_chars.h"
#include "support/recording_device.h"
#include "textfile/io_error.h"

namespace {

constexpr uint8_t most_set_characters = 7;
// The first byte read as a signed width: its top bit stands for minus this.
constexpr int16_t signed_byte_span = 256;
constexpr uint8_t sign_bit = 0x80;

ShortString short_string_of(const uint8_t* bytes, size_t count)
{
    ShortString result{};
    result.length = static_cast<uint8_t>(count < ShortString::capacity ? count : ShortString::capacity);
    for (uint16_t i = 0; i < result.length; ++i)
        result.text[i] = bytes[i];
    return result;
}

bool in_set(const ShortString& set, uint8_t character)
{
    for (uint16_t i = 0; i < set.length; ++i) {
        if (set.text[i] == character)
            return true;
    }
    return false;
}

void require_trimmed(const ShortString& set, const ShortString& text, const ShortString& trimmed)
{
    require(trimmed.length <= text.length, "trimming never lengthens");
    // The kept characters are one run of the text; what lies before and after it is all in the set.
    uint16_t first = 0;
    while (first < text.length && in_set(set, text.text[first]))
        ++first;
    require(first + trimmed.length <= text.length, "the kept run lies inside the text");
    for (uint16_t i = 0; i < trimmed.length; ++i)
        require(trimmed.text[i] == text.text[first + i], "the kept run is the text after its leading set characters");
    for (uint16_t i = first + trimmed.length; i < text.length; ++i)
        require(in_set(set, text.text[i]), "only set characters are removed from the end");
    require(trimmed.length == 0 || !in_set(set, trimmed.text[trimmed.length - 1]),
            "the last kept character is no set character");
}

// The decimal form of the value as write_number puts it, with the given field width.
ShortString written_number(int32_t value, int16_t width)
{
    static TextFile capture;
    DeviceRecord record;
    bind_recorder(capture, record, DeviceKind::character_device);
    capture.open_write();
    capture.write_number(value, width);
    capture.close();
    require(pending_io_error == 0, "writing a number succeeds");
    const std::string written = record.written();
    return short_string_of(reinterpret_cast<const uint8_t*>(written.data()), written.size());
}

void require_sound_parse(const ShortString& text, int16_t width)
{
    const ParsedNumber parsed = parse_long(text);
    require(parsed.error_position >= 0 && parsed.error_position <= text.length + 1,
            "the error position lies between 0 and the length + 1");
    if (parsed.error_position != 0) {
        require(parsed.value == 0, "a failed reading gives the value 0");
        return;
    }
    const ParsedNumber again = parse_long(written_number(parsed.value, width));
    require(again.error_position == 0, "the written decimal form parses");
    require(again.value == parsed.value, "the written decimal form parses to the same value");
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t shape = data[0];
    const size_t set_length = shape % (most_set_characters + 1);
    const int16_t width = static_cast<int16_t>((shape & sign_bit) != 0 ? shape - signed_byte_span : shape);
    if (size - 1 < set_length)
        return 0;
    const ShortString set = short_string_of(data + 1, set_length);
    const ShortString text = short_string_of(data + 1 + set_length, size - 1 - set_length);

    const ShortString trimmed = trim_chars(set, text);
    require_trimmed(set, text, trimmed);
    require_sound_parse(text, width);
    require_sound_parse(trimmed, width);
    return 0;
}
