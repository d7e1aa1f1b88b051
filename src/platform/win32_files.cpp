// Files and folders on Windows: the settings folder made, config.ini read,
// and replaced without a moment in which it is missing.

#include "platform/files.h"

#include "platform/files_common.h"
#include "platform/win32.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <io.h>
#include <shlobj.h>
#include <string>

bool platform_file_exists(const char *name) { return _access(name, 0) == 0; }

char platform_path_separator() { return '\\'; }

static bool is_directory(const std::wstring &path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// How much of the path names a drive or a network share, which can't be
// created: "C:\", "\\server\share\", a leading "\", or nothing.
static std::size_t root_length(const std::wstring &path) {
    if (path.size() >= 2 && path[1] == L':')
        return path.size() > 2 && is_separator(path[2]) ? 3 : 2;
    if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
        std::size_t i = 2;
        for (int component = 0; component < 2; ++component) {
            while (i < path.size() && !is_separator(path[i]))
                ++i;
            if (i < path.size())
                ++i;
        }
        return i;
    }
    return !path.empty() && is_separator(path[0]) ? 1 : 0;
}

bool platform_make_directory(const char *path, Failure &failure) {
    std::wstring wide;
    if (!to_wide(path, wide)) {
        failure = {Failure::making, path, name_not_text};
        return false;
    }
    // One level at a time, as the system creates them. The new folders
    // inherit the permissions of the player's profile, which already keep
    // other accounts out.
    for (std::size_t start = root_length(wide); start < wide.size();) {
        std::size_t end = start;
        while (end < wide.size() && !is_separator(wide[end]))
            ++end;
        if (end > start) {
            std::wstring level = wide.substr(0, end);
            if (!is_directory(level) && !CreateDirectoryW(level.c_str(), nullptr) &&
                GetLastError() != ERROR_ALREADY_EXISTS) {
                failure = system_failure(Failure::making, to_utf8(level), GetLastError());
                return false;
            }
        }
        start = end + 1;
    }
    if (is_directory(wide))
        return true;
    failure = {Failure::making, path, reason::does_not_exist};
    return false;
}

std::string platform_settings_base_folder(Failure &unreachable) {
    // As Allegro asks for it, but also when it is not there: Allegro then
    // gets nothing.
    wchar_t folder[MAX_PATH];
    if (SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_DONT_VERIFY, nullptr,
                         SHGFP_TYPE_CURRENT, folder) != S_OK)
        return std::string();
    const DWORD attributes = GetFileAttributesW(folder);
    const std::string utf8 = to_utf8(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        unreachable = system_failure(Failure::entering, utf8, GetLastError());
    else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        unreachable = {Failure::entering, utf8, "it is not a folder"};
    return utf8;
}

