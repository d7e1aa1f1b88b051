// Settings files as editors save them, turned into the UTF-8 that Allegro
// reads.

#include "settings/encodings.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

static void append_utf8(std::string &out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A code point as it may go into the text: anything UTF-8 cannot carry (a
// half of a surrogate pair, a number beyond U+10FFFF) becomes U+FFFD.
static void append_code_point(std::string &out, std::uint32_t c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        c = 0xFFFD;
    append_utf8(out, c);
}

// Text that an editor saved as UTF-16, from the code unit at start on, as
// UTF-8. A lone half of a surrogate pair, or a last odd byte, becomes U+FFFD.
static std::string utf16_to_utf8(const std::string &bytes, std::size_t start, bool big_endian) {
    const auto unit = [&](std::size_t i) -> std::uint32_t {
        const std::uint32_t first = static_cast<unsigned char>(bytes[i]);
        const std::uint32_t second = static_cast<unsigned char>(bytes[i + 1]);
        return big_endian ? (first << 8 | second) : (second << 8 | first);
    };
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = start;
    while (i + 1 < bytes.size()) {
        std::uint32_t c = unit(i);
        i += 2;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < bytes.size() && unit(i) >= 0xDC00 &&
            unit(i) <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i) - 0xDC00);
            i += 2;
        }
        append_code_point(out, c);
    }
    if (i < bytes.size())
        append_utf8(out, 0xFFFD);
    return out;
}

// The same for UTF-32, after its four-byte mark. One to three bytes left
// over at the end become one U+FFFD.
static std::string utf32_to_utf8(const std::string &bytes, bool big_endian) {
    std::string out;
    out.reserve(bytes.size() / 2);
    std::size_t i = 4;
    for (; i + 3 < bytes.size(); i += 4) {
        std::uint32_t c = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const std::uint32_t byte = static_cast<unsigned char>(bytes[i + k]);
            c |= byte << (8 * (big_endian ? 3 - k : k));
        }
        append_code_point(out, c);
    }
    if (i < bytes.size())
        append_utf8(out, 0xFFFD);
    return out;
}

// Some editors save UTF-16 without a mark. Its first line (the section
// header, or a comment) then has a NUL at every other byte, which a text
// file in UTF-8 never has: a single stray NUL there never makes such a
// pattern, since at least two code units (a character and its line end, or
// two characters) are asked for. Which half of each unit is the NUL gives
// the byte order. True when bytes start so; big_endian then tells the
// order.
static bool starts_like_utf16(const std::string &bytes, bool &big_endian) {
    if (bytes.size() < 4)
        return false;
    big_endian = bytes[0] == '\0';
    const std::size_t nul = big_endian ? 0 : 1;
    std::size_t units = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char character = bytes[i + 1 - nul];
        if (bytes[i + nul] != '\0' || character == '\0')
            return false;
        ++units;
        if (character == '\n' || character == '\r')
            break;
    }
    return units >= 2;
}

std::string as_utf8(const std::string &bytes) {
    const auto starts_with = [&](std::initializer_list<unsigned char> mark) {
        return bytes.size() >= mark.size() &&
               std::equal(mark.begin(), mark.end(), bytes.begin(), [](unsigned char m, char b) {
                   return m == static_cast<unsigned char>(b);
               });
    };
    if (starts_with({0xEF, 0xBB, 0xBF}))
        return bytes.substr(3);
    // UTF-32's little-endian mark begins with UTF-16's, so it is looked for
    // first.
    if (starts_with({0xFF, 0xFE, 0x00, 0x00}))
        return utf32_to_utf8(bytes, false);
    if (starts_with({0x00, 0x00, 0xFE, 0xFF}))
        return utf32_to_utf8(bytes, true);
    if (starts_with({0xFF, 0xFE}))
        return utf16_to_utf8(bytes, 2, false);
    if (starts_with({0xFE, 0xFF}))
        return utf16_to_utf8(bytes, 2, true);
    bool big_endian = false;
    if (starts_like_utf16(bytes, big_endian))
        return utf16_to_utf8(bytes, 0, big_endian);
    return bytes;
}
