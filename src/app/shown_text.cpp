// Escaping and cutting of file text for terminal and log lines (see shown_text.h).
#include "app/shown_text.h"

namespace {

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the valid, shortest-form UTF-8 sequence at `i` (1..4) with its
// code point, or 0 when the byte there starts none.
size_t decodeAt(std::string_view s, size_t i, char32_t& cp) {
    const auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = at(i);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t length = 0;
    // The second byte's range rules out overlong forms, surrogates and values
    // past U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;  // a stray continuation byte, an overlong lead (C0, C1) or F5..FF
    }
    if (s.size() - i < length) return 0;
    if (at(i + 1) < lo || at(i + 1) > hi) return 0;
    for (size_t k = 1; k < length; ++k) {
        if (!continuation(at(i + k))) return 0;
        cp = (cp << 6) | (at(i + k) & 0x3F);
    }
    return length;
}

// Characters a terminal would act on instead of showing.
bool printable(char32_t cp) {
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return false;    // C0, DEL, C1
    if (cp == 0x2028 || cp == 0x2029) return false;                // line and paragraph separators
    if (cp >= 0x202A && cp <= 0x202E) return false;                // direction embeddings and overrides
    if (cp >= 0x2066 && cp <= 0x2069) return false;                // direction isolates
    return true;
}

// Walks the text one shown piece at a time: a printable character as its
// bytes, or one byte as its escape.
template <typename Visit>
void forEachPiece(std::string_view text, Visit&& visit) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        const size_t length = decodeAt(text, i, cp);
        if (length > 0 && printable(cp)) {
            if (!visit(text.substr(i, length), size_t(1))) return;
            i += length;
            continue;
        }
        // An unshown character is escaped byte by byte; a broken sequence gives
        // up only its first byte, so what follows is read afresh.
        const size_t bytes = length > 0 ? length : 1;
        for (size_t k = 0; k < bytes; ++k) {
            const unsigned char b = static_cast<unsigned char>(text[i + k]);
            const char escape[4] = {'\\', 'x', kHex[b >> 4], kHex[b & 0x0F]};
            if (!visit(std::string_view(escape, 4), size_t(4))) return;
        }
        i += bytes;
    }
}

}  // namespace

std::string escapedText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    forEachPiece(text, [&](std::string_view piece, size_t) {
        out += piece;
        return true;
    });
    return out;
}

std::string shownFragment(std::string_view text, size_t maxLength) {
    std::string out;
    size_t length = 0;
    bool cut = false;
    forEachPiece(text, [&](std::string_view piece, size_t width) {
        if (length + width > maxLength) {
            cut = true;
            return false;
        }
        out += piece;
        length += width;
        return true;
    });
    if (cut) out += "...";
    return out;
}

bool ProblemLines::add(std::string line) {
    ++count_;
    if (count_ > shown_) return false;
    lines_.push_back(std::move(line));
    return true;
}

bool ProblemLines::close(std::string_view prefix) {
    if (closed_ || leftOut() == 0) return false;
    closed_ = true;
    lines_.push_back(std::string(prefix) + "y " + std::to_string(leftOut()) + " problemas mas (no se muestran)");
    return true;
}
