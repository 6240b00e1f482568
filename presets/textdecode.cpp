// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/textdecode.h"

#include <cstddef>
#include <cstdint>

namespace presets::profile {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf8(std::string &out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Length of the well-formed UTF-8 sequence starting at `i`, 0 when there is none.
std::size_t sequenceLength(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80)
        return 1;
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0)
            lo = 0xA0; // overlong
        if (b0 == 0xED)
            hi = 0x9F; // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0)
            lo = 0x90; // overlong
        if (b0 == 0xF4)
            hi = 0x8F; // above U+10FFFF
    } else {
        return 0;
    }
    if (s.size() - i < len)
        return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi)
        return 0;
    for (std::size_t k = 2; k < len; ++k)
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    return len;
}

std::string_view dropUnfinishedLine(std::string_view s) {
    const std::size_t pos = s.find_last_of("\r\n");
    return pos == std::string_view::npos ? std::string_view() : s.substr(0, pos + 1);
}

std::string repairUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (const std::size_t len = sequenceLength(s, i)) {
            out.append(s.substr(i, len));
            i += len;
        } else {
            appendUtf8(out, kReplacement);
            ++i;
        }
    }
    return out;
}

std::string fromUtf16(std::string_view s, bool bigEndian, bool cutAtLastLineBreak) {
    const auto unit = [&](std::size_t k) -> char16_t {
        const auto a = static_cast<unsigned char>(s[2 * k]);
        const auto b = static_cast<unsigned char>(s[2 * k + 1]);
        return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    std::size_t count = s.size() / 2;
    if (cutAtLastLineBreak) {
        while (count > 0 && unit(count - 1) != u'\n' && unit(count - 1) != u'\r')
            --count;
    }
    std::string out;
    out.reserve(count * 3 / 2);
    for (std::size_t k = 0; k < count; ++k) {
        const char16_t u = unit(k);
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < count && unit(k + 1) >= 0xDC00 &&
            unit(k + 1) <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (unit(k + 1) - 0xDC00));
            ++k;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

// 0x80..0x9F of Windows-1252; the five unassigned bytes keep their C1 code
// points, as Windows' own conversion does. The rest is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string fromCp1252(std::string_view s) {
    std::string out;
    out.reserve(s.size() + s.size() / 2);
    for (const char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        appendUtf8(out, b >= 0x80 && b <= 0x9F ? kCp1252High[b - 0x80] : char32_t(b));
    }
    return out;
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

enum class Encoding { Utf8, Utf16LE, Utf16BE, Cp1252 };

// The encoding decodeToUtf8() reads `bytes` in; drops the byte-order mark and,
// when asked, the unfinished last line of 8-bit text.
Encoding encodingOf(std::string_view &bytes, bool cutAtLastLineBreak) {
    if (startsWith(bytes, "\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
        if (cutAtLastLineBreak)
            bytes = dropUnfinishedLine(bytes);
        return Encoding::Utf8;
    }
    if (startsWith(bytes, "\xFF\xFE") || startsWith(bytes, "\xFE\xFF")) {
        const bool bigEndian = bytes[0] == '\xFE';
        bytes.remove_prefix(2);
        return bigEndian ? Encoding::Utf16BE : Encoding::Utf16LE;
    }
    if (cutAtLastLineBreak)
        bytes = dropUnfinishedLine(bytes);
    return isValidUtf8(bytes) ? Encoding::Utf8 : Encoding::Cp1252;
}

// Tab, the line breaks, vertical tab and form feed are text; every other C0
// code, DEL and the C1 codes are not.
bool isControl(char32_t c) {
    if (c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r')
        return false;
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Text with a stray control code here and there (a pasted escape sequence, a
// DOS end-of-file mark) is still text: only more than this many, making up
// more than 1 % of the characters, mark a file that is not.
constexpr std::size_t kFewControls = 4;

TextFault judgeControls(std::size_t controls, std::size_t characters) {
    return controls > kFewControls && controls * 100 > characters ? TextFault::ControlCharacters
                                                                  : TextFault::None;
}

TextFault utf16Fault(std::string_view s, bool bigEndian) {
    const auto unit = [&](std::size_t k) -> char16_t {
        const auto a = static_cast<unsigned char>(s[2 * k]);
        const auto b = static_cast<unsigned char>(s[2 * k + 1]);
        return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    const auto isSurrogate = [](char16_t u) { return u >= 0xD800 && u <= 0xDFFF; };
    const std::size_t count = s.size() / 2;
    std::size_t controls = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const char16_t u = unit(k);
        if (u == 0)
            return TextFault::NulBytes;
        if (u <= 0xDBFF && isSurrogate(u) && k + 1 < count && unit(k + 1) >= 0xDC00 &&
            unit(k + 1) <= 0xDFFF)
            ++k; // a pair
        else if (isControl(u) || isSurrogate(u))
            ++controls; // a lone surrogate is no character: bytes that only look like UTF-16
    }
    return judgeControls(controls, count);
}

} // namespace

TextFault textFault(std::string_view bytes, bool cutAtLastLineBreak) {
    const Encoding encoding = encodingOf(bytes, cutAtLastLineBreak);
    if (encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE)
        return utf16Fault(bytes, encoding == Encoding::Utf16BE);
    if (bytes.find('\0') != std::string_view::npos)
        return TextFault::NulBytes;
    std::size_t controls = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (encoding == Encoding::Cp1252) {
            // The five bytes Windows-1252 leaves unassigned read as C1 codes.
            if (b < 0x80 ? isControl(b)
                         : b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
                ++controls;
        } else if (b < 0x80) {
            controls += isControl(b) ? 1 : 0;
        } else if (b == 0xC2 && i + 1 < bytes.size()) {
            // U+0080..U+009F, the C1 codes, are 0xC2 0x80..0x9F in UTF-8.
            const auto next = static_cast<unsigned char>(bytes[i + 1]);
            controls += next >= 0x80 && next <= 0x9F ? 1 : 0;
        }
    }
    return judgeControls(controls, bytes.size());
}

bool isValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t len = sequenceLength(bytes, i);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

CutTail::CutTail(std::string_view head) {
    // Only the line rules' ASCII matters here, and no byte of a multi-byte
    // UTF-8 or Windows-1252 character is ASCII, so 8-bit text is read bytewise.
    std::string_view body = head;
    const Encoding encoding = encodingOf(body, false);
    if (encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE) {
        m_width = 2;
        m_bigEndian = encoding == Encoding::Utf16BE;
        std::size_t units = body.size() / 2;
        const auto unit = [&](std::size_t k) {
            const auto a = static_cast<unsigned char>(body[2 * k]);
            const auto b = static_cast<unsigned char>(body[2 * k + 1]);
            return m_bigEndian ? (a << 8) | b : (b << 8) | a;
        };
        while (units > 0 && unit(units - 1) != '\n' && unit(units - 1) != '\r')
            --units;
        feed(body.substr(2 * units));
        return;
    }
    const std::size_t lastBreak = body.find_last_of("\r\n");
    feed(lastBreak == std::string_view::npos ? body : body.substr(lastBreak + 1));
}

bool CutTail::feed(std::string_view more) {
    for (std::size_t i = 0; i < more.size() && !decided(); ++i) {
        const auto b = static_cast<unsigned char>(more[i]);
        if (m_width == 1) {
            take(b);
        } else if (m_pending < 0) {
            m_pending = b;
        } else {
            take(static_cast<char32_t>(m_bigEndian ? (m_pending << 8) | b : (b << 8) | m_pending));
            m_pending = -1;
        }
    }
    return !decided();
}

void CutTail::end() {
    if (!decided())
        m_state = State::Nothing;
}

void CutTail::take(char32_t c) {
    const bool lineBreak = c == '\n' || c == '\r';
    if (m_state == State::InComment) {
        if (lineBreak)
            m_state = State::LineStart;
    } else if (lineBreak || c == ' ' || c == '\t' || c == '\v') {
        // still before the first character of a line
    } else if (c == ';') {
        m_state = State::InComment;
    } else {
        m_state = c == '[' ? State::Nothing : State::Line;
    }
}

std::string decodeToUtf8(std::string_view bytes, bool cutAtLastLineBreak) {
    const bool marked = startsWith(bytes, "\xEF\xBB\xBF");
    switch (encodingOf(bytes, cutAtLastLineBreak)) {
    case Encoding::Utf16LE:
        return fromUtf16(bytes, false, cutAtLastLineBreak);
    case Encoding::Utf16BE:
        return fromUtf16(bytes, true, cutAtLastLineBreak);
    case Encoding::Cp1252:
        return fromCp1252(bytes);
    case Encoding::Utf8:
        break;
    }
    return marked ? repairUtf8(bytes) : std::string(bytes);
}

} // namespace presets::profile
