// Reading and writing config.ini.

#include "settings/config_file.h"

#include "platform/platform.h"
#include "settings/configuration.h"
#include "settings/log.h"

#include <allegro5/allegro.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>

std::string config_file_path() {
    ALLEGRO_PATH *path = al_get_standard_path(ALLEGRO_USER_SETTINGS_PATH);
    if (!path)
        return std::string();
    al_set_path_filename(path, "config.ini");
    std::string text = al_path_cstr(path, platform_path_separator());
    al_destroy_path(path);
    return text;
}

// ---------------------------------------------------------------------------
// Loading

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

// Whole contents of the file, or false when it cannot be opened or read.
static bool slurp(const std::string &path, std::string &contents) {
    ALLEGRO_FILE *file = al_fopen(path.c_str(), "rb");
    if (!file)
        return false;
    contents.clear();
    char chunk[4096];
    size_t got;
    while ((got = al_fread(file, chunk, sizeof chunk)) > 0)
        contents.append(chunk, got);
    const bool ok = !al_ferror(file);
    al_fclose(file);
    return ok;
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

// The file parsed by Allegro, or nullptr when it cannot be read.
static ALLEGRO_CONFIG *load_config(const std::string &path) {
    if (path.empty())
        return nullptr;
    std::string contents;
    if (!slurp(path, contents))
        return nullptr;
    contents = defuse_oversized_code_points(contents);
    TextInMemory text{&contents, 0, false};
    ALLEGRO_FILE *memory = al_create_file_handle(&text_in_memory, &text);
    if (!memory)
        return nullptr;
    ALLEGRO_CONFIG *config = al_load_config_file_f(memory);
    al_fclose(memory);
    return config;
}

// ---------------------------------------------------------------------------
// Value forms

// As atoi reads it, but a number beyond the 32-bit range takes the nearest
// limit instead of being undefined.
static int to_int(const char *text) {
    long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int>(value);
}

// As atof reads it, narrowed to float; a finite number beyond float's range
// takes the nearest limit, since narrowing it would be undefined.
static float to_float(const char *text) {
    double value = std::atof(text);
    if (std::isfinite(value)) {
        if (value > FLT_MAX)
            return FLT_MAX;
        if (value < -FLT_MAX)
            return -FLT_MAX;
    }
    return static_cast<float>(value);
}

static bool to_bool(const char *text) { return std::strcmp(text, "true") == 0; }

// ---------------------------------------------------------------------------
// Reading

namespace {

// Looks keys up in one loaded file and logs what it finds.
class Reader {
  public:
    explicit Reader(const ALLEGRO_CONFIG *config) : config_(config) {}

    const char *find(const char *section, const char *key, const std::string &label) const {
        const char *value = al_get_config_value(config_, section, key);
        if (value)
            log_message("Read " + label + ": " + value);
        else
            log_message("Warning: " + label + " not present.");
        return value;
    }

    void get(const char *section, const char *key, bool &member) const {
        if (const char *value = find(section, key, key))
            member = to_bool(value);
    }
    void get(const char *section, const char *key, int &member) const {
        if (const char *value = find(section, key, key))
            member = to_int(value);
    }
    void get(const char *section, const char *key, float &member) const {
        if (const char *value = find(section, key, key))
            member = to_float(value);
    }
    void get(const char *section, const char *key, std::string &member) const {
        if (const char *value = find(section, key, key))
            member = value;
    }
    // Both copies of a screen dimension take the stored value.
    void get_size(const char *key, int &active, int &saved) const {
        if (const char *value = find("gfx", key, key))
            active = saved = to_int(value);
    }
    // key_ability0 and the like, logged as key_ability[0].
    void get_array(const char *base, int (&members)[4]) const {
        for (int i = 0; i < 4; ++i) {
            const std::string index = std::to_string(i);
            const std::string key = base + index;
            if (const char *value = find("input", key.c_str(), base + ("[" + index + "]")))
                members[i] = to_int(value);
        }
    }

  private:
    const ALLEGRO_CONFIG *config_;
};

} // namespace

bool Configuration::read() {
    log_message("Reading configuration file.");
    ALLEGRO_CONFIG *config = load_config(config_file_path());
    if (!config) {
        log_message("Could not read configuration file.\n");
        return false;
    }
    const Reader in(config);

    // Version 1 files (a file without a version counts as one) predate the
    // joystick keys; any found there are not trusted.
    int file_version = 1;
    if (const char *value = al_get_config_value(config, "miscellaneous", "version")) {
        file_version = to_int(value);
        log_message(std::string("Read version: ") + value);
    } else {
        log_message("Warning: version not present.");
    }

    // The dialog starts from what was read, so each of its values is copied
    // to its pending twin right after its key, found or not.
    in.get("gfx", "vsync", vsync);
    in.get_size("screen_w", screen_w, saved_screen_w);
    pending_screen_w = screen_w;
    in.get_size("screen_h", screen_h, saved_screen_h);
    pending_screen_h = screen_h;
    in.get("gfx", "fullscreen", fullscreen);
    pending_fullscreen = fullscreen;
    in.get("gfx", "low_graphics", low_graphics);
    in.get("gfx", "water_shader", water_shader);
    in.get("gfx", "linear_filtering", linear_filtering);
    pending_linear_filtering = linear_filtering;
    in.get("gfx", "force_opengl", force_opengl);
    pending_force_opengl = force_opengl;
    in.get("gfx", "show_fps", show_fps);

    in.get("audio", "audio_device", audio_device);
    in.get("audio", "music_volume", music_volume);
    in.get("audio", "sfx_volume", sfx_volume);
    in.get("audio", "music_off", music_off);
    in.get("audio", "reverb", reverb);
    pending_reverb = reverb;

    in.get("input", "key_left", key_left);
    in.get("input", "key_right", key_right);
    in.get("input", "key_up", key_up);
    in.get("input", "key_down", key_down);
    in.get("input", "key_menu", key_menu);
    in.get("input", "key_run", key_run);
    in.get("input", "key_switch", key_switch);
    in.get_array("key_ability", key_ability);
    if (file_version != 1) {
        in.get("input", "joy_stick", joy_stick);
        in.get("input", "joy_menu", joy_menu);
        in.get("input", "joy_switch", joy_switch);
        in.get_array("joy_ability", joy_ability);
    }

    in.get("miscellaneous", "language", language);
    in.get("miscellaneous", "debugmode", debugmode);
    in.get("miscellaneous", "important", important);

    version = file_version;
    al_destroy_config(config);
    log_message("Done.");
    return true;
}

// ---------------------------------------------------------------------------
// Writing

namespace {

// Fills one section of a fresh configuration, in call order.
class Writer {
  public:
    Writer(ALLEGRO_CONFIG *config, const char *section) : config_(config), section_(section) {
        al_add_config_section(config_, section_);
        // Numbers are always written the same way, whatever locale the
        // process runs under.
        number_.imbue(std::locale::classic());
    }

    void put(const char *key, bool value) { set(key, value ? "true" : "false"); }
    void put(const char *key, int value) { put_number(key, value); }
    void put(const char *key, float value) { put_number(key, value); }
    void put(const char *key, const std::string &value) { set(key, value.c_str()); }
    void put_array(const char *base, const int (&values)[4]) {
        for (int i = 0; i < 4; ++i)
            put((base + std::to_string(i)).c_str(), values[i]);
    }

    // Allegro writes sections back to back; an empty comment comes out as a
    // bare line end, which keeps the file readable by hand.
    void end_with_blank_line() { al_add_config_comment(config_, section_, ""); }

  private:
    void set(const char *key, const char *value) {
        al_set_config_value(config_, section_, key, value);
    }

    template <typename Number> void put_number(const char *key, Number value) {
        number_.str(std::string());
        number_ << value;
        set(key, number_.str().c_str());
    }

    ALLEGRO_CONFIG *config_;
    const char *section_;
    std::ostringstream number_;
};

} // namespace

// A name beside target that no other save, in this run or a launcher running
// at the same moment, picks as well: the clock, a counter and an address that
// differs between processes.
static std::string temporary_name_for(const std::string &target) {
    static unsigned long long saves = 0;
    const unsigned long long now = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    const unsigned long long here =
        static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&saves));
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%llx.%llx.%llx.tmp", now, here & 0xFFFFFFFFull, ++saves);
    return target + suffix;
}

