// Integrity of the second half of the text table (rows 841 to 1728).
//
// The rows are read straight from the data file, so these tests hold whatever
// the table code does with them: every translation must be usable as a printf
// format with the same arguments as its Spanish text, keep its line breaks and
// the spaces it is glued to other texts with, and be valid UTF-8.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Row {
    std::string_view text[3];  // Spanish, English, Russian
};

#define TS_TEXT(es, en, ru) Row{{es, en, ru}},
constexpr Row kRows[] = {
#include "app/text_table_rows_2.inc"
};
#undef TS_TEXT

constexpr int kFirstRow = 841;
constexpr int kLastRow = 1728;
const char* const kLanguage[3] = {"es", "en", "ru"};

std::string where(size_t index, int lang) {
    return "row " + std::to_string(kFirstRow + static_cast<int>(index)) + " (" + kLanguage[lang] +
           "): \"" + std::string(kRows[index].text[lang]) + "\"";
}

// The printf conversions of a text, in order, each as written ("%d", "%.2f",
// "%%"). A '%' that does not start a valid conversion yields "<bad %>", so a
// stray percent sign fails the comparison even when all texts have it.
std::vector<std::string> placeholders(std::string_view s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') continue;
        size_t j = i + 1;
        while (j < s.size() && std::string_view("-+ #0").find(s[j]) != std::string_view::npos) ++j;
        while (j < s.size() && (s[j] == '*' || (s[j] >= '0' && s[j] <= '9'))) ++j;
        if (j < s.size() && s[j] == '.') {
            ++j;
            while (j < s.size() && (s[j] == '*' || (s[j] >= '0' && s[j] <= '9'))) ++j;
        }
        while (j < s.size() && std::string_view("hlLqjzt").find(s[j]) != std::string_view::npos) ++j;
        if (j < s.size() && std::string_view("diouxXeEfFgGaAcspn%").find(s[j]) != std::string_view::npos) {
            out.emplace_back(s.substr(i, j - i + 1));
            i = j;
        } else {
            out.emplace_back("<bad %>");
        }
    }
    return out;
}

size_t lineBreaks(std::string_view s) {
    size_t n = 0;
    for (char c : s) n += (c == '\n');
    return n;
}

// Decodes s as UTF-8 into code points; false on any malformed sequence
// (stray continuation, truncation, overlong form, surrogate, beyond U+10FFFF).
bool decodeUtf8(std::string_view s, std::vector<uint32_t>* codePoints) {
    for (size_t i = 0; i < s.size();) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        int extra = 0;
        uint32_t cp = 0;
        uint32_t min = 0;
        if (b0 < 0x80) { cp = b0; }
        else if ((b0 & 0xE0) == 0xC0) { extra = 1; cp = b0 & 0x1F; min = 0x80; }
        else if ((b0 & 0xF0) == 0xE0) { extra = 2; cp = b0 & 0x0F; min = 0x800; }
        else if ((b0 & 0xF8) == 0xF0) { extra = 3; cp = b0 & 0x07; min = 0x10000; }
        else return false;
        if (i + static_cast<size_t>(extra) >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        if (extra > 0 && cp < min) return false;
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        codePoints->push_back(cp);
        i += 1 + extra;
    }
    return true;
}

bool isLatinLetter(uint32_t cp) {
    return (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || (cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7);
}

bool isCyrillic(uint32_t cp) { return cp >= 0x400 && cp <= 0x4FF; }

TEST(TextTableSecondHalf, HoldsExactlyTheRowsFrom841To1728) {
    EXPECT_EQ(std::size(kRows), static_cast<size_t>(kLastRow - kFirstRow + 1));
}

TEST(TextTableSecondHalf, EveryTextIsPresentAndEverySpanishKeyUnique) {
    std::set<std::string_view> seen;
    for (size_t i = 0; i < std::size(kRows); ++i) {
        for (int lang = 0; lang < 3; ++lang) EXPECT_FALSE(kRows[i].text[lang].empty()) << where(i, lang);
        EXPECT_TRUE(seen.insert(kRows[i].text[0]).second) << "repeated key at " << where(i, 0);
    }
}

TEST(TextTableSecondHalf, TranslationsKeepPlaceholdersLineBreaksAndEdgeSpaces) {
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const std::string_view es = kRows[i].text[0];
        const std::vector<std::string> esArgs = placeholders(es);
        for (const std::string& p : esArgs) EXPECT_NE(p, "<bad %>") << where(i, 0);
        for (int lang = 1; lang < 3; ++lang) {
            const std::string_view t = kRows[i].text[lang];
            EXPECT_EQ(placeholders(t), esArgs) << where(i, lang);
            EXPECT_EQ(lineBreaks(t), lineBreaks(es)) << where(i, lang);
            // Texts with an edge space are joined to key names or file names.
            if (t.empty() || es.empty()) continue;
            EXPECT_EQ(t.front() == ' ', es.front() == ' ') << "leading space, " << where(i, lang);
            EXPECT_EQ(t.back() == ' ', es.back() == ' ') << "trailing space, " << where(i, lang);
        }
    }
}

