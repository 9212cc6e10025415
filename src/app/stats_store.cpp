// Named counters and their counter file.
#include "app/stats_store.h"

#include <charconv>
#include <cstdio>

#include "app/text_files.h"

namespace {

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }
bool isLeadingSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Longest line of a valid file: a full name, "=", a number of at most 24
// characters (and the older files' "%.6g" ones).
constexpr size_t kMaxLineLength = 256;

// The shortest text that reads back as exactly the value: six significant
// digits, as the files once held, stopped counters past a million and rounded
// 19.9999999 to 20 on every save.
std::string exactNumber(double value) {
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

}  // namespace

// ---------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------
bool StatsStore::isWritableName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    if (isLeadingSpace(static_cast<unsigned char>(name[0]))) return false;
    for (const char c : name) {
        if (c == '=' || isControl(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

std::string StatsStore::writableName(std::string_view name) {
    size_t start = 0;
    while (start < name.size() && isLeadingSpace(static_cast<unsigned char>(name[start]))) ++start;
    std::string result(name.substr(start));
    for (char& c : result) {
        if (c == '=' || isControl(static_cast<unsigned char>(c))) c = '_';
    }
    if (result.size() > kMaxNameLength) {
        // Cut at a character boundary so a UTF-8 name stays valid.
        size_t cut = kMaxNameLength;
        while (cut > 0 && (static_cast<unsigned char>(result[cut]) & 0xC0) == 0x80) --cut;
        result.resize(cut);
    }
    if (result.empty()) result.push_back('_');
    return result;
}

// ---------------------------------------------------------------------------
// Counters
// ---------------------------------------------------------------------------
double& StatsStore::slot(std::string_view name) {
    if (!isWritableName(name)) return counters_[writableName(name)];
    const auto found = counters_.find(name);
    if (found != counters_.end()) return found->second;
    return counters_.emplace(std::string(name), 0.0).first->second;
}

double StatsStore::get(std::string_view name) const {
    auto found = counters_.find(name);
    if (found == counters_.end() && !isWritableName(name)) found = counters_.find(writableName(name));
    return found != counters_.end() ? found->second : 0.0;
}

bool StatsStore::has(std::string_view name) const {
    if (counters_.find(name) != counters_.end()) return true;
    return !isWritableName(name) && counters_.find(writableName(name)) != counters_.end();
}

void StatsStore::add(std::string_view name, double value) {
    slot(name) += value;
    dirty_ = true;
}

void StatsStore::set(std::string_view name, double value) {
    slot(name) = value;
    dirty_ = true;
}

void StatsStore::keepMax(std::string_view name, double value) {
    if (has(name) && !(value > get(name))) return;
    slot(name) = value;
    dirty_ = true;
}

// ---------------------------------------------------------------------------
// Counter file
// ---------------------------------------------------------------------------
bool StatsStore::load(const std::string& path) {
    // A damaged line is skipped and the counters after it still load: the
    // next save rewrites the whole file, and stopping here would erase them.
    const bool read = readKeyValueFile(path, kMaxLineLength, kMaxNameLength,
                                       [this](std::string_view name, double value) { slot(name) = value; });
    if (!read) return false;
    dirty_ = false;
    return true;
}

bool StatsStore::save(const std::string& path) {
    AtomicFileWriter writer(path);
    if (!writer.open()) return false;
    for (const auto& [name, value] : counters_)
        std::fprintf(writer.stream(), "%s=%s\n", name.c_str(), exactNumber(value).c_str());
    if (!writer.commit()) return false;
    dirty_ = false;
    return true;
}
