// Localisation: every text the player sees is written in Spanish where it is drawn, and that
// Spanish text is the key of its English and Russian translation.
//
// Use `tr("Guardar")` for texts with a fixed address (literals, table texts): the answer is
// cached per address, so after the first call it costs one hash lookup. Use `trString` for
// texts built at run time. A "##" suffix (ImGui identifier) is kept as written, so widget ids
// are the same in every language: tr("Guardar##slot3") is "Save##slot3" in English.
//
// Answers of `tr` stay readable for the whole run (they point into the static table or into
// strings this module never frees), but a text with placeholders may only be used as a printf
// format when the Spanish key was a format literal of the caller: the table keeps every
// conversion of the key, and rows registered at run time are refused any conversion their
// Spanish text does not have.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The three languages of the game, as stored in the "language" setting.
constexpr int kLanguageSpanish = 0;
constexpr int kLanguageEnglish = 1;
constexpr int kLanguageRussian = 2;

// One row of the text table: Spanish (the key), English, Russian; all UTF-8.
struct TextRow {
    const char* es = "";
    const char* en = "";
    const char* ru = "";
};

// The static text table, in its fixed order (defined in text_table.cpp).
std::span<const TextRow> textTable();

// ---------------------------------------------------------------------------
// Translation
// ---------------------------------------------------------------------------

// The current language's text for a Spanish text with a fixed address. Null gives null; a text
// without a translation comes back as it is.
const char* tr(const char* text);

// The same for a text held in a string (no cache, no "##" rule).
std::string trString(const std::string& text);

// The current language's text for a Spanish text given by pointer and length, or null when
// there is none (always null while the language is Spanish).
const char* lookupText(const char* data, std::size_t length);

// Registers the translation of a name read from a definition file (custom weapons and
// accessories). A null or empty Spanish text is ignored; a null English or Russian text is
// stored as empty (that language keeps the Spanish). A table row with the same Spanish text
// wins over it.
void addTranslation(const char* spanish, const char* english, const char* russian);

// ---------------------------------------------------------------------------
// Language choice
// ---------------------------------------------------------------------------

// The language's own name: 1 "English", 2 "Русский", anything else "Español".
const char* languageName(int language);

// The setting itself when it names a language (0, 1, 2); otherwise the user's language.
int resolveLanguage(int setting);

// The user's language from the environment, detected once per run.
int detectLanguage();

// The language the locale variables ask for. Each argument is the value of the variable of that
// name or null when unset; the first non-empty one decides ("LANGUAGE" by the first entry of its
// colon-separated list). Two-letter code "es" gives Spanish; "ru", "uk", "be" give Russian;
// anything else, or nothing set, gives English.
int languageFromLocale(const char* language, const char* lcAll, const char* lcMessages,
                       const char* lang);

// Selects the language; values other than 0, 1, 2 select Spanish.
void setLanguage(int language);
int currentLanguage();

// ---------------------------------------------------------------------------
// printf conversions
// ---------------------------------------------------------------------------

// The printf conversions of a text in order, each as written ("%d", "%05.2f", "%%"), read the
// way printf reads them. Used to keep translations usable with the same arguments.
std::vector<std::string_view> printfConversions(std::string_view text);
