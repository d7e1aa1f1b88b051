// The settings file's bytes: every encoding and line end an editor may
// leave, files that must never be replaced, and saves that fail half-way
// or are raced, on real files in a settings folder of their own.

#include "settings_fixture.h"

#include "platform/files.h"
#include "platform/process.h"

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

using SettingsFile = SettingsTest;

TEST_F(SettingsFile, WindowsLineEndsReadLikeUnixOnes) {
    const std::string text = "[gfx]\nscreen_w=800\nfullscreen=false\nvsync=false\n"
                             "[audio]\nmusic_volume=0.25\nreverb=false\n"
                             "[input]\nkey_ability3=40\njoy_ability1=41\n"
                             "[miscellaneous]\nversion=2\nlanguage=Deutsch\ndebugmode=true\n";
    std::string crlf;
    for (char ch : text)
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);

    Configuration unix_read = read_text(text);
    EXPECT_EQ(unix_read.language, "Deutsch");
    ASSERT_TRUE(saved(unix_read));
    const std::string from_unix = file_bytes();

    Configuration windows_read = read_text(crlf);
    EXPECT_EQ(windows_read.language, "Deutsch");
    ASSERT_TRUE(saved(windows_read));
    EXPECT_EQ(file_bytes(), from_unix);
    EXPECT_NE(from_unix, defaults_file);
}

// Text (UTF-8) as an editor saves it in UTF-16 or UTF-32 (unit_size 2 or
// 4), with or without the byte-order mark. Only what the tests use is
// converted (up to 4 bytes a character).
static std::string encoded(const std::string &utf8, int unit_size, bool big_endian,
                           bool with_mark = true) {
    std::string out;
    auto unit = [&](unsigned u) {
        for (int k = 0; k < unit_size; ++k) {
            const int shift = 8 * (big_endian ? unit_size - 1 - k : k);
            out += static_cast<char>((u >> shift) & 0xFF);
        }
    };
    if (with_mark)
        unit(0xFEFF);
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        unsigned code = length == 1 ? c : c & (0x3F >> (length - 1));
        for (int k = 1; k < length; ++k)
            code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        if (code >= 0x10000 && unit_size == 2) {
            unit(0xD800 + ((code - 0x10000) >> 10));
            unit(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            unit(code);
        }
    }
    return out;
}

static std::string utf16(const std::string &utf8, bool big_endian) {
    return encoded(utf8, 2, big_endian);
}

// Files saved by editors in every form they come in read as the same
// settings, and a save writes the same plain UTF-8 for each. A stray NUL in
// an ordinary file still ends only its own line.
TEST_F(SettingsFile, EveryEncodingAndLineEndReadsTheSameSettings) {
    const std::string text = "[gfx]\nscreen_w=800\nfullscreen=false\n"
                             "[audio]\nreverb=false\n[input]\nkey_left=1\n"
                             "[miscellaneous]\nversion=2\nlanguage=Français 日本 𝄞\n";
    const auto line_ends = [](const std::string &t, const std::string &end) {
        std::string out;
        for (char ch : t)
            out += ch == '\n' ? end : std::string(1, ch);
        return out;
    };
    const std::string cr = line_ends(text, "\r");
    const std::string crlf = line_ends(text, "\r\n");
    // A file whose first line end lost its LF.
    std::string mixed = crlf;
    mixed.replace(0, 7, "[gfx]\r");
    std::string stray_nul = text;
    stray_nul.insert(stray_nul.find("\nfullscreen"), std::string("\0junk", 5));
    const struct {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"UTF-8, CR line ends (old Mac OS)", cr},
        {"UTF-8 with a mark, CR line ends", "\xEF\xBB\xBF" + cr},
        {"UTF-8, CR LF and a lone CR mixed", mixed},
        {"UTF-16 little-endian without a mark", encoded(crlf, 2, false, false)},
        {"UTF-16 big-endian without a mark", encoded(crlf, 2, true, false)},
        {"UTF-16 without a mark, LF line ends", encoded(text, 2, false, false)},
        {"UTF-16 without a mark, CR line ends", encoded(cr, 2, true, false)},
        {"UTF-16 with a mark, CR line ends", encoded(cr, 2, false)},
        {"UTF-32 little-endian with a mark", encoded(crlf, 4, false)},
        {"UTF-32 big-endian with a mark", encoded(text, 4, true)},
        {"UTF-32 with a mark, CR line ends", encoded(cr, 4, false)},
        {"a stray NUL inside a line", stray_nul},
        {"a stray NUL after the first character", std::string("#\0\n", 3) + text},
    };

    Configuration plain = read_text(text);
    ASSERT_TRUE(saved(plain));
    const std::string expected = file_bytes();

    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        Configuration c = read_text(row.bytes);
        EXPECT_EQ(c.screen_w, 800);
        EXPECT_FALSE(c.fullscreen);
        EXPECT_FALSE(c.reverb);
        EXPECT_EQ(c.key_left, 1);
        EXPECT_EQ(c.language, "Français 日本 𝄞");
        ASSERT_TRUE(saved(c));
        EXPECT_EQ(file_bytes(), expected);
    }
}

