// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/profilesyntax.h"

namespace presets::profile {
namespace {

// In UTF-8, continuation bytes have the form 10xxxxxx; every other byte starts a code point.
bool startsCodePoint(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

} // namespace

bool equalFolded(std::string_view a, std::string_view b) {
    // Folding changes only ASCII letters and keeps the byte count, so names of different lengths
    // can never match.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldCase(a[i]) != foldCase(b[i]))
            return false;
    return true;
}

// FNV-1a over the folded bytes.
uint64_t foldedHash(std::string_view s) {
    // These are the standard 64-bit FNV offset basis and prime.
    uint64_t h = 1469598103934665603ull;
    for (const char c : s) {
        h ^= static_cast<unsigned char>(foldCase(c));
        h *= 1099511628211ull;
    }
    // The shift mixes high bits into the low ones, since buildIndex and findSection use only the
    // low bits through a mask.
    return h ^ (h >> 29);
}

std::string_view valueText(std::string_view v, std::size_t maxChars) {
    // Quotes are dropped only when the same quote opens and closes the value, so a lone quote
    // character is kept.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    std::size_t chars = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // The cut falls at the start of code point maxChars + 1. With maxChars 2 and "abc", chars
        // is 2 at "c", so "ab" is returned.
        if (startsCodePoint(v[i]) && chars++ == maxChars)
            return v.substr(0, i);
    }
    return v;
}

std::size_t codePoints(std::string_view s, std::size_t limit) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size() && chars <= limit; ++i)
        chars += startsCodePoint(s[i]) ? 1 : 0;
    return chars;
}

bool ProfileLines::next(ProfileLine &line) {
    if (m_pos >= m_text.size())
        return false;
    std::size_t end = m_text.find_first_of("\r\n", m_pos);
    if (end == std::string_view::npos)
        end = m_text.size();
    line = ProfileLine();
    line.number = ++m_number;
    line.text = trimmed(m_text.substr(m_pos, end - m_pos));
    // A CR LF pair ends one line; the reader would see an empty line between
    // the two, and empty lines count for nothing.
    m_pos = end + (m_text.substr(end, 2) == "\r\n" ? 2 : 1);

    const std::string_view t = line.text;
    if (t.empty()) {
        line.kind = ProfileLine::Kind::Blank;
    } else if (t.front() == ';') {
        line.kind = ProfileLine::Kind::Comment;
    } else if (t.front() == '[') {
        line.kind = ProfileLine::Kind::Section;
        const std::size_t close = t.find(']');
        line.closed = close != std::string_view::npos;
        // Without "]" the name runs to the end of the line.
        line.name = trimmed(line.closed ? t.substr(1, close - 1) : t.substr(1));
        line.rest = line.closed ? trimmed(t.substr(close + 1)) : std::string_view();
    } else {
        line.kind = ProfileLine::Kind::Entry;
        const std::size_t eq = t.find('=');
        line.hasEquals = eq != std::string_view::npos;
        line.name = line.hasEquals ? trimmed(t.substr(0, eq)) : t;
        // With no "=" the value is an empty view at the end of the line, so it still points into
        // the text and spanOf can measure it.
        line.value = line.hasEquals ? trimmed(t.substr(eq + 1)) : t.substr(t.size());
    }
    return true;
}

} // namespace presets::profile
