// Text from files that players share (weapons, accessories, models), shown in
// a terminal or log line. The bytes of such a file are not trusted to be text:
// a control byte can move the cursor, an 8-bit escape (0x9B) can start a
// terminal command, and a broken UTF-8 sequence can swallow the characters
// after it. So every reader that quotes its input goes through here:
//
//   escapedText(path)          the whole text, valid printable UTF-8 as it is,
//                              every other byte as "\xNN"
//   shownFragment(value)       the same, cut to a few dozen characters
//   ProblemLines problems(log) the first few problems of one file in full, then
//                              one line saying how many more there were
//
// Spanish accents, Cyrillic and every other printable character pass through
// unchanged; what is escaped is the C0 controls and DEL, the C1 controls (also
// when written as valid two-byte UTF-8), the line and paragraph separators, the
// direction overrides that can reorder what a line seems to say, and every byte
// that is not part of a valid, shortest-form UTF-8 sequence.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Characters a quoted fragment keeps (an escape counts as its four).
constexpr size_t kShownFragmentLength = 40;
// Problems of one file shown in full before the count of the rest.
constexpr size_t kShownProblemsPerFile = 8;

// The text with everything that is not valid, printable UTF-8 as "\xNN".
std::string escapedText(std::string_view text);

// escapedText cut after `maxLength` characters, never inside a character or an
// escape; "..." marks a cut.
std::string shownFragment(std::string_view text, size_t maxLength = kShownFragmentLength);

// The problems of one file as they are shown: the first `shown` go into
// `lines`, the rest are only counted, and close() adds one line with how many
// were left out. Several files may share one `lines`; each has its own
// ProblemLines.
class ProblemLines {
public:
    explicit ProblemLines(std::vector<std::string>& lines, size_t shown = kShownProblemsPerFile)
        : lines_(lines), shown_(shown) {}

    // Keeps the line while fewer than `shown` were kept, else counts it. True
    // when it was kept (it is then lines.back()).
    bool add(std::string line);
    // Adds "<prefix>y N problemas mas (no se muestran)" when any were left out
    // and returns true; false when every problem was shown. Once per file.
    bool close(std::string_view prefix = {});

    size_t count() const { return count_; }
    size_t leftOut() const { return count_ > shown_ ? count_ - shown_ : 0; }

private:
    std::vector<std::string>& lines_;
    size_t shown_ = 0;
    size_t count_ = 0;
    bool closed_ = false;
};