// The text as a text-mode writer puts it on the disk here, every line end
// a CR LF: what the game and Windows editors expect.
static std::string with_crlf_line_ends(const std::string &text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// How long reading or replacing a file keeps trying while another program
// has it open: a virus scanner, a sync tool or a backup mostly lets go
// within a moment, and build tools and editors wait as long for them.
static const ULONGLONG patience_ms = 2000;

static bool in_use(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// Whether another program has the file at path open. Windows refuses to
// replace a file that is open without leave to delete it as a denied
// access, the same error as a real lack of permission; only an attempt to
// open the file for oneself alone tells the two apart.
static bool open_elsewhere(const std::wstring &path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

// Puts the complete new file in place of target. An old file is replaced
// with ReplaceFileW, which keeps what the player or Windows set on it: its
// security descriptor (who may read or change it), its attributes (hidden,
// not indexed) and its creation time; MoveFileExW would give the new file
// the folder's defaults instead. The old file goes to backup's name on the
// way, so that a replace that stops half-way can put it back; it is removed
// once the new one is in place (a program holding it open with leave to
// delete it keeps its name until it lets go). A first file is moved into
// place, and returns only once the change is on the disk. False with
// GetLastError() telling why, target then as it was, unless stranded: the
// old file could not be put back, and is under backup's name.
static bool put_in_place(const std::wstring &replacement, const std::wstring &target,
                         const std::wstring *backup, bool &stranded) {
    stranded = false;
    if (!backup)
        return MoveFileExW(replacement.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    // A descriptor or attributes the player may not set (on a network share)
    // do not stop the save.
    if (ReplaceFileW(target.c_str(), replacement.c_str(), backup->c_str(),
                     REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                     nullptr)) {
        DeleteFileW(backup->c_str());
        return true;
    }
    const DWORD error = GetLastError();
    // The old file went to the backup's name, and the new one could not
    // take its place: the old one goes back.
    if (GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES &&
        GetFileAttributesW(backup->c_str()) != INVALID_FILE_ATTRIBUTES)
        stranded = !MoveFileExW(backup->c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    SetLastError(error);
    return false;
}

// Links to files need an administrator's rights on Windows and are unheard
// of for settings, and the player's profile folder already keeps other
// accounts out: the path is taken as it stands.
bool platform_replace_file(const char *path, const std::string &contents, Failure &failure) {
    std::wstring target;
    if (!to_wide(path, target)) {
        failure = {Failure::replacing, std::string(), name_not_text};
        return false;
    }
    // A file marked read-only is one the player wants kept as it is.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        failure = {Failure::replacing, std::string(), reason::is_a_folder};
        return false;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        failure = {Failure::replacing, std::string(), reason::read_only};
        return false;
    }

    const std::string utf8_path = path;
    const std::string::size_type separator = utf8_path.find_last_of("\\/");
    const std::string folder =
        separator == std::string::npos ? "." : utf8_path.substr(0, separator + 1);
    const std::string name =
        separator == std::string::npos ? utf8_path : utf8_path.substr(separator + 1);
    remove_abandoned_temporaries(folder, name);

    // Made here and now: a name that is taken, whatever it is, is not used.
    std::wstring temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 10 && file == INVALID_HANDLE_VALUE &&
                          (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS);
         ++attempt) {
        if (!to_wide(
                (utf8_path.substr(0, utf8_path.size() - name.size()) + temporary_name_for(name))
                    .c_str(),
                temporary))
            break;
        file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        error = GetLastError();
    }
    if (file == INVALID_HANDLE_VALUE) {
        failure = system_failure(Failure::creating, std::string(), error);
        return false;
    }
    const auto fail = [&](Failure::Step step, DWORD code) {
        failure = system_failure(step, std::string(), code);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        DeleteFileW(temporary.c_str());
        return false;
    };

    const std::string text = with_crlf_line_ends(contents);
    DWORD written = 0;
    if (!WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
        return fail(Failure::writing, GetLastError());
    if (written != text.size())
        return fail(Failure::writing, ERROR_DISK_FULL);
    // The new text must be on the disk before the name points at it, or a
    // crash could leave an empty file under the old name.
    if (!FlushFileBuffers(file))
        return fail(Failure::writing, GetLastError());
    CloseHandle(file);
    file = INVALID_HANDLE_VALUE;

    // A program that has either file open (a virus scanner looking at the
    // new one, a sync tool or a backup reading the old one) is waited out
    // for a moment before the player is told.
    // The old file's name on the way is no temporary's (".old", not
    // ".tmp"): were it ever left, it would hold the player's settings, and
    // nothing tidies it away.
    const bool existed = attributes != INVALID_FILE_ATTRIBUTES;
    std::string backup_name = temporary_name_for(name);
    backup_name.replace(backup_name.size() - 4, 4, ".old");
    const std::string backup_path =
        utf8_path.substr(0, utf8_path.size() - name.size()) + backup_name;
    std::wstring backup;
    if (existed && !to_wide(backup_path.c_str(), backup))
        return fail(Failure::replacing, ERROR_INVALID_NAME);
    const ULONGLONG give_up = GetTickCount64() + patience_ms;
    for (;;) {
        bool stranded = false;
        if (put_in_place(temporary, target, existed ? &backup : nullptr, stranded))
            return true;
        const DWORD error = GetLastError();
        if (stranded) {
            fail(Failure::replacing, error);
            failure.why += "; the settings it held are now in " + backup_path;
            return false;
        }
        const bool held =
            in_use(error) ||
            ((error == ERROR_ACCESS_DENIED || error == ERROR_UNABLE_TO_REMOVE_REPLACED) &&
             (open_elsewhere(target) || open_elsewhere(temporary)));
        if (!held || GetTickCount64() >= give_up)
            return fail(Failure::replacing, held ? ERROR_SHARING_VIOLATION : error);
        Sleep(50);
    }
}

// Windows lets a folder be looked into, or not, as a whole with the files in
// it, and its links to folders are made by administrators: when reading
// fails, it is the file that could not be read.
static Status read_file(const char *path, std::size_t limit, std::string &contents,
                        std::string &why) {
    std::wstring wide;
    if (!to_wide(path, wide)) {
        why = name_not_text;
        return Status::failed;
    }
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return Status::not_found;
        why = error_text(error);
        return Status::failed;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        why = reason::is_a_folder;
        return Status::failed;
    }
    // A program that lets nobody else read the file is waited out for a
    // moment, as when replacing it.
    const ULONGLONG give_up = GetTickCount64() + patience_ms;
    HANDLE file;
    while ((file = CreateFileW(
                wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) == INVALID_HANDLE_VALUE &&
           in_use(GetLastError()) && GetTickCount64() < give_up)
        Sleep(50);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return Status::not_found;
        why = error == ERROR_ACCESS_DENIED ? reason::may_not_read : error_text(error);
        return Status::failed;
    }
    Status result = Status::failed;
    LARGE_INTEGER size;
    if (GetFileType(file) != FILE_TYPE_DISK)
        why = reason::not_a_plain_file;
    else if (!GetFileSizeEx(file, &size))
        why = error_text(GetLastError());
    else
        result = read_whole_file(
            static_cast<std::size_t>(std::min<unsigned long long>(size.QuadPart, limit + 1ULL)),
            limit, contents, why, [&](char *buffer, std::size_t room) -> long long {
                DWORD n = 0;
                if (!ReadFile(file, buffer, static_cast<DWORD>(room), &n, nullptr)) {
                    why = error_text(GetLastError());
                    return -1;
                }
                return n;
            });
    CloseHandle(file);
    return result;
}

Status platform_read_file(const char *path, std::size_t limit, std::string &contents,
                          Failure &failure) {
    std::string why;
    const Status status = read_file(path, limit, contents, why);
    if (status == Status::failed)
        failure = {Failure::reading, std::string(), why};
    return status;
}
