// Which setting config.ini holds under which key, in which form and order.
// The file's bytes themselves are settings_file.cpp's.

#include "settings/config_keys.h"

#include "settings/configuration.h"
#include "settings/log.h"
#include "settings/numbers.h"

#include <allegro5/allegro.h>

#include <cstring>
#include <locale>
#include <sstream>
#include <string>
#include <type_traits>
#include <variant>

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

void read_keys(const ALLEGRO_CONFIG *config, Configuration &record) {
    Reader in(config, record);

    // A file without a version counts as version 1.
    record.version = 1;
    for (const Key &key : keys)
        if (key.read == Read::first)
            in.read(key);
    for (const Key &key : keys) {
        if (key.read == Read::first || key.read_after ||
            (key.read == Read::unless_version_1 && record.version == 1))
            continue;
        in.read(key);
        for (const Key &late : keys)
            if (late.read_after && std::strcmp(late.read_after, key.name) == 0)
                in.read(late);
    }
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

void write_keys(ALLEGRO_CONFIG *config, const Configuration &record) {
    Writer out(config, record);
    for (const Key &key : keys)
        out.write(key);
}
