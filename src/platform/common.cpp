// The parts of the platform layer that every system shares.

#include "platform/common.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

// The C runtime and Allegro's file functions report through errno on every
// system.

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
    // Not every system defines this code; where it exists, a used-up quota reads as a full disk.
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
    // The largest unit that divides limit exactly is chosen, so the figure is never rounded: 2048
    // gives "2 KiB", 1536 gives "1536 bytes".
    const std::string size = limit % (std::size_t{1} << 20) == 0
                                 ? std::to_string(limit >> 20) + " MiB"
                             : limit % 1024 == 0 ? std::to_string(limit >> 10) + " KiB"
                                                 : std::to_string(limit) + " bytes";
    return "it is larger than " + size;
}

FileRead read_whole_file(std::size_t size, std::size_t limit, std::string &contents,
                         std::string &why,
                         const std::function<long long(char *, std::size_t)> &read_some) {
    // Refuses before allocating anything; size is only what the caller was told, so the count is
    // tested again after reading.
    if (size > limit) {
        why = platform_too_large_text(limit);
        return FileRead::failed;
    }
    // Room for the file as it is and a byte more.
    contents.resize(size + 1);
    std::size_t got = 0;
    for (;;) {
        // The spare byte lets a file of the expected size reach the read that returns 0 without
        // the buffer growing.
        if (got == contents.size()) {
            if (got > limit)
                break;
            // Here got is at least 1 and at most limit, so the buffer always grows: with size 4
            // and limit 10 it goes 5, 10, 11.
            contents.resize(std::min(2 * got, limit + 1));
        }
        const long long n = read_some(&contents[got], contents.size() - got);
        // The reason is already in why, set by read_some; a partial read is not handed back.
        if (n < 0) {
            contents.clear();
            return FileRead::failed;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    // Cuts off the unused tail, so a file that shrank leaves no padding zeros.
    contents.resize(got);
    if (got > limit) {
        contents.clear();
        why = platform_too_large_text(limit);
        return FileRead::failed;
    }
    return FileRead::done;
}
