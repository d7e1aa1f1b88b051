// Whatever bytes a player's config.ini holds, the launcher must read them
// without crashing or hanging, save a file that reads back to the very
// settings it stored, and saving that file again must not change a byte.
//
// Built for libFuzzer (LLVMFuzzerInitialize and LLVMFuzzerTestOneInput), and
// also linked with replay.cpp so that the ordinary test run feeds it every
// file of the corpus, on Linux and, built for Windows, under Wine. A broken
// rule is reported on stderr and ends the process with abort(), which
// libFuzzer records as a finding.

#include "platform/files.h"
#include "platform/process.h"
#include "settings/config_file.h"
#include "settings/configuration.h"
#include "settings/settings_file.h"

#include <allegro5/allegro.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Made for the run and removed after it; empty where the run uses the
// account's own settings folder (Windows).
std::string home;
std::string settings_dir;

[[noreturn]] void fail(const std::string &what) {
    std::fprintf(stderr, "config round trip: %s\n", what.c_str());
    std::abort();
}

std::string quoted(const std::string &text) {
    std::string out = "\"";
    for (unsigned char ch : text) {
        if (ch >= 0x20 && ch < 0x7F && ch != '"' && ch != '\\') {
            out += static_cast<char>(ch);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", ch);
            out += hex;
        }
    }
    return out + "\"";
}