TEST_F(SettingsFile, FailedWriteLeavesOldFileAndNoTemporary) {
    const std::string old = "[gfx]\nscreen_w=800\n";
    Configuration c;
    c.pending_screen_w = 1024;

    {
        SCOPED_TRACE("no room for a single byte");
        put_file(old);
        EXPECT_EQ(run_in_child([&] {
                      platform_prepare_process();
                      rlimit limit;
                      getrlimit(RLIMIT_FSIZE, &limit);
                      limit.rlim_cur = 0;
                      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
                      Failure failure;
                      EXPECT_FALSE(c.write(failure));
                      EXPECT_EQ(failure.why,
                                "the new settings could not be written (the file would be "
                                "larger than this system allows)");
                  }),
                  0);
        EXPECT_EQ(file_bytes(), old);
        EXPECT_EQ(dir_entries(), std::vector<std::string>{"config.ini"});
    }
    {
        SCOPED_TRACE("config.ini is a directory that cannot be replaced");
        fs::remove(file());
        fs::create_directories(file() + "/inside");
        Failure failure;
        EXPECT_FALSE(c.write(failure));
        EXPECT_EQ(failure.why,
                  "the settings file is there but could not be read (it is a folder, not a "
                  "file), so it was left as it is");
        EXPECT_TRUE(fs::is_directory(file() + "/inside"));
        EXPECT_EQ(dir_entries(), std::vector<std::string>{"config.ini"});
    }
    {
        SCOPED_TRACE("settings directory replaced by a plain file");
        fs::remove_all(dir());
        put_file(old, dir());
        Failure failure;
        EXPECT_FALSE(c.write(failure));
        EXPECT_EQ(failure.why,
                  "the settings folder could not be written to (a file stands where a folder "
                  "should be)");
        EXPECT_EQ(file_bytes(dir()), old);
        EXPECT_EQ(dir_entries(home + "/Tallowick"), std::vector<std::string>{"Gladmere"});
    }
}

TEST_F(SettingsFile, SettingsDirectoryGoneBetweenReadAndWrite) {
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
        Failure failure;
        EXPECT_FALSE(c.write(failure));
        EXPECT_EQ(failure.why, "the settings folder could not be written to (it does not exist)");
        // Saving never brings the directory back.
        EXPECT_FALSE(fs::exists(dir()));
        if (fs::exists(moved)) {
            EXPECT_EQ(file_bytes(moved + "/config.ini"), old);
            EXPECT_EQ(dir_entries(moved), std::vector<std::string>{"config.ini"});
        }
    }
}

