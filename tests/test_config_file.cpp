// Which setting config.ini holds under which key, in which form; what the
// record reads, commits and logs; where the file lies. Through the real
// Allegro configuration code on real files.

#include "settings_fixture.h"

#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <pwd.h>
#include <sstream>
#include <unistd.h>

namespace {

using ConfigFile = SettingsTest;

std::vector<std::string> logged;
void record_log(const std::string &message) { logged.push_back(message); }

TEST_F(ConfigFile, PathIsConfigIniInAllegrosSettingsDirectoryNeverCut) {
    EXPECT_EQ(config_file_path(), file());

    // Longer than any buffer a path might be formatted into: it must come
    // back whole (and then fail to open), never as some shorter path.
    const std::string deep = home + "/" + std::string(6000, 'd');
    setenv("XDG_CONFIG_HOME", deep.c_str(), 1);
    const std::string path = config_file_path();
    Configuration c;
    Failure failure;
    const bool written = c.write(failure);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);

    EXPECT_EQ(path, deep + "/Tallowick/Gladmere/config.ini");
    EXPECT_FALSE(written);
    EXPECT_EQ(dir_entries(home), std::vector<std::string>{"Tallowick"});
}

TEST_F(ConfigFile, DefaultsAreWrittenByteForByteOverAnyOldFile) {
    put_file("# hand-made\n[gfx]\nbloom=on\n");
    Configuration c;
    ASSERT_TRUE(c.read());
    ASSERT_TRUE(saved(c));
    EXPECT_EQ(file_bytes(), defaults_file);
    EXPECT_EQ(dir_entries(), std::vector<std::string>{"config.ini"});
}

// Each line of the defaults file with a value of its own that is no default:
// a boolean turned over, any other value a number no other key has (which
// an integer, a decimal number and a text all keep as it is). The version
// stays 2, since every save writes 2.
static std::string every_value_changed() {
    std::istringstream in(defaults_file);
    std::string text, line;
    int number = 100;
    while (std::getline(in, line)) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos && line.compare(0, equals, "version") != 0) {
            const std::string value = line.substr(equals + 1);
            line.replace(equals + 1, std::string::npos,
                         value == "true"    ? "false"
                         : value == "false" ? "true"
                                            : std::to_string(++number));
        }
        text += line + "\n";
    }
    return text;
}

// Whatever the key: one read into the wrong member, or not read at all,
// comes out of the save with another value than it went in with.
TEST_F(ConfigFile, EveryKeyWrittenIsReadBackIntoTheMemberItIsWrittenFrom) {
    const std::string changed = every_value_changed();
    ASSERT_NE(changed, defaults_file);
    Configuration c = read_text(changed);
    ASSERT_TRUE(saved(c));
    EXPECT_EQ(file_bytes(), changed);
}

TEST_F(ConfigFile, WriteThenReadRestoresTheSavedSizeAndTheVolumesAsWritten) {
    Configuration out;
    out.screen_w = 640; // the active size is not what gets stored
    out.screen_h = 480;
    out.pending_screen_w = 1024;
    out.pending_screen_h = 600;
    out.music_volume = 0.1234567f;
    out.sfx_volume = 0.5f;
    ASSERT_TRUE(saved(out));
    const std::string first = file_bytes();
    EXPECT_NE(first.find("music_volume=0.123457\n"), std::string::npos) << first;

    Configuration in;
    ASSERT_TRUE(in.read());
    EXPECT_EQ(in.screen_w, 1024);
    EXPECT_EQ(in.saved_screen_w, 1024);
    EXPECT_EQ(in.screen_h, 600);
    EXPECT_EQ(in.saved_screen_h, 600);
    EXPECT_EQ(in.music_volume, 0.123457f);
    EXPECT_EQ(in.sfx_volume, 0.5f);
    EXPECT_EQ(in.version, 2);
    ASSERT_TRUE(saved(in));
    EXPECT_EQ(file_bytes(), first);
}

