// The failure type's constructor from errno, which every system has.

#include "platform/failure.h"

#include "platform/reasons.h"

#include <cerrno>
#include <cstring>

// Turns an errno value into a Failure: errno_failure keeps the step and what it is given and takes
// why from platform_errno_text, so ENOSPC yields the disk-full reason.
std::string platform_errno_text(int error) {
    switch (error) {
    case ENOENT:
        return reason::does_not_exist;
    case ENOTDIR:
        return "a file stands where a folder should be";
    case EACCES:
    case EPERM:
        return reason::no_permission;
    case EROFS:
        return reason::disk_read_only;
    case ENOSPC:
#ifdef EDQUOT
    // Guarded because not every C runtime defines EDQUOT.
    case EDQUOT:
#endif
        return reason::disk_full;
    case EFBIG:
        return "the file would be larger than this system allows";
    case EISDIR:
        return reason::is_a_folder;
    case EMFILE:
    case ENFILE:
        return "too many files are open";
    case ELOOP:
        return "it is a symbolic link that leads round in a circle";
    case ENAMETOOLONG:
        return "its name is too long";
    case EIO:
        return "the disk reported an error";
    // The copy into the returned string matters, as a later strerror call may overwrite its
    // buffer.
    default:
        return std::strerror(error);
    }
}

// With step none, failed() stays false even though why is filled.
Failure errno_failure(Failure::Step step, const std::string &what, int error) {
    return Failure{step, what, platform_errno_text(error)};
}
