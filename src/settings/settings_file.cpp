// config.ini's bytes: read without hanging or flooding memory, cleaned for
// Allegro's parser, and replaced safely.

#include "settings/settings_file.h"

#include "platform/files.h"
#include "settings/encodings.h"
#include "settings/memory_file.h"
#include "settings/save_failure.h"

#include <allegro5/allegro.h>

SettingsFileSnapshot take_settings_snapshot(const std::string &path) {
    SettingsFileSnapshot snapshot;
    if (!path.empty())
        snapshot.status =
            platform_read_file(path.c_str(), settings_file_limit, snapshot.bytes, snapshot.failure);
    return snapshot;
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

ALLEGRO_CONFIG *parse_settings(const std::string &bytes) {
    std::string text = defuse_oversized_code_points(with_lf_line_ends(as_utf8(bytes)));
    ALLEGRO_FILE *memory = open_memory_file(text);
    if (!memory)
        return nullptr;
    ALLEGRO_CONFIG *config = al_load_config_file_f(memory);
    al_fclose(memory);
    return config;
}

// ---------------------------------------------------------------------------
// Replacing

bool make_settings_folder(const char *path, Failure &failure) {
    return platform_make_directory(path, failure);
}

bool save_settings(const ALLEGRO_CONFIG *config, const std::string &path,
                   const Failure &folder_not_made, Failure &failure) {
    // Allegro's writer fills a text in memory, which the platform layer then
    // puts on the disk.
    std::string text;
    ALLEGRO_FILE *memory = open_memory_file(text);
    const bool rendered = memory && al_save_config_file_f(memory, config) && !al_ferror(memory);
    if (memory)
        al_fclose(memory);
    if (!rendered) {
        failure = {Failure::writing, path, out_of_memory};
        return false;
    }

    Failure replacing;
    if (platform_replace_file(path.c_str(), text, replacing))
        return true;
    // No settings folder, because start-up could not make it: that is the
    // cause to name, not the folder's absence.
    const std::string folder = path.substr(0, path.find_last_of("/\\") + 1);
    if (folder_not_made.failed() &&
        (replacing.step == Failure::creating || replacing.step == Failure::entering) &&
        replacing.what.empty() && !platform_file_exists(folder.c_str()))
        replacing = folder_not_made;
    failure = {replacing.step, path, replace_failure_text(replacing)};
    return false;
}
