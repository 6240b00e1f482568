// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns the raw bytes of a preset file into UTF-8 text, whatever encoding the
// file was saved in.
#include <string>
#include <string_view>

namespace presets::profile {

// A UTF-8, UTF-16 LE or UTF-16 BE byte-order mark decides the encoding and is
// dropped. Without one the bytes are taken as UTF-8 when they are valid UTF-8
// and as Windows-1252 otherwise (the encoding older editors on Windows save).
// The result is always valid UTF-8: broken sequences after a UTF-8 mark and
// unpaired UTF-16 surrogates become U+FFFD, an odd last byte of UTF-16 is
// dropped.
//
// `cutAtLastLineBreak` is for input that was cut short: the unfinished last
// line is dropped, so that neither half a value nor half a character is read.
std::string decodeToUtf8(std::string_view bytes, bool cutAtLastLineBreak = false);

// Why bytes that decodeToUtf8() would read are not text, though they decode
// all the same: whatever they hold reads as rows of garbage.
enum class TextFault {
    None,
    // A NUL byte, or a NUL character in a UTF-16 file.
    NulBytes,
    // Control codes other than tab, the line breaks, vertical tab and form
    // feed (including DEL, the C1 codes and UTF-16's lone surrogates) in more
    // than 4 places that make up more than 1 % of the characters.
    ControlCharacters,
};
TextFault textFault(std::string_view bytes, bool cutAtLastLineBreak = false);

// Reads on past the cut that decodeToUtf8(head, true) makes, in the head's
// encoding and by the reader's line rules, to learn what the cut took from the
// section it falls in: the unfinished line at the cut, then whatever the file
// holds after the head. Blank and comment lines take nothing; the first other
// line decides: a section line means the cut section lost nothing, any other
// line means it lost that line.
class CutTail {
public:
    explicit CutTail(std::string_view head);
    // The bytes that follow the head in the file, in order. False once decided.
    bool feed(std::string_view more);
    // The end of the file: a section that ran to it lost nothing after the cut.
    void end();
    // True when the cut took a key or stray line of its section, and while
    // undecided (what was not looked at may hold one).
    bool dropsLine() const { return m_state != State::Nothing; }
    bool decided() const { return m_state == State::Nothing || m_state == State::Line; }

private:
    enum class State { LineStart, InComment, Nothing, Line };
    void take(char32_t c);
    State m_state = State::LineStart;
    int m_width = 1;          // bytes per code unit: 2 for UTF-16
    bool m_bigEndian = false; // UTF-16's byte order
    int m_pending = -1;       // the first byte of a UTF-16 unit split between feeds
};

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool isValidUtf8(std::string_view bytes);

} // namespace presets::profile
