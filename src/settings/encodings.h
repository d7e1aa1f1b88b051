// The encodings a settings file may come in.
#pragma once

#include <string>

// Allegro reads UTF-8 without a byte-order mark: with one, the first line
// would not be the section it names. Windows editors put one in front, or
// save as UTF-16 (with or without the mark) or, rarely, as UTF-32.
// Anything else is taken as UTF-8 already. What UTF-8 cannot carry (half a
// surrogate pair, a code point beyond U+10FFFF, a last odd byte) becomes
// U+FFFD.
std::string as_utf8(const std::string &bytes);