TEST_F(ConfigFile, BooleansAreTrueOnlyForExactlyTrue) {
    const struct {
        const char *after_key;
        bool expected;
    } cases[] = {
        {"=true", true},       {"=TRUE", false},  {"=True", false},
        {"=1", false},         {"=", false},      {" =  true ", true},
        {"\t=\ttrue\t", true}, {"=false", false}, {"=truex", false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.after_key);
        // fullscreen defaults to true and show_fps to false, so neither
        // result can come from a key that was not read.
        const Configuration c = read_text(std::string("[gfx]\nfullscreen") + row.after_key +
                                          "\nshow_fps" + row.after_key + "\n");
        EXPECT_EQ(c.fullscreen, row.expected);
        EXPECT_EQ(c.show_fps, row.expected);
    }
}

TEST_F(ConfigFile, IntegersReadAsAtoiSaturatingAt32Bits) {
    const struct {
        const char *value;
        int expected;
    } cases[] = {
        {"800", 800},
        {"-5", -5},
        {"+7", 7},
        {"1280x", 1280},
        {"", 0},
        {"wide", 0},
        {"-12px", -12},
        // Decimal only: no octal, no hexadecimal.
        {"010", 10},
        {"0x500", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"-99999999999999999999999", INT_MIN},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.value);
        const Configuration c = read_text(std::string("[gfx]\nscreen_w=") + row.value + "\n");
        EXPECT_EQ(c.screen_w, row.expected);
        EXPECT_EQ(c.saved_screen_w, row.expected);
        EXPECT_EQ(c.pending_screen_w, row.expected);
    }
}

// Volumes are read as the game reads them on Windows (the old C runtime's
// atof: decimal, with an exponent after e or d), on every system alike.
TEST_F(ConfigFile, FloatsReadAsDecimalNumbersAndWrittenWithSixDigits) {
    // Too small for a double without any exponent.
    const std::string tiny = "0." + std::string(400, '0') + "1";
    const struct {
        const char *value;
        float expected;
        const char *written;
    } cases[] = {
        {"0.75", 0.75f, "0.75"},
        {"1.0", 1.0f, "1"},
        {"0.1", 0.1f, "0.1"},
        {"0.333333333333", 0.333333333333f, "0.333333"},
        {"1e-7", 1e-7f, "1e-07"},
        {"123456789", 123456789.0f, "1.23457e+08"},
        {".5", 0.5f, "0.5"},
        {"5.", 5.0f, "5"},
        {"+2.5E+1", 25.0f, "25"},
        {"1d2", 100.0f, "100"},
        {"-1.5D-1", -0.15f, "-0.15"},
        {"2e", 2.0f, "2"},
        {"2e+", 2.0f, "2"},
        {"\v\f0.25", 0.25f, "0.25"},
        {"-0.0", -0.0f, "-0"},
        {"loud", 0.0f, "0"},
        {"-0.5x", -0.5f, "-0.5"},
        {"1,5", 1.0f, "1"},
        // What only newer C runtimes take for numbers.
        {"nan", 0.0f, "0"},
        {"-nan", 0.0f, "0"},
        {"inf", 0.0f, "0"},
        {"-infinity", 0.0f, "0"},
        {"0x1p-3", 0.0f, "0"},
        {"0X10", 0.0f, "0"},
        // Beyond float's range, and beyond double's: the nearest limit, or 0.
        {"1e300", FLT_MAX, "3.40282e+38"},
        {"-1e300", -FLT_MAX, "-3.40282e+38"},
        {"1e999", FLT_MAX, "3.40282e+38"},
        {"-1d99999999999999999999", -FLT_MAX, "-3.40282e+38"},
        {"0.00001e400", FLT_MAX, "3.40282e+38"},
        {"1e-999", 0.0f, "0"},
        {"-1e-999", -0.0f, "-0"},
        {"100000e-400", 0.0f, "0"},
        {tiny.c_str(), 0.0f, "0"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.value);
        Configuration c = read_text(std::string("[audio]\nmusic_volume=") + row.value + "\n");
        EXPECT_EQ(c.music_volume, row.expected);
        EXPECT_EQ(std::signbit(c.music_volume), std::signbit(row.expected));
        ASSERT_TRUE(saved(c));
        EXPECT_NE(file_bytes().find(std::string("\nmusic_volume=") + row.written + "\n"),
                  std::string::npos);
    }
}