// Writes config next to target and then puts it in target's place, so that a
// failure part-way leaves the old file as it was rather than a truncated one.
static bool save_replacing(const ALLEGRO_CONFIG *config, const std::string &target) {
    const std::string temporary = temporary_name_for(target);
    ALLEGRO_FILE *file = al_fopen(temporary.c_str(), "w");
    if (!file)
        return false;
    // The stream buffers, so a full disk may only show when it is closed.
    const bool written = al_save_config_file_f(file, config);
    const bool closed = al_fclose(file);
    if (written && closed && platform_replace_file(temporary.c_str(), target.c_str()))
        return true;
    al_remove_filename(temporary.c_str());
    return false;
}

bool Configuration::write() {
    log_message("Saving configuration file.");

    saved_screen_w = pending_screen_w;
    saved_screen_h = pending_screen_h;
    fullscreen = pending_fullscreen;
    force_opengl = pending_force_opengl;
    linear_filtering = pending_linear_filtering;
    version = 2;
    reverb = pending_reverb;

    ALLEGRO_CONFIG *config = al_create_config();
    if (!config) {
        log_message("Unable to save configuration file.");
        return false;
    }

    {
        Writer gfx(config, "gfx");
        gfx.put("vsync", vsync);
        gfx.put("screen_w", saved_screen_w);
        gfx.put("screen_h", saved_screen_h);
        gfx.put("fullscreen", fullscreen);
        gfx.put("low_graphics", low_graphics);
        gfx.put("water_shader", water_shader);
        gfx.put("linear_filtering", linear_filtering);
        gfx.put("force_opengl", force_opengl);
        gfx.put("show_fps", show_fps);
        gfx.end_with_blank_line();
    }
    {
        Writer audio(config, "audio");
        audio.put("audio_device", audio_device);
        audio.put("music_volume", music_volume);
        audio.put("sfx_volume", sfx_volume);
        audio.put("music_off", music_off);
        audio.put("reverb", reverb);
        audio.end_with_blank_line();
    }
    {
        Writer input(config, "input");
        input.put("key_left", key_left);
        input.put("key_right", key_right);
        input.put("key_up", key_up);
        input.put("key_down", key_down);
        input.put_array("key_ability", key_ability);
        input.put("key_menu", key_menu);
        input.put("key_run", key_run);
        input.put("key_switch", key_switch);
        input.put("joy_stick", joy_stick);
        input.put("joy_menu", joy_menu);
        input.put("joy_switch", joy_switch);
        // Kept in the file, or every save would reset the player's joystick
        // ability buttons to the defaults.
        input.put_array("joy_ability", joy_ability);
        input.end_with_blank_line();
    }
    {
        Writer misc(config, "miscellaneous");
        misc.put("version", version);
        misc.put("language", language);
        misc.put("debugmode", debugmode);
        misc.put("important", important);
    }

    const std::string path = config_file_path();
    const bool saved = !path.empty() && save_replacing(config, path);
    al_destroy_config(config);
    return saved;
}
