// What every fuzz target shares: the input as a file on disk, for the readers
// that take a path, and a check that stops the run with a message.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

// A folder of this process's own, made once: in memory where the system has
// such a folder (the savers sync every file, which on a disk holds a run to a
// few inputs a second), else under the temporary folder.
inline const std::string& scratchFolder() {
    static const std::string folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string parent = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : base && *base ? base : "/tmp";
        std::string path = parent + "/ts_fuzz_XXXXXX";
        if (::mkdtemp(path.data()) == nullptr) std::abort();
        return path;
    }();
    // Removed when the run ends.
    static const struct Remover {
        ~Remover() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } remover;
    return folder;
}

// Writes the bytes to `name` in the scratch folder and returns its path.
inline std::string asFile(const char* name, const uint8_t* data, size_t size) {
    const std::string path = scratchFolder() + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
    return path;
}

// The input as a stream read from memory.
inline std::FILE* asStream(const uint8_t* data, size_t size) {
    static const char empty = 0;
    std::FILE* file = ::fmemopen(size ? const_cast<uint8_t*>(data) : (uint8_t*)&empty, size ? size : 1, "rb");
    if (file == nullptr) std::abort();
    if (size == 0) std::fgetc(file);  // an empty stream
    return file;
}

#define FUZZ_CHECK(condition)                                                                 \
    do {                                                                                      \
        if (!(condition)) {                                                                   \
            std::fprintf(stderr, "fuzz: %s:%d: fallo %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                     \
        }                                                                                     \
    } while (0)

}  // namespace fuzz
