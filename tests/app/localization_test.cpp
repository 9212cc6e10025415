// Localisation: the text table's integrity and the behaviour of tr, trString, run-time rows and
// the choice of language.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/localization.h"
#include "editors/maps/MapDoc.h"
#include "voxel/PropAsset.h"

namespace {

// ---------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------

struct FileRow {
    // The Spanish text is also the key: callers hand it to tr or trString and get one of the other
    // two columns back. The field order has to match the argument order of TS_TEXT, because the
    // rows are built by position.
    const char* es;
    const char* en;
    const char* ru;
};

// Each half of the table read on its own, to pin the row count of each file.
#define TS_TEXT(es, en, ru) FileRow{es, en, ru},
// Including the rows inside the braces turns each TS_TEXT line into one element, and the macro's
// trailing comma separates it from the next. The macro has to stay defined until both halves are
// read.
const std::vector<FileRow> kFirstFile = {
#include "app/text_table_rows_1.inc"
};
// Kept apart from the first half so that a row moved between the files is caught: the total would
// still be right, but the first file's count would not.
const std::vector<FileRow> kSecondFile = {
#include "app/text_table_rows_2.inc"
};
#undef TS_TEXT

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view s) {
    // At the top of each round i stands on a lead byte, since a round ends by skipping the whole
    // sequence it has just checked.
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        std::uint32_t min = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            // The lead byte's high bits give the number of continuation bytes, its low bits start
            // the code point, and min is the smallest value that needs this length. For "ñ" (C3
            // B1) extra is 1 and cp starts at 3; the loop below makes it (3 << 6) | 0x31 = 0xF1,
            // which is above 0x80.
            extra = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            // Reached by a continuation byte with no lead byte before it, and by F8 and above,
            // which start no UTF-8 sequence.
            return false;
        }
        // The last byte of the sequence is at i + extra, so it has to lie inside the text before
        // the loop reads it. A lone C3 gives 0 + 1 >= 1 and fails here.
        if (i + extra >= s.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // These can only be judged on the decoded value: C0 AF gives 0x2F, under its minimum of
        // 0x80; ED A0 80 gives the surrogate 0xD800; F4 90 80 80 gives 0x110000, past the last
        // code point.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// A conversion with the space flag is a percent sign in prose ("60% del daño"), not a
// placeholder anyone formats with; the table is compared without those.
std::vector<std::string> placeholders(const char* text) {
    std::vector<std::string> out;
    for (const std::string_view c : printfConversions(text)) {
        // "60% del daño" yields "% d" and "60% of the damage" would yield "% o". Comparing those
        // would reject a correct translation, so both are dropped. The size test comes first
        // because c[1] needs a second character.
        if (c.size() > 1 && c[1] == ' ') continue;
        out.emplace_back(c);
    }
    return out;
}

int countLineBreaks(std::string_view s) {
    int n = 0;
    for (const char c : s) n += c == '\n';
    return n;
}

// Runs a test in one language and puts Spanish back afterwards.
class Localization : public ::testing::Test {
protected:
    // The language is shared by the whole process, and TearDown also runs after a failed ASSERT,
    // so the next test still starts in Spanish. Rows added with addTranslation are not undone,
    // which is why tests that need a fresh name must not share one.
    void TearDown() override { setLanguage(kLanguageSpanish); }
};

// ---------------------------------------------------------------------------
// Text table
// ---------------------------------------------------------------------------

TEST(TextTable, FirstFileHoldsRows1To840InOrder) {
    // Fatal on purpose, because the indexed reads below need a full vector. Indices are one below
    // the row number, so [479] is row 480. The rows pinned in the middle catch an insertion and a
    // deletion that cancel out in the count.
    ASSERT_EQ(kFirstFile.size(), 840u);
    EXPECT_STREQ(kFirstFile.front().es, "CQB nocturno: oleadas");
    EXPECT_STREQ(kFirstFile[479].es, "C++20 · OpenGL 3.3 / GLES 3.0 · todo procedural");
    EXPECT_STREQ(kFirstFile[481].es, "Jolt Physics");
    EXPECT_STREQ(kFirstFile.back().es, "Apretá una tecla o un botón del mouse...  (Esc cancela, Supr borra)");
}

TEST(TextTable, TableIsBothFilesInOrder) {
    const std::span<const TextRow> table = textTable();
    ASSERT_EQ(table.size(), kFirstFile.size() + kSecondFile.size());
    ASSERT_EQ(table.size(), 1728u);
    // The first file fills indices 0 to 839, so 840 is the first row of the second file, which
    // holds the other 1728 - 840 = 888 rows.
    EXPECT_STREQ(table[840].es, "menú / mapas");
    for (std::size_t i = 0; i < kFirstFile.size(); ++i) EXPECT_STREQ(table[i].es, kFirstFile[i].es) << i;
}

TEST(TextTable, SpanishTextsAreUnique) {
    std::set<std::string_view> seen;
    // The set compares the characters and not the pointers, and insert reports false for a text
    // already present. Spanish is the lookup key, so two rows with the same text could not both be
    // found.
    for (const TextRow& row : textTable()) EXPECT_TRUE(seen.insert(row.es).second) << row.es;
}

TEST(TextTable, EveryRowHasThreeNonEmptyTexts) {
    // A run-time row may leave a translation empty and fall back to Spanish, but the built-in
    // table has to be complete in all three languages.
    for (const TextRow& row : textTable()) {
        EXPECT_GT(std::strlen(row.es), 0u);
        EXPECT_GT(std::strlen(row.en), 0u) << row.es;
        EXPECT_GT(std::strlen(row.ru), 0u) << row.es;
    }
}

TEST(TextTable, TranslationsKeepPlaceholdersAndLineBreaks) {
    for (const TextRow& row : textTable()) {
        // The lists are compared position by position, flags and widths included. A caller passes
        // its arguments in the Spanish order, so a translation that swaps %s and %d would make
        // printf read the wrong types.
        const std::vector<std::string> es = placeholders(row.es);
        EXPECT_EQ(placeholders(row.en), es) << row.es << " | " << row.en;
        EXPECT_EQ(placeholders(row.ru), es) << row.es << " | " << row.ru;
        EXPECT_EQ(countLineBreaks(row.en), countLineBreaks(row.es)) << row.es;
        EXPECT_EQ(countLineBreaks(row.ru), countLineBreaks(row.es)) << row.es;
    }
}

TEST(TextTable, AllTextsAreValidUtf8) {
    for (const TextRow& row : textTable()) {
        EXPECT_TRUE(isValidUtf8(row.es)) << row.es;
        EXPECT_TRUE(isValidUtf8(row.en)) << row.en;
        EXPECT_TRUE(isValidUtf8(row.ru)) << row.ru;
    }
}

TEST(TextTable, RussianIsWrittenInCyrillic) {
    // Key names and brand names may stay in Latin letters, but a Russian column that is mostly
    // Latin is an English or Spanish column pasted in the wrong place.
    int cyrillicRows = 0;
    for (const TextRow& row : textTable()) {
        // Russian letters encode with the lead byte D0 or D1. Continuation bytes run from 80 to
        // BF, so in valid UTF-8 neither value can turn up in the middle of another character, and
        // searching for the single byte is enough.
        const bool hasCyrillic = std::string_view(row.ru).find("\xD0") != std::string_view::npos ||
                                 std::string_view(row.ru).find("\xD1") != std::string_view::npos;
        cyrillicRows += hasCyrillic;
    }
    // Multiplying before dividing matters with integers, since 9 / 10 alone is 0. With 1728 rows
    // the limit is 15552 / 10 = 1555, so at least 1556 rows need Cyrillic.
    EXPECT_GT(cyrillicRows, static_cast<int>(textTable().size() * 9 / 10));
}

TEST(TextTable, KnownRowsReadAsWritten) {
    struct Case {
        const char* es;
        const char* en;
        const char* ru;
    };
    const Case cases[] = {
        {"CQB nocturno: oleadas", "Night CQB: waves", "Ночной бой в здании: волны"},
        {"Idioma", "Language", "Язык"},
        {"Automático", "Automatic", "Автоматически"},
        {"Click izq.", "Left click", "ЛКМ"},
        {"Mouse %d", "Mouse %d", "Мышь %d"},
        {"Num %d", "Num %d", "Num %d"},
        {"Espacio", "Space", "Пробел"},
        {"CONTROLES", "CONTROLS", "УПРАВЛЕНИЕ"},
        {"Restablecer controles", "Reset controls", "Сбросить управление"},
        {"CONJUNTO: %s", "OUTFIT: %s", "КОМПЛЕКТ: %s"},
    };
    for (const Case& c : cases) {
        const TextRow* found = nullptr;
        for (const TextRow& row : textTable()) {
            if (std::strcmp(row.es, c.es) == 0) found = &row;
        }
        if (!found && kSecondFile.empty()) continue;  // row of the half not merged yet
        // Fatal because found is dereferenced right below.
        ASSERT_NE(found, nullptr) << c.es;
        EXPECT_STREQ(found->en, c.en);
        EXPECT_STREQ(found->ru, c.ru);
    }
}

// ---------------------------------------------------------------------------
// printf conversions
// ---------------------------------------------------------------------------

TEST(PrintfConversions, ReadsConversionsTheWayPrintfDoes) {
    struct Case {
        const char* text;
        std::vector<std::string_view> expected;
    };
    // "%%" counts as a conversion, so a translation has to keep it too. A percent sign with
    // nothing after it, as in "sube 100%" or "%", is not reported.
    const Case cases[] = {
        {"Plata: $%d", {"%d"}},
        {"Record %d:%05.2f", {"%d", "%05.2f"}},
        {"%s   |   %02d:%02d", {"%s", "%02d", "%02d"}},
        {"%-34s rms=%.4f", {"%-34s", "%.4f"}},
        {"100%% listo", {"%%"}},
        {"sube 100%", {}},
        {"60% del daño", {"% d"}},  // printf would read a space flag and an int here
        {"%lld %zu %*d", {"%lld", "%zu", "%*d"}},
        {"%s%n", {"%s", "%n"}},
        {"sin nada", {}},
        {"%", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(printfConversions(c.text), c.expected) << c.text;
}

// ---------------------------------------------------------------------------
// tr and trString
// ---------------------------------------------------------------------------

TEST_F(Localization, NamesTheScreensTakeFromTheirTablesAreTranslated) {
    // The voxel editor's categories and templates, the spawn menu's template
    // models and the maps' default and example names were shown in Spanish.
    for (const int language : {kLanguageEnglish, kLanguageRussian}) {
        setLanguage(language);
        for (int i = 0; i < 4; ++i) {
            const PropAsset model = propFromTemplate(i, 4);
            for (const char* text : {propTemplateName(i), propCategoryName(i), model.name.c_str()}) {
                // lookupText is used here rather than tr because it answers null on a miss, while
                // tr would return the Spanish text and hide the gap.
                EXPECT_NE(lookupText(text, std::strlen(text)), nullptr) << text << " in " << language;
            }
        }
        EXPECT_STRNE(shownMapName(kNewMapName).c_str(), kNewMapName);
        // The second argument marks an example map, whose name is translated.
        EXPECT_NE(shownMapName("Casa de dos pisos", true), "Casa de dos pisos") << "the example map";
    }
    setLanguage(kLanguageEnglish);
    EXPECT_EQ(shownMapName("Mapa nuevo"), "New map");
    EXPECT_EQ(shownMapName("Caja", false), "Caja") << "a player's own name is kept as written";
    setLanguage(kLanguageSpanish);
    EXPECT_EQ(shownMapName(kNewMapName), kNewMapName);
}

TEST_F(Localization, SpanishReturnsTheTextItself) {
    setLanguage(kLanguageSpanish);
    const char* texts[] = {"Guardar", "Guardar##slot", "no existe", "##opts"};
    // EXPECT_EQ on two char pointers compares addresses, so this demands the caller's own pointer
    // back and not an equal copy. It holds for known, unknown and suffixed texts alike.
    for (const char* t : texts) EXPECT_EQ(tr(t), t);
    EXPECT_EQ(tr(nullptr), nullptr);
    EXPECT_EQ(trString("Guardar"), "Guardar");
}

TEST_F(Localization, LooksUpTableTextsInEachLanguage) {
    setLanguage(kLanguageEnglish);
    EXPECT_STREQ(tr("Guardar"), "Save");
    EXPECT_STREQ(tr("Plata: $%d"), "Cash: $%d");
    EXPECT_EQ(trString("Deshacer"), "Undo");
    setLanguage(kLanguageRussian);
    EXPECT_STREQ(tr("Guardar"), "Сохранить");
    EXPECT_EQ(trString("Deshacer"), "Отменить");
    // Switching back answers from the English cache with the same text.
    setLanguage(kLanguageEnglish);
    EXPECT_STREQ(tr("Guardar"), "Save");
    EXPECT_EQ(tr(nullptr), nullptr);
}

TEST_F(Localization, UnknownTextComesBackUnchanged) {
    // One array, so the address can be compared: a miss has to return the caller's pointer on the
    // first lookup and again from the cache.
    static const char kUnknown[] = "Texto que nadie tradujo";
    for (const int language : {kLanguageEnglish, kLanguageRussian}) {
        setLanguage(language);
        EXPECT_EQ(tr(kUnknown), kUnknown);
        EXPECT_EQ(tr(kUnknown), kUnknown);  // second call answered from the cache
        EXPECT_EQ(trString(kUnknown), kUnknown);
    }
}

TEST_F(Localization, IdentifierSuffixStaysAsWritten) {
    setLanguage(kLanguageEnglish);
    // Only the part before the first "##" is looked up, and the rest is put back behind the
    // translation: "Guardar" becomes "Save", then "##slot3" follows. With "###fijo" all three
    // hashes belong to the suffix.
    EXPECT_STREQ(tr("Guardar##slot3"), "Save##slot3");
    EXPECT_STREQ(tr("Guardar###fijo"), "Save###fijo");
    EXPECT_STREQ(tr("Guardar##"), "Save##");
    // Nothing stands before the "##", so there is no text to translate and the same pointer comes
    // back. An unknown visible part below ends the same way, with no composed copy.
    static const char kOnlyId[] = "##opts";
    EXPECT_EQ(tr(kOnlyId), kOnlyId);
    static const char kUnknownVisible[] = "Nada que ver##x";
    EXPECT_EQ(tr(kUnknownVisible), kUnknownVisible);
    // trString has no identifier rule: the whole text is the key.
    EXPECT_EQ(trString("Guardar##slot3"), "Guardar##slot3");
    setLanguage(kLanguageRussian);
    EXPECT_STREQ(tr("Guardar##slot3"), "Сохранить##slot3");
}

TEST_F(Localization, SameIdentifierTextAtTwoAddressesStaysReadable) {
    // The composed answer of the first buffer must survive the same text arriving elsewhere
    // (and a run-time row clearing the caches): ASan reports any read of a freed answer.
    setLanguage(kLanguageEnglish);
    // Two heap buffers give equal texts at different addresses. The text takes 27 characters and
    // its terminator, which fits in 32.
    auto first = std::make_unique<char[]>(32);
    auto second = std::make_unique<char[]>(32);
    std::strcpy(first.get(), "Restablecer controles##fila");
    std::strcpy(second.get(), "Restablecer controles##fila");
    const char* a = tr(first.get());
    const char* b = tr(second.get());
    addTranslation("Fila de prueba del cache", "Cache test row", "Строка проверки кэша");
    const char* c = tr(second.get());
    const char* again = tr(first.get());
    // The answers are read only after all the calls, so a and b are checked after the row was
    // added and the caches were cleared.
    EXPECT_STREQ(a, "Reset controls##fila");
    EXPECT_STREQ(b, "Reset controls##fila");
    EXPECT_STREQ(c, "Reset controls##fila");
    EXPECT_STREQ(again, "Reset controls##fila");
}

TEST_F(Localization, ReusedBufferIsLookedUpAgain) {
    setLanguage(kLanguageEnglish);
    char buffer[64];
    // The address stays the same while the text changes. A cache that trusted the address alone
    // would still answer "Save" for "Deshacer".
    std::strcpy(buffer, "Guardar");
    EXPECT_STREQ(tr(buffer), "Save");
    std::strcpy(buffer, "Deshacer");
    EXPECT_STREQ(tr(buffer), "Undo");
    std::strcpy(buffer, "texto libre");
    EXPECT_EQ(tr(buffer), buffer);
}

TEST_F(Localization, LookupTextTakesALength) {
    setLanguage(kLanguageEnglish);
    const char text[] = "Guardar y salir";
    // The first 7 bytes are "Guardar", so the length and not the terminator ends the key. The next
    // line passes all 15 bytes, sizeof less the terminator, and no row matches.
    EXPECT_STREQ(lookupText(text, 7), "Save");
    EXPECT_EQ(lookupText(text, sizeof text - 1), nullptr);
    EXPECT_EQ(lookupText(nullptr, 3), nullptr);
    setLanguage(kLanguageSpanish);
    // Spanish has nothing to look up, so even a known text gives null.
    EXPECT_EQ(lookupText(text, 7), nullptr);
}

// ---------------------------------------------------------------------------
// Run-time rows
// ---------------------------------------------------------------------------

TEST_F(Localization, RuntimeRowsTranslateCustomNames) {
    // Run-time rows last the whole run, so each run of this test (--gtest_repeat)
    // brings a name no row has yet, at an address that stays valid.
    static std::deque<std::string> names;
    // A deque does not move its elements on push_back, so pointers to earlier names stay valid; a
    // vector could move them when it grows. The first run makes "Escopeta del abuelo 1", the next
    // one "2".
    names.push_back("Escopeta del abuelo " + std::to_string(names.size() + 1));
    const char* const kName = names.back().c_str();
    setLanguage(kLanguageEnglish);
    EXPECT_EQ(tr(kName), kName);  // a miss, cached before the row exists
    // Adding the row has to discard the miss cached just above, or tr would go on returning the
    // Spanish name.
    addTranslation(kName, "Grandpa's shotgun", "Дедушкин дробовик");
    EXPECT_STREQ(tr(kName), "Grandpa's shotgun");
    EXPECT_EQ(trString(kName), "Grandpa's shotgun");
    setLanguage(kLanguageRussian);
    EXPECT_STREQ(tr(kName), "Дедушкин дробовик");

    // Registering again replaces the row.
    addTranslation(kName, "Old shotgun", nullptr);
    EXPECT_EQ(tr(kName), kName);
    setLanguage(kLanguageEnglish);
    EXPECT_STREQ(tr(kName), "Old shotgun");
}

TEST_F(Localization, EmptyTranslationKeepsTheSpanish) {
    static const char kName[] = "Rifle casero";
    // The fallback is decided per language: the empty English text leaves the Russian one in use.
    addTranslation(kName, "", "Самодельная винтовка");
    setLanguage(kLanguageEnglish);
    EXPECT_EQ(tr(kName), kName);
    setLanguage(kLanguageRussian);
    EXPECT_STREQ(tr(kName), "Самодельная винтовка");
}

TEST_F(Localization, TableRowWinsOverRuntimeRow) {
    // The built-in row is the one that answers, so a name registered at run time cannot change the
    // wording of the interface.
    addTranslation("Guardar", "Hijacked", "Подмена");
    setLanguage(kLanguageEnglish);
    EXPECT_STREQ(tr("Guardar"), "Save");
    setLanguage(kLanguageRussian);
    EXPECT_STREQ(tr("Guardar"), "Сохранить");
}

TEST_F(Localization, RuntimeRowsIgnoreMissingSpanish) {
    // Neither call may create a row. An empty key would otherwise give the lookup of an empty text
    // below something to find.
    addTranslation(nullptr, "x", "y");
    addTranslation("", "x", "y");
    setLanguage(kLanguageEnglish);
    EXPECT_EQ(lookupText("", 0), nullptr);
}

TEST_F(Localization, FileTextCannotAddFormatConversions) {
    // A definition file may not turn a caller's format literal into a different format.
    static const char kPlain[] = "Ballesta rara";
    // The Spanish text has no conversions, so a translation that brings any is refused and tr
    // returns the Spanish pointer in both languages.
    addTranslation(kPlain, "Odd crossbow %s%n", "Странный арбалет %x");
    static const char kFormat[] = "Recogiste %d flechas raras";
    // Each language is judged separately: the English %d matches the Spanish and is used, while
    // the Russian %s does not and falls back.
    addTranslation(kFormat, "Picked up %d odd bolts", "Подобрано %s странных болтов");
    setLanguage(kLanguageEnglish);
    EXPECT_EQ(tr(kPlain), kPlain);
    EXPECT_STREQ(tr(kFormat), "Picked up %d odd bolts");
    setLanguage(kLanguageRussian);
    EXPECT_EQ(tr(kPlain), kPlain);
    EXPECT_EQ(tr(kFormat), kFormat);
}

// ---------------------------------------------------------------------------
// Language choice
// ---------------------------------------------------------------------------

TEST_F(Localization, SetLanguageAcceptsOnlyKnownLanguages) {
    // Unknown values go to Spanish and not to the nearest language, so 3 and 7 both give 0. So
    // does -1, which resolveLanguage treats as a request to detect; a stored setting has to be
    // resolved before it is passed to setLanguage.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {7, 0}, {-1, 0}, {3, 0}};
    for (const auto& [value, expected] : cases) {
        setLanguage(value);
        EXPECT_EQ(currentLanguage(), expected) << value;
    }
}

TEST(LanguageChoice, NamesAndResolution) {
    EXPECT_STREQ(languageName(0), "Español");
    EXPECT_STREQ(languageName(1), "English");
    EXPECT_STREQ(languageName(2), "Русский");
    EXPECT_STREQ(languageName(-1), "Español");
    EXPECT_STREQ(languageName(9), "Español");
    for (const int setting : {0, 1, 2}) EXPECT_EQ(resolveLanguage(setting), setting);
    // The result depends on the machine running the test, so only its range is checked. It then
    // serves as the expected value for settings outside 0 to 2.
    const int detected = detectLanguage();
    EXPECT_GE(detected, 0);
    EXPECT_LE(detected, 2);
    EXPECT_EQ(resolveLanguage(-1), detected);
    EXPECT_EQ(resolveLanguage(5), detected);
}

TEST(LanguageChoice, LocaleVariablesPickTheLanguage) {
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        int expected;
    };
    // The values are passed in as arguments, so the test leaves the real environment alone. The
    // code has to match as a whole, in either case, up to "_", "." or "@" or the end, which is why
    // "rue_UA" is not Russian. Ukrainian and Belarusian map to Russian, and other languages to
    // English.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, kLanguageEnglish},
        {nullptr, nullptr, nullptr, "es_AR.UTF-8", kLanguageSpanish},
        {nullptr, nullptr, nullptr, "ru_RU.UTF-8", kLanguageRussian},
        {nullptr, nullptr, nullptr, "uk_UA.UTF-8", kLanguageRussian},
        {nullptr, nullptr, nullptr, "be_BY", kLanguageRussian},
        {nullptr, nullptr, nullptr, "pt_BR.UTF-8", kLanguageEnglish},
        {nullptr, nullptr, nullptr, "C.UTF-8", kLanguageEnglish},
        {nullptr, nullptr, nullptr, "es", kLanguageSpanish},
        {nullptr, nullptr, nullptr, "ES_es", kLanguageSpanish},
        {nullptr, nullptr, nullptr, "rue_UA", kLanguageEnglish},  // Rusyn, not Russian
        {nullptr, nullptr, nullptr, "es@euro", kLanguageSpanish},
        // Order: LANGUAGE, LC_ALL, LC_MESSAGES, LANG; the first one set decides.
        {"ru:en", "es_ES.UTF-8", nullptr, "en_US.UTF-8", kLanguageRussian},
        {nullptr, "es_ES.UTF-8", "ru_RU.UTF-8", "en_US.UTF-8", kLanguageSpanish},
        {nullptr, nullptr, "ru_RU.UTF-8", "es_ES.UTF-8", kLanguageRussian},
        {nullptr, "C", nullptr, "es_ES.UTF-8", kLanguageEnglish},
        // Empty values count as unset.
        {"", "", "", "es_MX.UTF-8", kLanguageSpanish},
        {":es", nullptr, nullptr, "en_GB", kLanguageSpanish},
        {":", nullptr, nullptr, "ru_RU", kLanguageRussian},
        {"de_DE:es", nullptr, nullptr, nullptr, kLanguageEnglish},
    };
    for (const Case& c : cases) {
        // In the LANGUAGE list the first non-empty entry decides: "de_DE:es" gives English
        // although Spanish follows, and ":es" gives Spanish. A bare ":" has no entry, so the
        // search moves on to the next variable.
        EXPECT_EQ(languageFromLocale(c.language, c.lcAll, c.lcMessages, c.lang), c.expected)
            << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
            << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
    }
}

}  // namespace
