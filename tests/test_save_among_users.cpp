// A save on a machine shared with other users, who must not be able to turn
// it against the player's other files: real users (the test runs as root and
// each player and intruder is a child process with an unprivileged user id
// of its own), real links, a real intruder racing the save.

#include "child_process.h"
#include "launcher/startup.h"
#include "settings/config_file.h"
#include "settings/configuration.h"

#include <allegro5/allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iterator>
#include <limits.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <string>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Neither has an account on the machine, as the launcher must not need one.
constexpr uid_t player = 54321;
constexpr uid_t intruder = 54322;
constexpr gid_t shared_group = 54329;

// What a save says when the file it was to replace, or its own new one, was
// swapped while it worked.
const char *const changed_meanwhile =
    "the settings file could not be replaced (it was changed while the settings were being "
    "saved)";

std::string bytes_of(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void put(const std::string &path, const std::string &bytes, mode_t mode, uid_t owner) {
    std::ofstream(path, std::ios::binary) << bytes;
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
    ASSERT_EQ(lchown(path.c_str(), owner, owner), 0) << path;
}

void folder(const std::string &path, mode_t mode, uid_t owner, gid_t group) {
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << path;
    ASSERT_EQ(chown(path.c_str(), owner, group), 0) << path;
    // After the owner: a change of owner clears the sticky and set-ID bits.
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

void link_as(const std::string &target, const std::string &path, uid_t owner) {
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
    ASSERT_EQ(lchown(path.c_str(), owner, owner), 0) << path;
}

// Everything about a file that a save could change.
std::string state_of(const std::string &path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return "gone";
    char attributes[64];
    std::snprintf(attributes, sizeof attributes,
                  "mode %o, owner %u, group %u: ", static_cast<unsigned>(st.st_mode),
                  static_cast<unsigned>(st.st_uid), static_cast<unsigned>(st.st_gid));
    if (S_ISLNK(st.st_mode))
        return attributes + fs::read_symlink(path).string();
    return attributes + bytes_of(path);
}

std::vector<std::string> names_in(const std::string &path) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Becomes that user for good, as setpriv would make it.
void become(uid_t uid, gid_t gid) {
    ASSERT_EQ(setgroups(0, nullptr), 0);
    ASSERT_EQ(setresgid(gid, gid, gid), 0);
    ASSERT_EQ(setresuid(uid, uid, uid), 0);
}

// A save as another user, racing or not, may take a while on a loaded
// machine: twenty seconds before the child is taken for hung.
int run_in_child(const std::function<void()> &body, unsigned seconds = 20) {
    return run_body_in_child(body, seconds);
}

// Someone racing the save, as racer: the moment a new name appears in folder
// (the save's new file), it is swapped for a link to victim, before the save
// can put its settings there or give the file its final permissions. Writes
// a byte to ready once it watches; runs until killed.
[[noreturn]] void race_to_swap_new_files(uid_t racer, const std::string &folder,
                                         const std::string &keep, const std::string &victim,
                                         int ready) {
    become(racer, racer);
    const int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_CLOSE_WRITE) < 0)
        _exit(2);
    if (write(ready, "r", 1) != 1)
        _exit(2);
    alignas(inotify_event) char buffer[4096];
    for (unsigned swaps = 0;; ++swaps) {
        const ssize_t n = read(watch, buffer, sizeof buffer);
        for (ssize_t i = 0; i < n;) {
            const inotify_event *event = reinterpret_cast<const inotify_event *>(buffer + i);
            i += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            const std::string name = event->len ? event->name : "";
            if (name.empty() || name == keep || name.rfind(".swap", 0) == 0)
                continue;
            const std::string swap = folder + "/.swap" + std::to_string(swaps);
            if (symlink(victim.c_str(), swap.c_str()) == 0 &&
                rename(swap.c_str(), (folder + "/" + name).c_str()) != 0)
                unlink(swap.c_str());
        }
    }
}