TEST_F(ConfigFile, JoystickKeysAreReadOnlyWhenVersionIsNotOne) {
    const std::string joystick =
        "[input]\njoy_stick=5\njoy_menu=6\njoy_switch=7\n"
        "joy_ability0=10\njoy_ability1=11\njoy_ability2=12\njoy_ability3=13\n"
        "[miscellaneous]\n";
    const struct {
        const char *version_line;
        bool joystick_read;
        int version;
    } cases[] = {
        {"", false, 1},           {"version=1\n", false, 1},  {"version=2\n", true, 2},
        {"version=7\n", true, 7}, {"version=new\n", true, 0},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.version_line);
        const Configuration defaults;
        const Configuration c = read_text(joystick + row.version_line);
        EXPECT_EQ(c.version, row.version);
        EXPECT_EQ(c.joy_stick, row.joystick_read ? 5 : defaults.joy_stick);
        EXPECT_EQ(c.joy_menu, row.joystick_read ? 6 : defaults.joy_menu);
        EXPECT_EQ(c.joy_switch, row.joystick_read ? 7 : defaults.joy_switch);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.joy_ability[i], row.joystick_read ? 10 + i : defaults.joy_ability[i]);
    }
}

TEST_F(ConfigFile, ReadCopiesEachDialogValueToItsPendingCopyPresentOrNot) {
    Configuration c;
    // Values in force that differ from the defaults, for the keys the file
    // lacks, and pending copies that match none of them.
    c.screen_h = 333;
    c.saved_screen_h = 444;
    c.linear_filtering = false;
    c.reverb = false;
    c.pending_screen_w = c.pending_screen_h = 1;
    c.pending_fullscreen = c.pending_force_opengl = c.pending_linear_filtering = c.pending_reverb =
        true;

    put_file("[gfx]\nscreen_w=800\nfullscreen=false\nforce_opengl=false\n");
    ASSERT_TRUE(c.read());
    EXPECT_EQ(c.pending_screen_w, 800);
    EXPECT_EQ(c.pending_screen_h, 333);
    EXPECT_EQ(c.saved_screen_h, 444);
    EXPECT_FALSE(c.pending_fullscreen);
    EXPECT_FALSE(c.pending_force_opengl);
    EXPECT_FALSE(c.pending_linear_filtering);
    EXPECT_FALSE(c.pending_reverb);
}

TEST_F(ConfigFile, MissingFileReadsAsFailureAndChangesNothing) {
    Configuration c;
    c.pending_screen_w = 1;
    c.pending_reverb = false;
    EXPECT_FALSE(c.read());
    EXPECT_EQ(c.pending_screen_w, 1);
    EXPECT_FALSE(c.pending_reverb);
    EXPECT_EQ(c.screen_w, 1280);
    EXPECT_EQ(c.version, 0);
}

TEST_F(ConfigFile, EmptyFileReadsAndKeepsEveryValue) {
    const Configuration c = read_text("");
    EXPECT_EQ(c.version, 1);
    EXPECT_EQ(c.screen_w, 1280);
    EXPECT_EQ(c.language, "English");
}

TEST_F(ConfigFile, WriteCommitsPendingValuesButKeepsTheActiveSize) {
    Configuration c;
    c.screen_w = c.saved_screen_w = 800;
    c.screen_h = c.saved_screen_h = 600;
    c.pending_screen_w = 1024;
    c.pending_screen_h = 768;
    c.pending_fullscreen = false;
    c.pending_force_opengl = true;
    c.pending_linear_filtering = false;
    c.pending_reverb = false;
    ASSERT_TRUE(saved(c));

    EXPECT_EQ(c.screen_w, 800);
    EXPECT_EQ(c.screen_h, 600);
    EXPECT_EQ(c.saved_screen_w, 1024);
    EXPECT_EQ(c.saved_screen_h, 768);
    EXPECT_FALSE(c.fullscreen);
    EXPECT_TRUE(c.force_opengl);
    EXPECT_FALSE(c.linear_filtering);
    EXPECT_FALSE(c.reverb);
    EXPECT_EQ(c.version, 2);
    const std::string text = file_bytes();
    EXPECT_NE(text.find("screen_w=1024\nscreen_h=768\nfullscreen=false\n"), std::string::npos);
    EXPECT_NE(text.find("force_opengl=true\n"), std::string::npos);
    EXPECT_NE(text.find("reverb=false\n"), std::string::npos);
}

