// Runs the config.ini round trip on every file named on the command line,
// or found in a directory named there, without libFuzzer: the corpus becomes
// a regression test for any compiler and either system. Exits non-zero when
// there is nothing to run; a broken rule aborts.
//
//   config_corpus_replay [--saved DIR] FILE-OR-DIRECTORY...
//
// With --saved, what each input left as config.ini (the launcher's save of
// it) is kept in DIR under the input's name, to be compared with what the
// other system's launcher saves.

#include "settings/config_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace fs = std::filesystem;

static bool read_bytes(const fs::path &path, std::string &bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

int main(int argc, char **argv) {
    std::vector<fs::path> inputs;
    fs::path saved_dir;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--saved") == 0 && i + 1 < argc) {
            saved_dir = fs::u8path(argv[++i]);
        } else if (fs::is_directory(fs::u8path(argv[i]))) {
            for (const auto &entry : fs::directory_iterator(fs::u8path(argv[i])))
                if (entry.is_regular_file())
                    inputs.push_back(entry.path());
        } else {
            inputs.push_back(fs::u8path(argv[i]));
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "usage: %s [--saved DIR] FILE-OR-DIRECTORY...\n", argv[0]);
        return 2;
    }

    LLVMFuzzerInitialize(&argc, &argv);
    for (const fs::path &input : inputs) {
        const std::string name = input.u8string();
        std::string bytes;
        if (!read_bytes(input, bytes)) {
            std::fprintf(stderr, "cannot read %s\n", name.c_str());
            return 1;
        }
        std::fprintf(stderr, "%s (%zu bytes)\n", name.c_str(), bytes.size());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
        if (!saved_dir.empty()) {
            std::string saved;
            if (!read_bytes(fs::u8path(config_file_path()), saved)) {
                std::fprintf(stderr, "cannot read the saved config.ini\n");
                return 1;
            }
            std::ofstream(saved_dir / input.filename(), std::ios::binary) << saved;
        }
    }
    std::printf("%zu inputs round-tripped\n", inputs.size());
    return 0;
}