// Start-up and a save as the launcher does them, in a process of its own
// that become_someone first makes the player (or whoever), with the
// settings under config_home: the settings folder made where missing, the
// file read, one value changed, the file written. Returns why the save
// failed, or "saved".
std::string start_and_save(const std::function<void()> &become_someone,
                           const std::string &config_home) {
    int pipe_ends[2];
    EXPECT_EQ(pipe(pipe_ends), 0);
    const int status = run_in_child([&] {
        close(pipe_ends[0]);
        become_someone();
        setenv("XDG_CONFIG_HOME", config_home.c_str(), 1);
        Failure not_made;
        const bool made = prepare_settings_directory(not_made);
        Configuration c;
        if (!made)
            c.settings_folder_not_made(not_made);
        c.read();
        c.pending_reverb = false;
        Failure failure;
        const std::string result = c.write(failure) ? "saved" : failure.why;
        EXPECT_EQ(write(pipe_ends[1], result.data(), result.size()),
                  static_cast<ssize_t>(result.size()));
    });
    close(pipe_ends[1]);
    std::string result;
    char buffer[4096];
    for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(n));
    close(pipe_ends[0]);
    EXPECT_EQ(status, 0) << result;
    return result;
}

class SaveAmongUsers : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(al_install_system(ALLEGRO_VERSION_INT, atexit));
        al_set_org_name("Tallowick");
        al_set_app_name("Gladmere");
    }

    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root, to play the player and another user";
        // Under /tmp, whose sticky bit keeps each entry to its owner.
        std::string pattern = (fs::temp_directory_path() / "save-among-users.XXXXXX").string();
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        base = pattern;
        ASSERT_EQ(chmod(base.c_str(), 0755), 0);
    }
    void TearDown() override {
        if (!base.empty())
            fs::remove_all(base);
    }

    // The player's home with a settings folder in it and one private file of
    // theirs, the victim a hostile save would replace or open up.
    void make_player_home() {
        folder(home(), 0700, player, player);
        for (const std::string &level :
             {home() + "/.config", home() + "/.config/Tallowick", settings()})
            folder(level, 0700, player, player);
        put(victim(), "the player's own notes\n", 0600, player);
    }

    std::string home() const { return base + "/player"; }
    std::string settings() const { return home() + "/.config/Tallowick/Gladmere"; }
    std::string config() const { return settings() + "/config.ini"; }
    std::string victim() const { return home() + "/notes.txt"; }

    // The player's start of the launcher and save, in a process of the
    // player's own. Returns why the save failed, or "saved".
    std::string save_as_player(const std::string &config_home = std::string(), uid_t uid = player,
                               gid_t gid = player) {
        return start_and_save([&] { become(uid, gid); },
                              config_home.empty() ? home() + "/.config" : config_home);
    }

    std::string base;
};