TEST_F(ConfigFile, OnlyKnownKeysInTheirOwnSectionsAreReadAndKept) {
    // Above the first section, keys the launcher knows as well as one it
    // does not: none is read, and the save drops them all.
    Configuration c = read_text("fullscreen=false\n"
                                "screen_w=800\n"
                                "orphan=1\n"
                                "# a comment\n"
                                "[gfx]\n"
                                "bloom=on\n"
                                "[audio]\n"
                                "vsync=false\n"
                                "[mods]\n"
                                "enabled=true\n"
                                "[Gfx]\n"
                                "show_fps=true\n");
    EXPECT_TRUE(c.vsync);
    EXPECT_FALSE(c.show_fps);
    EXPECT_TRUE(c.fullscreen);
    EXPECT_EQ(c.screen_w, 1280);
    ASSERT_TRUE(saved(c));
    EXPECT_EQ(file_bytes(), defaults_file);
}

// The defaults file with some of its lines set to other values.
static std::string defaults_with(const std::vector<std::pair<std::string, std::string>> &lines) {
    std::string text = defaults_file;
    for (const auto &line : lines) {
        const std::size_t at = text.find("\n" + line.first + "=");
        EXPECT_NE(at, std::string::npos) << line.first;
        const std::size_t value = at + 2 + line.first.size();
        text.replace(value, text.find('\n', value) - value, line.second);
    }
    return text;
}

// The player edits config.ini, or a second launcher saves, or the file is
// removed, while the dialog is open: the save is exactly the defaults, then
// what the file holds at that moment, then the dialog's six values.
TEST_F(ConfigFile, FileChangedWhileTheDialogWasOpenIsSavedAsItIsNowWithTheDialogsValues) {
    const std::string at_start = "[gfx]\nscreen_w=1366\nscreen_h=768\nvsync=false\n"
                                 "[input]\nkey_left=1\n[miscellaneous]\nversion=2\n"
                                 "language=Deutsch\n";
    // vsync, key_left and the language taken out; another size.
    const std::string keys_removed = "[gfx]\nscreen_w=1600\nscreen_h=900\n"
                                     "[miscellaneous]\nversion=2\n";
    const std::string edited = "[gfx]\nscreen_w=1366\nscreen_h=768\nvsync=false\n"
                               "[input]\nkey_left=5\n[miscellaneous]\nversion=2\n"
                               "language=Français\n";
    const std::vector<std::pair<std::string, std::string>> dialog = {{"fullscreen", "false"},
                                                                     {"force_opengl", "true"},
                                                                     {"linear_filtering", "false"},
                                                                     {"reverb", "false"}};
    const auto plus = [](std::vector<std::pair<std::string, std::string>> lines,
                         const std::vector<std::pair<std::string, std::string>> &more) {
        lines.insert(lines.end(), more.begin(), more.end());
        return lines;
    };
    const auto sized = [&](const char *w, const char *h) {
        return plus(dialog, {{"screen_w", w}, {"screen_h", h}});
    };
    const struct {
        const char *name;
        const char *at_start; // nullptr: no file when the dialog opened
        const char *now;      // nullptr: no file when the player saves
        bool default_size;    // "Default" picked, else 1920x1080
        std::string expected;
    } cases[] = {
        {"keys removed in an editor", at_start.c_str(), keys_removed.c_str(), false,
         defaults_with(sized("1920", "1080"))},
        {"keys removed, \"Default\" keeps the size the file has now", at_start.c_str(),
         keys_removed.c_str(), true, defaults_with(sized("1600", "900"))},
        {"values edited", at_start.c_str(), edited.c_str(), true,
         defaults_with(plus(sized("1366", "768"),
                            {{"vsync", "false"}, {"key_left", "5"}, {"language", "Français"}}))},
        {"created by another launcher", nullptr, keys_removed.c_str(), true,
         defaults_with(sized("1600", "900"))},
        {"removed meanwhile", at_start.c_str(), nullptr, false,
         defaults_with(sized("1920", "1080"))},
        {"removed meanwhile, \"Default\" gives the default size", at_start.c_str(), nullptr, true,
         defaults_with(sized("1280", "720"))},
        {"unchanged, \"Default\" keeps the size read", at_start.c_str(), at_start.c_str(), true,
         defaults_with(plus(sized("1366", "768"),
                            {{"vsync", "false"}, {"key_left", "1"}, {"language", "Deutsch"}}))},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        fs::remove(file());
        if (row.at_start)
            put_file(row.at_start);
        Configuration c;
        c.read();
        // The file as an editor or another launcher leaves it.
        if (!row.now)
            fs::remove(file());
        else if (std::string(row.now) != file_bytes())
            put_file(row.now);
        c.pending_default_size = row.default_size;
        if (!row.default_size) {
            c.pending_screen_w = 1920;
            c.pending_screen_h = 1080;
        }
        c.pending_fullscreen = false;
        c.pending_force_opengl = true;
        c.pending_linear_filtering = false;
        c.pending_reverb = false;
        ASSERT_TRUE(saved(c));
        EXPECT_EQ(file_bytes(), row.expected);
        // The size in force stays the one the dialog was preset from.
        EXPECT_EQ(c.screen_w, row.at_start ? 1366 : 1280);
    }
}