// What saves killed half-way leave beside config.ini: a save removes those
// that are clearly abandoned, and nothing else, in particular no temporary a
// launcher may be writing at this moment, and nothing that merely looks
// like one.
TEST_F(SettingsFile, AbandonedTemporariesAreRemovedAndNothingElse) {
    const auto age = [](const std::string &path, int minutes) {
        const timeval now_minus[2] = {{time(nullptr) - minutes * 60, 0},
                                      {time(nullptr) - minutes * 60, 0}};
        ASSERT_EQ(lutimes(path.c_str(), now_minus), 0) << path;
    };
    put_file("[gfx]\nscreen_w=800\n");
    const struct {
        const char *name;
        int minutes_old;
        bool removed;
        bool is_directory = false;
        bool is_link = false;
    } cases[] = {
        {"config.ini.1ad185d526e.c992e1c8.1.tmp", 61, true},
        {"config.ini.ABCDEF0123.ff.12.tmp", 24 * 60, true},
        {"config.ini.1ad185d526e.c992e1c8.2.tmp", 59, false}, // still being written?
        {"config.ini.1ad185d526e.c992e1c8.3.tmp", 0, false},
        {"config.ini.1ad185d526f.c992e1c8.1.tmp", 120, false, true},
        {"config.ini.1ad185d5270.c992e1c8.1.tmp", 120, false, false, true},
        {"config.ini.tmp", 120, false},
        {"config.ini.1.2.tmp", 120, false},
        {"config.ini.1.2.3.4.tmp", 120, false},
        {"config.ini.1.2.x3.tmp", 120, false},
        {"config.ini.1.2.3.tmp.bak", 120, false},
        {"other.ini.1.2.3.tmp", 120, false},
        {"config.ini..2.3.tmp", 120, false},
    };
    for (const auto &row : cases) {
        const std::string path = dir() + "/" + row.name;
        if (row.is_directory)
            fs::create_directories(path + "/inside");
        else if (row.is_link)
            fs::create_symlink("config.ini", path);
        else
            put_file("[gfx]\nvsync=tr", path);
        age(path, row.minutes_old);
    }

    Configuration c;
    ASSERT_TRUE(c.read());
    c.pending_screen_w = 1024;
    ASSERT_TRUE(saved(c));
    EXPECT_NE(file_bytes().find("screen_w=1024\n"), std::string::npos);
    for (const auto &row : cases)
        EXPECT_EQ(fs::exists(fs::symlink_status(dir() + "/" + row.name)), !row.removed) << row.name;
    EXPECT_TRUE(fs::is_directory(dir() + "/config.ini.1ad185d526f.c992e1c8.1.tmp/inside"));
    EXPECT_EQ(dir_entries().size(), 1 + std::size(cases) - 2);
}

