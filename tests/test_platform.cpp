// The POSIX platform layer against a real temporary directory and real
// child processes.

#include "child_process.h"
#include "platform/files.h"
#include "platform/files_common.h"
#include "platform/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string slurp(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string &path, const std::string &text, mode_t mode = 0644) {
    std::ofstream(path) << text;
    chmod(path.c_str(), mode);
}

// The names in the working directory, sorted, one line.
std::string slurp_names() {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string line;
    for (const std::string &name : names)
        line += (line.empty() ? "" : " ") + name;
    return line;
}

// Waits for a file a child process writes, without failing on time: a
// child that never writes it fails the test through its content instead.
// The children write under another name and rename, so a file there is
// complete.
std::string wait_for(const std::string &path) {
    for (int i = 0; i < 200 && access(path.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return slurp(path);
}

class Platform : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/launcher-platform-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        old_cwd = cwd;
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(old_cwd.c_str()), 0);
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string dir, old_cwd;
};

TEST_F(Platform, ExistenceTestLooksInTheWorkingDirectory) {
    write_file("Gladmere.exe", "");
    mkdir("folder", 0755);
    const struct {
        const char *name;
        bool exists;
    } cases[] = {{"Gladmere.exe", true},
                 {"folder", true},
                 {"GladmereDemo.exe", false},
                 {"gladmere.exe", false},
                 {"", false}};
    for (const auto &c : cases)
        EXPECT_EQ(platform_file_exists(c.name), c.exists) << c.name;
}

TEST_F(Platform, DirectoryCreationMakesMissingParentsPrivately) {
    std::string nested = dir + "/home/.config/Tallowick/Gladmere/";
    Failure failure;
    EXPECT_TRUE(platform_make_directory(nested.c_str(), failure)) << failure.why;
    for (const char *level :
         {"/home", "/home/.config/Tallowick", "/home/.config/Tallowick/Gladmere"}) {
        struct stat st;
        ASSERT_EQ(stat((dir + level).c_str(), &st), 0) << level;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u) << level;
    }
    // Already there: nothing to do, still a success.
    EXPECT_TRUE(platform_make_directory(nested.c_str(), failure)) << failure.why;
    // Blocked by a plain file on the way: reported, nothing created beneath.
    write_file("plain", "");
    EXPECT_FALSE(platform_make_directory((dir + "/plain/sub/").c_str(), failure));
    EXPECT_EQ(failure.step, Failure::making);
    EXPECT_EQ(failure.what, dir + "/plain");
    EXPECT_EQ(failure.why, "a file stands where a folder should be");
}

// A stand-in game that records how it was started, once told to go on.
const char *recorder = "#!/bin/sh\n"
                       "for i in $(seq 100); do [ -e go ] && break; sleep 0.05; done\n"
                       "{ echo \"argv0=$0\"; echo \"args=$#\"; echo \"cwd=$(pwd)\"; echo "
                       "\"marker=$LAUNCHER_TEST_MARKER\";\n"
                       "  [ -e go ] && echo waited=no || echo waited=yes;\n"
                       "  ls -l /proc/$$/fd; } > record.tmp\n"
                       "mv record.tmp record\n";

TEST_F(Platform, StartedGameInheritsEnvironmentAndDirectoryOnlyStdioAndIsNotWaitedFor) {
    write_file("Gladmere.exe", recorder, 0755);
    setenv("LAUNCHER_TEST_MARKER", "inherited", 1);
    // A descriptor without close-on-exec, as the toolkit's wake-up pipe is.
    write_file("leak-marker", "");
    int leaky = open("leak-marker", O_RDONLY);
    ASSERT_GT(leaky, 2);

    char command_line[1000] = "Gladmere.exe";
    Failure failure;
    EXPECT_TRUE(platform_start_program(command_line, failure)) << failure.why;
    // Only now may the game go on: had the start waited for it, the game
    // would have given up waiting for this file and said so.
    write_file("go", "");
    close(leaky);
    unsetenv("LAUNCHER_TEST_MARKER");

    std::string record = wait_for("record");
    EXPECT_NE(record.find("argv0=./Gladmere.exe\n"), std::string::npos) << record;
    EXPECT_NE(record.find("args=0\n"), std::string::npos) << record;
    EXPECT_NE(record.find("cwd=" + dir + "\n"), std::string::npos) << record;
    EXPECT_NE(record.find("marker=inherited\n"), std::string::npos) << record;
    EXPECT_NE(record.find("waited=no\n"), std::string::npos) << record;
    EXPECT_EQ(record.find("leak-marker"), std::string::npos) << record;
}

