// Reading the Workshop store's own files. See WorkshopFiles.h.
#include "steam/WorkshopFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/text_files.h"

namespace steam {
namespace {

// Room for two unpadded decimal words of up to 20 characters each, sign included, and the blanks
// around them.
constexpr size_t kMaxListLine = 64;

// A backslash before n or r gives a line break character; before anything else it is dropped, so a
// doubled one gives one. A lone backslash at the end stays.
std::string unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char n = text[++i];
        out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    }
    return out;
}

// T must be unsigned, since ~T(0) is taken as its largest value. A bad or too large word leaves
// the field as it was: 4294967296 never wraps to 0 in a 32-bit field.
template <typename T>
void readField(std::string_view word, T& field) {
    uint64_t value = 0;
    if (parseDecimalWord(word, value) && value <= uint64_t(T(~T(0)))) field = T(value);
}

// Cuts the next word off the front of text; empty once only blanks remain. A carriage return
// counts as a blank.
std::string_view nextWord(std::string_view& text) {
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t' || text[start] == '\r')) ++start;
    size_t end = start;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\r') ++end;
    const std::string_view word = text.substr(start, end - start);
    text.remove_prefix(end);
    return word;
}

}  // namespace

// Printing the number back accepts one spelling per id: "007" parses to 7, prints as "7" and is
// refused. On false, id is untouched.
bool itemIdFromName(std::string_view name, uint64_t& id) {
    uint64_t parsed = 0;
    if (!parseDecimalWord(name, parsed) || parsed == 0 || std::to_string(parsed) != name) return false;
    id = parsed;
    return true;
}

void readStoreItemLines(std::FILE* file, StoreItem& item) {
    LineReader reader(file, kMaxItemLine);
    std::string_view line;
    bool overlong = false;
    while (reader.next(line, overlong)) {
        // Only the first '=' splits the line, so a value may hold more of them.
        const size_t eq = line.find('=');
        if (overlong || eq == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "title") item.title = unescape(value);
        else if (key == "description") item.description = unescape(value);
        else if (key == "owner") readField(value, item.owner);
        else if (key == "visibility") {
            uint64_t visibility = 0;
            // Anything but a known value keeps the item to its owner.
            item.visibility = parseDecimalWord(value, visibility) && visibility <= 2 ? int(visibility) : 2;
        } else if (key == "tags") item.tags = unescape(value);
        else if (key == "votes_up") readField(value, item.votesUp);
        else if (key == "votes_down") readField(value, item.votesDown);
        else if (key == "subscribers") readField(value, item.subscribers);
        else if (key == "created") readField(value, item.timeCreated);
        else if (key == "updated") readField(value, item.timeUpdated);
        else if (key == "banned") {
            uint64_t banned = 0;
            // A damaged flag counts as banned: the safe side for a store listing.
            item.banned = !parseDecimalWord(value, banned) || banned != 0;
        }
    }
}

// A repeated id keeps its last valid value. The count in lines includes skipped lines.
std::map<uint64_t, int64_t> readIdPairLines(std::FILE* file, size_t* lines) {
    std::map<uint64_t, int64_t> pairs;
    LineReader reader(file, kMaxListLine);
    std::string_view line;
    bool overlong = false;
    size_t read = 0;
    while (read < kMaxListLines && reader.next(line, overlong)) {
        ++read;
        if (overlong) continue;
        std::string_view rest = line;
        const std::string_view idWord = nextWord(rest), valueWord = nextWord(rest);
        if (!nextWord(rest).empty()) continue;
        uint64_t id = 0, magnitude = 0;
        const bool negative = !valueWord.empty() && valueWord[0] == '-';
        if (!parseDecimalWord(idWord, id) || !parseDecimalWord(negative ? valueWord.substr(1) : valueWord, magnitude)) continue;
        // The negative side reaches one further: 9223372036854775808 passes only with a minus.
        if (magnitude > (negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX))) continue;
        // Subtracting while unsigned lets the lowest int64_t through without signed overflow.
        pairs[id] = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
    }
    if (lines) *lines = read;
    return pairs;
}

std::FILE* openPlainFile(const std::string& path) {
    // O_NONBLOCK keeps a FIFO from stalling the open; O_NOFOLLOW refuses a symbolic link as the
    // last path component.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    // Checking the descriptor, not the path, ensures the file tested is the one read.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // On success the stream owns the descriptor, and the caller's fclose closes both.
    std::FILE* file = fdopen(fd, "r");
    if (file == nullptr) ::close(fd);
    return file;
}

// lstat does not follow links, so a link to a folder gives false, as does a missing path.
bool isPlainFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace steam
