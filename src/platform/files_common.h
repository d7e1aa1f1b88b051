// What both systems' files and folders share; callers use files.h.
#pragma once

#include "platform/failure.h"
#include "platform/reasons.h"

#include <cstddef>
#include <functional>
#include <string>

// Reads an open plain file said to hold size bytes into contents, never more
// than one byte over limit: that byte tells a file that grew meanwhile.
// read_some reads into the buffer it is given and returns how much it read,
// 0 at the end, or -1 with the reason in why. okay, or failed with why.
Status read_whole_file(std::size_t size, std::size_t limit, std::string &contents, std::string &why,
                       const std::function<long long(char *, std::size_t)> &read_some);

// A name for the new file that replaces the one called target_name, for the
// same folder. No other save, in this run or a launcher running at the same
// moment, picks it as well.
std::string temporary_name_for(const std::string &target_name);

// Removes from folder what saves killed between creating their new file and
// putting it in place left behind, once nothing can still be writing it: the
// plain files named as temporary_name_for names them for target_name and
// untouched for an hour. Anything else stays.
void remove_abandoned_temporaries(const std::string &folder, const std::string &target_name);
