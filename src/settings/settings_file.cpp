// config.ini's bytes: read without hanging or flooding memory, cleaned for
// Allegro's parser, and replaced safely.

#include "settings/settings_file.h"

#include "platform/platform.h"

#include <allegro5/allegro.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <initializer_list>

SettingsFileSnapshot take_settings_snapshot(const std::string &path) {
    SettingsFileSnapshot snapshot;
    if (path.empty())
        return snapshot;
    switch (platform_read_file(path.c_str(), settings_file_limit, snapshot.bytes, snapshot.why)) {
    case FileRead::done:
        snapshot.state = SettingsFileSnapshot::read;
        break;
    case FileRead::missing:
        snapshot.state = SettingsFileSnapshot::absent;
        break;
    case FileRead::failed: {
        snapshot.state = SettingsFileSnapshot::unreadable;
        std::string folder_why;
        snapshot.blocked_folder = platform_blocked_folder(path.c_str(), folder_why);
        if (!snapshot.blocked_folder.empty())
            snapshot.why = folder_why;
        break;
    }
    }
    return snapshot;
}

// ---------------------------------------------------------------------------
// Encodings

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

// Allegro reads UTF-8 without a byte-order mark: with one, the first line
// would not be the section it names. Windows editors put one in front, or
// save as UTF-16 (with or without the mark) or, rarely, as UTF-32.
static std::string as_utf8(const std::string &bytes) {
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

// Allegro ends a line at LF only, so a file saved with the line ends of the
// old Mac OS (CR alone) would read as one long line that holds no setting.
// A CR that no LF follows is made one; CR LF stays as it is, Allegro drops
// the CR with the blanks at the end of the line.
static std::string with_lf_line_ends(std::string text) {
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (text[i] == '\r' && (i + 1 == n || text[i + 1] != '\n'))
            text[i] = '\n';
    }
    return text;
}

// ---------------------------------------------------------------------------
// Parsing

// Allegro 5.2 compares section names and keys code point by code point and
// steps over a code point by its encoded width, which it takes to be 0 for
// anything above U+10FFFF. Two names that agree up to such a code point (a
// section header followed by a key in that section, a section or key given
// twice) therefore make its loader spin for ever. Its decoder yields such a
// code point only from a lead byte F4 followed by 90-BF (it rejects F5 and
// up). That is never valid UTF-8, so it is swapped for U+FFFD together with
// the trail bytes that belong to it; the rest of the file reads as usual.
//
// The loader also reads a line in pieces of 127 bytes and keeps each piece
// only up to a NUL byte, which can join an F4 to a 90-BF that lay further on
// in the file. So a NUL byte ends its line here, as it already does in any
// line shorter than a piece, and the loader never sees one.
static std::string defuse_oversized_code_points(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const unsigned char next = i + 1 < n ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (lead == 0) {
            while (i < n && text[i] != '\n')
                ++i;
        } else if (lead == 0xF4 && next >= 0x90 && next <= 0xBF) {
            out += "\xEF\xBF\xBD";
            i += 2;
            for (int trail = 0; trail < 2 && i < n; ++trail, ++i) {
                const unsigned char c = static_cast<unsigned char>(text[i]);
                if (c < 0x80 || c > 0xBF)
                    break;
            }
        } else {
            out += text[i];
            ++i;
        }
    }
    return out;
}

// The text is handed to Allegro's parser through its core file interface:
// Allegro's memory files live in an add-on library that every start of the
// launcher would load for this one use.
namespace {

struct TextInMemory {
    const std::string *text;
    std::size_t position;
    bool read_past_end;
};

TextInMemory &text_of(ALLEGRO_FILE *file) {
    return *static_cast<TextInMemory *>(al_get_file_userdata(file));
}

bool text_close(ALLEGRO_FILE *) { return true; }

size_t text_read(ALLEGRO_FILE *file, void *buffer, size_t size) {
    TextInMemory &t = text_of(file);
    const size_t n = std::min(size, t.text->size() - t.position);
    std::memcpy(buffer, t.text->data() + t.position, n);
    t.position += n;
    if (n < size)
        t.read_past_end = true;
    return n;
}

size_t text_write(ALLEGRO_FILE *, const void *, size_t) { return 0; }

bool text_flush(ALLEGRO_FILE *) { return true; }

int64_t text_tell(ALLEGRO_FILE *file) { return static_cast<int64_t>(text_of(file).position); }

bool text_seek(ALLEGRO_FILE *file, int64_t offset, int whence) {
    TextInMemory &t = text_of(file);
    const int64_t size = static_cast<int64_t>(t.text->size());
    const int64_t base = whence == ALLEGRO_SEEK_CUR   ? static_cast<int64_t>(t.position)
                         : whence == ALLEGRO_SEEK_END ? size
                                                      : 0;
    if (offset < -base || offset > size - base)
        return false;
    t.position = static_cast<std::size_t>(base + offset);
    t.read_past_end = false;
    return true;
}

bool text_eof(ALLEGRO_FILE *file) { return text_of(file).read_past_end; }

int text_error(ALLEGRO_FILE *) { return 0; }

const char *text_error_message(ALLEGRO_FILE *) { return ""; }

void text_clear_error(ALLEGRO_FILE *file) { text_of(file).read_past_end = false; }

off_t text_size(ALLEGRO_FILE *file) { return static_cast<off_t>(text_of(file).text->size()); }

const ALLEGRO_FILE_INTERFACE text_in_memory = {
    nullptr, // never opened by name
    text_close, text_read, text_write, text_flush,         text_tell,
    text_seek,  text_eof,  text_error, text_error_message, text_clear_error,
    nullptr, // Allegro's own push-back buffer serves al_fungetc
    text_size,
};

} // namespace

