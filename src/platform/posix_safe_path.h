// The way from the root to the settings, walked so that no other user of the
// machine can turn it elsewhere. Shared by the POSIX platform files only.
#pragma once

#include "platform/failure.h"
#include "platform/posix_trust.h"

#include <string>
#include <sys/acl.h>
#include <sys/stat.h>

namespace safe_path {

// Closes what it holds when it goes.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() { reset(); }
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);

  private:
    int fd_;
};

// The access list of the entry name in folder ("." for folder itself). Read
// through /proc from a descriptor that only names the entry, so that a
// folder or file the player may not read still gives its list; without
// /proc, through one that reads it. list is the caller's to acl_free when
// okay; not_found: the file system keeps no access lists, and the mode is
// all there is; failed: there may be one, but it cannot be read.
Status access_list(int folder, const std::string &name, acl_t &list);

// Where a path leads once the links on the way are followed.
struct Place {
    Descriptor folder;         // held open: everything after works relative to it
    std::string folder_path;   // as the links led, for the player and for tidying up
    std::string name;          // the last name in it; empty when the path names a folder
    bool through_link = false; // that name was a link
    bool exists = false;
    struct stat st {}; // the entry's, when it exists
};

enum class Walk {
    to_file,       // the last name is a file, or nothing yet
    making_folders // every name is a folder; those missing are made, private to the player
};

// Goes from the root to what path names, one entry at a time, following
// links as the system would, and stops at the first entry that another user
// could change (others_could_change, posix_trust.h). Each folder is opened relative to the
// one before, so what was checked is what is used.
bool walk(const char *path, Walk how, Place &place, Failure &failure);

std::string joined(const std::string &folder, const std::string &name);

extern const char *const changed_meanwhile;

} // namespace safe_path
