// Key names and hint rewriting.
#include "app/key_names.h"

#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/localization.h"

namespace {

// Stays null until setKeyNameProvider runs; keyName then skips the layout lookup and uses only the
// fixed names, which need no GLFW.
KeyNameProvider gProvider = nullptr;

// Works byte by byte and changes only a to z, so an accented letter stored as several UTF-8 bytes
// stays as it is: "Re Pág" becomes "RE PáG".
void raiseAscii(std::string& text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
}

// Fixed names of the keys whose Spanish name is translated.
struct NamedKey {
    int code;
    const char* name;
    bool translated;
};

// Searched from the top before the number ranges in fixedKeyName, so an entry here wins over a
// name built from its code.
constexpr NamedKey kNamedKeys[] = {
    {32, "Espacio", true},
    {256, "Esc", false},
    {257, "Enter", false},
    {258, "Tab", false},
    {259, "Retroceso", true},
    {260, "Insert", true},
    {261, "Supr", true},
    {262, "Flecha der.", true},
    {263, "Flecha izq.", true},
    {264, "Flecha abajo", true},
    {265, "Flecha arriba", true},
    {266, "Re Pág", true},
    {267, "Av Pág", true},
    {268, "Inicio", true},
    {269, "Fin", true},
    {280, "Bloq Mayús", true},
    {340, "Shift izq.", true},
    {341, "Ctrl izq.", true},
    {342, "Alt izq.", true},
    {344, "Shift der.", true},
    {345, "Ctrl der.", true},
    {346, "Alt der.", true},
    {1000, "Click izq.", true},
    {1001, "Click der.", true},
    {1002, "Rueda (click)", true},
};

std::string fixedKeyName(int code) {
    for (const NamedKey& key : kNamedKeys) {
        if (key.code == code) return key.translated ? tr(key.name) : key.name;
    }
    // GLFW numbers these keys by their ASCII character, so the code is the name: 65 gives "A".
    if (code >= 33 && code <= 126) return std::string(1, static_cast<char>(code));
    // 290 gives "F1" and 314 gives "F25".
    if (code >= 290 && code <= 314) return "F" + std::to_string(code - 289);
    // 320 gives 0 and 329 gives 9; the keypad codes above that fall through to the "#" form, such
    // as "#330".
    if (code >= 320 && code <= 329) return withNumber(tr("Num %d"), code - 320);
    // Codes 1000 to 1002 were found in the table, so counting goes on from there: 1003 gives
    // number 4.
    if (code >= 1003) return withNumber(tr("Mouse %d"), code - 999);
    return "#" + std::to_string(code);
}

}  // namespace

// Replaces the first "%d" only, and returns a text without one unchanged. With "Num %d" and 7 the
// result is "Num 7".
std::string withNumber(const std::string& translatedFormat, int number) {
    std::string text = translatedFormat;
    const size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(number));
    return text;
}

void setKeyNameProvider(KeyNameProvider provider) { gProvider = provider; }

// GLFW ignores the scancode unless the key is GLFW_KEY_UNKNOWN, hence the 0. The returned string
// belongs to GLFW and may not outlive the next call, so keyName copies it at once.
const char* layoutKeyName(int code) { return glfwGetKeyName(code, 0); }

std::string keyName(int code) {
    if (code == 0) return "-";
    // Mouse button codes are not GLFW keys, so they must not reach the provider.
    if (code < kMouseButtonBase && gProvider != nullptr) {
        const char* layoutName = gProvider(code);
        if (layoutName != nullptr && layoutName[0] != '\0') {
            std::string name = layoutName;
            raiseAscii(name);
            return name;
        }
    }
    return fixedKeyName(code);
}

std::string bindingName(const BindingTable& table, int i) {
    // Checked before the table is indexed; an action out of range reads as unbound.
    if (i < 0 || i >= kActionCount) return keyName(0);
    if (table[i][0] != 0) return keyName(table[i][0]);
    if (table[i][1] != 0) return keyName(table[i][1]);
    return keyName(0);
}

// keyName already raises layout names, so this matters for the fixed ones: "Espacio" becomes
// "ESPACIO", the spelling the hints use.
std::string upperBindingName(int i) {
    std::string name = bindingName(liveBindings(), i);
    raiseAscii(name);
    return name;
}

std::string rebindKeyHints(const std::string& text) {
    // The texts are written for the default keys; each rule names the action
    // whose key its hint stands for.
    struct HintRewrite {
        std::string_view pattern;
        std::string replacement;
    };
    // Built again on every call, so a rebind shows at once. No pattern is the beginning of
    // another, so the order of the rules does not affect the result. An unbound action turns "[E]"
    // into "[-]".
    const HintRewrite rules[] = {
        {"[E]", "[" + upperBindingName(21) + "]"},
        {"(E)", "(" + upperBindingName(21) + ")"},
        {"[V]", "[" + upperBindingName(14) + "]"},
        {"[R]", "[" + upperBindingName(11) + "]"},
        {"[M]", "[" + upperBindingName(27) + "]"},
        {"[U]", "[" + upperBindingName(28) + "]"},
        {"[I]", "[" + upperBindingName(29) + "]"},
        {"[O]", "[" + upperBindingName(35) + "]"},
        {"[C]", "[" + upperBindingName(6) + "]"},
        {"[W/S]", "[" + upperBindingName(0) + "/" + upperBindingName(1) + "]"},
        {"[A/D]", "[" + upperBindingName(2) + "/" + upperBindingName(3) + "]"},
        {"[ESPACIO]", "[" + upperBindingName(4) + "]"},
        {"[SPACE]", "[" + upperBindingName(4) + "]"},
        {"F = ", upperBindingName(39) + " = "},
        {"Q = ", upperBindingName(12) + " = "},
    };
    bool anyChange = false;
    for (const HintRewrite& rule : rules) anyChange = anyChange || rule.pattern != rule.replacement;
    if (!anyChange) return text;

    // One pass over the text: a replacement is never searched again, so two
    // swapped keys ("[E]" to R and "[R]" to E) name each other correctly.
    std::string result;
    result.reserve(text.size() + 16);
    const std::string_view source = text;
    size_t at = 0;
    while (at < source.size()) {
        const HintRewrite* match = nullptr;
        for (const HintRewrite& rule : rules) {
            // compare cuts the range at the end of the text, so a pattern longer than what is left
            // is simply unequal and nothing is read past the end.
            if (source.compare(at, rule.pattern.size(), rule.pattern) == 0) {
                match = &rule;
                break;
            }
        }
        if (match == nullptr) {
            result.push_back(source[at]);
            ++at;
            continue;
        }
        result += match->replacement;
        // Steps over the pattern, not the replacement: "[E]" moves three bytes on even when
        // "[SHIFT IZQ.]" was written.
        at += match->pattern.size();
    }
    return result;
}

std::string rebindKeyHints(const char* text) {
    if (text == nullptr) return std::string();
    // The explicit std::string picks the other overload; passing text itself would call this
    // function again without end.
    return rebindKeyHints(std::string(text));
}