// The shared "games" folders of a machine with several players: one anybody
// may write to, one with the sticky bit (as /tmp), one whose group is
// shared, one of another user's. config.ini links into them.
TEST_F(SaveAmongUsers, NoOtherUserCanTurnTheSaveAgainstThePlayersFiles) {
    const std::string games = base + "/games";   // 0777
    const std::string sticky = base + "/sticky"; // 1777
    const std::string team = base + "/team";     // group-writable, shared group
    const std::string theirs = base + "/theirs"; // another user's, 0755
    const struct {
        const char *name;
        std::function<void()> arrange;
        const char *why;                     // nullptr: saved
        std::string watched = std::string(); // a folder someone races in
        std::string shared_file = std::string();
        uid_t racer = intruder;
    } cases[] = {
        {"linked into a folder anybody may write to, the other user racing the save",
         [&] {
             put(games + "/gladmere.ini", "[gfx]\nscreen_w=1366\n", 0666, player);
             link_as(games + "/gladmere.ini", config(), player);
         },
         "other users could change the folder $BASE/games (everyone may write to it)", games,
         games + "/gladmere.ini"},
        {"a link to the player's file planted there in place of the settings",
         [&] {
             link_as(victim(), games + "/gladmere.ini", intruder);
             link_as(games + "/gladmere.ini", config(), player);
         },
         "other users could change the folder $BASE/games (everyone may write to it)"},
        {"a link to the player's file planted in a folder with the sticky bit",
         [&] {
             link_as(victim(), sticky + "/gladmere.ini", intruder);
             link_as(sticky + "/gladmere.ini", config(), player);
         },
         "other users could change the link $BASE/sticky/gladmere.ini (it belongs to user 54322)"},
        {"another user's file in a folder with the sticky bit",
         [&] {
             put(sticky + "/gladmere.ini", "[gfx]\nscreen_w=1366\n", 0666, intruder);
             link_as(sticky + "/gladmere.ini", config(), player);
         },
         "other users could change the file $BASE/sticky/gladmere.ini (it belongs to user 54322)",
         std::string(), sticky + "/gladmere.ini"},
        {"a folder of a group others may be in",
         [&] {
             put(team + "/gladmere.ini", "[gfx]\nscreen_w=1366\n", 0644, player);
             link_as(team + "/gladmere.ini", config(), player);
         },
         "other users could change the folder $BASE/team (the group 54329 may write to it)",
         std::string(), team + "/gladmere.ini"},
        {"a folder of the player's inside another user's folder",
         [&] {
             folder(theirs + "/mine", 0700, player, player);
             put(theirs + "/mine/gladmere.ini", "[gfx]\nscreen_w=1366\n", 0644, player);
             link_as(theirs + "/mine/gladmere.ini", config(), player);
         },
         "other users could change the folder $BASE/theirs (it belongs to user 54322)",
         std::string(), theirs + "/mine/gladmere.ini"},
        {"the settings folder itself open to everybody",
         [&] {
             put(config(), "[gfx]\nscreen_w=1366\n", 0644, player);
             ASSERT_EQ(chmod(settings().c_str(), 0777), 0);
         },
         "other users could change the folder $BASE/player/.config/Tallowick/Gladmere (everyone "
         "may write to it)",
         std::string(), "config.ini"},
        {"the settings folder reached through a link in a folder anybody may write to",
         [&] {
             fs::remove_all(settings());
             folder(games + "/Gladmere", 0700, player, player);
             link_as(games + "/Gladmere", settings(), player);
         },
         "other users could change the folder $BASE/games (everyone may write to it)"},
        // Where other users may add files but not touch the player's, the
        // save goes ahead, racing user or not.
        {"the player's own file in a folder with the sticky bit, the other user racing the save",
         [&] {
             put(sticky + "/gladmere.ini", "[gfx]\nscreen_w=1366\n", 0640, player);
             link_as(sticky + "/gladmere.ini", config(), player);
         },
         nullptr, sticky, sticky + "/gladmere.ini"},
        // Even a program of the player's own swapping the new file in the
        // settings folder gets no other file of theirs replaced or opened up:
        // the save either wins the race or notices it and stops.
        {"a program of the player's racing the save in the settings folder",
         [&] { put(config(), "[gfx]\nscreen_w=1366\n", 0644, player); }, changed_meanwhile,
         settings(), "config.ini", player},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        fs::remove_all(home());
        for (const std::string &shared : {games, sticky, team, theirs})
            fs::remove_all(shared);
        make_player_home();
        folder(games, 0777, 0, 0);
        folder(sticky, 01777, 0, 0);
        folder(team, 0775, 0, shared_group);
        folder(theirs, 0755, intruder, intruder);
        row.arrange();
        const std::string shared_file =
            row.shared_file == "config.ini" ? config() : row.shared_file;
        const std::string victim_before = state_of(victim());
        const std::string shared_before = shared_file.empty() ? "" : state_of(shared_file);
        const std::string link_before = state_of(config());

        pid_t racer = 0;
        if (!row.watched.empty()) {
            int ready[2];
            ASSERT_EQ(pipe(ready), 0);
            racer = fork();
            if (racer == 0)
                race_to_swap_new_files(row.racer, row.watched,
                                       fs::path(shared_file).filename().string(), victim(),
                                       ready[1]);
            char byte;
            ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the racing user did not start";
            close(ready[0]);
            close(ready[1]);
        }
        // A race is lost or won by chance: several saves, each checked.
        for (int run = 1; run <= (racer ? 5 : 1); ++run) {
            SCOPED_TRACE("save " + std::to_string(run));
            const std::string result = save_as_player();
            EXPECT_EQ(state_of(victim()), victim_before);
            if (row.why == changed_meanwhile) {
                // A program of the player's may put what it likes in the
                // player's folder, config.ini included; what matters is that
                // the save itself changed no other file.
                EXPECT_TRUE(result == "saved" || result == changed_meanwhile) << result;
            } else if (row.why) {
                EXPECT_EQ(state_of(config()), link_before);
                std::string why = row.why;
                why.replace(why.find("$BASE"), 5, base);
                EXPECT_EQ(result, why);
                if (!shared_file.empty()) {
                    EXPECT_EQ(state_of(shared_file), shared_before);
                }
            } else {
                EXPECT_EQ(result, "saved");
                EXPECT_EQ(state_of(config()), link_before);
                const std::string saved = state_of(shared_file);
                EXPECT_EQ(saved.substr(0, saved.find(':')),
                          shared_before.substr(0, shared_before.find(':')));
                EXPECT_NE(saved.find("\nscreen_w=1366\n"), std::string::npos) << saved;
                EXPECT_NE(saved.find("\nreverb=false\n"), std::string::npos) << saved;
            }
        }
        if (racer) {
            kill(racer, SIGKILL);
            waitpid(racer, nullptr, 0);
        }
        // Nothing of the save's left anywhere (the racer's links named as
        // the save's new files, made after it was gone, are the racer's).
        for (const std::string &where : {games, sticky, settings()}) {
            if (!fs::is_directory(fs::symlink_status(where)))
                continue;
            for (const std::string &name : names_in(where))
                EXPECT_FALSE(name.find(".tmp") != std::string::npos &&
                             fs::is_regular_file(fs::symlink_status(where + "/" + name)))
                    << where << "/" << name;
        }
    }
}

