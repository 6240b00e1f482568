// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/profilenumbers.h"

#include "calc/numfmt.h"

namespace presets::profile {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool parseWholeNumber(std::string_view text, int32_t &out) {
    // A sign belongs to decimal text only: after it, "$" or "0x" is no digit
    // and the text is unreadable.
    bool hex = false;
    if (!text.empty() && text.front() == '$') {
        hex = true;
        text.remove_prefix(1);
    } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        hex = true;
        text.remove_prefix(2);
    }
    bool negative = false;
    if (!hex && !text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return false;

    const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    uint64_t value = 0;
    for (const char c : text) {
        const int digit = hex ? hexValue(c) : (isDigit(c) ? c - '0' : -1);
        if (digit < 0)
            return false;
        value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
        if (value > limit)
            return false;
    }
    uint32_t bits = static_cast<uint32_t>(value);
    if (negative)
        bits = 0u - bits;
    out = static_cast<int32_t>(bits);
    return true;
}

bool parseDecimalNumber(std::string_view text, std::string_view decimalSeparator, double &out) {
    const calc::numfmt::Reading r = calc::numfmt::readNumber(text, decimalSeparator);
    if (!r.number || r.beyond == calc::numfmt::Beyond::TooLarge)
        return false;
    out = r.value;
    return true;
}

bool parsePresetDecimal(std::string_view text, std::string_view userSeparator, double &out) {
    // The user's separator first keeps every value a file read before; the
    // full stop and the comma after it give the same reading in every locale,
    // since no text reads with both.
    return parseDecimalNumber(text, userSeparator, out) || parseDecimalNumber(text, ".", out) ||
           parseDecimalNumber(text, ",", out);
}

} // namespace presets::profile
