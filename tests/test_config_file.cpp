// config.ini through the real Allegro configuration code, in a settings
// directory of its own under a temporary XDG_CONFIG_HOME.

#include "settings/config_file.h"
#include "settings/configuration.h"
#include "settings/log.h"

#include <allegro5/allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <pwd.h>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What a save of the default record writes, byte for byte; the end-to-end
// tests compare the launcher's file with the same bytes.
std::string read_defaults_file() {
    std::ifstream in(DEFAULTS_INI, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
const std::string defaults_file = read_defaults_file();

std::vector<std::string> logged;
void record_log(const std::string &message) { logged.push_back(message); }

class ConfigFile : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "config_file_test.XXXXXX").string();
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        home = pattern;
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        ASSERT_TRUE(al_install_system(ALLEGRO_VERSION_INT, atexit));
        al_set_org_name("Tallowick");
        al_set_app_name("Gladmere");
    }
    static void TearDownTestSuite() { fs::remove_all(home); }

    void SetUp() override {
        // The launcher creates the directory before it reads; do the same.
        fs::remove_all(home + "/Tallowick");
        fs::create_directories(dir());
        logged.clear();
    }
    void TearDown() override { set_log_sink(nullptr); }

    static std::string dir() { return home + "/Tallowick/Gladmere"; }
    static std::string file() { return dir() + "/config.ini"; }

    static void put_file(const std::string &bytes, const std::string &path = file()) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string file_bytes(const std::string &path = file()) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static std::vector<std::string> dir_entries(const std::string &path = dir()) {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // A record read from a file holding text.
    static Configuration read_text(const std::string &text) {
        put_file(text);
        Configuration c;
        EXPECT_TRUE(c.read());
        return c;
    }

    // Runs body in a child process that is killed after seconds, so that a
    // hang or a process-wide change cannot reach the other tests. Returns
    // the child's exit code, or 128 plus the signal that ended it.
    static int run_in_child(const std::function<void()> &body, unsigned seconds = 10) {
        std::fflush(stdout);
        pid_t pid = fork();
        if (pid == 0) {
            // Failures the test had before the fork are not the child's.
            const int failed_before = failed_parts();
            alarm(seconds);
            body();
            std::fflush(stdout);
            _exit(failed_parts() > failed_before ? 1 : 0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    static int failed_parts() {
        const ::testing::TestResult *result =
            ::testing::UnitTest::GetInstance()->current_test_info()->result();
        int failed = 0;
        for (int i = 0; i < result->total_part_count(); ++i)
            failed += result->GetTestPartResult(i).failed() ? 1 : 0;
        return failed;
    }

    static std::string home;
};

std::string ConfigFile::home;

TEST_F(ConfigFile, PathIsConfigIniInAllegrosSettingsDirectoryNeverCut) {
    EXPECT_EQ(config_file_path(), file());

    // Longer than any buffer a path might be formatted into: it must come
    // back whole (and then fail to open), never as some shorter path.
    const std::string deep = home + "/" + std::string(6000, 'd');
    setenv("XDG_CONFIG_HOME", deep.c_str(), 1);
    const std::string path = config_file_path();
    Configuration c;
    const bool written = c.write();
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);

    EXPECT_EQ(path, deep + "/Tallowick/Gladmere/config.ini");
    EXPECT_FALSE(written);
    EXPECT_EQ(dir_entries(home), std::vector<std::string>{"Tallowick"});
}

TEST_F(ConfigFile, DefaultsAreWrittenByteForByteOverAnyOldFile) {
    put_file("# hand-made\n[gfx]\nvsync=false\n");
    Configuration c;
    ASSERT_TRUE(c.write());
    EXPECT_EQ(file_bytes(), defaults_file);
    EXPECT_EQ(dir_entries(), std::vector<std::string>{"config.ini"});
}

TEST_F(ConfigFile, WriteThenReadRestoresEveryStoredMember) {
    Configuration out;
    out.vsync = false;
    out.screen_w = 640; // the active size is not what gets stored
    out.screen_h = 480;
    out.pending_screen_w = 1024;
    out.pending_screen_h = 600;
    out.pending_fullscreen = false;
    out.pending_force_opengl = true;
    out.pending_linear_filtering = false;
    out.pending_reverb = false;
    out.low_graphics = true;
    out.water_shader = false;
    out.show_fps = true;
    out.audio_device = 3;
    out.music_volume = 0.1234567f;
    out.sfx_volume = 0.5f;
    out.music_off = true;
    out.language = "Deutsch";
    out.joy_stick = 1;
    out.joy_menu = 7;
    out.joy_switch = 5;
    for (int i = 0; i < 4; ++i) {
        out.joy_ability[i] = 10 + i;
        out.key_ability[i] = 30 + i;
    }
    out.key_left = 1;
    out.key_right = 2;
    out.key_up = 3;
    out.key_down = 4;
    out.key_menu = 5;
    out.key_run = 6;
    out.key_switch = 7;
    out.important = true;
    out.debugmode = true;
    ASSERT_TRUE(out.write());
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

    // Every stored value differs from its default, so writing the record read
    // back gives the same file only if each one came back.
    ASSERT_TRUE(in.write());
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

TEST_F(ConfigFile, FloatsReadAsAtofAndWrittenWithSixDigits) {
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
        {"loud", 0.0f, "0"},
        {"-0.5x", -0.5f, "-0.5"},
        {"1e300", FLT_MAX, "3.40282e+38"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.value);
        Configuration c = read_text(std::string("[audio]\nmusic_volume=") + row.value + "\n");
        EXPECT_EQ(c.music_volume, row.expected);
        ASSERT_TRUE(c.write());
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
    ASSERT_TRUE(c.write());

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
    Configuration c = read_text("orphan=1\n"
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
    ASSERT_TRUE(c.write());
    EXPECT_EQ(file_bytes(), defaults_file);
}

TEST_F(ConfigFile, WindowsLineEndsReadLikeUnixOnes) {
    const std::string text = "[gfx]\nscreen_w=800\nfullscreen=false\nvsync=false\n"
                             "[audio]\nmusic_volume=0.25\nreverb=false\n"
                             "[input]\nkey_ability3=40\njoy_ability1=41\n"
                             "[miscellaneous]\nversion=2\nlanguage=Deutsch\ndebugmode=true\n";
    std::string crlf;
    for (char ch : text)
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);

    Configuration unix_read = read_text(text);
    EXPECT_EQ(unix_read.language, "Deutsch");
    ASSERT_TRUE(unix_read.write());
    const std::string from_unix = file_bytes();

    Configuration windows_read = read_text(crlf);
    EXPECT_EQ(windows_read.language, "Deutsch");
    ASSERT_TRUE(windows_read.write());
    EXPECT_EQ(file_bytes(), from_unix);
    EXPECT_NE(from_unix, defaults_file);
}

TEST_F(ConfigFile, FailedWriteLeavesOldFileAndNoTemporary) {
    const std::string old = "[gfx]\nscreen_w=800\n";
    Configuration c;
    c.pending_screen_w = 1024;

    {
        SCOPED_TRACE("no room for a single byte");
        put_file(old);
        EXPECT_EQ(run_in_child([&] {
                      std::signal(SIGXFSZ, SIG_IGN);
                      rlimit limit;
                      getrlimit(RLIMIT_FSIZE, &limit);
                      limit.rlim_cur = 0;
                      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
                      EXPECT_FALSE(c.write());
                  }),
                  0);
        EXPECT_EQ(file_bytes(), old);
        EXPECT_EQ(dir_entries(), std::vector<std::string>{"config.ini"});
    }
    {
        SCOPED_TRACE("config.ini is a directory that cannot be replaced");
        fs::remove(file());
        fs::create_directories(file() + "/inside");
        EXPECT_FALSE(c.write());
        EXPECT_TRUE(fs::is_directory(file() + "/inside"));
        EXPECT_EQ(dir_entries(), std::vector<std::string>{"config.ini"});
    }
    {
        SCOPED_TRACE("settings directory replaced by a plain file");
        fs::remove_all(dir());
        put_file(old, dir());
        EXPECT_FALSE(c.write());
        EXPECT_EQ(file_bytes(dir()), old);
        EXPECT_EQ(dir_entries(home + "/Tallowick"), std::vector<std::string>{"Gladmere"});
    }
}

TEST_F(ConfigFile, SettingsDirectoryGoneBetweenReadAndWrite) {
    const std::string old = "[gfx]\nscreen_w=800\n# the player's own\n";
    const std::string moved = home + "/Tallowick/Moved";
    const struct {
        const char *name;
        std::function<void()> take_away;
    } cases[] = {
        {"removed", [] { fs::remove_all(dir()); }},
        {"moved elsewhere", [&] { fs::rename(dir(), moved); }},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        fs::remove_all(home + "/Tallowick");
        fs::create_directories(dir());
        put_file(old);
        Configuration c;
        ASSERT_TRUE(c.read());
        c.pending_screen_w = 1024;

        row.take_away();
        EXPECT_FALSE(c.write());
        // Saving never brings the directory back.
        EXPECT_FALSE(fs::exists(dir()));
        if (fs::exists(moved)) {
            EXPECT_EQ(file_bytes(moved + "/config.ini"), old);
            EXPECT_EQ(dir_entries(moved), std::vector<std::string>{"config.ini"});
        }
    }
}

// What a save killed half-way leaves beside config.ini, and names of the
// same form as a directory: the next save neither trips over them nor
// touches them (they may belong to a launcher saving at this moment).
TEST_F(ConfigFile, LeftoverTemporariesNeitherBlockNorVanish) {
    put_file("[gfx]\nscreen_w=800\n");
    put_file("[gfx]\nvsync=tr", dir() + "/config.ini.1ad185d526e.c992e1c8.1.tmp");
    fs::create_directories(dir() + "/config.ini.1ad185d526f.c992e1c8.1.tmp/inside");
    fs::create_directories(dir() + "/config.ini.tmp");
    const std::vector<std::string> before = dir_entries();

    Configuration c;
    ASSERT_TRUE(c.read());
    c.pending_screen_w = 1024;
    ASSERT_TRUE(c.write());
    EXPECT_NE(file_bytes().find("screen_w=1024\n"), std::string::npos);
    EXPECT_EQ(dir_entries(), before);
    EXPECT_EQ(file_bytes(dir() + "/config.ini.1ad185d526e.c992e1c8.1.tmp"), "[gfx]\nvsync=tr");
    EXPECT_TRUE(fs::is_directory(dir() + "/config.ini.1ad185d526f.c992e1c8.1.tmp/inside"));
}

// A tmpfs over dir(), seen only by this process and gone with it. Needs a
// private mount namespace, so root or CAP_SYS_ADMIN; false without.
static bool mount_private_tmpfs(const std::string &where, const std::string &options) {
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// Exit code of a child that found it cannot set up its case.
constexpr int cannot_set_up = 77;

// Built with AddressSanitizer (and, in this project, UndefinedBehaviorSanitizer).
#ifdef __SANITIZE_ADDRESS__
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// The temporary beside config.ini cannot even be created. Each case runs in
// a child: it reads the old file, then takes away what creating a file
// needs, and the write must fail without touching the old file.
TEST_F(ConfigFile, TemporaryThatCannotBeCreatedLeavesOldFile) {
    const std::string old = "[gfx]\nscreen_w=800\n# the player's own\n";
    const uid_t someone_else = 54321;
    rlimit descriptors{};
    const struct {
        const char *name;
        std::function<bool()> set_up; // before the old file is put; false: cannot
        const char *cannot_because;
        std::function<void()> take_away;
        std::function<void()> give_back;
    } cases[] = {
        {"no file descriptor left", [] { return !sanitized; },
         "the sanitizers probe memory through a pipe and, without one, report faults that are not "
         "there",
         [&] {
             getrlimit(RLIMIT_NOFILE, &descriptors);
             // Descriptors are numbered from the lowest free one; a limit
             // at that number leaves none to open.
             const int lowest_free = dup(0);
             close(lowest_free);
             rlimit none = descriptors;
             none.rlim_cur = static_cast<rlim_t>(lowest_free);
             ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
         },
         [&] { setrlimit(RLIMIT_NOFILE, &descriptors); }},
        {"a settings directory the player may not write to", [] { return true; }, "",
         [&] {
             // Root may write anywhere, so root plays another user, who may
             // pass through the directories but not add to the last one.
             for (const std::string &d : {home, home + "/Tallowick", dir()})
                 chmod(d.c_str(), 0755);
             if (geteuid() == 0) {
                 ASSERT_EQ(seteuid(someone_else), 0);
             } else {
                 chmod(dir().c_str(), 0555);
             }
         },
         [&] {
             if (getuid() == 0) {
                 ASSERT_EQ(seteuid(0), 0);
             }
             chmod(dir().c_str(), 0755);
         }},
        {"a file system without a free inode",
         [] {
             // One inode for the root directory, one for config.ini.
             return mount_private_tmpfs(dir(), "size=64k,nr_inodes=2");
         },
         "no private mount namespace here", [] {}, [] {}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const int status = run_in_child([&] {
            if (!row.set_up())
                _exit(cannot_set_up);
            put_file(old);
            Configuration c;
            ASSERT_TRUE(c.read());
            c.pending_screen_w = 1024;
            row.take_away();
            const bool written = c.write();
            row.give_back();
            EXPECT_FALSE(written);
            EXPECT_EQ(file_bytes(), old);
            EXPECT_EQ(dir_entries(), std::vector<std::string>{"config.ini"});
        });
        chmod(home.c_str(), 0700);
        if (status == cannot_set_up) {
            std::printf("[ SKIPPED  ] %s: %s\n", row.name, row.cannot_because);
            continue;
        }
        EXPECT_EQ(status, 0);
    }
}

// A real full file system: a small tmpfs, filled up. The writer's stream is
// buffered, so the failure may only show when the temporary is closed.
TEST_F(ConfigFile, FullFileSystemLeavesOldFileAndNoTemporary) {
    const std::string old = "[gfx]\nscreen_w=800\n# the player's own\n";
    const struct {
        const char *name;
        unsigned long free_bytes;
    } cases[] = {
        {"not a byte free", 0},
        {"room for the start of the new file", 4096},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const int status = run_in_child([&] {
            if (!mount_private_tmpfs(dir(), "size=256k"))
                _exit(cannot_set_up);
            put_file(old);
            struct statvfs fs_info;
            ASSERT_EQ(statvfs(dir().c_str(), &fs_info), 0);
            const unsigned long free_now = fs_info.f_bavail * fs_info.f_bsize;
            ASSERT_GE(free_now, row.free_bytes);
            put_file(std::string(free_now - row.free_bytes, 'f'), dir() + "/filler");

            Configuration c;
            ASSERT_TRUE(c.read());
            c.pending_screen_w = 1024;
            // Longer than the room left, so a start of it does get written.
            c.language = std::string(3 * 4096, 'L');
            EXPECT_FALSE(c.write());
            EXPECT_EQ(file_bytes(), old);
            EXPECT_EQ(dir_entries(), (std::vector<std::string>{"config.ini", "filler"}));

            // Only the space was missing: with it back, the same save works.
            fs::remove(dir() + "/filler");
            EXPECT_TRUE(c.write());
            EXPECT_NE(file_bytes().find("screen_w=1024\n"), std::string::npos);
            EXPECT_EQ(dir_entries(), std::vector<std::string>{"config.ini"});
        });
        if (status == cannot_set_up)
            GTEST_SKIP() << "no private mount namespace here, so no small file system";
        EXPECT_EQ(status, 0);
    }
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
                  EXPECT_FALSE(c.write());
                  EXPECT_EQ(c.saved_screen_w, 1);
                  EXPECT_FALSE(c.fullscreen);
                  EXPECT_EQ(c.version, 2);
              }),
              0);
    EXPECT_EQ(file_bytes(), "[gfx]\nscreen_w=800\n");
}

TEST_F(ConfigFile, CodePointsBeyondUnicodeDoNotHangTheReader) {
    // Allegro reads a line in pieces of 127 bytes and keeps each only up to
    // a NUL byte, so a NUL can join bytes that lay apart in the file.
    const std::string joined_by_nul = "\xF4" + std::string(1, '\0') + std::string(124, 'p');
    // Allegro's own loader never returns from the first two or the last two.
    const std::string cases[] = {
        "[\xF4\x90\x80\x80]\nk=v\n",
        "[gfx]\n\xF4\x90\x80\x80=1\n\xF4\x90\x80\x80=2\n",
        "[x\xF4\xBF\xBF\xBF]\n[x\xF4\xBF\xBF\xBF]\n",
        "[gfx]\nk\xF4\x90\x80\x80"
        "a=1\nk\xF4\x90\x80\x80"
        "b=1\n",
        "[" + joined_by_nul + "\x90\x80\x80]\nk=v\n",
        "[gfx]\nk" + joined_by_nul + "\x90\x80\x80=1\nk" + joined_by_nul + "\x90\x80\x80=2\n",
    };
    for (const std::string &bad : cases) {
        SCOPED_TRACE(::testing::PrintToString(bad));
        put_file(bad + "[gfx]\nscreen_w=800\n[miscellaneous]\nlanguage=x\xF4\x90\x80\x80\n");
        EXPECT_EQ(run_in_child(
                      [] {
                          Configuration c;
                          EXPECT_TRUE(c.read());
                          EXPECT_EQ(c.screen_w, 800);
                          // What the player gets: the character is replaced.
                          EXPECT_EQ(c.language, "x\xEF\xBF\xBD");
                      },
                      5),
                  0)
            << "128 + SIGALRM (" << 128 + SIGALRM << ") means the read never returned";
    }
}

TEST_F(ConfigFile, LogNamesEachKeyFoundOrMissing) {
    set_log_sink(record_log);
    put_file("[gfx]\nvsync=true\n[input]\nkey_ability0=5\n[miscellaneous]\nversion=2\n");
    Configuration c;
    ASSERT_TRUE(c.read());
    ASSERT_GE(logged.size(), 3u);
    EXPECT_EQ(logged[0], "Reading configuration file.");
    EXPECT_EQ(logged[1], "Read version: 2");
    EXPECT_EQ(logged[2], "Read vsync: true");
    EXPECT_EQ(logged[3], "Warning: screen_w not present.");
    EXPECT_EQ(logged.back(), "Done.");
    auto has = [](const std::string &m) {
        return std::find(logged.begin(), logged.end(), m) != logged.end();
    };
    EXPECT_TRUE(has("Read key_ability[0]: 5"));
    EXPECT_TRUE(has("Warning: key_ability[1] not present."));
    EXPECT_TRUE(has("Warning: joy_ability[3] not present."));
    EXPECT_TRUE(has("Warning: important not present."));

    logged.clear();
    put_file("[gfx]\n");
    ASSERT_TRUE(c.read());
    EXPECT_EQ(logged[1], "Warning: version not present.");

    logged.clear();
    fs::remove(file());
    EXPECT_FALSE(c.read());
    EXPECT_EQ(logged, (std::vector<std::string>{"Reading configuration file.",
                                                "Could not read configuration file.\n"}));

    logged.clear();
    ASSERT_TRUE(c.write());
    EXPECT_EQ(logged, std::vector<std::string>{"Saving configuration file."});
}

} // namespace
