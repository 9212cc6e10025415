// Plain "key=value" text files: a line reader that never trusts the file (any
// length, any byte) and a writer that replaces a file atomically, through a
// temporary file beside it renamed over the old one, so a crash or a full disk
// during a save leaves the previous file whole.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// Reads a text file one line at a time. Lines longer than the limit are
// reported as overlong (their text cut) instead of growing a buffer.
class LineReader {
public:
    LineReader(std::FILE* file, size_t maxLineLength);
    // The next line without its "\n"; false at the end of the file.
    bool next(std::string_view& line, bool& overlong);

private:
    std::FILE* file_ = nullptr;
    size_t maxLineLength_ = 0;
    std::string line_;
};

// A whole word of decimal digits whose number fits 64 bits; false (value
// untouched) for anything else: a sign, a space, an empty word, an overflow.
bool parseDecimalWord(std::string_view word, uint64_t& value);

// One "key=value" line in the option and counter formats: white space before
// the key is skipped, the key runs up to the first "=" (1 .. maxKeyLength
// bytes), the value is a finite number (text after it is ignored). False for
// any other line.
bool parseKeyValueLine(std::string_view line, size_t maxKeyLength, std::string_view& key, double& value);

// Reads every well-formed "key=value" line of a file in order and hands it to
// visit; damaged lines (too long, no key, no finite number) are skipped and the
// lines after them still count. False when the file cannot be opened.
template <typename Visit>
void readKeyValueLines(std::FILE* file, size_t maxLineLength, size_t maxKeyLength, Visit&& visit) {
    LineReader reader(file, maxLineLength);
    std::string_view line;
    bool overlong = false;
    while (reader.next(line, overlong)) {
        std::string_view key;
        double value = 0.0;
        if (overlong || !parseKeyValueLine(line, maxKeyLength, key, value)) continue;
        visit(key, value);
    }
}

template <typename Visit>
bool readKeyValueFile(const std::string& path, size_t maxLineLength, size_t maxKeyLength, Visit&& visit) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) return false;
    readKeyValueLines(file, maxLineLength, maxKeyLength, visit);
    std::fclose(file);
    return true;
}

// Writes a file whole or not at all. The temporary file is "<path>.tmp": a
// stale one (a crash mid-save) or anything planted there, a link included, is
// removed first, and the new one is created exclusively and never through a
// link, so a save writes only into a file it made itself.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::string path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Opens the temporary file; false when it cannot be created.
    bool open();
    std::FILE* stream() { return file_; }
    // Flushes, syncs and renames the temporary over the target; on any error
    // the temporary is removed, the target is untouched and false returned.
    bool commit();

private:
    void discard();

    std::string path_;
    std::string tempPath_;
    std::FILE* file_ = nullptr;
};