// While memory_runs_out is set, Allegro gets no memory for a file handle:
// the launcher's reading then has no file to parse, as with the memory gone.
// (Allegro's parser itself does not survive every allocation failing.)
bool memory_runs_out = false;
bool refused(const char *func) {
    return memory_runs_out && std::strcmp(func, "al_create_file_handle") == 0;
}
void *scarce_malloc(size_t n, int, const char *, const char *func) {
    return refused(func) ? nullptr : std::malloc(n);
}
void scarce_free(void *p, int, const char *, const char *) { std::free(p); }
void *scarce_realloc(void *p, size_t n, int, const char *, const char *func) {
    return refused(func) ? nullptr : std::realloc(p, n);
}
void *scarce_calloc(size_t count, size_t n, int, const char *, const char *func) {
    return refused(func) ? nullptr : std::calloc(count, n);
}
ALLEGRO_MEMORY_INTERFACE scarce_memory = {scarce_malloc, scarce_free, scarce_realloc,
                                          scarce_calloc};

// A config.ini the launcher could not read when it started holds settings
// the dialog never showed, which a save would replace by the defaults. It
// is left as it is for the rest of the run, even when it can be read by the
// time of the save, and the player is told; one removed meanwhile has
// nothing left to lose and is saved afresh.
TEST_F(ConfigFile, FileUnreadAtStartIsNeverReplacedInThatRun) {
    const std::string players =
        "[gfx]\nfullscreen=false\nscreen_w=1920\nscreen_h=1080\n"
        "force_opengl=true\nlinear_filtering=false\n[audio]\nreverb=false\n";
    const uid_t someone_else = 54321; // root reads whatever the permissions say
    const std::string unread = "the settings file is there, but it could not be read when the "
                               "launcher started (";
    const struct {
        const char *name;
        std::function<void(Configuration &)> read; // must fail
        std::function<void()> before_save;
        std::string why; // empty: saved, as the defaults with the dialog's values
    } cases[] = {
        {"no permission to read it at start-up, given back before the save",
         [&](Configuration &c) {
             chmod(file().c_str(), 0000);
             EXPECT_FALSE(c.read());
             chmod(file().c_str(), 0600);
         },
         [] {}, unread + "you are not allowed to read it), so it was left as it is"},
        {"its folder could not be looked into at start-up, opened before the save",
         [&](Configuration &c) {
             chmod(dir().c_str(), 0000);
             EXPECT_FALSE(c.read());
             chmod(dir().c_str(), 0700);
         },
         [] {},
         "the folder " + dir() +
             " could not be read when the launcher started (you are not allowed to look into "
             "it), so the settings file in it was left as it is"},
        {"read, but memory ran out before it gave any settings",
         [&](Configuration &c) {
             al_set_memory_interface(&scarce_memory);
             memory_runs_out = true;
             EXPECT_FALSE(c.read());
             memory_runs_out = false;
         },
         [] {}, unread + "the launcher ran out of memory), so it was left as it is"},
        {"no permission to read it at start-up, removed before the save",
         [&](Configuration &c) {
             chmod(file().c_str(), 0000);
             EXPECT_FALSE(c.read());
         },
         [&] { fs::remove(file()); }, ""},
    };
    for (const std::string &d : {home, home + "/Tallowick"})
        chmod(d.c_str(), 0755);
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        put_file(players);
        EXPECT_EQ(run_in_child([&] {
                      if (geteuid() == 0) {
                          ASSERT_EQ(chown(dir().c_str(), someone_else, someone_else), 0);
                          ASSERT_EQ(chown(file().c_str(), someone_else, someone_else), 0);
                          ASSERT_EQ(seteuid(someone_else), 0);
                      }
                      Configuration c;
                      row.read(c);
                      EXPECT_TRUE(c.fullscreen); // the defaults, shown in the dialog
                      row.before_save();
                      // The player changes one thing and saves, twice.
                      c.pending_reverb = false;
                      for (int save = 0; save < 2; ++save) {
                          Failure failure;
                          EXPECT_EQ(c.write(failure), row.why.empty()) << failure.why;
                          EXPECT_EQ(failure.why, row.why);
                      }
                  }),
                  0);
        EXPECT_EQ(file_bytes(), row.why.empty() ? defaults_with({{"reverb", "false"}}) : players);
        EXPECT_EQ(dir_entries(), std::vector<std::string>{"config.ini"});
    }
    chmod(home.c_str(), 0700);
}