ALLEGRO_CONFIG *parse_settings(const std::string &bytes) {
    std::string text = defuse_oversized_code_points(with_lf_line_ends(as_utf8(bytes)));
    TextInMemory memory_text{&text, 0, false};
    ALLEGRO_FILE *memory = al_create_file_handle(&text_in_memory, &memory_text);
    if (!memory)
        return nullptr;
    ALLEGRO_CONFIG *config = al_load_config_file_f(memory);
    al_fclose(memory);
    return config;
}

// ---------------------------------------------------------------------------
// Replacing

// Why start-up could not make the settings folder, for the save to tell.
static bool settings_folder_failed = false;
static ReplaceFailure settings_folder_failure;

void make_settings_folder(const char *path) {
    settings_folder_failed = !platform_make_directory(path, settings_folder_failure);
}

// Allegro's writer fills a text in memory, which the platform layer then puts
// on the disk through descriptors of its own: Allegro would open the new file
// by name, following whatever link another user had put there.
namespace {

struct TextOut {
    std::string text;
    bool failed;
};

bool out_close(ALLEGRO_FILE *) { return true; }

size_t out_read(ALLEGRO_FILE *, void *, size_t) { return 0; }

size_t out_write(ALLEGRO_FILE *file, const void *data, size_t size) {
    TextOut &out = *static_cast<TextOut *>(al_get_file_userdata(file));
    // No exception may cross Allegro's C code.
    try {
        out.text.append(static_cast<const char *>(data), size);
    } catch (...) {
        out.failed = true;
        return 0;
    }
    return size;
}

bool out_flush(ALLEGRO_FILE *) { return true; }

int64_t out_tell(ALLEGRO_FILE *file) {
    return static_cast<int64_t>(static_cast<TextOut *>(al_get_file_userdata(file))->text.size());
}

bool out_seek(ALLEGRO_FILE *, int64_t, int) { return false; }

bool out_eof(ALLEGRO_FILE *) { return false; }

int out_error(ALLEGRO_FILE *file) {
    return static_cast<TextOut *>(al_get_file_userdata(file))->failed ? ENOMEM : 0;
}

const char *out_error_message(ALLEGRO_FILE *) { return ""; }

void out_clear_error(ALLEGRO_FILE *file) {
    static_cast<TextOut *>(al_get_file_userdata(file))->failed = false;
}

off_t out_size(ALLEGRO_FILE *file) {
    return static_cast<off_t>(static_cast<TextOut *>(al_get_file_userdata(file))->text.size());
}

const ALLEGRO_FILE_INTERFACE text_out = {
    nullptr, // never opened by name
    out_close, out_read, out_write, out_flush,         out_tell,
    out_seek,  out_eof,  out_error, out_error_message, out_clear_error,
    nullptr, // nothing is read back
    out_size,
};

} // namespace

bool save_settings(const ALLEGRO_CONFIG *config, const std::string &path, std::string &why) {
    TextOut out{std::string(), false};
    ALLEGRO_FILE *memory = al_create_file_handle(&text_out, &out);
    const bool rendered = memory && al_save_config_file_f(memory, config) && !out.failed;
    if (memory)
        al_fclose(memory);
    if (!rendered) {
        why = out_of_memory;
        return false;
    }

    ReplaceFailure failure;
    if (platform_replace_file(path.c_str(), out.text, failure))
        return true;
    // No settings folder, because start-up could not make it: that is the
    // cause to name, not the folder's absence.
    const std::string folder = path.substr(0, path.find_last_of("/\\") + 1);
    if (settings_folder_failed && failure.step == ReplaceFailure::creating &&
        failure.what.empty() && !platform_file_exists(folder.c_str()))
        failure = settings_folder_failure;
    switch (failure.step) {
    case ReplaceFailure::unsafe:
        why = "other users could change " + failure.what + " (" + failure.why + ")";
        break;
    case ReplaceFailure::creating:
        why = (failure.what.empty() ? "the settings folder" : "the folder " + failure.what) +
              " could not be written to (" + failure.why + ")";
        break;
    case ReplaceFailure::writing:
        why = "the new settings could not be written (" + failure.why + ")";
        break;
    case ReplaceFailure::making:
        why = "the folder " + failure.what + " could not be made (" + failure.why + ")";
        break;
    case ReplaceFailure::replacing:
        why = (failure.what.empty() ? "the settings file" : "the file " + failure.what) +
              " could not be replaced (" + failure.why + ")";
        break;
    case ReplaceFailure::too_long:
        why = "the path of the settings file is too long for this system (" + failure.why + ")";
        break;
    }
    return false;
}
