// Through Allegro's core file interface: its own memory files live in an
// add-on library that every start of the launcher would load for this one
// use.

#include "settings/memory_file.h"

#include <allegro5/allegro.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace {

// State behind one handle. The text is borrowed from the caller, and position stays between 0 and
// its size, which the subtractions in memory_read and memory_write rely on.
struct MemoryFile {
    std::string *text;
    std::size_t position = 0;
    bool read_past_end = false;
    bool out_of_memory = false;
};

MemoryFile &memory_of(ALLEGRO_FILE *file) {
    return *static_cast<MemoryFile *>(al_get_file_userdata(file));
}

bool memory_close(ALLEGRO_FILE *file) {
    // Frees only this record; the text stays with the caller, holding whatever was written.
    delete &memory_of(file);
    return true;
}

size_t memory_read(ALLEGRO_FILE *file, void *buffer, size_t size) {
    MemoryFile &m = memory_of(file);
    const size_t n = std::min(size, m.text->size() - m.position);
    std::memcpy(buffer, m.text->data() + m.position, n);
    m.position += n;
    // Only a short read marks the end: with 10 bytes and position 8, asking for 2 leaves the flag
    // clear, asking for 4 returns 2 and sets it.
    if (n < size)
        m.read_past_end = true;
    return n;
}

size_t memory_write(ALLEGRO_FILE *file, const void *data, size_t size) {
    MemoryFile &m = memory_of(file);
    // No exception may cross Allegro's C code.
    try {
        // Overwrites what lies ahead and appends the rest: 4 bytes written at position 3 of a
        // 5-byte text replace 2 and make it 7 long. If this throws, text and position are
        // unchanged.
        m.text->replace(m.position, std::min(size, m.text->size() - m.position),
                        static_cast<const char *>(data), size);
    } catch (...) {
        m.out_of_memory = true;
        return 0;
    }
    m.position += size;
    return size;
}

bool memory_flush(ALLEGRO_FILE *) { return true; }

int64_t memory_tell(ALLEGRO_FILE *file) { return static_cast<int64_t>(memory_of(file).position); }

bool memory_seek(ALLEGRO_FILE *file, int64_t offset, int whence) {
    MemoryFile &m = memory_of(file);
    const int64_t size = static_cast<int64_t>(m.text->size());
    const int64_t base = whence == ALLEGRO_SEEK_CUR   ? static_cast<int64_t>(m.position)
                         : whence == ALLEGRO_SEEK_END ? size
                                                      : 0;
    // Compared by subtraction so that a huge offset cannot overflow base + offset. With size 10
    // and position 4, a relative seek accepts -4 to 6; the end itself is allowed, beyond it is
    // not.
    if (offset < -base || offset > size - base)
        return false;
    m.position = static_cast<std::size_t>(base + offset);
    m.read_past_end = false;
    return true;
}

bool memory_eof(ALLEGRO_FILE *file) { return memory_of(file).read_past_end; }

int memory_error(ALLEGRO_FILE *file) { return memory_of(file).out_of_memory ? ENOMEM : 0; }

const char *memory_error_message(ALLEGRO_FILE *) { return ""; }

void memory_clear_error(ALLEGRO_FILE *file) {
    MemoryFile &m = memory_of(file);
    m.read_past_end = false;
    m.out_of_memory = false;
}

off_t memory_size(ALLEGRO_FILE *file) { return static_cast<off_t>(memory_of(file).text->size()); }

// The entries are matched by position, so their order must stay that of Allegro's structure.
const ALLEGRO_FILE_INTERFACE memory_file = {
    nullptr, // never opened by name
    memory_close, memory_read, memory_write, memory_flush,         memory_tell,
    memory_seek,  memory_eof,  memory_error, memory_error_message, memory_clear_error,
    nullptr, // Allegro's own push-back buffer serves al_fungetc
    memory_size,
};

} // namespace

ALLEGRO_FILE *open_memory_file(std::string &text) {
    MemoryFile *memory = new (std::nothrow) MemoryFile{&text};
    if (!memory)
        return nullptr;
    ALLEGRO_FILE *file = al_create_file_handle(&memory_file, memory);
    // Without a handle memory_close will never run, so the record is freed here.
    if (!file)
        delete memory;
    return file;
}
