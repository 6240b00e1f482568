// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/profilenumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace profile {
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

// Exponent text beyond this is clamped: it over- or underflows any double
// whatever digits stand before it, for any text that fits in memory.
constexpr long long kExponentClamp = 1'000'000'000'000;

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
    // Rewritten into the one form std::from_chars reads, whatever the separator.
    std::string plain;
    plain.reserve(text.size() + 8);
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            plain += '-';
        ++i;
    }
    // The decimal order of the first significant digit tells overflow from
    // underflow when the double cannot hold the value.
    std::size_t digits = 0;
    long long order = 0;
    bool significant = false;
    const auto takeDigit = [&](char c, bool fraction) {
        plain += c;
        ++digits;
        if (!fraction && significant)
            ++order;
        if (!significant && c != '0') {
            significant = true;
            order = fraction ? order - 1 : 0;
        } else if (!significant && fraction) {
            --order;
        }
    };
    for (; i < text.size() && isDigit(text[i]); ++i)
        takeDigit(text[i], false);
    if (!decimalSeparator.empty() && text.substr(i, decimalSeparator.size()) == decimalSeparator) {
        i += decimalSeparator.size();
        plain += '.';
        for (; i < text.size() && isDigit(text[i]); ++i)
            takeDigit(text[i], true);
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        if (i == text.size())
            return false;
        long long exponent = 0;
        for (; i < text.size() && isDigit(text[i]); ++i)
            exponent = std::min(exponent * 10 + (text[i] - '0'), kExponentClamp);
        plain += negativeExponent ? "e-" : "e";
        plain += std::to_string(exponent);
        order += negativeExponent ? -exponent : exponent;
    }
    if (i != text.size())
        return false;

    double value = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value,
                                           std::chars_format::general);
    if (end != plain.data() + plain.size())
        return false;
    if (ec == std::errc::result_out_of_range) {
        if (order > 0)
            return false; // too large for a double
        value = plain.front() == '-' ? -0.0 : 0.0;
    } else if (ec != std::errc()) {
        return false;
    }
    if (!std::isfinite(value))
        return false;
    out = value;
    return true;
}

bool parsePresetDecimal(std::string_view text, std::string_view userSeparator, double &out) {
    // The user's separator first keeps every value a file read before; the
    // full stop and the comma after it give the same reading in every locale,
    // since no text reads with both.
    return parseDecimalNumber(text, userSeparator, out) || parseDecimalNumber(text, ".", out) ||
           parseDecimalNumber(text, ",", out);
}

} // namespace profile
