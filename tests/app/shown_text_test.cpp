// Text from players' files as the terminal sees it: which bytes pass, which are
// escaped, how a quoted fragment is cut, and how the problems of one file are
// capped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shown_text.h"

namespace {

// The texts are std::string and not char pointers, so that a row can hold a NUL byte by giving its
// length.
struct Shown {
    const char* name;
    std::string bytes;
    std::string printed;
};

}  // namespace

// A malformed sequence costs only its own bytes, and reading resumes at the next byte that can
// start a character: in F0 9F D0 92 the first two are escaped, then D0 92 still reads as one
// letter. Valid encoding is not enough to pass, since C2 9B decodes to a control character and
// both its bytes are escaped.
TEST(ShownText, PrintableUtf8PassesAndEveryOtherByteIsEscaped) {
    // A hex escape in a literal swallows every hex digit after it, so "\x01" "b" is split to keep
    // it from becoming the single byte 1B. The C0 row passes length 11 because the string would
    // otherwise end at its NUL and lose the f.
    const Shown cases[] = {
        {"plain ASCII", "Fusil Largo 7.62 (x2) ~{}[]", "Fusil Largo 7.62 (x2) ~{}[]"},
        {"empty", "", ""},
        {"Spanish accents", "Cañón, pólvora y ¡fuego!", "Cañón, pólvora y ¡fuego!"},
        {"Cyrillic", "Винтовка Драгунова", "Винтовка Драгунова"},
        {"four-byte character", "\xF0\x9F\x94\xAB ok", "\xF0\x9F\x94\xAB ok"},
        {"no-break space and the last code point", "a\xC2\xA0" "b\xF4\x8F\xBF\xBF", "a\xC2\xA0" "b\xF4\x8F\xBF\xBF"},
        {"a backslash is printable", "C:\\x41", "C:\\x41"},
        {"C0 controls", std::string("a\x01" "b\tc\nd\re\0f", 11), "a\\x01b\\x09c\\x0Ad\\x0De\\x00f"},
        {"a 7-bit terminal escape", "\x1B[31mrojo\x1B[0m", "\\x1B[31mrojo\\x1B[0m"},
        {"DEL", "a\x7F" "b", "a\\x7Fb"},
        {"raw C1 bytes, 8-bit escape among them", "\x80\x9B" "31m\x9F", "\\x80\\x9B31m\\x9F"},
        {"C1 controls written as valid UTF-8", "\xC2\x9B" "2J\xC2\x85", "\\xC2\\x9B2J\\xC2\\x85"},
        {"line separator and direction override", "a\xE2\x80\xA8" "b\xE2\x80\xAE" "c\xE2\x81\xA6",
         "a\\xE2\\x80\\xA8b\\xE2\\x80\\xAEc\\xE2\\x81\\xA6"},
        {"Latin-1 is not UTF-8", "ca\xF1\xF3n", "ca\\xF1\\xF3n"},
        {"stray continuation bytes", "\xA9\xBF" "x", "\\xA9\\xBFx"},
        {"overlong two-byte slash", "\xC0\xAF", "\\xC0\\xAF"},
        {"overlong three-byte", "\xE0\x80\xAF", "\\xE0\\x80\\xAF"},
        {"overlong four-byte", "\xF0\x80\x80\xAF", "\\xF0\\x80\\x80\\xAF"},
        {"UTF-16 surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80|\xF5\x80", "\\xF4\\x90\\x80\\x80|\\xF5\\x80"},
        {"truncated at the end", "ok\xE2\x82", "ok\\xE2\\x82"},
        {"truncated before ASCII: the ASCII stays", "\xD0" "A\xE2\x82" "B", "\\xD0A\\xE2\\x82B"},
        {"truncated before a valid character: it stays", "\xF0\x9F\xD0\x92", "\\xF0\\x9FВ"},
        {"0xFE and 0xFF", "\xFE\xFF", "\\xFE\\xFF"},
    };
    for (const Shown& c : cases) {
        EXPECT_EQ(escapedText(c.bytes), c.printed) << c.name;
        // A printed form is itself printable: escaping it again changes nothing.
        EXPECT_EQ(escapedText(c.printed), c.printed) << c.name;
    }
}

// The limit of 40 is measured on the escaped text, where one escaped byte takes four places, and
// the three dots come on top of it. After 38 letters an escape would reach 42, so it is dropped
// whole; after 36 it ends exactly at 40 and no dots are added.
TEST(ShownText, AFragmentIsCutAfterAFewDozenCharactersNeverInsideOne) {
    const std::string forty(40, 'a');
    std::string cyrillic;
    for (int i = 0; i < 30; ++i) cyrillic += "Жы";  // 60 characters, 120 bytes
    // Forty characters in 80 bytes; a limit counted in bytes would stop after twenty of them.
    std::string cyrillicForty;
    for (int i = 0; i < 20; ++i) cyrillicForty += "Жы";
    const Shown cases[] = {
        {"short text whole", "hola", "hola"},
        {"exactly the limit", forty, forty},
        {"one over the limit", forty + "b", forty + "..."},
        {"a 4 KB line", std::string(4096, 'x'), std::string(40, 'x') + "..."},
        {"cut by characters, not bytes", cyrillic, cyrillicForty + "..."},
        {"an escape that does not fit is left out whole", std::string(38, 'a') + "\x9B" "b",
         std::string(38, 'a') + "..."},
        {"an escape that fits is kept whole", std::string(36, 'a') + "\x9B", std::string(36, 'a') + "\\x9B"},
        {"bytes escaped before cutting", std::string(20, '\x9B'), "\\x9B\\x9B\\x9B\\x9B\\x9B\\x9B\\x9B\\x9B\\x9B\\x9B..."},
    };
    for (const Shown& c : cases) EXPECT_EQ(shownFragment(c.bytes), c.printed) << c.name;
    // The second argument replaces the default limit, again without counting the dots.
    EXPECT_EQ(shownFragment("abcdef", 3), "abc...");
}

// The limit covers the problems added through this object, so the line already in the vector uses
// up none of the three places. Of 40 problems 3 are kept and 37 only counted, which with the
// summary makes five lines.
TEST(ShownText, ProblemLinesKeepTheFirstFewAndCountTheRest) {
    std::vector<std::string> lines{"from an earlier file"};
    ProblemLines problems(lines, 3);
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(problems.add("problema " + std::to_string(i)));
    for (int i = 4; i <= 40; ++i) EXPECT_FALSE(problems.add("problema " + std::to_string(i)));
    EXPECT_EQ(problems.count(), 40u);
    EXPECT_EQ(problems.leftOut(), 37u);
    // The summary can be written only once the total is known, so close comes after the last add;
    // its result tells whether a line was added.
    EXPECT_TRUE(problems.close("Arma x.txt: "));
    EXPECT_FALSE(problems.close("Arma x.txt: ")) << "one summary line per file";
    EXPECT_EQ(lines, (std::vector<std::string>{"from an earlier file", "problema 1", "problema 2", "problema 3",
                                               "Arma x.txt: y 37 problemas mas (no se muestran)"}));

    // A file whose problems all fit adds no summary.
    std::vector<std::string> few;
    // Exactly three problems at a limit of three is the edge: nothing is left out, so close adds
    // nothing.
    ProblemLines some(few, 3);
    some.add("uno");
    some.add("dos");
    some.add("tres");
    EXPECT_FALSE(some.close());
    EXPECT_EQ(few, (std::vector<std::string>{"uno", "dos", "tres"}));
}
