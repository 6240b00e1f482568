// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the typed reads of a preset file turn value text into numbers. A value
// that does not follow these forms exactly is unreadable, and the read gives
// its default.
#include <cstdint>
#include <string_view>

namespace presets::profile {

// A 32-bit whole number: an optional sign and decimal digits, or "$", "0x" or
// "0X" and hexadecimal digits, without a sign ("-$28" is unreadable). No
// blanks, no fraction, no exponent.
// Decimal text must fit -2147483648..2147483647. Hexadecimal text may use all
// 32 bits and is taken as two's complement ("$FFFFFFFF" is -1); more than 32
// bits of value is unreadable.
bool parseWholeNumber(std::string_view text, int32_t &out);

// A decimal number written with `decimalSeparator` in the form every number
// of the program takes (numfmt::readNumber). A number too small for a double
// reads as 0 of its sign; one too large, or any other form, is unreadable.
bool parseDecimalNumber(std::string_view text, std::string_view decimalSeparator, double &out);

// A decimal number of a preset file, so that one file gives one microphone on
// every machine: with the user's separator, else with a full stop, else with
// a comma. So a full stop and a comma read alike in every locale, with or
// without a digit before them ("0,0079", ",5" and ".5"; "1,000.5" reads in
// none).
bool parsePresetDecimal(std::string_view text, std::string_view userSeparator, double &out);

// The unsigned 16-bit fields of a preset keep only the low 16 bits of the whole
// number read (70000 is stored as 4464, -1 as 65535).
inline uint16_t lowWord(int32_t v) {
    return static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFFu);
}

} // namespace presets::profile
