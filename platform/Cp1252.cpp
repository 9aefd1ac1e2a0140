/*
 * Converts between Windows-1252 bytes and UTF-8, and makes text with stray bytes showable. Both
 * conversions share the table of bytes 0x80-0x9F: one indexes it by byte, the other searches it by
 * code point. The showing of bad bytes uses neither; it copies what WellFormedLength accepts and
 * escapes the rest.
 */
#include "platform/Cp1252.h"

#include <cstdint>

namespace {
// Code points of bytes 0x80-0x9F; 0 where the code page leaves the byte undefined.
const uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(std::string* out, uint32_t cp)
{
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}
}  // namespace

std::string Cp1252ToUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        uint32_t cp = c;
        // Outside 0x80-0x9F a byte equals its code point. An undefined byte such as 0x81 has a 0
        // in the table and becomes U+FFFD.
        if (c >= 0x80 && c < 0xA0)
            cp = kHigh[c - 0x80] ? kHigh[c - 0x80] : 0xFFFD;
        AppendUtf8(&out, cp);
    }
    return out;
}

std::string Utf8ToCp1252(const std::string& utf8, char replacement)
{
    std::string out;
    size_t i = 0;
    const size_t n = utf8.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        uint32_t cp = 0;
        int len = 0;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        }
        // A byte that cannot start a sequence left len at 0 and fails here, as does a sequence cut
        // off by the end of the text.
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
            if ((cc & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(replacement);
            // Only the first byte is given up, so a good character right behind it survives: E2 41
            // becomes the replacement and "A".
            ++i;
            continue;
        }
        i += len;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        char byte = replacement;
        // U+20AC is found at index 0 and gives byte 0x80. The table's zeros cannot match, because
        // cp is at least 0x80 here; a code point that is not found keeps the replacement.
        for (int k = 0; k < 32; ++k) {
            if (kHigh[k] == cp) {
                byte = static_cast<char>(0x80 + k);
                break;
            }
        }
        out.push_back(byte);
    }
    return out;
}

namespace {
// Length of the well-formed sequence at text[i], 0 when there is none.
size_t WellFormedLength(const std::string& text, size_t i)
{
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80)
        return 1;
    size_t len = 0;
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        low = c == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = c == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (i + len > text.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        const unsigned char cc = static_cast<unsigned char>(text[i + k]);
        // Only the second byte has the narrowed bounds; later ones need just the continuation
        // pattern 10xxxxxx.
        if (k == 1 ? cc < low || cc > high : (cc & 0xC0) != 0x80)
            return 0;
    }
    return len;
}
}  // namespace

std::string Utf8ShowingBadBytes(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const size_t len = WellFormedLength(text, i);
        if (len > 0) {
            out.append(text, i, len);
            i += len;
            continue;
        }
        // One byte is escaped and the next is tested afresh. Example: a lone 0xE9 has the halves
        // 14 and 9 and becomes the four characters \xE9.
        const unsigned char c = static_cast<unsigned char>(text[i++]);
        out += "\\x";
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0x0F]);
    }
    return out;
}
