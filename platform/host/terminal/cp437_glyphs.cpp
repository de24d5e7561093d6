// The PC font's glyphs as the terminal's character set writes them: UTF-8 as they are, any other
// character set through the C library's conversion, and an ASCII stand-in for a glyph it lacks.
#include "platform/host/terminal/cp437_glyphs.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <stdint.h>
#include <string.h>

namespace {

const char* const glyphs[256] = {
    " ", "☺", "☻",  "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀",  "♪", "♫", "☼",         // 00h
    "►", "◄", "↕",  "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟",  "↔", "▲", "▼",         // 10h
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",",  "-", ".", "/",         // 20h
    "0", "1", "2",  "3", "4", "5", "6", "7", "8", "9", ":", ";", "<",  "=", ">", "?",         // 30h
    "@", "A", "B",  "C", "D", "E", "F", "G", "H", "I", "J", "K", "L",  "M", "N", "O",         // 40h
    "P", "Q", "R",  "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",         // 50h
    "`", "a", "b",  "c", "d", "e", "f", "g", "h", "i", "j", "k", "l",  "m", "n", "o",         // 60h
    "p", "q", "r",  "s", "t", "u", "v", "w", "x", "y", "z", "{", "|",  "}", "~", "⌂",         // 70h
    "Ç", "ü", "é",  "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î",  "ì", "Ä", "Å",         // 80h
    "É", "æ", "Æ",  "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£",  "¥", "₧", "ƒ",         // 90h
    "á", "í", "ó",  "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼",  "¡", "«", "»",         // A0h
    "░", "▒", "▓",  "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝",  "╜", "╛", "┐",         // B0h
    "└", "┴", "┬",  "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠",  "═", "╬", "╧",         // C0h
    "╨", "╤", "╥",  "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄",  "▌", "▐", "▀",         // D0h
    "α", "ß", "Γ",  "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞",  "φ", "ε", "∩",         // E0h
    "≡", "±", "≥",  "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ",  "²", "■", "\xC2\xA0",  // F0h
};

// Of each glyph its nearest ASCII character, for 00h-1Fh and 7Fh-FFh; 20h-7Eh are themselves.
const char control_stand_ins[] = " oov+++*#o#mfdd*><|!PS_|^v><L-^v";
constexpr uint8_t delete_code = 0x7F;
constexpr char delete_stand_in = '^';
const char high_stand_ins[] = "CueaaaaceeeiiiAA"
                              "EaAooouuyOUcLYPf"
                              "aiounNao?--//!<>"
                              "###|++++++|+++++"
                              "++++-+++++++++=+"
                              "+++++++++++#_||-"
                              "aBGpSsutFOOd8fen"
                              "=+><()/~o..vn2# ";
constexpr uint8_t first_high_code = 0x80;
constexpr uint8_t first_printable = 0x20;

constexpr size_t longest_glyph = 8;
char local_glyphs[256][longest_glyph];

// iconv_open's failure is the pointer of all ones.
bool is_open(iconv_t conversion)
{
    return reinterpret_cast<intptr_t>(conversion) != -1;
}

char stand_in_of(uint8_t code)
{
    if (code < first_printable)
        return control_stand_ins[code];
    if (code == delete_code)
        return delete_stand_in;
    if (code >= first_high_code)
        return high_stand_ins[code - first_high_code];
    return static_cast<char>(code);
}

// The glyph in the character set, or its stand-in where the character set has none.
void convert_glyph(iconv_t conversion, uint8_t code)
{
    char* in = const_cast<char*>(glyphs[code]);
    size_t in_left = strlen(glyphs[code]);
    char* out = local_glyphs[code];
    size_t out_left = longest_glyph - 1;
    if (!is_open(conversion) || iconv(conversion, nullptr, nullptr, nullptr, nullptr) != 0 ||
        iconv(conversion, &in, &in_left, &out, &out_left) != 0 || in_left != 0 ||
        iconv(conversion, nullptr, nullptr, &out, &out_left) != 0) {
        local_glyphs[code][0] = stand_in_of(code);
        local_glyphs[code][1] = 0;
        return;
    }
    *out = 0;
}

// The character set of the user's locale (LC_ALL, LC_CTYPE, LANG); null when it is UTF-8.
const char* const* local_table()
{
    static const char* table[256];
    static bool made;
    if (made)
        return table[0] != nullptr ? table : nullptr;
    made = true;
    locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    const char* character_set = locale != static_cast<locale_t>(0) ? nl_langinfo_l(CODESET, locale) : "ANSI_X3.4-1968";
    if (strcmp(character_set, "UTF-8") != 0) {
        iconv_t conversion = iconv_open(character_set, "UTF-8");
        for (int code = 0; code < 256; ++code) {
            convert_glyph(conversion, static_cast<uint8_t>(code));
            table[code] = local_glyphs[code];
        }
        if (is_open(conversion))
            iconv_close(conversion);
    }
    if (locale != static_cast<locale_t>(0))
        freelocale(locale);
    return table[0] != nullptr ? table : nullptr;
}

}

namespace host {

const char* glyph_of(uint8_t code)
{
    const char* const* local = local_table();
    return local != nullptr ? local[code] : glyphs[code];
}

size_t put_glyphs(const uint8_t* characters, size_t count, uint8_t* shown)
{
    size_t used = 0;
    for (size_t i = 0; i < count; ++i) {
        for (const char* glyph = glyph_of(characters[i]); *glyph != 0; ++glyph)
            shown[used++] = static_cast<uint8_t>(*glyph);
    }
    return used;
}

}
