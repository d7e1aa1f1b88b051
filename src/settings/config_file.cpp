// Which setting config.ini holds under which key, in which form and order.
// The file's bytes themselves are settings_file.cpp's.

#include "settings/config_file.h"

#include "platform/platform.h"
#include "settings/configuration.h"
#include "settings/log.h"
#include "settings/settings_file.h"

#include <allegro5/allegro.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>
#include <string>
#include <system_error>
#include <type_traits>
#include <variant>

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
// The keys

namespace {

using C = Configuration;
// The member a key fills and is written from; its type gives the key's form.
// The four-element ones are carried by four keys, key_ability0 and on.
using Member = std::variant<bool C::*, int C::*, float C::*, std::string C::*, int (C::*)[4]>;

enum class Read {
    first, // before all others: the version decides what else is read
    always,
    unless_version_1 // version 1 files predate the joystick keys: not trusted
};

struct Key {
    const char *section;
    const char *name;
    Member member;
    Read read;
    // The key is read right after this one rather than at its place here.
    const char *read_after;
    // The size in force, which the stored size also sets when read.
    int C::*in_force;
};

Key key(const char *section, const char *name, Member member, Read read = Read::always) {
    return Key{section, name, member, read, nullptr, nullptr};
}

// In the order they are written, which makes the file's bytes; every key
// written is read back.
const Key keys[] = {
    key("gfx", "vsync", &C::vsync),
    Key{"gfx", "screen_w", &C::saved_screen_w, Read::always, nullptr, &C::screen_w},
    Key{"gfx", "screen_h", &C::saved_screen_h, Read::always, nullptr, &C::screen_h},
    key("gfx", "fullscreen", &C::fullscreen),
    key("gfx", "low_graphics", &C::low_graphics),
    key("gfx", "water_shader", &C::water_shader),
    key("gfx", "linear_filtering", &C::linear_filtering),
    key("gfx", "force_opengl", &C::force_opengl),
    key("gfx", "show_fps", &C::show_fps),

    key("audio", "audio_device", &C::audio_device),
    key("audio", "music_volume", &C::music_volume),
    key("audio", "sfx_volume", &C::sfx_volume),
    key("audio", "music_off", &C::music_off),
    key("audio", "reverb", &C::reverb),

    key("input", "key_left", &C::key_left),
    key("input", "key_right", &C::key_right),
    key("input", "key_up", &C::key_up),
    key("input", "key_down", &C::key_down),
    Key{"input", "key_ability", &C::key_ability, Read::always, "key_switch", nullptr},
    key("input", "key_menu", &C::key_menu),
    key("input", "key_run", &C::key_run),
    key("input", "key_switch", &C::key_switch),
    key("input", "joy_stick", &C::joy_stick, Read::unless_version_1),
    key("input", "joy_menu", &C::joy_menu, Read::unless_version_1),
    key("input", "joy_switch", &C::joy_switch, Read::unless_version_1),
    // Written as well, or every save would reset the player's joystick
    // ability buttons to the defaults.
    key("input", "joy_ability", &C::joy_ability, Read::unless_version_1),

    // Whatever the version read, write() stores 2.
    key("miscellaneous", "version", &C::version, Read::first),
    key("miscellaneous", "language", &C::language),
    key("miscellaneous", "debugmode", &C::debugmode),
    key("miscellaneous", "important", &C::important),
};

} // namespace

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

// A number as the game reads it on Windows, where it runs: the old C
// runtime's atof. Blanks first, then an optional sign, digits with at most
// one decimal point, and an exponent after e, E, d or D; the first character
// that does not fit ends it, and text without a digit reads as 0. Newer
// runtimes (Linux's, and Windows' own since 2015) also read "nan", "inf" and
// hexadecimal numbers ("0x1p-3"), which that one reads as 0: here they read
// as 0 on every system, so that a file gives the same settings wherever the
// launcher runs, and the game reads back what the launcher read. A number
// beyond a double's range reads as the largest double of its sign, or as a
// zero of its sign when too small: the old runtime's infinity would be
// written back as "inf", which it then reads as 0.
static double decimal_number(const char *text) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const char *p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;

    // The number without its sign and with "e" before the exponent, as
    // from_chars reads it whatever the locale; from_chars alone would also
    // take "nan" and "inf".
    std::string number;
    std::size_t digits = 0;
    // Where the first significant digit stands, as a power of ten.
    long long magnitude = 0;
    bool significant = false;
    for (; digit(*p); ++p, ++digits) {
        number += *p;
        significant = significant || *p != '0';
        magnitude += significant ? 1 : 0;
    }
    if (*p == '.') {
        number += *p++;
        for (; digit(*p); ++p, ++digits) {
            number += *p;
            if (!significant && *p != '0')
                significant = true;
            else if (!significant)
                --magnitude;
        }
    }
    // Without a digit ("-inf") nothing was converted, which gives 0; zeros
    // keep their sign.
    if (!significant)
        return digits > 0 && negative ? -0.0 : 0.0;
    if (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D') {
        const char *exponent = p + 1;
        const bool exponent_negative = *exponent == '-';
        if (*exponent == '+' || *exponent == '-')
            ++exponent;
        if (digit(*exponent)) {
            // Capped where no file's worth of digits could bring the
            // number back into range.
            long long value = 0;
            number += exponent_negative ? "e-" : "e";
            for (; digit(*exponent); ++exponent) {
                number += *exponent;
                value = std::min(value * 10 + (*exponent - '0'), 100000000LL);
            }
            magnitude += exponent_negative ? -value : value;
        }
    }

    double value = 0;
    if (std::from_chars(number.data(), number.data() + number.size(), value).ec ==
        std::errc::result_out_of_range)
        value = magnitude > 0 ? DBL_MAX : 0.0;
    return negative ? -value : value;
}