// A folder that the player's group may write to is safe when the player is
// all there is of that group, as with the group of one that many systems
// give each account (and make folders writable for); it is not when others
// are in it.
TEST_F(SaveAmongUsers, AGroupOfOneIsThePlayersOwn) {
    // An account whose group has no other member, from this machine's own
    // lists.
    std::vector<std::pair<uid_t, gid_t>> accounts;
    setpwent();
    while (const struct passwd *account = getpwent())
        accounts.emplace_back(account->pw_uid, account->pw_gid);
    endpwent();
    uid_t alone = 0;
    gid_t own_group = 0;
    for (const auto &[uid, gid] : accounts) {
        const struct group *group = getgrgid(gid);
        const auto same_group = [gid = gid](const std::pair<uid_t, gid_t> &other) {
            return other.second == gid;
        };
        if (uid != 0 && group && !group->gr_mem[0] &&
            std::count_if(accounts.begin(), accounts.end(), same_group) == 1) {
            alone = uid;
            own_group = gid;
            break;
        }
    }
    if (!alone)
        GTEST_SKIP() << "no account here has a group of its own";

    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "a group others may be in" : "the player's group of one");
        const gid_t group = shared ? shared_group : own_group;
        fs::remove_all(home());
        folder(home(), 0775, alone, group);
        for (const std::string &level :
             {home() + "/.config", home() + "/.config/Tallowick", settings()})
            folder(level, 0775, alone, group);
        EXPECT_EQ(save_as_player(std::string(), alone, own_group),
                  shared ? "other users could change the folder " + home() +
                               " (the group 54329 may write to it)"
                         : "saved");
        EXPECT_EQ(fs::exists(config()), !shared);
    }
}

