// Numbers in settings files, read the same way on every system.
#pragma once

// As atoi reads it, but a number beyond the 32-bit range takes the nearest
// limit instead of being undefined.
int to_int(const char *text);

// A number as the game reads it on Windows, where it runs: the old C
// runtime's atof. Blanks first, then an optional sign, digits with at most
// one decimal point, and an exponent after e, E, d or D; the first character
// that does not fit ends it, and text without a digit reads as 0. Newer
// runtimes (Linux's, and Windows' own since 2015) also read "nan", "inf" and
// hexadecimal numbers ("0x1p-3"), which that one reads as 0: here they read
// as 0 on every system, so that a file gives the same settings wherever the
// launcher runs, and the game reads back what the launcher read. A number
// beyond a double's range reads as the largest double of its sign, or as a
// zero of its sign when too small: the old runtime's infinity would be
// written back as "inf", which it then reads as 0.
double decimal_number(const char *text);

// A decimal number narrowed to float; beyond float's range it takes the
// nearest limit, since narrowing it would be undefined.
float to_float(const char *text);