// A decimal number narrowed to float; beyond float's range it takes the
// nearest limit, since narrowing it would be undefined.
static float to_float(const char *text) {
    const double value = decimal_number(text);
    if (value > FLT_MAX)
        return FLT_MAX;
    if (value < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(value);
}

static void convert(const char *text, bool &member) { member = std::strcmp(text, "true") == 0; }
static void convert(const char *text, int &member) { member = to_int(text); }
static void convert(const char *text, float &member) { member = to_float(text); }
static void convert(const char *text, std::string &member) { member = text; }

// ---------------------------------------------------------------------------
// Reading

namespace {

// Looks keys up in one loaded file and logs what it finds.
class Reader {
  public:
    Reader(const ALLEGRO_CONFIG *config, Configuration &record)
        : config_(config), record_(record) {}

    void read(const Key &key) {
        std::visit([&](auto member) { take(key, member); }, key.member);
    }

  private:
    const char *find(const char *section, const char *key, const std::string &label) const {
        const char *value = al_get_config_value(config_, section, key);
        if (value)
            log_message("Read " + label + ": " + value);
        else
            log_message("Warning: " + label + " not present.");
        return value;
    }

    template <typename Value> void take(const Key &key, Value C::*member) {
        if (const char *value = find(key.section, key.name, key.name)) {
            convert(value, record_.*member);
            if constexpr (std::is_same_v<Value, int>)
                if (key.in_force)
                    record_.*key.in_force = record_.*member;
        }
    }
    // key_ability0 and the like, logged as key_ability[0].
    void take(const Key &key, int (C::*members)[4]) {
        for (int i = 0; i < 4; ++i) {
            const std::string index = std::to_string(i);
            const std::string name = key.name + index;
            if (const char *value = find(key.section, name.c_str(), key.name + ("[" + index + "]")))
                convert(value, (record_.*members)[i]);
        }
    }

    const ALLEGRO_CONFIG *config_;
    Configuration &record_;
};

} // namespace

bool Configuration::read() {
    log_message("Reading configuration file.");
    as_read = take_settings_snapshot(config_file_path());
    if (as_read.state == SettingsFileSnapshot::read && !read_from(as_read.bytes)) {
        // Its settings never reached the dialog, as with a file that could
        // not be read at all.
        as_read.state = SettingsFileSnapshot::unreadable;
        as_read.why = out_of_memory;
    }
    if (as_read.state != SettingsFileSnapshot::read) {
        log_message("Could not read configuration file.\n");
        return false;
    }
    return true;
}

bool Configuration::read_from(const std::string &bytes) {
    ALLEGRO_CONFIG *config = parse_settings(bytes);
    if (!config)
        return false;
    Reader in(config, *this);

    // A file without a version counts as version 1.
    version = 1;
    for (const Key &key : keys)
        if (key.read == Read::first)
            in.read(key);
    for (const Key &key : keys) {
        if (key.read == Read::first || key.read_after ||
            (key.read == Read::unless_version_1 && version == 1))
            continue;
        in.read(key);
        for (const Key &late : keys)
            if (late.read_after && std::strcmp(late.read_after, key.name) == 0)
                in.read(late);
    }

    // The dialog starts from what was read.
    copy_to_pending();

    al_destroy_config(config);
    log_message("Done.");
    return true;
}

// ---------------------------------------------------------------------------
// Writing

namespace {

// Fills a fresh configuration, key by key in call order.
class Writer {
  public:
    Writer(ALLEGRO_CONFIG *config, const Configuration &record) : config_(config), record_(record) {
        // Numbers are always written the same way, whatever locale the
        // process runs under.
        number_.imbue(std::locale::classic());
    }

    void write(const Key &key) {
        if (!section_ || std::strcmp(section_, key.section) != 0) {
            end_section();
            section_ = key.section;
            al_add_config_section(config_, section_);
        }
        std::visit([&](auto member) { put(key.name, member); }, key.member);
    }

  private:
    // Allegro writes sections back to back; an empty comment comes out as a
    // bare line end, which keeps the file readable by hand. The last section
    // goes without.
    void end_section() {
        if (section_)
            al_add_config_comment(config_, section_, "");
    }

    void put(const char *key, bool C::*member) { set(key, record_.*member ? "true" : "false"); }
    void put(const char *key, std::string C::*member) { set(key, (record_.*member).c_str()); }
    void put(const char *key, int C::*member) { put_number(key, record_.*member); }
    void put(const char *key, float C::*member) { put_number(key, record_.*member); }
    void put(const char *base, int (C::*members)[4]) {
        for (int i = 0; i < 4; ++i)
            put_number((base + std::to_string(i)).c_str(), (record_.*members)[i]);
    }

    void set(const char *key, const char *value) {
        al_set_config_value(config_, section_, key, value);
    }

    template <typename Number> void put_number(const char *key, Number value) {
        number_.str(std::string());
        number_ << value;
        set(key, number_.str().c_str());
    }

    ALLEGRO_CONFIG *config_;
    const Configuration &record_;
    const char *section_ = nullptr;
    std::ostringstream number_;
};

} // namespace

// Allegro names no settings folder when the folder it belongs in cannot be
// reached: the player is told which folder that is, where the system names
// one.
static std::string missing_settings_folder_text() {
    std::string unreachable;
    const std::string base = platform_settings_base_folder(unreachable);
    std::string text = "the launcher could not find your settings folder";
    if (base.empty())
        return text;
    const std::string separator(1, platform_path_separator());
    // A drive's root ends in a separator already.
    const bool ends_in_separator = base.back() == separator[0] || base.back() == '/';
    text += ", " + base + (ends_in_separator ? "" : separator) + al_get_org_name() + separator +
            al_get_app_name();
    if (!unreachable.empty())
        text += ", because the folder it belongs in, " + base + ", cannot be reached (" +
                unreachable + ")";
    return text;
}

bool Configuration::write(std::string &why) {
    log_message("Saving configuration file.");
    const std::string path = config_file_path();

    // Someone changed the file while the dialog was open (the player in an
    // editor, another launcher saving, a file removed): the save is the
    // defaults, then what the file holds now, then the dialog's values, as
    // if the launcher had been started just now. A key taken out meanwhile
    // goes back to its default. The size in force stays the one the dialog
    // was preset from.
    const SettingsFileSnapshot now = take_settings_snapshot(path);
    // A file that could not be read at start-up holds settings the dialog
    // never showed, so the dialog's values (the defaults, unless the player
    // changed them) would replace the player's own without a word. It is
    // left alone for the rest of the run, even once it can be read; one
    // removed meanwhile is no longer there to lose.
    const bool unread_at_start = as_read.state == SettingsFileSnapshot::unreadable &&
                                 now.state == SettingsFileSnapshot::read;
    if (!unread_at_start && now.state != SettingsFileSnapshot::unreadable &&
        (now.state != as_read.state || now.bytes != as_read.bytes)) {
        Configuration current;
        if (now.state == SettingsFileSnapshot::read && !current.read_from(now.bytes)) {
            // Saving the record as it stands would undo the changes.
            log_message("Unable to save configuration file.");
            why = out_of_memory;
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

    if (unread_at_start) {
        if (as_read.blocked_folder.empty())
            why = "the settings file is there, but it could not be read when the launcher "
                  "started (" +
                  as_read.why + "), so it was left as it is";
        else
            why = "the folder " + as_read.blocked_folder +
                  " could not be read when the launcher started (" + as_read.why +
                  "), so the settings file in it was left as it is";
        return false;
    }
    const bool saved = store(path, now, why);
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
                  ? missing_settings_folder_text()
                  : "the launcher could not find your settings folder, because the game "
                    "library did not start";
        return false;
    }
    // Its settings are unknown to us, so writing ours would lose them.
    if (now.state == SettingsFileSnapshot::unreadable) {
        why = now.blocked_folder.empty()
                  ? "the settings file is there but could not be read (" + now.why +
                        "), so it was left as it is"
                  : "the folder " + now.blocked_folder + " could not be read (" + now.why + ")";
        return false;
    }

    ALLEGRO_CONFIG *config = al_create_config();
    if (!config) {
        log_message("Unable to save configuration file.");
        why = out_of_memory;
        return false;
    }

    Writer out(config, *this);
    for (const Key &key : keys)
        out.write(key);

    const bool saved = save_settings(config, path, why);
    al_destroy_config(config);
    return saved;
}
