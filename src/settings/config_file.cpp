// Which setting config.ini holds under which key, in which form and order.
// The file's bytes themselves are settings_file.cpp's.

#include "settings/config_file.h"

#include "platform/platform.h"
#include "settings/configuration.h"
#include "settings/log.h"
#include "settings/settings_file.h"

#include <allegro5/allegro.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>

std::string config_file_path() {
    // Without Allegro running there is nobody to ask.
    if (!al_is_system_installed())
        return std::string();
    ALLEGRO_PATH *path = al_get_standard_path(ALLEGRO_USER_SETTINGS_PATH);
    if (!path)
        return std::string();
    al_set_path_filename(path, "config.ini");
    std::string text = al_path_cstr(path, platform_path_separator());
    al_destroy_path(path);
    return text;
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
    as_read = take_settings_snapshot(config_file_path());
    if (as_read.state != SettingsFileSnapshot::read || !read_from(as_read.bytes)) {
        log_message("Could not read configuration file.\n");
        return false;
    }
    return true;
}

bool Configuration::read_from(const std::string &bytes) {
    ALLEGRO_CONFIG *config = parse_settings(bytes);
    if (!config)
        return false;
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

bool Configuration::write(std::string *why) {
    log_message("Saving configuration file.");
    const std::string path = config_file_path();

    // Someone changed the file while the dialog was open (the player in an
    // editor, another launcher saving, a file removed): the save is the
    // defaults, then what the file holds now, then the dialog's values, as
    // if the launcher had been started just now. A key taken out meanwhile
    // goes back to its default. The size in force stays the one the dialog
    // was preset from.
    const SettingsFileSnapshot now = take_settings_snapshot(path);
    if (now.state != SettingsFileSnapshot::unreadable &&
        (now.state != as_read.state || now.bytes != as_read.bytes)) {
        Configuration current;
        if (now.state == SettingsFileSnapshot::read && !current.read_from(now.bytes)) {
            // Saving the record as it stands would undo the changes.
            log_message("Unable to save configuration file.");
            if (why)
                *why = out_of_memory;
            return false;
        }
        current.screen_w = screen_w;
        current.screen_h = screen_h;
        // "Default" keeps the size the settings hold, which is now the
        // file's own (or the default size, the file gone).
        if (!pending_default_size) {
            current.pending_screen_w = pending_screen_w;
            current.pending_screen_h = pending_screen_h;
        }
        current.pending_default_size = pending_default_size;
        current.pending_fullscreen = pending_fullscreen;
        current.pending_force_opengl = pending_force_opengl;
        current.pending_linear_filtering = pending_linear_filtering;
        current.pending_reverb = pending_reverb;
        current.as_read = now;
        *this = current;
    }
    saved_screen_w = pending_screen_w;
    saved_screen_h = pending_screen_h;
    fullscreen = pending_fullscreen;
    force_opengl = pending_force_opengl;
    linear_filtering = pending_linear_filtering;
    version = 2;
    reverb = pending_reverb;

    std::string failure;
    const bool saved = store(path, now, failure);
    if (!saved && why)
        *why = failure;
    // A later save in this run then tells its own file from someone else's
    // changes.
    if (saved)
        as_read = take_settings_snapshot(path);
    return saved;
}

bool Configuration::store(const std::string &path, const SettingsFileSnapshot &now,
                          std::string &why) const {
    if (path.empty()) {
        why = al_is_system_installed()
                  ? "the launcher could not find your settings folder"
                  : "the launcher could not find your settings folder, because the game "
                    "library did not start";
        return false;
    }
    // Its settings are unknown to us, so writing ours would lose them.
    if (now.state == SettingsFileSnapshot::unreadable) {
        why = "the settings file is there but could not be read (" + now.why +
              "), so it was left as it is";
        return false;
    }

    ALLEGRO_CONFIG *config = al_create_config();
    if (!config) {
        log_message("Unable to save configuration file.");
        why = out_of_memory;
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

    const bool saved = save_settings(config, path, why);
    al_destroy_config(config);
    return saved;
}