// Saves that fail say what failed, and name the folder or file that did.
TEST_F(SaveAmongUsers, ReasonsNameWhatFailed) {
    const std::string long_name(NAME_MAX + 1, 'n');
    std::string long_home = base;
    while (long_home.size() < PATH_MAX)
        long_home += "/" + std::string(200, 'h');
    const struct {
        const char *name;
        std::function<void()> arrange;
        std::string config_home; // empty: the player's own
        std::string why;
    } cases[] = {
        {"linked into a folder of the player's they made read-only",
         [&] {
             folder(home() + "/dotfiles", 0755, player, player);
             put(home() + "/dotfiles/gladmere.ini", "[gfx]\nscreen_w=1366\n", 0644, player);
             link_as("../../../dotfiles/gladmere.ini", config(), player);
             ASSERT_EQ(chmod((home() + "/dotfiles").c_str(), 0555), 0);
         },
         "",
         "the folder " + home() + "/dotfiles could not be written to (you do not have permission)"},
        {"linked into a folder that is gone",
         [&] { link_as(home() + "/gone/gladmere.ini", config(), player); }, "",
         "the folder " + home() + "/gone could not be written to (it does not exist)"},
        {"a home longer than the system can look up", [] {}, long_home,
         "the path of the settings file is too long for this system (it has " +
             std::to_string(long_home.size() + std::strlen("/Tallowick/Gladmere/config.ini")) +
             " characters, and at most " + std::to_string(PATH_MAX - 1) + " are allowed)"},
        {"a folder name longer than the system allows", [] {}, home() + "/" + long_name,
         "the path of the settings file is too long for this system (one of its names is longer "
         "than the 255 characters allowed)"},
        // What start-up could not do is what the save names.
        {"the settings to go where the player may make no folder (HOME=/)", [] {}, "/.config",
         "the folder /.config could not be made (you do not have permission)"},
        {"the settings folder made by root (sudo -E), closed to the player",
         [&] {
             ASSERT_EQ(chown(settings().c_str(), 0, 0), 0);
             ASSERT_EQ(chmod(settings().c_str(), 0700), 0);
         },
         "",
         "the folder " + settings() + " could not be read (you are not allowed to look into it)"},
        {"the settings folder a link to itself",
         [&] {
             fs::remove_all(settings());
             link_as("Gladmere", settings(), player);
         },
         "",
         "the folder " + settings() +
             " could not be read (it is a symbolic link that leads round in a circle)"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        fs::remove_all(home());
        make_player_home();
        row.arrange();
        const std::string before = state_of(config());
        EXPECT_EQ(save_as_player(row.config_home), row.why);
        EXPECT_EQ(state_of(config()), before);
        EXPECT_EQ(state_of(victim()), "mode 100600, owner 54321, group 54321: the player's own "
                                      "notes\n");
    }

    // A file mounted over config.ini (a container's or a bind mount) cannot
    // be replaced, and neither file changes.
    fs::remove_all(home());
    make_player_home();
    put(config(), "[gfx]\nscreen_w=1366\n", 0644, player);
    put(base + "/elsewhere.ini", "[gfx]\nscreen_w=800\n", 0644, player);
    const int status = run_in_child([&] {
        if (!private_mounts() || mount((base + "/elsewhere.ini").c_str(), config().c_str(), nullptr,
                                       MS_BIND, nullptr) != 0)
            _exit(77);
        become(player, player);
        setenv("XDG_CONFIG_HOME", (home() + "/.config").c_str(), 1);
        Configuration c;
        ASSERT_TRUE(c.read());
        EXPECT_EQ(c.screen_w, 800);
        c.pending_reverb = false;
        Failure failure;
        EXPECT_FALSE(c.write(failure));
        EXPECT_EQ(failure.why,
                  "the settings file could not be replaced (another file is mounted over it)");
        EXPECT_EQ(bytes_of(config()), "[gfx]\nscreen_w=800\n");
        EXPECT_EQ(names_in(settings()), std::vector<std::string>{"config.ini"});
    });
    if (status == 77)
        GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(bytes_of(config()), "[gfx]\nscreen_w=1366\n");
    EXPECT_EQ(bytes_of(base + "/elsewhere.ini"), "[gfx]\nscreen_w=800\n");
}

} // namespace

// ---------------------------------------------------------------------------
// The rule, on real layouts: who may change an entry is what the system
// allows (owners, modes, access lists, the sticky bit), and an owner that a
// sandbox's user namespace cannot map is no other user.