// What a file in the settings folder is, to tell that nothing touched it.
static std::string fingerprint(const std::string &path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return "gone";
    return std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

// Files an editor, a player or an accident may leave as config.ini. Those
// the launcher can read give their settings; the others give the defaults,
// and a save leaves them exactly as they are and says why.
TEST_F(SettingsFile, HostileFilesAreReadWhenTheyCanBeAndNeverReplacedWhenNot) {
    const std::string settings = "[gfx]\r\nfullscreen=false\r\n[miscellaneous]\r\nversion=2\r\n"
                                 "language=Français 日本 𝄞\r\n";
    const std::string padding = "# " + std::string(settings_file_limit, '#') + "\n";
    const uid_t someone_else = 54321;
    const struct {
        const char *name;
        std::function<void()> make;
        const char *why;        // nullptr: the settings are read
        bool as_player = false; // root reads whatever the permissions say
    } cases[] = {
        {"UTF-8 with a byte-order mark", [&] { put_file("\xEF\xBB\xBF" + settings); }, nullptr},
        {"UTF-16, little-endian", [&] { put_file(utf16(settings, false)); }, nullptr},
        {"UTF-16, big-endian", [&] { put_file(utf16(settings, true)); }, nullptr},
        {"exactly as large as allowed",
         [&] {
             put_file(settings +
                      padding.substr(padding.size() - (settings_file_limit - settings.size())));
         },
         nullptr},
        {"one byte too large",
         [&] {
             put_file(settings +
                      padding.substr(padding.size() - (settings_file_limit + 1 - settings.size())));
         },
         "it is larger than 1 MiB"},
        {"2 GiB, sparse",
         [&] {
             put_file(settings);
             ASSERT_EQ(truncate(file().c_str(), 2LL << 30), 0);
         },
         "it is larger than 1 MiB"},
        {"a folder", [&] { fs::create_directories(file() + "/saves"); },
         "it is a folder, not a file"},
        {"a named pipe that nobody writes to", [&] { ASSERT_EQ(mkfifo(file().c_str(), 0600), 0); },
         "it is not a plain file"},
        {"a link to an endless device", [&] { fs::create_symlink("/dev/zero", file()); },
         "it is not a plain file"},
        {"not readable by the player (mode 0200)",
         [&] {
             put_file(settings);
             chmod(file().c_str(), 0200);
         },
         "you are not allowed to read it", true},
        {"no permissions at all (mode 0000)",
         [&] {
             put_file(settings);
             chmod(file().c_str(), 0000);
         },
         "you are not allowed to read it", true},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        fs::remove_all(dir());
        fs::create_directories(dir());
        for (const std::string &d : {home, home + "/Tallowick", dir()})
            chmod(d.c_str(), 0755);
        row.make();
        const std::string before = fingerprint(file());
        const std::vector<std::string> entries = dir_entries();

        // In a child, which a hang cannot hold up for ever and which may play
        // another user.
        EXPECT_EQ(run_in_child([&] {
                      if (row.as_player && geteuid() == 0) {
                          ASSERT_EQ(seteuid(someone_else), 0);
                      }
                      Configuration c;
                      EXPECT_EQ(c.read(), row.why == nullptr);
                      EXPECT_EQ(c.fullscreen, row.why != nullptr);
                      c.pending_reverb = false;
                      Failure failure;
                      EXPECT_EQ(c.write(failure), row.why == nullptr) << failure.why;
                      if (row.why) {
                          EXPECT_EQ(failure.why,
                                    std::string("the settings file is there but could not be "
                                                "read (") +
                                        row.why + "), so it was left as it is");
                          EXPECT_EQ(fingerprint(file()), before);
                          EXPECT_EQ(dir_entries(), entries);
                      } else {
                          EXPECT_EQ(c.language, "Français 日本 𝄞");
                          // Written back as UTF-8 with no mark, the other settings kept.
                          const std::string text = file_bytes();
                          EXPECT_EQ(text.rfind("[gfx]\n", 0), 0u);
                          EXPECT_NE(text.find("\nfullscreen=false\n"), std::string::npos);
                          EXPECT_NE(text.find("\nlanguage=Français 日本 𝄞\n"), std::string::npos);
                          EXPECT_NE(text.find("\nreverb=false\n"), std::string::npos);
                      }
                  }),
                  0);
    }
    chmod(home.c_str(), 0700);
}

// A config.ini that is a link into the player's own dotfiles stays a link,
// and the file it names gets the settings.
TEST_F(SettingsFile, LinkedFileIsSavedWhereItLies) {
    const std::string dotfiles = home + "/dotfiles";
    fs::create_directories(dotfiles + "/games");
    const struct {
        const char *name;
        std::string link_target; // as the link holds it
        std::string file;        // where the settings end up
        bool exists;
    } cases[] = {
        {"relative link", "../../dotfiles/games/gladmere.ini", dotfiles + "/games/gladmere.ini",
         true},
        {"absolute link to a link", dotfiles + "/current.ini", dotfiles + "/games/gladmere.ini",
         true},
        {"link to a file not made yet", dotfiles + "/games/new.ini", dotfiles + "/games/new.ini",
         false},
    };
    fs::create_symlink("games/gladmere.ini", dotfiles + "/current.ini");
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        fs::remove(file());
        fs::remove(row.file);
        if (row.exists) {
            put_file("[gfx]\nscreen_w=1366\n# mine\n", row.file);
            chmod(row.file.c_str(), 0640);
        }
        fs::create_symlink(row.link_target, file());
        Configuration c;
        EXPECT_EQ(c.read(), row.exists);
        c.pending_reverb = false;
        ASSERT_TRUE(saved(c));

        EXPECT_TRUE(fs::is_symlink(file()));
        EXPECT_EQ(fs::read_symlink(file()).string(), row.link_target);
        const std::string text = file_bytes(row.file);
        EXPECT_NE(text.find("\nreverb=false\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("\nscreen_w=1366\n") != std::string::npos, row.exists) << text;
        if (row.exists) {
            EXPECT_EQ(fs::status(row.file).permissions(), fs::perms(0640));
        }
        EXPECT_EQ(dir_entries(), std::vector<std::string>{"config.ini"});
        for (const std::string &name : dir_entries(dotfiles + "/games"))
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }

    // A second name for the same file, as a backup tool makes them: the
    // save gives config.ini a file of its own, and the backup keeps what it
    // saved.
    fs::remove(file());
    put_file("[gfx]\nscreen_w=1366\n");
    fs::create_hard_link(file(), dotfiles + "/backup.ini");
    Configuration c;
    ASSERT_TRUE(c.read());
    c.pending_reverb = false;
    ASSERT_TRUE(saved(c));
    EXPECT_NE(file_bytes().find("\nreverb=false\n"), std::string::npos);
    EXPECT_EQ(file_bytes(dotfiles + "/backup.ini"), "[gfx]\nscreen_w=1366\n");
}

// A tmpfs over dir(), seen only by this process and gone with it; false
// where no private mount namespace can be had.
static bool mount_private_tmpfs(const std::string &where, const std::string &options) {
    return private_mounts() && mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// The file system's immutable flag (chattr +i) set or cleared on a folder:
// nothing may then be made in it, not even by root. False where this user
// or file system cannot.
static bool make_immutable(const std::string &folder, bool immutable) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    bool done = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0)
        close(fd);
    return done;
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
TEST_F(SettingsFile, TemporaryThatCannotBeCreatedLeavesOldFile) {
    const std::string old = "[gfx]\nscreen_w=800\n# the player's own\n";
    const uid_t someone_else = 54321;
    rlimit descriptors{};
    const struct {
        const char *name;
        std::function<bool()> set_up; // before the old file is put; false: cannot
        const char *cannot_because;
        std::function<void()> take_away;
        std::function<void()> give_back;
        const char *why;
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
         [&] { setrlimit(RLIMIT_NOFILE, &descriptors); },
         // Nothing can even be opened to see whether the file changed.
         "the settings file is there but could not be read (too many files are open), so it was "
         "left as it is"},
        // Refused by the system rather than by the permissions (EPERM).
        {"a settings folder made immutable",
         [&] { return make_immutable(dir(), true) && make_immutable(dir(), false); },
         "this user or file system cannot make a folder immutable (chattr +i)",
         [&] { make_immutable(dir(), true); }, [&] { make_immutable(dir(), false); },
         "the settings folder could not be written to (you do not have permission)"},
        {"a settings directory the player may not write to", [] { return true; }, "",
         [&] {
             // Root may write anywhere, so root plays another user, who may
             // pass through the directories but not add to the last one,
             // and whose settings file it is.
             for (const std::string &d : {home, home + "/Tallowick", dir()})
                 chmod(d.c_str(), 0755);
             if (geteuid() == 0) {
                 ASSERT_EQ(chown(file().c_str(), someone_else, static_cast<gid_t>(-1)), 0);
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
         },
         "the settings folder could not be written to (you do not have permission)"},
        {"a file system without a free inode",
         [] {
             // One inode for the root directory, one for config.ini.
             return mount_private_tmpfs(dir(), "size=64k,nr_inodes=2");
         },
         "no private mount namespace here", [] {}, [] {},
         "the settings folder could not be written to (the disk is full)"},
    };
    std::string not_run;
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
            Failure failure;
            const bool written = c.write(failure);
            row.give_back();
            EXPECT_FALSE(written);
            EXPECT_EQ(failure.why, row.why);
            EXPECT_EQ(file_bytes(), old);
            EXPECT_EQ(dir_entries(), std::vector<std::string>{"config.ini"});
        });
        chmod(home.c_str(), 0700);
        if (status == cannot_set_up) {
            not_run +=
                std::string(not_run.empty() ? "" : "; ") + row.name + ": " + row.cannot_because;
            continue;
        }
        EXPECT_EQ(status, 0);
    }
    // The cases that ran have been judged; the test as a whole shows as
    // skipped when any could not run here, so nobody takes it for complete.
    if (!not_run.empty())
        GTEST_SKIP() << "not run here: " << not_run;
}

// A real full file system: a small tmpfs, filled up. The writer's stream is
// buffered, so the failure may only show when the temporary is closed.
TEST_F(SettingsFile, FullFileSystemLeavesOldFileAndNoTemporary) {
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
            Failure failure;
            EXPECT_FALSE(c.write(failure));
            EXPECT_EQ(failure.why, "the new settings could not be written (the disk is full)");
            EXPECT_EQ(file_bytes(), old);
            EXPECT_EQ(dir_entries(), (std::vector<std::string>{"config.ini", "filler"}));

            // Only the space was missing: with it back, the same save works.
            fs::remove(dir() + "/filler");
            EXPECT_TRUE(saved(c));
            EXPECT_NE(file_bytes().find("screen_w=1024\n"), std::string::npos);
            EXPECT_EQ(dir_entries(), std::vector<std::string>{"config.ini"});
        });
        if (status == cannot_set_up)
            GTEST_SKIP() << "no private mount namespace here, so no small file system";
        EXPECT_EQ(status, 0);
    }
}

TEST_F(SettingsFile, CodePointsBeyondUnicodeDoNotHangTheReader) {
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

} // namespace
