// The launcher's process on Linux: its start-up, its standard streams, and
// finding and starting the game. Files and folders are in posix_files.cpp.
//
// Linux with glibc 2.34 or later: the game is started with
// posix_spawn_file_actions_addclosefrom_np.

#include "platform/process.h"

#include "platform/reasons.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern char **environ;

// The environment the launcher was started with, and the signals that only
// the launcher ignores: the game is to get both as the launcher got them.
static std::vector<std::string> start_environment;
static bool environment_kept = false;
static sigset_t ignored_here;

// Ignores signal, and notes it when it was the launcher that did.
static void ignore_signal(int signal) {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction old = {};
    if (sigaction(signal, &ignore, &old) == 0 && old.sa_handler != SIG_IGN)
        sigaddset(&ignored_here, signal);
}

void platform_prepare_process() {
    // Started with 2>&-, the first file or connection opened would be
    // descriptor 2, and every message meant for standard error would go into
    // it: into the X connection, as the toolkit's or Allegro's comes first.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number is this one: those below are open by now.
        const int null_fd = open("/dev/null", O_RDWR);
        if (null_fd > fd) {
            dup2(null_fd, fd);
            close(null_fd);
        }
    }

    // A standard error whose reader has gone, or a limit on the size of the
    // files the launcher may write (ulimit -f), must not end the launcher
    // before the player has seen why in a box; the write fails instead.
    sigemptyset(&ignored_here);
    ignore_signal(SIGPIPE);
    ignore_signal(SIGXFSZ);

    // The toolkit puts FLTK_SCHEME into the environment when it shows the
    // dialog, for programs it starts; the game is not one of its programs.
    for (char **variable = environ; variable && *variable; ++variable)
        start_environment.emplace_back(*variable);
    environment_kept = true;
}

void platform_write_error(const std::string &text) {
    // Each piece goes only when the stream says it has room, and a pipe
    // takes up to PIPE_BUF bytes at once when it has.
    const char *rest = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        struct pollfd stream = {STDERR_FILENO, POLLOUT, 0};
        const int ready = poll(&stream, 1, 0);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready != 1 || (stream.revents & POLLOUT) == 0)
            return;
        const ssize_t n = write(STDERR_FILENO, rest, std::min<std::size_t>(left, PIPE_BUF));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        rest += n;
        left -= static_cast<std::size_t>(n);
    }
}

// empty string when it cannot be found.
static std::string own_directory() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return std::string();
    std::string exe(buf, n);
    std::string::size_type slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

std::string platform_working_folder() {
    std::vector<char> buffer(PATH_MAX);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::string platform_launcher_folder() {
    std::string folder = own_directory();
    if (folder.size() > 1)
        folder.pop_back();
    return folder;
}

Status platform_look_up(const std::string &folder, const char *name, std::string &note,
                        Failure &failure) {
    const std::string path = folder.empty() ? name : folder + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return Status::not_found;
        failure = error == EACCES ? Failure{Failure::entering, folder, reason::may_not_look_into}
                                  : errno_failure(Failure::entering, folder, error);
        return Status::failed;
    }
    if (S_ISLNK(st.st_mode) && stat(path.c_str(), &st) != 0) {
        const int error = errno;
        char target[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), target, sizeof target);
        note = n > 0 && static_cast<std::size_t>(n) < sizeof target
                   ? "is a link to " + std::string(target, static_cast<std::size_t>(n)) + ", "
                   : "is a link to something ";
        if (error == ENOENT || error == ENOTDIR)
            note += "which does not exist";
        else if (error == ELOOP)
            note += "which leads round in a circle";
        else if (error == EACCES)
            note += "which you are not allowed to reach";
        else
            note += "which cannot be reached (" + platform_errno_text(error) + ")";
    }
    return Status::okay;
}

