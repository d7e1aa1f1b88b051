// A text in memory as an Allegro file, for Allegro's configuration reader
// and writer: the settings file's bytes are read and replaced by the
// platform layer through descriptors of its own, since Allegro would open
// the file by name, following whatever link another user had put there.
#pragma once

#include <string>

struct ALLEGRO_FILE;

// Opens text, which must outlive the handle, for reading from its start and
// writing from there on; close it with al_fclose. Null when Allegro cannot
// make the handle. A write that runs out of memory fails and sets the
// handle's error (al_ferror) to ENOMEM.
ALLEGRO_FILE *open_memory_file(std::string &text);