namespace rule {

// The accounts of these tests, named, with the player's own group of one,
// the intruder's group (which lists the player too) and a shared group.
const char *const accounts = "player:x:54321:54321::/mnt/home/player:/bin/sh\n"
                             "intruder:x:54322:54322::/mnt/home/intruder:/bin/sh\n";
const char *const groups = "player:x:54321:\n"
                           "intruder:x:54322:player\n"
                           "team:x:54329:player,intruder\n";

// Where the layouts live: a file system of this process's own, over /mnt,
// reached from / through root's folders only, as /home is.
const std::string top = "/mnt";
const std::string home = top + "/home/player";
const std::string settings = home + "/.config/Tallowick/Gladmere";
const std::string config = settings + "/config.ini";
const std::string notes = home + "/notes.txt";

void run(const std::string &command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

std::string file_of(const std::string &path) { return bytes_of(path); }

// Becomes, in this process, a machine with the accounts above and an empty
// /mnt, seen by this process and its children only.
void private_machine(const std::string &scratch) {
    ASSERT_EQ(unshare(CLONE_NEWNS), 0);
    ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
    for (const auto &[name, text] :
         {std::pair<std::string, std::string>{"passwd", accounts}, {"group", groups}}) {
        const std::string ours = scratch + "/" + name;
        std::ofstream(ours) << bytes_of("/etc/" + name) << text;
        ASSERT_EQ(mount(ours.c_str(), ("/etc/" + name).c_str(), nullptr, MS_BIND, nullptr), 0);
    }
    ASSERT_EQ(mount("layouts", top.c_str(), "tmpfs", 0, "mode=0755"), 0);
}

// The player's home with the settings in it, as a first save leaves them,
// and one private file of theirs.
void player_home() {
    folder(top + "/home", 0755, 0, 0);
    for (const std::string &level :
         {home, home + "/.config", home + "/.config/Tallowick", settings})
        folder(level, 0700, player, player);
    put(config, "[gfx]\nscreen_w=1366\n", 0644, player);
    put(notes, "the player's own notes\n", 0600, player);
}

// A sandbox's view: a user namespace that maps the player alone, so that
// root and every other account show as the overflow id ("nobody").
bool enter_sandbox() {
    // Changing user made this process's /proc files root's; a process of
    // the player's own may write its maps.
    prctl(PR_SET_DUMPABLE, 1);
    if (unshare(CLONE_NEWUSER) != 0)
        return false;
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << player << " " << player << " 1";
    std::ofstream("/proc/self/gid_map") << player << " " << player << " 1";
    return geteuid() == player;
}

// Whether this kernel lets an unprivileged user make a user namespace.
bool sandboxes_allowed() {
    return run_body_in_child(
               [] {
                   become(player, player);
                   if (!enter_sandbox())
                       _exit(77);
               },
               20) == 0;
}

enum class As { player, player_in_sandbox, root };

// Start-up and a save as the launcher does them, as as says, in the
// player's home. Returns why the save failed, or "saved".
std::string start_and_save(As as, mode_t umask_value = 022) {
    return ::start_and_save(
        [&] {
            if (as != As::root)
                become(player, player);
            if (as == As::player_in_sandbox && !enter_sandbox())
                _exit(77);
            umask(umask_value);
            setenv("HOME", home.c_str(), 1);
        },
        home + "/.config");
}

} // namespace rule

TEST_F(SaveAmongUsers, TheRuleFollowsWhatTheSystemAllows) {
    using namespace rule;
    // The fixture's own home and files are not these.
    const std::string &home = rule::home, &settings = rule::settings, &config = rule::config,
                      &notes = rule::notes;
    const bool sandboxes = sandboxes_allowed();
    const std::string unknown = "it belongs to an account unknown here, shown as nobody";
    // The machine's group list as private_machine made it, the player's
    // group of one now listing another account too.
    const auto list_in_players_group = [&](const std::string &member) {
        const std::string path = base + "/group", alone = "\nplayer:x:54321:\n";
        std::string text = bytes_of(path);
        const std::size_t at = text.find(alone);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, alone.size(), "\nplayer:x:54321:" + member + "\n");
        std::ofstream(path) << text;
    };
    const struct {
        const char *name;
        As as;
        std::function<void()> arrange; // after player_home()
        std::string why;               // empty: saved
        mode_t umask_value = 022;
    } cases[] = {
        // Saved.
        {"settings in the home, in a sandbox where root shows as nobody", As::player_in_sandbox,
         [] {}, ""},
        {"a sandbox's own root of the player's, sharing the machine's /home", As::player_in_sandbox,
         [] {
             // The sandbox's root is the player's; /mnt/home stands for the
             // machine's /home mounted into it.
             ASSERT_EQ(chown(top.c_str(), player, player), 0);
         },
         ""},
        {"a group of one: umask 002 and folders 2775 of the player's own group", As::player,
         [] {
             for (const std::string &level :
                  {home, home + "/.config", home + "/.config/Tallowick", settings})
                 ASSERT_EQ(chmod(level.c_str(), 02775), 0);
             ASSERT_EQ(chmod(config.c_str(), 0664), 0);
         },
         "", 002},
        {"an access-list entry for the player on a home whose group is shared", As::player,
         [] {
             ASSERT_EQ(chown(home.c_str(), player, shared_group), 0);
             ASSERT_EQ(chmod(home.c_str(), 0755), 0);
             run("setfacl -m u:player:rwx " + home);
         },
         ""},
        {"the home through a link of root's, in a sandbox", As::player_in_sandbox,
         [] {
             folder(top + "/var", 0755, 0, 0);
             ASSERT_EQ(rename((top + "/home").c_str(), (top + "/var/home").c_str()), 0);
             ASSERT_EQ(symlink("var/home", (top + "/home").c_str()), 0);
         },
         ""},
        {"the settings on a file system in memory", As::player,
         [] {
             fs::remove_all(home + "/.config");
             folder(home + "/.config", 0700, 0, 0);
             ASSERT_EQ(mount("settings", (home + "/.config").c_str(), "tmpfs", 0,
                             "mode=0700,uid=54321,gid=54321"),
                       0);
         },
         ""},
        {"the settings in the player's folder in a folder everyone may add to, in a sandbox",
         As::player_in_sandbox,
         [] {
             folder(top + "/tmp", 01777, 0, 0);
             folder(top + "/tmp/player", 0700, player, player);
             fs::remove_all(home + "/.config");
             ASSERT_EQ(symlink((top + "/tmp/player").c_str(), (home + "/.config").c_str()), 0);
             ASSERT_EQ(lchown((home + "/.config").c_str(), player, player), 0);
         },
         ""},
        // Refused.
        {"an access-list entry that lets another user write to a folder on the way", As::player,
         [] { run("setfacl -m u:intruder:rwx " + home + "/.config"); },
         "other users could change the folder " + home +
             "/.config (the user intruder may write to it)"},
        {"an access-list entry that lets a shared group write to a folder on the way", As::player,
         [] { run("setfacl -m g:team:rwx " + home + "/.config"); },
         "other users could change the folder " + home +
             "/.config (the group team may write to it)"},
        {"a link planted by another user in a folder everyone may add to, seen in a sandbox",
         As::player_in_sandbox,
         [] {
             folder(top + "/tmp", 01777, 0, 0);
             link_as(notes, top + "/tmp/gladmere.ini", intruder);
             fs::remove(config);
             link_as(top + "/tmp/gladmere.ini", config, player);
         },
         "other users could change the link " + top + "/tmp/gladmere.ini (" + unknown + ")"},
        {"a folder the player's group may write to, that group another account's own", As::player,
         [] {
             ASSERT_EQ(chown((home + "/.config").c_str(), player, intruder), 0);
             ASSERT_EQ(chmod((home + "/.config").c_str(), 0770), 0);
         },
         "other users could change the folder " + home +
             "/.config (the group intruder may write to it)"},
        {"a folder the player's group may write to, that group named after the player but "
         "listing another account",
         As::player,
         [&] {
             list_in_players_group("intruder");
             ASSERT_EQ(chmod((home + "/.config").c_str(), 0770), 0);
         },
         "other users could change the folder " + home +
             "/.config (the group player may write to it)"},
        {"the settings to go on a disk that is read-only", As::player,
         [] {
             fs::remove_all(home + "/.config");
             folder(home + "/.config", 0700, player, player);
             ASSERT_EQ(mount("read-only", (home + "/.config").c_str(), "tmpfs", MS_RDONLY,
                             "mode=0700,uid=54321,gid=54321"),
                       0);
         },
         "the folder " + home + "/.config/Tallowick could not be made (the disk is read-only)"},
        // Run with the player's home but as root (sudo -E): no folder of
        // root's is left in the player's home, and nothing is saved there.
        {"root in the player's home, the settings folder not made yet", As::root,
         [] { fs::remove_all(home + "/.config/Tallowick"); },
         "other users could change the folder " + home + " (it belongs to player)"},
    };
    std::string not_run;
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        if (row.as == As::player_in_sandbox && !sandboxes) {
            not_run += std::string("\n  ") + row.name;
            continue;
        }
        const int status = run_body_in_child(
            [&] {
                private_machine(base);
                player_home();
                row.arrange();
                const std::string notes_before = state_of(notes);
                const std::string config_before = state_of(config);
                const std::string result = start_and_save(row.as, row.umask_value);
                EXPECT_EQ(state_of(notes), notes_before);
                if (row.why.empty()) {
                    EXPECT_EQ(result, "saved");
                    EXPECT_NE(file_of(config).find("\nreverb=false\n"), std::string::npos);
                } else {
                    EXPECT_EQ(result, row.why);
                    EXPECT_EQ(state_of(config), config_before);
                }
                if (row.as == As::root) {
                    EXPECT_FALSE(fs::exists(home + "/.config/Tallowick"));
                }
            },
            60);
        EXPECT_EQ(status, 0);
    }
    if (!not_run.empty())
        GTEST_SKIP() << "the kernel lets no user make a user namespace here; not run:" << not_run;
}