TEST_F(Platform, LauncherOwnDirectoryIsSearchedBeforeTheWorkingDirectory) {
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    std::string own(exe, n);
    own.erase(own.rfind('/') + 1);

    // A name unique to this run, so that parallel runs don't collide.
    std::string name = "platform-probe-" + std::to_string(getpid()) + ".exe";
    write_file(own + name, "#!/bin/sh\necho own > record.tmp && mv record.tmp record\n", 0755);
    write_file(name, "#!/bin/sh\necho cwd > record.tmp && mv record.tmp record\n", 0755);

    std::string command_line = name;
    Failure failure;
    EXPECT_TRUE(platform_start_program(&command_line[0], failure)) << failure.why;
    EXPECT_EQ(wait_for("record"), "own\n");
    unlink((own + name).c_str());
    unlink("record");

    // Not beside the launcher: the working directory's copy runs.
    command_line = name;
    EXPECT_TRUE(platform_start_program(&command_line[0], failure)) << failure.why;
    EXPECT_EQ(wait_for("record"), "cwd\n");
}

// Whatever keeps the game from starting, the player learns what and where.
TEST_F(Platform, GameThatCannotStartIsReportedWithTheReason) {
    write_file("NotExecutable.exe", "#!/bin/sh\n", 0644);
    mkdir("Folder.exe", 0755);
    write_file("NoInterpreterLine.exe", "echo started\n", 0755);
    write_file("Windows.exe", std::string("MZ\x90\0\3\0\0\0", 8) + std::string(120, '\0'), 0755);
    write_file("MissingInterpreter.exe", "#!/nonexistent/interpreter\n", 0755);
    // Saved by a Windows editor: the CR is part of the name the system looks
    // for, though /bin/sh is there.
    write_file("WindowsLineEnds.exe", "#! /bin/sh\r\necho started\r\n", 0755);
    const struct {
        const char *name;
        const char *why;
        bool not_found;
    } cases[] = {
        {"GladmereDemo.exe",
         "it is neither beside the launcher nor in the folder the launcher was started from", true},
        {"NotExecutable.exe", "it is not marked as a program that may be run", false},
        {"Folder.exe", "it is a folder, not a program", false},
        {"NoInterpreterLine.exe", "it is not a program this system can run", false},
        {"Windows.exe", "it is not a program this system can run", false},
        {"MissingInterpreter.exe",
         "the program named on its first line (#!), \"/nonexistent/interpreter\", is missing",
         false},
        {"WindowsLineEnds.exe",
         "the program named on its first line (#!), \"/bin/sh\\r\", is missing", false},
    };
    for (const auto &c : cases) {
        char command_line[1000];
        std::snprintf(command_line, sizeof command_line, "%s", c.name);
        Failure failure;
        EXPECT_FALSE(platform_start_program(command_line, failure)) << c.name;
        EXPECT_EQ(failure.why, std::string(c.why) + " (" + dir + "/" + c.name + ")");
        EXPECT_EQ(failure.step == Failure::finding, c.not_found) << c.name;
    }
    EXPECT_FALSE(platform_file_exists("started"));

    // The folder the launcher was started from taken away while the dialog
    // was open: the game there can no longer be reached.
    write_file("Gladmere.exe", "#!/bin/sh\n", 0755);
    const std::string gone = dir + "/gone";
    mkdir(gone.c_str(), 0755);
    ASSERT_EQ(chdir(gone.c_str()), 0);
    ASSERT_EQ(rmdir(gone.c_str()), 0);
    char command_line[1000] = "Gladmere.exe";
    Failure failure;
    EXPECT_FALSE(platform_start_program(command_line, failure));
    EXPECT_EQ(failure.why.rfind("the folder the launcher was started from no longer exists", 0), 0u)
        << failure.why;
}

