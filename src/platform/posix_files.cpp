// Files and folders on Linux: the settings folder made, config.ini read, and
// replaced so that no other user can turn the save elsewhere. The walk and
// the rule it follows are in posix_safe_path.cpp.

#include "platform/files.h"

#include "platform/files_common.h"
#include "platform/posix_safe_path.h"

#include <acl/libacl.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

using safe_path::access_list;
using safe_path::Descriptor;
using safe_path::Place;

bool platform_file_exists(const char *name) { return access(name, F_OK) == 0; }

char platform_path_separator() { return '/'; }

// The settings folder is under XDG_CONFIG_HOME, or the home folder; when
// Allegro finds neither, there is no folder to name.
std::string platform_settings_base_folder(Failure &) { return std::string(); }

bool platform_make_directory(const char *path, Failure &failure) {
    Place place;
    return safe_path::walk(path, safe_path::Walk::making_folders, place, failure);
}

// False when the existing file must not be replaced, with why. A file the
// player has taken every write permission from is one they want kept as it
// is; root passes every permission test, so the mode is asked first.
static bool may_replace(const Place &place, std::string &why) {
    if (S_ISDIR(place.st.st_mode))
        why = reason::is_a_folder;
    // A device or a pipe behind the name is never swapped for a file.
    else if (!S_ISREG(place.st.st_mode))
        why = reason::not_a_plain_file;
    else if ((place.st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        why = reason::read_only;
    else if (faccessat(place.folder.get(), place.name.c_str(), W_OK, AT_EACCESS) != 0)
        why = errno == EACCES ? "you are not allowed to change it" : platform_errno_text(errno);
    return why.empty();
}

static bool same_file(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

static bool write_all(int fd, const std::string &contents) {
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

namespace {

// Nothing for the file's owning group in list, leaving every other entry.
void drop_owning_group(acl_t list) {
    acl_entry_t entry;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(list, which, &entry) == 1;
         which = ACL_NEXT_ENTRY) {
        acl_tag_t tag;
        acl_permset_t permissions;
        if (acl_get_tag_type(entry, &tag) == 0 && tag == ACL_GROUP_OBJ &&
            acl_get_permset(entry, &permissions) == 0) {
            acl_clear_perms(permissions);
            acl_set_permset(entry, permissions);
        }
    }
}

// Gives the new file fd the old file's owner, group, mode and access list,
// as far as the player may: only root may give a file away, and only a
// group the player is in can be kept. A group that cannot be kept gets
// nothing, so that nobody gains access the old file did not give them; the
// old file's group permissions are never handed to the player's own group.
bool take_permissions(int fd, const Place &place) {
    // Owner and group first: changing them can clear the set-ID bits, which
    // the mode then puts back.
    const bool group_kept = fchown(fd, place.st.st_uid, place.st.st_gid) == 0 ||
                            fchown(fd, static_cast<uid_t>(-1), place.st.st_gid) == 0;
    mode_t mode = place.st.st_mode & 07777;
    if (!group_kept)
        mode &= ~S_IRWXG;

    acl_t list = nullptr;
    const Status read = access_list(place.folder.get(), place.name, list);
    // With a list unknown, the mode's group bits may be its mask, not what
    // the owning group may do.
    if (read == Status::failed)
        mode &= ~S_IRWXG;
    if (fchmod(fd, mode) != 0)
        return false;
    if (read != Status::okay)
        return true;
    if (!group_kept)
        drop_owning_group(list);
    // The new file's list is the old one's, not what the folder's default
    // list gave it.
    const bool listed = acl_set_fd(fd, list) == 0;
    acl_free(list);
    return listed || fchmod(fd, mode & ~S_IRWXG) == 0;
}

} // namespace

bool platform_replace_file(const char *path, const std::string &contents, Failure &failure) {
    Place place;
    if (!safe_path::walk(path, safe_path::Walk::to_file, place, failure))
        return false;
    const int folder = place.folder.get();
    const std::string file_path = safe_path::joined(place.folder_path, place.name);
    const std::string folder_named = place.through_link ? place.folder_path : std::string();
    const std::string file_named = place.through_link ? file_path : std::string();
    std::string refused;
    if (place.exists && !may_replace(place, refused)) {
        failure = {Failure::replacing, file_named, refused};
        return false;
    }
    remove_abandoned_temporaries(place.folder_path, place.name);

    // Made here and now, never through a link. In place of a file, only the
    // player's until it has the old one's permissions; a first file gets
    // what the system gives any new file (the umask, or the folder's
    // default access list).
    std::string temporary;
    Descriptor file;
    for (int attempt = 0; attempt < 10 && file.get() < 0; ++attempt) {
        temporary = temporary_name_for(place.name);
        file.reset(openat(folder, temporary.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                          place.exists ? 0600 : 0666));
        if (file.get() < 0 && errno != EEXIST)
            break;
    }
    if (file.get() < 0) {
        failure = errno_failure(Failure::creating, folder_named, errno);
        return false;
    }
    const auto fail = [&](Failure::Step step, const std::string &what, const std::string &why) {
        failure = {step, what, why};
        unlinkat(folder, temporary.c_str(), 0);
        return false;
    };

    if (!write_all(file.get(), contents))
        return fail(Failure::writing, std::string(), platform_errno_text(errno));
    if (place.exists && !take_permissions(file.get(), place))
        return fail(Failure::replacing, file_named, platform_errno_text(errno));
    // The new text must be on the disk before the name points at it, or a
    // crash could leave an empty file under the old name.
    if (fsync(file.get()) != 0)
        return fail(Failure::writing, std::string(), platform_errno_text(errno));

    // Only the player and root can change this folder, but the name must
    // still hold the file written, and the file replaced must be the one
    // checked.
    struct stat written;
    struct stat named;
    struct stat now;
    const bool still_there = fstat(file.get(), &written) == 0 &&
                             fstatat(folder, temporary.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                             same_file(written, named);
    const int found = fstatat(folder, place.name.c_str(), &now, AT_SYMLINK_NOFOLLOW);
    const bool unchanged =
        place.exists ? found == 0 && same_file(now, place.st) : found != 0 && errno == ENOENT;
    if (!still_there || !unchanged)
        return fail(Failure::replacing, file_named, safe_path::changed_meanwhile);
    file.reset();

    // Where there was no file, nothing that appeared since is replaced.
    int renamed = place.exists ? renameat(folder, temporary.c_str(), folder, place.name.c_str())
                               : renameat2(folder, temporary.c_str(), folder, place.name.c_str(),
                                           RENAME_NOREPLACE);
    if (renamed != 0 && !place.exists && (errno == EINVAL || errno == ENOSYS))
        renamed = renameat(folder, temporary.c_str(), folder, place.name.c_str());
    if (renamed != 0) {
        const int error = errno;
        return fail(Failure::replacing, file_named,
                    error == EBUSY    ? "another file is mounted over it"
                    : error == EEXIST ? safe_path::changed_meanwhile
                                      : platform_errno_text(error));
    }

    // The new name too must be on the disk.
    Descriptor readable(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (readable.get() >= 0)
        fsync(readable.get());
    return true;
}

static Status read_file(const char *path, std::size_t limit, std::string &contents,
                        std::string &why) {
    // Not blocking: opening a pipe for reading would wait for a writer.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // A folder of the path that is a file means nothing is there either,
        // and nothing can be under a name too long for the system.
        if (error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG)
            return Status::not_found;
        why = error == EACCES ? reason::may_not_read : platform_errno_text(error);
        return Status::failed;
    }
    struct stat st;
    Status result = Status::failed;
    if (fstat(fd, &st) != 0)
        why = platform_errno_text(errno);
    else if (!S_ISREG(st.st_mode))
        why = S_ISDIR(st.st_mode) ? reason::is_a_folder : reason::not_a_plain_file;
    else
        result = read_whole_file(
            static_cast<std::size_t>(std::min<unsigned long long>(st.st_size, limit + 1ULL)), limit,
            contents, why, [&](char *buffer, std::size_t room) -> long long {
                ssize_t n;
                do
                    n = read(fd, buffer, room);
                while (n < 0 && errno == EINTR);
                if (n < 0)
                    why = platform_errno_text(errno);
                return n;
            });
    close(fd);
    return result;
}

// When the file at path could not be read: the folder on the way to it that
// could not be looked into, or that leads round in a circle, with the reason
// in why. Empty when the file itself was the trouble.
static std::string blocked_folder(const char *path, std::string &why) {
    const std::string full = path;
    const std::string::size_type last = full.rfind('/');
    if (last == std::string::npos)
        return std::string();
    // From the root down: the first folder that stops the way is the one
    // to name.
    for (std::string::size_type end = full.find('/', 1);; end = full.find('/', end + 1)) {
        end = std::min(end, last);
        std::string folder = end == 0 ? "/" : full.substr(0, end);
        struct stat st;
        if (stat(folder.c_str(), &st) != 0) {
            if (errno != ELOOP)
                return std::string();
            why = platform_errno_text(ELOOP);
            return folder;
        }
        if (S_ISDIR(st.st_mode) && faccessat(AT_FDCWD, folder.c_str(), X_OK, AT_EACCESS) != 0 &&
            errno == EACCES) {
            why = reason::may_not_look_into;
            return folder;
        }
        if (end == last)
            return std::string();
    }
}

Status platform_read_file(const char *path, std::size_t limit, std::string &contents,
                          Failure &failure) {
    std::string why;
    const Status status = read_file(path, limit, contents, why);
    if (status != Status::failed)
        return status;
    std::string folder_why;
    const std::string folder = blocked_folder(path, folder_why);
    failure = folder.empty() ? Failure{Failure::reading, std::string(), why}
                             : Failure{Failure::reading, folder, folder_why};
    return status;
}
