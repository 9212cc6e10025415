// Localisation: text lookup, the per-address answer caches of `tr`, run-time rows from the
// weapon and accessory definitions, and the choice of language.
//
// Memory rule: every answer handed out lives for the whole run. Table answers are static;
// run-time rows and composed "##" answers are interned in an append-only pool, so a string is
// never freed or replaced while some cache (or caller) may still point at it. The same
// "Guardar##x" arriving at two addresses therefore gets one stable composed answer.
#include "app/localization.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <unordered_map>

namespace {

// ---------------------------------------------------------------------------
// Stores
// ---------------------------------------------------------------------------

// Append-only store of owned strings; an interned text keeps its address until exit.
class StringPool {
public:
    const char* intern(std::string_view text) {
        const auto found = index_.find(text);
        if (found != index_.end()) return found->second;
        const std::string& stored = storage_.emplace_back(text);
        index_.emplace(std::string_view(stored), stored.c_str());
        return stored.c_str();
    }

private:
    std::deque<std::string> storage_;  // deque: growing never moves existing strings
    std::unordered_map<std::string_view, const char*> index_;
};

struct RuntimeRow {
    const char* es = "";
    const char* en = "";
    const char* ru = "";
};

// One remembered `tr` answer. The key copy lets a reused buffer with new content be looked up
// again instead of showing the old text.
struct CachedAnswer {
    std::string key;
    const char* answer = nullptr;
};

constexpr std::size_t kLanguageCount = 3;
constexpr std::size_t kCacheBuckets = 4096;

struct Localization {
    int language = kLanguageSpanish;
    int detected = -1;

    bool indexBuilt = false;
    std::unordered_map<std::string_view, std::uint32_t> textIndex;
    std::unordered_map<std::string_view, RuntimeRow> runtimeTexts;  // keys point into `pool`
    StringPool pool;

    std::unordered_map<const char*, CachedAnswer> caches[kLanguageCount];
    std::string scratch;  // composition buffer for "##" answers