// What a save asks of the disk, in order: the build links this program's
// calls to write, fsync and rename through these (--wrap), which note each
// one while a test listens and then make it.
std::vector<std::string> *disk_calls = nullptr;

std::string named(int fd) {
    char path[4096];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n))
                 : "descriptor " + std::to_string(fd);
}

void note(const std::string &call) {
    // One line for a file written in several pieces.
    if (disk_calls->empty() || disk_calls->back() != call)
        disk_calls->push_back(call);
}

} // namespace

extern "C" {
ssize_t __real_write(int fd, const void *buffer, size_t n);
int __real_fsync(int fd);
int __real_renameat(int from_folder, const char *from, int to_folder, const char *to);
int __real_renameat2(int from_folder, const char *from, int to_folder, const char *to,
                     unsigned flags);

ssize_t __wrap_write(int fd, const void *buffer, size_t n) {
    if (disk_calls)
        note("write " + named(fd));
    return __real_write(fd, buffer, n);
}
int __wrap_fsync(int fd) {
    if (disk_calls)
        note("fsync " + named(fd));
    return __real_fsync(fd);
}
int __wrap_renameat(int from_folder, const char *from, int to_folder, const char *to) {
    if (disk_calls)
        note(std::string("rename ") + from + " " + to);
    return __real_renameat(from_folder, from, to_folder, to);
}
int __wrap_renameat2(int from_folder, const char *from, int to_folder, const char *to,
                     unsigned flags) {
    if (disk_calls)
        note(std::string("rename ") + from + " " + to);
    return __real_renameat2(from_folder, from, to_folder, to, flags);
}
}

// How a result of reading shows in a failure.
void PrintTo(Status read, std::ostream *out) {
    *out << (read == Status::okay ? "okay" : read == Status::not_found ? "not_found" : "failed");
}

