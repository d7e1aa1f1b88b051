// What both systems' files and folders share: reading a whole file, and
// the new file's name and its tidying up.

#include "platform/files_common.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

// Why a file larger than limit bytes is not read, in plain words.
static std::string too_large_text(std::size_t limit) {
    const std::string size = limit % (std::size_t{1} << 20) == 0
                                 ? std::to_string(limit >> 20) + " MiB"
                             : limit % 1024 == 0 ? std::to_string(limit >> 10) + " KiB"
                                                 : std::to_string(limit) + " bytes";
    return "it is larger than " + size;
}

Status read_whole_file(std::size_t size, std::size_t limit, std::string &contents, std::string &why,
                       const std::function<long long(char *, std::size_t)> &read_some) {
    if (size > limit) {
        why = too_large_text(limit);
        return Status::failed;
    }
    // Room for the file as it is and a byte more.
    contents.resize(size + 1);
    std::size_t got = 0;
    for (;;) {
        if (got == contents.size()) {
            if (got > limit)
                break;
            contents.resize(std::min(2 * got, limit + 1));
        }
        const long long n = read_some(&contents[got], contents.size() - got);
        if (n < 0) {
            contents.clear();
            return Status::failed;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    contents.resize(got);
    if (got > limit) {
        contents.clear();
        why = too_large_text(limit);
        return Status::failed;
    }
    return Status::okay;
}

std::string temporary_name_for(const std::string &target_name) {
    // The clock, a counter and an address that differs between processes.
    static unsigned long long saves = 0;
    const unsigned long long now = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    const unsigned long long here =
        static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&saves));
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%llx.%llx.%llx.tmp", now, here & 0xFFFFFFFFull, ++saves);
    return target_name + suffix;
}

// A save writes a few hundred bytes and renames them within milliseconds,
// even to a slow network folder, so a temporary untouched for an hour
// belongs to no save in progress. Should one ever still be in use (a
// launcher suspended mid-save for longer), only that save fails, and says
// so: the old file is never at risk.
constexpr std::chrono::hours abandoned_after(1);

// True for the names temporary_name_for gives: target's name, three groups
// of hexadecimal digits and ".tmp", each after a dot.
static bool is_temporary_of(const std::string &name, const std::string &target_name) {
    const std::string suffix = ".tmp";
    if (name.size() <= target_name.size() + suffix.size() ||
        name.compare(0, target_name.size(), target_name) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string middle = name.substr(target_name.size(), name.size() - target_name.size() -
                                                                   suffix.size()); // ".a.b.c"
    int groups = 0;
    for (std::size_t i = 0; i < middle.size();) {
        if (middle[i] != '.')
            return false;
        const std::size_t start = ++i;
        while (i < middle.size() && std::isxdigit(static_cast<unsigned char>(middle[i])))
            ++i;
        if (i == start)
            return false;
        ++groups;
    }
    return groups == 3;
}

void remove_abandoned_temporaries(const std::string &folder, const std::string &target_name) {
    namespace fs = std::filesystem;
    const auto now = fs::file_time_type::clock::now();
    std::error_code error;
    for (fs::directory_iterator entry(fs::u8path(folder), error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code ignored;
        // Only plain files: a folder or link of that name is no temporary of
        // ours.
        if (!is_temporary_of(entry->path().filename().u8string(), target_name) ||
            entry->symlink_status(ignored).type() != fs::file_type::regular)
            continue;
        const auto modified = entry->last_write_time(ignored);
        if (!ignored && now - modified > abandoned_after)
            fs::remove(entry->path(), ignored);
    }
}