void put_file(const std::string &path, const uint8_t *data, size_t size) {
    std::ofstream out(fs::u8path(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out)
        fail("cannot write " + path);
}

std::string file_bytes(const std::string &path) {
    std::ifstream in(fs::u8path(path), std::ios::binary);
    if (!in)
        fail("cannot open " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> entries(const std::string &dir) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(fs::u8path(dir), error), end; !error && entry != end;
         entry.increment(error))
        names.push_back(entry->path().filename().u8string());
    if (error)
        fail("cannot list " + dir);
    return names;
}

// A volume as the writer puts it in the file. Floats are compared by this
// text, not by value: the file keeps 6 significant digits, so the value read
// back is only the stored text's value, and a NaN (the file may say "nan")
// would never compare equal to itself.
std::string float_text(float value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

// Every member the writer stores, by its key, as text. Kept by hand, apart
// from the table of keys, so that it checks the table; LLVMFuzzerInitialize
// refuses to run when it lacks a key the writer writes.
std::vector<std::pair<std::string, std::string>> stored(const Configuration &c) {
    auto b = [](bool v) { return std::string(v ? "true" : "false"); };
    auto i = [](int v) { return std::to_string(v); };
    std::vector<std::pair<std::string, std::string>> fields = {
        {"vsync", b(c.vsync)},
        {"screen_w", i(c.saved_screen_w)},
        {"screen_h", i(c.saved_screen_h)},
        {"fullscreen", b(c.fullscreen)},
        {"low_graphics", b(c.low_graphics)},
        {"water_shader", b(c.water_shader)},
        {"linear_filtering", b(c.linear_filtering)},
        {"force_opengl", b(c.force_opengl)},
        {"show_fps", b(c.show_fps)},
        {"audio_device", i(c.audio_device)},
        {"music_volume", float_text(c.music_volume)},
        {"sfx_volume", float_text(c.sfx_volume)},
        {"music_off", b(c.music_off)},
        {"reverb", b(c.reverb)},
        {"key_left", i(c.key_left)},
        {"key_right", i(c.key_right)},
        {"key_up", i(c.key_up)},
        {"key_down", i(c.key_down)},
        {"key_menu", i(c.key_menu)},
        {"key_run", i(c.key_run)},
        {"key_switch", i(c.key_switch)},
        {"joy_stick", i(c.joy_stick)},
        {"joy_menu", i(c.joy_menu)},
        {"joy_switch", i(c.joy_switch)},
        {"version", i(c.version)},
        {"language", c.language},
        {"debugmode", b(c.debugmode)},
        {"important", b(c.important)},
    };
    for (int k = 0; k < 4; ++k) {
        fields.emplace_back("key_ability" + std::to_string(k), i(c.key_ability[k]));
        fields.emplace_back("joy_ability" + std::to_string(k), i(c.joy_ability[k]));
    }
    return fields;
}

// The keys of a file the writer wrote, in its order.
std::vector<std::string> keys_in(const std::string &saved) {
    std::vector<std::string> keys;
    std::istringstream in(saved);
    std::string line;
    while (std::getline(in, line))
        if (line.find('=') != std::string::npos)
            keys.push_back(line.substr(0, line.find('=')));
    return keys;
}

// stored() names every key a save writes and no other: a key added to the
// table and not to stored() would never be compared.
void check_stored_names_every_key(const std::string &path) {
    Configuration defaults;
    Failure failure;
    if (!defaults.write(failure))
        fail("the defaults could not be saved: " + failure.why);
    const std::vector<std::string> written = keys_in(file_bytes(path));
    std::vector<std::string> listed;
    for (const auto &field : stored(defaults))
        listed.push_back(field.first);
    std::string wrong;
    for (const std::string &key : written)
        if (std::find(listed.begin(), listed.end(), key) == listed.end())
            wrong += " " + key + " (written, missing from stored() in fuzz/config_roundtrip.cpp)";
    for (const std::string &key : listed)
        if (std::find(written.begin(), written.end(), key) == written.end())
            wrong += " " + key + " (in stored(), never written)";
    if (!wrong.empty())
        fail("the fuzzer's list of stored members is out of date:" + wrong);
    std::error_code ignored;
    fs::remove(fs::u8path(path), ignored);
}

void check_only_config_ini_left(const char *after) {
    const std::vector<std::string> names = entries(settings_dir);
    if (names.size() != 1 || names[0] != "config.ini") {
        std::string list;
        for (const std::string &n : names)
            list += " " + quoted(n);
        fail(std::string("after ") + after + " the settings directory holds:" + list);
    }
}

// The settings folder's home: on Linux a folder of our own, named to Allegro
// through XDG_CONFIG_HOME, in memory when the system offers it, so that the
// writer's flushes to disk cost nothing. Windows has Allegro ask the system
// for the account's folder, which nothing can redirect: there the run is
// meant for a Wine prefix of its own, and refuses a folder holding a
// config.ini already, which may be a player's.
void choose_settings_home() {
#ifndef _WIN32
    const char *base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/config-fuzz-XXXXXX";
    if (!mkdtemp(&pattern[0]))
        fail("cannot make a scratch directory under " + std::string(base));
    home = pattern;
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    // Files are all Allegro is used for here; it needs no X server for them.
    unsetenv("DISPLAY");
#endif
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    choose_settings_home();
    if (!al_install_system(ALLEGRO_VERSION_INT, atexit))
        fail("Allegro did not start");
    al_set_org_name("Tallowick");
    al_set_app_name("Gladmere");
    const fs::path file = fs::u8path(config_file_path());
    if (file.empty())
        fail("Allegro knows no settings folder");
    settings_dir = file.parent_path().u8string();
    if (!home.empty() && file != fs::u8path(home) / "Tallowick" / "Gladmere" / "config.ini")
        fail("Allegro puts config.ini at " + file.u8string());
    if (home.empty() && fs::exists(file))
        fail(file.u8string() + " is there already; it is not this run's to replace");
    Failure failure;
    if (!platform_make_directory(settings_dir.c_str(), failure))
        fail("cannot create " + settings_dir + ": " + failure.why);
    check_stored_names_every_key(file.u8string());
    // Registered after Allegro's own shutdown, so it runs before it. Only
    // what the run made goes: the folders are removed only when empty.
    std::atexit([] {
        std::error_code ignored;
        const fs::path dir = fs::u8path(settings_dir);
        fs::remove(dir / "config.ini", ignored);
        fs::remove(dir, ignored);
        fs::remove(dir.parent_path(), ignored);
        if (!home.empty())
            fs::remove(fs::u8path(home), ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string path = (fs::u8path(settings_dir) / "config.ini").u8string();
    put_file(path, data, size);

    // No settings file is that large: it is neither read nor replaced.
    if (size > settings_file_limit) {
        Configuration c;
        Failure failure;
        if (c.read() || c.write(failure) || file_bytes(path).size() != size)
            fail("a file over the size limit was read or replaced");
        return 0;
    }

    Configuration first;
    if (!first.read())
        fail("a readable file was not read");
    Failure failure;
    if (!first.write(failure))
        fail("the first save failed: " + failure.why);
    check_only_config_ini_left("the first save");
    const std::string saved = file_bytes(path);

    Configuration second;
    if (!second.read())
        fail("the saved file was not read");

    const auto want = stored(first);
    const auto got = stored(second);
    for (size_t k = 0; k < want.size(); ++k) {
        if (want[k].second != got[k].second)
            fail(want[k].first + " was saved as " + quoted(want[k].second) + " but read back as " +
                 quoted(got[k].second) + "; saved file: " + quoted(saved));
    }
    // The size read back is both the one in force and the one to save, and
    // the dialog starts from what was read.
    if (second.screen_w != second.saved_screen_w || second.screen_h != second.saved_screen_h)
        fail("the active screen size differs from the saved one after reading");
    if (second.pending_screen_w != second.screen_w || second.pending_screen_h != second.screen_h ||
        second.pending_fullscreen != second.fullscreen ||
        second.pending_force_opengl != second.force_opengl ||
        second.pending_linear_filtering != second.linear_filtering ||
        second.pending_reverb != second.reverb)
        fail("a pending value differs from the value read");

    if (!second.write(failure))
        fail("the second save failed: " + failure.why);
    check_only_config_ini_left("the second save");
    const std::string again = file_bytes(path);
    if (again != saved)
        fail("saving the saved file changed it: first " + quoted(saved) + ", then " +
             quoted(again));
    return 0;
}
