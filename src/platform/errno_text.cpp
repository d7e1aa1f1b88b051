// The C runtime's error numbers in words a player understands. Shared by
// every system: the C runtime and Allegro's file functions report through
// errno on all of them.

#include "platform/platform.h"

#include <cerrno>
#include <cstring>

std::string platform_errno_text(int error) {
    switch (error) {
    case ENOENT:
        return "it does not exist";
    case ENOTDIR:
        return "a file stands where a folder should be";
    case EACCES:
    case EPERM:
        return "you do not have permission";
    case EROFS:
        return "the disk is read-only";
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return "the disk is full";
    case EFBIG:
        return "the file would be too large";
    case EISDIR:
        return "it is a folder, not a file";
    case EMFILE:
    case ENFILE:
        return "too many files are open";
    case ELOOP:
        return "it is a symbolic link that leads round in a circle";
    case ENAMETOOLONG:
        return "its name is too long";
    case EIO:
        return "the disk reported an error";
    default:
        return std::strerror(error);
    }
}

std::string platform_too_large_text(std::size_t limit) {
    const std::string size = limit % (std::size_t{1} << 20) == 0
                                 ? std::to_string(limit >> 20) + " MiB"
                             : limit % 1024 == 0 ? std::to_string(limit >> 10) + " KiB"
                                                 : std::to_string(limit) + " bytes";
    return "it is larger than " + size;
}
