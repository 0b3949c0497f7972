// UTF-8 decoding after the well-formedness table of the Unicode standard (a lead byte fixes the
// range of the byte after it), replacing each maximal ill-formed part by one U+FFFD.
#include "jni/JavaText.h"

#include <cstdint>

namespace host {
namespace {
constexpr char32_t kReplacement = 0xFFFD;

struct Lead {
    int continuation;  // bytes after the lead
    uint8_t low;       // range of the byte right after the lead
    uint8_t high;
};

// The lead byte's sequence; continuation -1: the byte cannot start one.
Lead leadOf(uint8_t b) {
    if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
    if (b == 0xE0) return {2, 0xA0, 0xBF};
    if (b == 0xED) return {2, 0x80, 0x9F};  // no encoded surrogates
    if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF};
    if (b == 0xF0) return {3, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
    if (b == 0xF4) return {3, 0x80, 0x8F};  // nothing past U+10FFFF
    return {-1, 0, 0};
}

// Decodes the character at text[i], moving i past it.
char32_t decode(std::string_view text, size_t& i) {
    const auto b = static_cast<uint8_t>(text[i++]);
    if (b < 0x80) return b;
    const Lead lead = leadOf(b);
    if (lead.continuation < 0) return kReplacement;
    char32_t cp = b & (0x3F >> lead.continuation);
    for (int k = 0; k < lead.continuation; ++k) {
        if (i >= text.size()) return kReplacement;
        const auto c = static_cast<uint8_t>(text[i]);
        const uint8_t low = k == 0 ? lead.low : 0x80;
        const uint8_t high = k == 0 ? lead.high : 0xBF;
        if (c < low || c > high) return kReplacement;  // c starts the next character
        cp = (cp << 6) | (c & 0x3F);
        ++i;
    }
    return cp;
}

void appendThreeOrFewer(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x10000) {
        appendThreeOrFewer(out, cp);
        return;
    }
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
}
}  // namespace

std::string toModifiedUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = decode(utf8, i);
        if (cp == 0) {
            out += "\xC0\x80";
        } else if (cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            appendThreeOrFewer(out, 0xD800 + (v >> 10));
            appendThreeOrFewer(out, 0xDC00 + (v & 0x3FF));
        } else {
            appendThreeOrFewer(out, cp);
        }
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char32_t u = utf16[i];
        const bool high = u >= 0xD800 && u <= 0xDBFF;
        const bool low = u >= 0xDC00 && u <= 0xDFFF;
        if (high && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else {
            appendUtf8(out, high || low ? kReplacement : u);
        }
    }
    return out;
}

}  // namespace host