TEST_F(ConfigFile, NoSettingsDirectoryFromAllegro) {
    // Allegro falls back from XDG_CONFIG_HOME to HOME to the password
    // database; an account without any of them has no settings directory.
    const uid_t nobody_known = 54321;
    if (geteuid() != 0 || getpwuid(nobody_known) != nullptr)
        GTEST_SKIP() << "needs root and a user id without a password entry";
    put_file("[gfx]\nscreen_w=800\n");
    EXPECT_EQ(run_in_child([&] {
                  unsetenv("XDG_CONFIG_HOME");
                  unsetenv("HOME");
                  ASSERT_EQ(setuid(nobody_known), 0);
                  EXPECT_EQ(config_file_path(), "");

                  Configuration c;
                  c.pending_screen_w = 1;
                  EXPECT_FALSE(c.read());
                  EXPECT_EQ(c.screen_w, 1280);
                  EXPECT_EQ(c.pending_screen_w, 1);

                  c.pending_fullscreen = false;
                  Failure failure;
                  EXPECT_FALSE(c.write(failure));
                  EXPECT_EQ(failure.why, "the launcher could not find your settings folder");
                  EXPECT_EQ(c.saved_screen_w, 1);
                  EXPECT_FALSE(c.fullscreen);
                  EXPECT_EQ(c.version, 2);
              }),
              0);
    EXPECT_EQ(file_bytes(), "[gfx]\nscreen_w=800\n");
}

// Allegro could not start (too few descriptors, the X server full): the
// launcher knows neither the file nor its folder, so it reads and writes
// nothing, and says why.
TEST_F(ConfigFile, WithoutAllegroNothingIsReadOrWritten) {
    put_file("[gfx]\nscreen_w=800\n");
    EXPECT_EQ(run_in_child([&] {
                  al_uninstall_system();
                  Configuration c;
                  EXPECT_FALSE(c.read());
                  EXPECT_EQ(c.screen_w, 1280);
                  c.pending_fullscreen = false;
                  Failure failure;
                  EXPECT_FALSE(c.write(failure));
                  EXPECT_EQ(failure.why,
                            "the launcher could not find your settings folder, because the "
                            "game library did not start");
                  EXPECT_FALSE(c.fullscreen);
              }),
              0);
    EXPECT_EQ(file_bytes(), "[gfx]\nscreen_w=800\n");
    EXPECT_EQ(dir_entries(), std::vector<std::string>{"config.ini"});
}