// The program that must run a program of ours first: an ELF program's
// loader, named in its header. Empty when the file is no such program.
static std::string elf_loader(const std::string &program) {
    const int fd = open(program.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::string();
    std::string loader;
    unsigned char ident[EI_NIDENT];
    const auto read_at = [fd](void *buffer, std::size_t size, off_t offset) {
        return pread(fd, buffer, size, offset) == static_cast<ssize_t>(size);
    };
    if (read_at(ident, sizeof ident, 0) && std::memcmp(ident, ELFMAG, SELFMAG) == 0) {
        // Both classes have the same fields; only their sizes differ.
        const auto find_loader = [&](auto header, auto program_header) {
            if (!read_at(&header, sizeof header, 0))
                return;
            for (unsigned i = 0; i < header.e_phnum; ++i) {
                if (!read_at(&program_header, sizeof program_header,
                             static_cast<off_t>(header.e_phoff) +
                                 static_cast<off_t>(i) * header.e_phentsize))
                    return;
                if (program_header.p_type != PT_INTERP || program_header.p_filesz > PATH_MAX)
                    continue;
                std::string text(program_header.p_filesz, '\0');
                if (read_at(&text[0], text.size(), static_cast<off_t>(program_header.p_offset)))
                    loader = text.substr(0, text.find('\0'));
                return;
            }
        };
        if (ident[EI_CLASS] == ELFCLASS32)
            find_loader(Elf32_Ehdr{}, Elf32_Phdr{});
        else if (ident[EI_CLASS] == ELFCLASS64)
            find_loader(Elf64_Ehdr{}, Elf64_Phdr{});
    }
    close(fd);
    return loader;
}

// Whether program is a script that names its interpreter on its first line
// (#!), and that name as the system reads it: up to the first blank or the
// line's end, so a CR saved by a Windows editor belongs to it.
static bool interpreter_line(const std::string &program, std::string &interpreter) {
    const int fd = open(program.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    char start[PATH_MAX + 2];
    const ssize_t n = read(fd, start, sizeof start);
    close(fd);
    if (n < 2 || start[0] != '#' || start[1] != '!')
        return false;
    const char *end = start + n;
    const char *name = std::find_if(static_cast<const char *>(start) + 2, end,
                                    [](char c) { return c != ' ' && c != '\t'; });
    interpreter.assign(name, std::find_if(name, end, [](char c) {
                           return c == ' ' || c == '\t' || c == '\n' || c == '\0';
                       }));
    return true;
}

// A name in quotes, with what cannot be seen in it written out as in C
// (\r, \t, \x01), so that a stray CR or blank shows.
static std::string quoted(const std::string &name) {
    std::string text = "\"";
    for (const char c : name) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\r')
            text += "\\r";
        else if (c == '\t')
            text += "\\t";
        else if (c == '"' || c == '\\')
            text += std::string("\\") + c;
        else if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            text += escaped;
        } else
            text += c;
    }
    return text + "\"";
}

// Why the system would not start program, in plain words, and where it
// looked: step finding when no program of that name could be found there.
static Failure start_failure(int error, const std::string &program) {
    std::string cause;
    struct stat st;
    struct stat here;
    const bool exists = stat(program.c_str(), &st) == 0;
    const std::string::size_type slash = program.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : program.substr(0, slash + 1);
    Failure::Step step = Failure::starting;
    if (error == ENOENT && (stat(".", &here) != 0 || here.st_nlink == 0)) {
        cause = reason::working_folder_gone;
    } else if (error == ENOENT && exists) {
        // The system reports a missing interpreter or loader as a missing
        // program, though the program is there.
        const std::string loader = elf_loader(program);
        std::string interpreter;
        if (interpreter_line(program, interpreter))
            cause =
                "the program named on its first line (#!), " + quoted(interpreter) + ", is missing";
        else if (!loader.empty())
            cause = "it needs " + loader + ", which is missing";
        else
            cause = "a program or library it needs is missing";
    } else if (error == ENOENT || (error == EACCES && access(folder.c_str(), X_OK) != 0)) {
        // Not even looked for, in a folder the player may not search.
        step = Failure::finding;
        cause = reason::program_not_found;
    } else if (error == EACCES && exists && S_ISDIR(st.st_mode)) {
        cause = "it is a folder, not a program";
    } else if (error == EACCES) {
        cause = "it is not marked as a program that may be run";
    } else if (error == ENOEXEC) {
        cause = reason::cannot_run;
    } else {
        cause = platform_errno_text(error);
    }

    std::string where = program;
    const std::string cwd = platform_working_folder();
    if (program[0] != '/' && !cwd.empty())
        where = cwd + "/" + program.substr(program.compare(0, 2, "./") == 0 ? 2 : 0);
    return Failure{step, where, cause + " (" + where + ")"};
}

bool platform_start_program(char *command_line, Failure &failure) {
    // The player's system looks for a program started by name in the
    // launcher's own directory before the current one; do the same, and never
    // consult $PATH or a shell.
    std::string program;
    if (std::strchr(command_line, '/')) {
        program = command_line;
    } else {
        const std::string directory = own_directory();
        const std::string beside_launcher = directory + command_line;
        if (!directory.empty() && access(beside_launcher.c_str(), F_OK) == 0)
            program = beside_launcher;
        else
            program = std::string("./") + command_line;
    }

    // The environment as the launcher got it, not as its libraries left it.
    std::vector<char *> environment;
    if (environment_kept) {
        for (std::string &variable : start_environment)
            environment.push_back(&variable[0]);
        environment.push_back(nullptr);
    }

    // The game gets no descriptor of ours but the standard three: the
    // toolkit's wake-up pipe and the X connection must not leak into it.
    posix_spawn_file_actions_t actions;
    int rc = posix_spawn_file_actions_init(&actions);
    if (rc == 0) {
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        // SIGPIPE and SIGXFSZ as the launcher found them: only the launcher
        // ignores them.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setsigdefault(&attributes, &ignored_here);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        // The C library reports a program the system refuses to run (not
        // executable, no #! line, a folder) here, not in the child.
        char *argv[] = {command_line, nullptr};
        pid_t pid;
        rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv,
                         environment_kept ? environment.data() : environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    if (rc != 0)
        failure = start_failure(rc, program);
    return rc == 0;
}

// A working folder is opened by its path one folder at a time, so no path
// is too long for it.
bool platform_can_start_in(const std::string &, Failure &) { return true; }

// The dynamic loader looks in the system's folders and where the program's
// own run path says, never in the working folder.
void platform_load_libraries_from_system_only() {}
