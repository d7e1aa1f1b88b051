// What every system's half of the platform layer shares; callers use
// platform.h only.
#pragma once

#include "platform/platform.h"

#include <cstddef>
#include <functional>
#include <string>

// Reads an open plain file said to hold size bytes into contents, never more
// than one byte over limit: that byte tells a file that grew meanwhile.
// read_some reads into the buffer it is given and returns how much it read,
// 0 at the end, or -1 with the reason in why.
FileRead read_whole_file(std::size_t size, std::size_t limit, std::string &contents,
                         std::string &why,
                         const std::function<long long(char *, std::size_t)> &read_some);