namespace {

// The new text is on the disk before the name points at it, and the name
// before the save says it is done: a power cut at any moment leaves the old
// settings or the new ones, never an empty file.
TEST_F(Platform, SaveReachesTheDiskBeforeItsNameAndTheNameBeforeItEnds) {
    for (const bool replacing : {true, false}) {
        SCOPED_TRACE(replacing ? "replacing a file" : "a first file");
        unlink("config.ini");
        if (replacing)
            write_file("config.ini", "old\n");
        std::vector<std::string> calls;
        disk_calls = &calls;
        Failure failure;
        const bool saved = platform_replace_file("config.ini", "new\n", failure);
        disk_calls = nullptr;
        ASSERT_TRUE(saved) << failure.why;
        ASSERT_EQ(slurp("config.ini"), "new\n");

        // The new file's name, from its rename.
        std::string temporary;
        for (const std::string &call : calls)
            if (call.rfind("rename ", 0) == 0)
                temporary = call.substr(7, call.find(' ', 7) - 7);
        ASSERT_NE(temporary, "");
        EXPECT_EQ(calls, (std::vector<std::string>{
                             "write " + dir + "/" + temporary, "fsync " + dir + "/" + temporary,
                             "rename " + temporary + " config.ini", "fsync " + dir}));
    }
}

// A file read as its size said, or grown or shrunk since: never more than
// a byte over the limit is asked for, and a file that grew past it is
// refused, not cut.
TEST(ReadWholeFile, TakesWhatTheFileHoldsUpToTheLimitWhateverItsSizeSaid) {
    constexpr std::size_t limit = 100;
    constexpr long long endless = -1;
    const struct {
        const char *name;
        std::size_t said;
        long long holds; // endless: more than any limit
        Status result;
    } cases[] = {
        {"as large as it said", 10, 10, Status::okay},
        {"grew, up to the limit", 10, limit, Status::okay},
        {"grew a byte past the limit", 10, limit + 1, Status::failed},
        {"grew without end", 10, endless, Status::failed},
        {"said to be too large", limit + 1, limit + 1, Status::failed},
        {"shrank", 50, 20, Status::okay},
        {"empty", 0, 0, Status::okay},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t given = 0;
        std::string contents, why;
        // A few bytes at a time, as a slow disk hands them over.
        const Status result =
            read_whole_file(c.said, limit, contents, why, [&](char *buffer, std::size_t room) {
                const std::size_t left =
                    c.holds == endless ? room : static_cast<std::size_t>(c.holds) - given;
                const std::size_t n = std::min({room, left, std::size_t{7}});
                std::fill_n(buffer, n, 'x');
                given += n;
                return static_cast<long long>(n);
            });
        EXPECT_EQ(result, c.result);
        EXPECT_LE(given, limit + 1);
        if (c.result == Status::okay) {
            EXPECT_EQ(contents, std::string(static_cast<std::size_t>(c.holds), 'x'));
            EXPECT_EQ(why, "");
        } else {
            EXPECT_EQ(contents, "");
            EXPECT_EQ(why, "it is larger than 100 bytes");
        }
    }

    // A reader that fails leaves nothing behind.
    std::string contents, why;
    EXPECT_EQ(read_whole_file(10, limit, contents, why,
                              [&](char *buffer, std::size_t) {
                                  buffer[0] = 'x';
                                  return contents.size() > 20 ? -1LL : 1LL;
                              }),
              Status::failed);
    EXPECT_EQ(contents, "");
}

// The new file takes the old one's place with the old one's permissions, and
// a file the player made read-only is not replaced: where the old file's
// access list carries its permissions over, and on a file system that keeps
// none (ramfs), where the mode alone does.
TEST_F(Platform, ReplaceKeepsPermissionsAndRefusesReadOnly) {
    const struct {
        mode_t mode;
        bool replaced;
        const char *why;
    } cases[] = {
        {0600, true, ""},
        {0640, true, ""},
        {0664, true, ""},
        // Set-group-ID: no access list carries it.
        {02664, true, ""},
        {0444, false, "it is read-only"},
        {0400, false, "it is read-only"},
    };
    // A group other than the process's own, which root may give away.
    const gid_t other_group = getegid() == 0 ? 100 : getegid();
    const auto replace_each = [&] {
        for (const auto &c : cases) {
            SCOPED_TRACE(::testing::Message() << "mode " << std::oct << c.mode);
            write_file("config.ini", "old\n");
            ASSERT_EQ(chown("config.ini", static_cast<uid_t>(-1), other_group), 0);
            // After the group: a change of group may clear the set-ID bits.
            ASSERT_EQ(chmod("config.ini", c.mode), 0);
            Failure failure;
            EXPECT_EQ(platform_replace_file("config.ini", "new\n", failure), c.replaced);
            EXPECT_EQ(failure.why, c.why);
            struct stat st;
            ASSERT_EQ(stat("config.ini", &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.mode);
            EXPECT_EQ(st.st_gid, other_group);
            EXPECT_EQ(slurp("config.ini"), c.replaced ? "new\n" : "old\n");
            EXPECT_EQ(slurp_names(), "config.ini");
            chmod("config.ini", 0644);
        }
    };
    replace_each();
    const int status = run_body_in_child(
        [&] {
            if (!private_mounts() || mount("lists", dir.c_str(), "ramfs", 0, "mode=0755") != 0)
                _exit(77);
            // Into the new file system, which now hides the folder the test
            // was in.
            ASSERT_EQ(chdir(dir.c_str()), 0);
            SCOPED_TRACE("on a file system without access lists");
            replace_each();
        },
        20);
    if (status != 77) {
        EXPECT_EQ(status, 0);
    }

    // A new file gets what any other program's would.
    unlink("config.ini");
    const mode_t mask = umask(027);
    Failure failure;
    EXPECT_TRUE(platform_replace_file("config.ini", "new\n", failure)) << failure.why;
    umask(mask);
    struct stat st;
    ASSERT_EQ(stat("config.ini", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // Something that is no plain file behind the name stays what it is, even
    // where the process could replace it.
    ASSERT_EQ(mkfifo("pipe", 0666), 0);
    EXPECT_FALSE(platform_replace_file("pipe", "new\n", failure));
    EXPECT_EQ(failure.step, Failure::replacing);
    EXPECT_EQ(failure.why, "it is not a plain file");
    struct stat pipe_stat;
    ASSERT_EQ(lstat("pipe", &pipe_stat), 0);
    EXPECT_TRUE(S_ISFIFO(pipe_stat.st_mode));

    if (status == 77)
        GTEST_SKIP() << "not run on a file system without access lists: no mount namespace of "
                        "the test's own here";
}

} // namespace
