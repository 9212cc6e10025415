// Line reading, "key=value" parsing and atomic file replacement.
#include "app/text_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>

// ---------------------------------------------------------------------------
// LineReader
// ---------------------------------------------------------------------------
LineReader::LineReader(std::FILE* file, size_t maxLineLength) : file_(file), maxLineLength_(maxLineLength) {
    line_.reserve(maxLineLength);
}

// The returned view points into line_, so it holds only until the next call, which clears and
// refills that buffer.
bool LineReader::next(std::string_view& line, bool& overlong) {
    line_.clear();
    overlong = false;
    if (file_ == nullptr) return false;
    bool readAny = false;
    for (;;) {
        // Kept as int so that EOF stays distinct from a 0xFF byte.
        const int c = std::getc(file_);
        if (c == EOF) break;
        // Set before the newline test, so an empty line still counts as a line, as does a last
        // line without a newline.
        readAny = true;
        if (c == '\n') break;
        if (line_.size() < maxLineLength_) {
            line_.push_back(static_cast<char>(c));
        } else {
            // The excess is read and dropped, so the next call starts at the following line and
            // not in the middle of this one.
            overlong = true;
        }
    }
    line = line_;
    return readAny;
}

bool parseDecimalWord(std::string_view word, uint64_t& value) {
    if (word.empty() || word.size() > 20) return false;
    uint64_t parsed = 0;
    for (const char c : word) {
        if (c < '0' || c > '9') return false;
        const uint64_t digit = uint64_t(c - '0');
        // Tests before multiplying, as the product could wrap. At 1844674407370955161 a next digit
        // of 5 gives exactly UINT64_MAX and passes; a 6 lowers the limit to 1844674407370955160
        // and is refused.
        if (parsed > (UINT64_MAX - digit) / 10) return false;
        parsed = parsed * 10 + digit;
    }
    value = parsed;
    return true;
}

// ---------------------------------------------------------------------------
// "key=value" lines
// ---------------------------------------------------------------------------
bool parseKeyValueLine(std::string_view line, size_t maxKeyLength, std::string_view& key, double& value) {
    size_t start = 0;
    while (start < line.size() && std::isspace(static_cast<unsigned char>(line[start]))) ++start;
    const size_t equals = line.find('=', start);
    if (equals == std::string_view::npos) return false;
    // For "  kills=3" start is 2 and equals is 7, so the key has 5 bytes. Spaces before the "="
    // stay part of the key.
    const size_t keyLength = equals - start;
    if (keyLength == 0 || keyLength > maxKeyLength) return false;

    // strtod needs a terminated text; a value longer than any real number is damage.
    char text[128];
    const std::string_view rest = line.substr(equals + 1);
    const size_t copied = rest.size() < sizeof(text) - 1 ? rest.size() : sizeof(text) - 1;
    rest.copy(text, copied);
    text[copied] = '\0';
    char* end = nullptr;
    const double parsed = std::strtod(text, &end);
    // An unmoved end means no number was found. The finite test refuses "inf", "nan" and overflows
    // such as 1e999.
    if (end == text || !std::isfinite(parsed)) return false;

    // The key is a view into the caller's line and lives no longer than that text.
    key = line.substr(start, keyLength);
    value = parsed;
    return true;
}

// ---------------------------------------------------------------------------
// AtomicFileWriter
// ---------------------------------------------------------------------------
AtomicFileWriter::AtomicFileWriter(std::string path) : path_(std::move(path)), tempPath_(path_ + ".tmp") {}

// Drops the temporary of a writer that was opened but not committed; after commit file_ is null
// and nothing happens.
AtomicFileWriter::~AtomicFileWriter() { discard(); }

bool AtomicFileWriter::open() {
    discard();
    ::unlink(tempPath_.c_str());
    const int fd = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    file_ = ::fdopen(fd, "w");
    if (file_ == nullptr) {
        ::close(fd);
        ::unlink(tempPath_.c_str());
    }
    return file_ != nullptr;
}

void AtomicFileWriter::discard() {
    if (file_ == nullptr) return;
    std::fclose(file_);
    file_ = nullptr;
    std::remove(tempPath_.c_str());
}

bool AtomicFileWriter::commit() {
    if (file_ == nullptr) return false;
    // The stream's error flag stays set after a failed write, so callers may print without
    // checking each call.
    bool ok = std::fflush(file_) == 0 && std::ferror(file_) == 0;
    // The data must be on disk before the rename makes it the file.
    if (ok) ok = fsync(fileno(file_)) == 0;
    // Closed even after an earlier failure, and file_ is cleared at once, so the destructor cannot
    // close it again.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    ok = ok && closed && std::rename(tempPath_.c_str(), path_.c_str()) == 0;
    if (!ok) std::remove(tempPath_.c_str());
    return ok;
}
