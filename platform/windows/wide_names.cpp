/*
 * Converts names between UTF-16 and the program's UTF-8, code point by code point. Towards bytes,
 * a surrogate pair is joined first and a text too long for the room is cut; towards UTF-16, decode
 * checks each sequence and a name too long is refused whole. Neither direction refuses a lone
 * surrogate, which is what lets such a name survive the trip both ways.
 */
#include "platform/windows/wide_names.h"

namespace {

constexpr uint32_t first_surrogate = 0xD800;
constexpr uint32_t first_low_surrogate = 0xDC00;
constexpr uint32_t after_surrogates = 0xE000;
constexpr uint32_t first_beyond_plane = 0x10000;

bool is_high_surrogate(uint32_t unit)
{
    return unit >= first_surrogate && unit < first_low_surrogate;
}

bool is_low_surrogate(uint32_t unit)
{
    return unit >= first_low_surrogate && unit < after_surrogates;
}

// The bytes of one code point; room for four is there.
size_t put_code_point(uint32_t point, uint8_t* into)
{
    if (point < 0x80) {
        into[0] = static_cast<uint8_t>(point);
        return 1;
    }
    if (point < 0x800) {
        into[0] = static_cast<uint8_t>(0xC0 | point >> 6);
        into[1] = static_cast<uint8_t>(0x80 | (point & 0x3F));
        return 2;
    }
    if (point < first_beyond_plane) {
        into[0] = static_cast<uint8_t>(0xE0 | point >> 12);
        into[1] = static_cast<uint8_t>(0x80 | (point >> 6 & 0x3F));
        into[2] = static_cast<uint8_t>(0x80 | (point & 0x3F));
        return 3;
    }
    into[0] = static_cast<uint8_t>(0xF0 | point >> 18);
    into[1] = static_cast<uint8_t>(0x80 | (point >> 12 & 0x3F));
    into[2] = static_cast<uint8_t>(0x80 | (point >> 6 & 0x3F));
    into[3] = static_cast<uint8_t>(0x80 | (point & 0x3F));
    return 4;
}

// The code point that the bytes from at on begin, and how many bytes it takes; 0 bytes for a run
// that no name converted here could hold.
struct Decoded {
    uint32_t point;
    size_t length;
};

Decoded decode(const uint8_t* at, const uint8_t* end)
{
    const uint8_t lead = at[0];
    size_t length = lead < 0x80 ? 1 : lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    // Checked before any continuation byte is read, so a sequence cut short by the end of the name
    // is refused and nothing past end is touched.
    if (length == 0 || static_cast<size_t>(end - at) < length)
        return Decoded{0, 0};
    static const uint8_t lead_bits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    uint32_t point = lead & lead_bits[length];
    for (size_t i = 1; i < length; ++i) {
        if ((at[i] & 0xC0) != 0x80)
            return Decoded{0, 0};
        point = point << 6 | (at[i] & 0x3F);
    }
    // The smallest point that needs each length, so a spelling longer than necessary is refused:
    // E0 80 80 gives 0, below 0x800. Surrogates are let through on purpose: ED A0 80 gives 0xD800,
    // the form put_code_point writes for a lone one.
    static const uint32_t least[] = {0, 0, 0x80, 0x800, first_beyond_plane};
    if (point < least[length] || point > 0x10FFFF)
        return Decoded{0, 0};
    return Decoded{point, length};
}

}

namespace win {

ByteView bytes_of(const wchar_t* text, uint8_t* bytes, size_t room)
{
    size_t length = 0;
    for (const wchar_t* unit = text; *unit != 0; ++unit) {
        uint32_t point = static_cast<uint16_t>(*unit);
        // Looking one unit ahead stays within the text, since after the last unit comes the
        // closing zero, which is no low surrogate. The pair D83D DE00 gives 0x10000 + 0xF400 +
        // 0x200 = 0x1F600.
        if (is_high_surrogate(point) && is_low_surrogate(static_cast<uint16_t>(unit[1]))) {
            point = first_beyond_plane + ((point - first_surrogate) << 10) +
                    (static_cast<uint16_t>(unit[1]) - first_low_surrogate);
            ++unit;
        }
        uint8_t encoded[4];
        const size_t count = put_code_point(point, encoded);
        // Tested before any byte of the point is stored, so a cut falls between code points and
        // never inside a sequence. The second limit keeps the length within the view's 16 bits.
        if (length + count > room || length + count > UINT16_MAX)
            break;
        for (size_t i = 0; i < count; ++i)
            bytes[length++] = encoded[i];
    }
    return ByteView{bytes, static_cast<uint16_t>(length)};
}

bool wide_name_of(const char* name, WideName& wide)
{
    const auto* at = reinterpret_cast<const uint8_t*>(name);
    const uint8_t* end = at;
    while (*end != 0)
        ++end;
    size_t length = 0;
    constexpr size_t room = sizeof wide.text / sizeof wide.text[0] - 1;
    while (at != end) {
        const Decoded decoded = decode(at, end);
        // A point below 0x10000 takes one unit, any other takes two. With 254 of the 255 units
        // used, the first still fits (256 against 256) and the second is refused (256 against
        // 255). After a refusal, wide may hold part of the name with no closing zero.
        if (decoded.length == 0 || length + 2 > room + (decoded.point < first_beyond_plane ? 1 : 0))
            return false;
        if (decoded.point >= first_beyond_plane) {
            const uint32_t beyond = decoded.point - first_beyond_plane;
            wide.text[length++] = static_cast<wchar_t>(first_surrogate + (beyond >> 10));
            wide.text[length++] = static_cast<wchar_t>(first_low_surrogate + (beyond & 0x3FF));
        } else {
            wide.text[length++] = static_cast<wchar_t>(decoded.point);
        }
        at += decoded.length;
    }
    wide.text[length] = 0;
    return true;
}

}