    Localization() {
        for (std::size_t i = 1; i < kLanguageCount; ++i) caches[i].reserve(kCacheBuckets);
    }
};

Localization& loc() {
    static Localization state;
    return state;
}

// Built on first use; a later row never replaces an earlier one with the same Spanish text.
void buildTextIndex(Localization& state) {
    if (state.indexBuilt) return;
    const std::span<const TextRow> table = textTable();
    state.textIndex.reserve(table.size() * 2);
    for (std::size_t i = 0; i < table.size(); ++i) {
        state.textIndex.emplace(std::string_view(table[i].es), static_cast<std::uint32_t>(i));
    }
    state.indexBuilt = true;
}

const char* pick(const char* en, const char* ru, int language) {
    const char* answer = language == kLanguageEnglish ? en : ru;
    return (answer && answer[0]) ? answer : nullptr;
}

const char* lookup(Localization& state, std::string_view spanish) {
    if (state.language != kLanguageEnglish && state.language != kLanguageRussian) return nullptr;
    buildTextIndex(state);
    const auto row = state.textIndex.find(spanish);
    if (row != state.textIndex.end()) {
        const TextRow& r = textTable()[row->second];
        return pick(r.en, r.ru, state.language);
    }
    const auto extra = state.runtimeTexts.find(spanish);
    if (extra != state.runtimeTexts.end()) return pick(extra->second.en, extra->second.ru, state.language);
    return nullptr;
}

// The answer of `tr` for a text not in the cache.
const char* translate(Localization& state, const char* text) {
    const char* hash = std::strstr(text, "##");
    if (!hash) {
        const char* answer = lookup(state, text);
        return answer ? answer : text;
    }
    if (hash == text) return text;
    const char* visible = lookup(state, std::string_view(text, static_cast<std::size_t>(hash - text)));
    if (!visible) return text;
    state.scratch.assign(visible);
    state.scratch.append(hash);
    return state.pool.intern(state.scratch);
}

// A file's translation keeps only the conversions its Spanish text has; anything else would
// let a definition file slip a format into a caller's printf.
const char* safeRuntimeText(Localization& state, const char* text, std::string_view spanish) {
    if (!text || !text[0]) return state.pool.intern("");
    if (printfConversions(text) != printfConversions(spanish)) return state.pool.intern("");
    return state.pool.intern(text);
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// "es_AR.UTF-8", "es-AR", "es" → Spanish. Only an exact two-letter code counts, so "rue"
// (Rusyn) is not taken for "ru".
int languageFromTag(std::string_view tag) {
    if (tag.size() < 2 || !isAsciiLetter(tag[0]) || !isAsciiLetter(tag[1])) return kLanguageEnglish;
    if (tag.size() > 2 && isAsciiLetter(tag[2])) return kLanguageEnglish;
    const char code[2] = {lowerAscii(tag[0]), lowerAscii(tag[1])};
    const std::string_view c(code, 2);
    if (c == "es") return kLanguageSpanish;
    if (c == "ru" || c == "uk" || c == "be") return kLanguageRussian;
    return kLanguageEnglish;
}

// First non-empty entry of a colon-separated list.
std::string_view firstListEntry(std::string_view list) {
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string_view entry = list.substr(0, colon);
        if (!entry.empty()) return entry;
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    return {};
}

}  // namespace

// ---------------------------------------------------------------------------
// Translation
// ---------------------------------------------------------------------------

const char* tr(const char* text) {
    if (!text) return nullptr;
    Localization& state = loc();
    if (state.language != kLanguageEnglish && state.language != kLanguageRussian) return text;

    auto& cache = state.caches[state.language];
    const auto found = cache.find(text);
    if (found != cache.end() && found->second.key == text) return found->second.answer;

    const char* answer = translate(state, text);
    CachedAnswer& slot = cache[text];
    slot.key.assign(text);
    slot.answer = answer;
    return answer;
}

std::string trString(const std::string& text) {
    const char* answer = lookup(loc(), text);
    return answer ? std::string(answer) : text;
}

const char* lookupText(const char* data, std::size_t length) {
    if (!data) return nullptr;
    return lookup(loc(), std::string_view(data, length));
}

void addTranslation(const char* spanish, const char* english, const char* russian) {
    if (!spanish || !spanish[0]) return;
    Localization& state = loc();
    RuntimeRow row;
    row.es = state.pool.intern(spanish);
    row.en = safeRuntimeText(state, english, spanish);
    row.ru = safeRuntimeText(state, russian, spanish);
    state.runtimeTexts.insert_or_assign(std::string_view(row.es), row);
    // Earlier misses of this text must be looked up again.
    for (auto& cache : state.caches) cache.clear();
}

// ---------------------------------------------------------------------------
// Language choice
// ---------------------------------------------------------------------------

const char* languageName(int language) {
    if (language == kLanguageEnglish) return "English";
    if (language == kLanguageRussian) return "Русский";
    return "Español";
}

int resolveLanguage(int setting) {
    if (setting >= kLanguageSpanish && setting <= kLanguageRussian) return setting;
    return detectLanguage();
}

int detectLanguage() {
    Localization& state = loc();
    if (state.detected < 0) {
        state.detected = languageFromLocale(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                                            std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    }
    return state.detected;
}

int languageFromLocale(const char* language, const char* lcAll, const char* lcMessages,
                       const char* lang) {
    if (language && language[0]) {
        const std::string_view entry = firstListEntry(language);
        if (!entry.empty()) return languageFromTag(entry);
    }
    for (const char* value : {lcAll, lcMessages, lang}) {
        if (value && value[0]) return languageFromTag(value);
    }
    return kLanguageEnglish;
}

void setLanguage(int language) {
    const bool known = language >= kLanguageSpanish && language <= kLanguageRussian;
    loc().language = known ? language : kLanguageSpanish;
}

int currentLanguage() { return loc().language; }

// ---------------------------------------------------------------------------
// printf conversions
// ---------------------------------------------------------------------------

std::vector<std::string_view> printfConversions(std::string_view text) {
    static constexpr std::string_view kFlags = "-+ #0'";
    static constexpr std::string_view kLengths = "hlLqjzt";
    static constexpr std::string_view kConversions = "diouxXeEfFgGaAcspnCSm";
    std::vector<std::string_view> found;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '%') {
            ++i;
            continue;
        }
        const std::size_t start = i++;
        if (i < text.size() && text[i] == '%') {
            found.push_back(text.substr(start, 2));
            ++i;
            continue;
        }
        while (i < text.size() && kFlags.find(text[i]) != std::string_view::npos) ++i;
        while (i < text.size() && (text[i] == '*' || (text[i] >= '0' && text[i] <= '9'))) ++i;
        if (i < text.size() && text[i] == '.') {
            ++i;
            while (i < text.size() && (text[i] == '*' || (text[i] >= '0' && text[i] <= '9'))) ++i;
        }
        while (i < text.size() && kLengths.find(text[i]) != std::string_view::npos) ++i;
        if (i < text.size() && kConversions.find(text[i]) != std::string_view::npos) {
            ++i;
            found.push_back(text.substr(start, i - start));
            continue;
        }
        // Not a conversion: a lone percent sign in prose ("100%"); read on after it.
        i = start + 1;
    }
    return found;
}