// Key hints written for the default bindings are rewritten to the live keys
// after translation, by literal match; a translation that reworded one (say
// "[SPACE]" as a local word) would keep naming the default key after a rebind.
std::vector<size_t> keyHintCounts(std::string_view s) {
    static constexpr std::string_view kHints[] = {"[E]", "(E)", "[V]", "[R]", "[M]",   "[U]",  "[I]",
                                                  "[O]", "[C]", "[W/S]", "[A/D]", "F = ", "Q = "};
    auto count = [s](std::string_view pattern) {
        size_t n = 0;
        for (size_t at = s.find(pattern); at != std::string_view::npos; at = s.find(pattern, at + pattern.size())) ++n;
        return n;
    };
    std::vector<size_t> out;
    for (std::string_view hint : kHints) out.push_back(count(hint));
    out.push_back(count("[ESPACIO]") + count("[SPACE]"));  // both spellings name the jump key
    return out;
}

TEST(TextTableSecondHalf, TranslationsKeepTheRebindableKeyHints) {
    size_t rowsWithHints = 0;
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const std::vector<size_t> es = keyHintCounts(kRows[i].text[0]);
        for (size_t n : es) rowsWithHints += (n > 0);
        for (int lang = 1; lang < 3; ++lang) EXPECT_EQ(keyHintCounts(kRows[i].text[lang]), es) << where(i, lang);
    }
    EXPECT_GT(rowsWithHints, 0u);
}

TEST(TextTableSecondHalf, TextsAreValidUtf8AndRussianIsWrittenInCyrillic) {
    for (size_t i = 0; i < std::size(kRows); ++i) {
        std::array<std::vector<uint32_t>, 3> cps;
        for (int lang = 0; lang < 3; ++lang) EXPECT_TRUE(decodeUtf8(kRows[i].text[lang], &cps[lang])) << where(i, lang);
        bool spanishHasLetters = false;
        for (uint32_t cp : cps[0]) spanishHasLetters |= isLatinLetter(cp);
        bool russianHasCyrillic = false;
        for (uint32_t cp : cps[2]) russianHasCyrillic |= isCyrillic(cp);
        if (spanishHasLetters) {
            EXPECT_TRUE(russianHasCyrillic) << where(i, 2);
        }
    }
}

// The helpers above are the test's own measuring tools: pin them on known cases
// so that a broken helper cannot make the table checks pass vacuously.
TEST(TextTableSecondHalf, CheckHelpersRecogniseKnownCases) {
    struct PlaceholderCase {
        std::string_view text;
        std::vector<std::string> expected;
    };
    const PlaceholderCase placeholderCases[] = {
        {"sin nada", {}},
        {"BAJANDO... %d%%", {"%d", "%%"}},
        {"%d voxels. Mide %.2f x %.2f m.", {"%d", "%.2f", "%.2f"}},
        {"%s  %02d   %-5lu", {"%s", "%02d", "%-5lu"}},
        {"100% seguro", {"% s"}},  // a space flag: printf would read an argument here
        {"al 100%!", {"<bad %>"}},
        {"al final %", {"<bad %>"}},
    };
    for (const PlaceholderCase& c : placeholderCases) EXPECT_EQ(placeholders(c.text), c.expected) << c.text;

    struct Utf8Case {
        std::string_view bytes;
        bool valid;
    };
    const Utf8Case utf8Cases[] = {
        {"plain", true},
        {"Vacío ñ", true},
        {"КОМПЛЕКТ", true},
        {"\xF0\x9F\x98\x80", true},  // U+1F600
        {"\xC3", false},              // truncated
        {"\x80", false},              // lone continuation byte
        {"\xC0\xAF", false},          // overlong '/'
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
        {"\xE2\x82", false},          // truncated three-byte form
    };
    for (const Utf8Case& c : utf8Cases) {
        std::vector<uint32_t> cps;
        EXPECT_EQ(decodeUtf8(c.bytes, &cps), c.valid) << ::testing::PrintToString(std::string(c.bytes));
    }
    EXPECT_EQ(lineBreaks("a\nb\n"), 2u);
}

TEST(TextTableSecondHalf, KnownRowsSitAtTheirPositions) {
    // A dropped, doubled or shifted row moves these out of place.
    const Row& outfit = kRows[1694 - kFirstRow];
    EXPECT_EQ(outfit.text[0], "CONJUNTO: %s");
    EXPECT_EQ(outfit.text[1], "OUTFIT: %s");
    EXPECT_EQ(outfit.text[2], "КОМПЛЕКТ: %s");
    EXPECT_EQ(kRows[0].text[0], "menú / mapas");
    EXPECT_EQ(kRows[1696 - kFirstRow].text[0], "COMO YO");
    EXPECT_EQ(kRows[1697 - kFirstRow].text[0], "C++20 · OpenGL 3.3 · todo procedural");
    EXPECT_EQ(kRows[1702 - kFirstRow].text[0], "Nevada");
    // The rows of the texts the screens showed untranslated, after it.
    EXPECT_EQ(kRows[1703 - kFirstRow].text[0], "Prop");
    EXPECT_EQ(kRows[1727 - kFirstRow].text[0], "slots");
    EXPECT_EQ(kRows[std::size(kRows) - 1].text[0], "Cargando...");
}

}  // namespace
