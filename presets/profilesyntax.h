// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line rules of a preset file (see ProfileFile), in one place, so that the
// reader and the check of a file split, trim and compare exactly alike.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace presets::profile {

// Blanks (space, tab, vertical tab) around the text do not count.
inline bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v';
}
inline std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Section and key names compare without regard to ASCII letter case.
inline char foldCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
bool equalFolded(std::string_view a, std::string_view b);
// Equal for names that equalFolded() finds equal.
uint64_t foldedHash(std::string_view s);

// The value text a read gives: one pair of matching quotes dropped, then cut
// after `maxChars` code points (the text is valid UTF-8).
std::string_view valueText(std::string_view rawValue, std::size_t maxChars);
// Code points in valid UTF-8 text, counting no further than `limit` + 1.
std::size_t codePoints(std::string_view s, std::size_t limit);

// One line of a preset file as the reader sees it.
struct ProfileLine {
    enum class Kind { Blank, Comment, Section, Entry };
    Kind kind = Kind::Blank;
    // 1-based, as an editor counts: CR LF, CR and LF each end one line.
    std::size_t number = 0;
    std::string_view text; // the line without the blanks around it
    // Section: the name between "[" and the first "]" (or the end of the
    // line), trimmed. Entry: the key, trimmed; the whole line without "=".
    std::string_view name;
    std::string_view value; // Entry: the value as written, trimmed; quotes kept
    bool hasEquals = false; // Entry: the line holds "="
    bool closed = false;    // Section: the name ends at "]"
    std::string_view rest;  // Section: what follows the "]", trimmed
};

// Walks UTF-8 text line by line.
class ProfileLines {
public:
    explicit ProfileLines(std::string_view text) : m_text(text) {}
    // The next line into `line`; false at the end of the text.
    bool next(ProfileLine &line);
    // The number the line after the last one would have.
    std::size_t nextNumber() const { return m_number + 1; }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    std::size_t m_number = 0;
};

} // namespace presets::profile