namespace rule {

// The file's owner, group, mode and access list, as getfacl shows them
// (without the header that names the file).
std::string permissions_of(const std::string &path) {
    std::string text;
    FILE *out = popen(("getfacl -cp " + path + " 2>&1").c_str(), "r");
    char buffer[256];
    for (std::size_t n; out && (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
        text.append(buffer, n);
    if (out)
        pclose(out);
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        text = "owner " + std::to_string(st.st_uid) + " group " + std::to_string(st.st_gid) + "\n" +
               text;
    return text;
}

} // namespace rule

// A save keeps who may do what with the file: its access list and group go
// with it, and where its group cannot be kept, that group's permissions are
// dropped, never handed to another group.
TEST_F(SaveAmongUsers, PermissionsTravelWithTheFile) {
    using namespace rule;
    const std::string &settings = rule::settings, &config = rule::config;
    const std::string reference = settings + "/made-by-the-system";
    enum Expected { as_before, as_group_dropped, as_new_file };
    const struct {
        const char *name;
        std::function<void()> arrange;
        // The permissions expected after the save: those before it, or
        // those of a file the system makes in the folder.
        Expected expected;
        std::string after = std::string();
    } cases[] = {
        {"another user may read and write, the group only read",
         [&] {
             ASSERT_EQ(chmod(config.c_str(), 0640), 0);
             run("setfacl -m u:intruder:rw-,m::rw- " + config);
         },
         as_before},
        {"the folder's default list would give another user more than the file had",
         [&] {
             ASSERT_EQ(chmod(config.c_str(), 0640), 0);
             run("setfacl -d -m u:intruder:rwx " + settings);
         },
         as_before},
        {"a group the player is not in, with access of its own",
         [&] {
             ASSERT_EQ(chown(config.c_str(), player, shared_group), 0);
             ASSERT_EQ(chmod(config.c_str(), 0664), 0);
         },
         as_group_dropped, "owner 54321 group 54321\nuser::rw-\ngroup::---\nother::r--\n\n"},
        {"a group the player is not in, and another user on the list",
         [&] {
             ASSERT_EQ(chown(config.c_str(), player, shared_group), 0);
             ASSERT_EQ(chmod(config.c_str(), 0660), 0);
             run("setfacl -m u:intruder:rw- " + config);
         },
         as_group_dropped,
         "owner 54321 group 54321\nuser::rw-\nuser:intruder:rw-\ngroup::---\nmask::rw-\n"
         "other::---\n\n"},
        {"no file yet, in a folder with a default list",
         [&] {
             fs::remove(config);
             run("setfacl -d -m u:intruder:rw- " + settings);
         },
         as_new_file},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const int status = run_body_in_child(
            [&] {
                private_machine(base);
                player_home();
                row.arrange();
                const std::string before = permissions_of(config);
                EXPECT_EQ(start_and_save(As::player), "saved");
                if (row.expected == as_before) {
                    EXPECT_EQ(permissions_of(config), before);
                } else if (row.expected == as_group_dropped) {
                    EXPECT_EQ(permissions_of(config), row.after);
                } else {
                    ASSERT_EQ(run_body_in_child(
                                  [&] {
                                      become(player, player);
                                      umask(022);
                                      close(open(reference.c_str(), O_CREAT | O_WRONLY, 0666));
                                  },
                                  20),
                              0);
                    EXPECT_EQ(permissions_of(config), permissions_of(reference));
                }
            },
            60);
        EXPECT_EQ(status, 0);
    }
}