// The log's name of each key the defaults file holds, in the order they are
// written: the four keys of an array, key_ability0 to key_ability3, as
// key_ability[0] to key_ability[3].
static std::vector<std::string> written_labels() {
    std::vector<std::string> names;
    std::istringstream in(defaults_file);
    std::string line;
    while (std::getline(in, line))
        if (line.find('=') != std::string::npos)
            names.push_back(line.substr(0, line.find('=')));
    const auto has = [&](const std::string &name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    std::vector<std::string> labels;
    for (const std::string &name : names) {
        const std::string stem = name.substr(0, name.size() - 1);
        const bool element =
            std::isdigit(static_cast<unsigned char>(name.back())) && has(stem + "0");
        labels.push_back(element ? stem + "[" + name.back() + "]" : name);
    }
    return labels;
}

static bool starts_with(const std::string &text, const char *start) {
    return text.rfind(start, 0) == 0;
}

// The log of a read by the rules of the read order: the version first, then
// every key in the order it is written, except that the ability keys come
// right after key_switch and that a file of version 1 (or of none) has no
// joystick key looked at. A key found is logged with its value, a key missing
// with a warning. One line per line of the log, so that a failure shows the
// difference line by line.
static std::string expected_read_log(const std::map<std::string, std::string> &found) {
    std::string log = "Reading configuration file.\n";
    const auto name = [&](const std::string &label) {
        const auto value = found.find(label);
        log += value != found.end() ? "Read " + label + ": " + value->second + "\n"
                                    : "Warning: " + label + " not present.\n";
    };
    const auto version = found.find("version");
    const bool version_1 = version == found.end() || std::atoi(version->second.c_str()) == 1;
    const std::vector<std::string> labels = written_labels();
    name("version");
    for (const std::string &label : labels) {
        if (label == "version" || starts_with(label, "key_ability[") ||
            (version_1 && starts_with(label, "joy_")))
            continue;
        name(label);
        if (label == "key_switch")
            for (const std::string &ability : labels)
                if (starts_with(ability, "key_ability["))
                    name(ability);
    }
    return log + "Done.\n";
}

static std::string logged_lines() {
    std::string text;
    for (const std::string &message : logged)
        text += message + "\n";
    return text;
}

TEST_F(ConfigFile, LogNamesEachKeyFoundOrMissing) {
    set_log_sink(record_log);
    const struct {
        const char *name;
        const char *file;
        std::map<std::string, std::string> found;
    } cases[] = {
        {"a key found, the others missing, one key of an array found",
         "[gfx]\nvsync=true\n[input]\nkey_ability0=5\njoy_menu=6\n[miscellaneous]\nversion=2\n",
         {{"version", "2"}, {"vsync", "true"}, {"key_ability[0]", "5"}, {"joy_menu", "6"}}},
        {"version 1: no joystick key looked at",
         "[input]\njoy_stick=3\njoy_ability1=2\n[miscellaneous]\nversion=1\n",
         {{"version", "1"}}},
        {"no version: as version 1",
         "[input]\njoy_stick=3\n[audio]\nreverb=false\n",
         {{"reverb", "false"}}},
    };
    // The rules themselves, so that the expectation built from them cannot
    // lose one unseen.
    const std::string first = expected_read_log(cases[0].found);
    ASSERT_EQ(first.find("Reading configuration file.\nRead version: 2\n"), 0u) << first;
    EXPECT_NE(first.find("Warning: key_switch not present.\nRead key_ability[0]: 5\n"
                         "Warning: key_ability[1] not present.\n"),
              std::string::npos)
        << first;
    EXPECT_EQ(expected_read_log(cases[1].found).find("joy_"), std::string::npos);

    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        logged.clear();
        put_file(row.file);
        Configuration c;
        ASSERT_TRUE(c.read());
        EXPECT_EQ(logged_lines(), expected_read_log(row.found));
    }

    logged.clear();
    fs::remove(file());
    Configuration c;
    EXPECT_FALSE(c.read());
    EXPECT_EQ(logged, (std::vector<std::string>{"Reading configuration file.",
                                                "Could not read configuration file.\n"}));

    logged.clear();
    ASSERT_TRUE(saved(c));
    EXPECT_EQ(logged, std::vector<std::string>{"Saving configuration file."});
}

} // namespace
