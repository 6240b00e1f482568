// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/numfmt.h"

#include <QVarLengthArray>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace calc::numfmt {
namespace {

// Number texts are built on the stack: every field text and every figure of
// every recalculation goes through here.
using Text = QVarLengthArray<char, 128>;

// Decimal digits of |v| in its shortest round-trip form: v = 0.d1d2d3... x 10^exp10.
struct Digits {
    char digits[32]; // no leading zeros
    int count = 0;   // none for zero
    int exp10 = 0;   // position of the decimal point relative to the digits
};

Digits shortestDigits(double v) {
    Digits d;
    if (v == 0)
        return d;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    const char *e = std::find(buf, res.ptr, 'e');
    const char *exponentBegin = e + 1 != res.ptr && e[1] == '+' ? e + 2 : e + 1;
    int exponent = 0;
    std::from_chars(exponentBegin, res.ptr, exponent);
    for (const char *c = buf; c != e; ++c)
        if (*c >= '0' && *c <= '9')
            d.digits[d.count++] = *c;
    d.exp10 = exponent + 1;
    return d;
}

// Fixed-point text in the C locale, halves away from zero, without padding.
void fixedC(double v, int decimals, Text &out) {
    if (!std::isfinite(v))
        v = 0;
    if (decimals < 0)
        decimals = 0;
    const bool negative = std::signbit(v);
    const Digits d = shortestDigits(v);
    // Digits kept: those left of the point plus `decimals` behind it.
    const int keep = d.exp10 + decimals;
    Text kept; // integer made of the kept digits
    if (keep <= 0) {
        // Everything lies beyond the last shown decimal; only a carry can reach it.
        const bool roundUp = keep == 0 && d.count > 0 && d.digits[0] >= '5';
        kept.append(roundUp ? '1' : '0');
    } else {
        const int taken = std::min(keep, d.count);
        kept.append(d.digits, taken);
        kept.insert(kept.end(), keep - taken, '0');
        const bool roundUp = keep < d.count && d.digits[keep] >= '5';
        if (roundUp) {
            qsizetype i = kept.size() - 1;
            while (i >= 0 && kept[i] == '9')
                kept[i--] = '0';
            if (i >= 0)
                ++kept[i];
            else
                kept.insert(kept.begin(), '1');
        }
    }
    // Split the kept integer into whole part and decimals.
    if (kept.size() <= decimals)
        kept.insert(kept.begin(), decimals + 1 - kept.size(), '0');
    const qsizetype wholeSize = kept.size() - decimals;
    qsizetype firstDigit = 0;
    while (firstDigit < wholeSize && kept[firstDigit] == '0')
        ++firstDigit;
    const bool wholeZero = firstDigit == wholeSize;
    const bool isZero = wholeZero && std::all_of(kept.begin() + wholeSize, kept.end(),
                                                 [](char c) { return c == '0'; });
    if (negative && !isZero)
        out.append('-');
    if (wholeZero)
        out.append('0');
    else
        out.append(kept.constData() + firstDigit, wholeSize - firstDigit);
    if (decimals > 0) {
        out.append('.');
        out.append(kept.constData() + wholeSize, decimals);
    }
}

// The default locale's decimal point. A system locale asks the platform for
// it on every call, and every number written or read needs it, so it is kept
// until the default locale changes.
const QString &defaultDecimalPoint() {
    thread_local QLocale locale;
    thread_local QString point = locale.decimalPoint();
    const QLocale current;
    if (current != locale) {
        locale = current;
        point = current.decimalPoint();
    }
    return point;
}

QString localise(const char *c, qsizetype size) {
    QString s = QString::fromLatin1(c, size);
    const QString &sep = defaultDecimalPoint();
    if (sep != QLatin1String("."))
        s.replace(QLatin1Char('.'), sep);
    return s;
}

} // namespace

QString fixed(double v, int decimals, int minWidth) {
    Text text;
    fixedC(v, decimals, text);
    QString s = localise(text.constData(), text.size());
    if (s.size() < minWidth)
        s.prepend(QString(minWidth - s.size(), QLatin1Char(' ')));
    return s;
}

QString general(double v) {
    if (!std::isfinite(v) || v == 0)
        return QStringLiteral("0");
    // At most 15 significant digits, trailing zeros dropped, and always in
    // positional form: an exponent ("1e+20") could not be typed or edited.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    const std::string s(buf, res.ptr);
    const auto e = s.find('e');
    const int exponent = std::stoi(s.substr(e + 1));
    std::string digits;
    for (char c : s.substr(0, e))
        if (c >= '0' && c <= '9')
            digits.push_back(c);
    digits.erase(digits.find_last_not_of('0') + 1);
    std::string out = v < 0 ? "-" : "";
    const int whole = exponent + 1; // digits before the decimal point
    if (whole <= 0) {
        out += "0." + std::string(-whole, '0') + digits;
    } else if (whole >= static_cast<int>(digits.size())) {
        out += digits + std::string(whole - digits.size(), '0');
    } else {
        out += digits.substr(0, whole) + "." + digits.substr(whole);
    }
    return localise(out.data(), static_cast<qsizetype>(out.size()));
}

QString shortest(double v) {
    if (!std::isfinite(v) || v == 0)
        return QStringLiteral("0");
    const Digits d = shortestDigits(v);
    std::string out = v < 0 ? "-" : "";
    const std::string digits(d.digits, static_cast<size_t>(d.count));
    if (d.exp10 <= 0)
        out += "0." + std::string(static_cast<size_t>(-d.exp10), '0') + digits;
    else if (d.exp10 >= d.count)
        out += digits + std::string(static_cast<size_t>(d.exp10 - d.count), '0');
    else
        out += digits.substr(0, static_cast<size_t>(d.exp10)) + "." +
               digits.substr(static_cast<size_t>(d.exp10));
    return localise(out.data(), static_cast<qsizetype>(out.size()));
}

double significant(double v) {
    if (!std::isfinite(v) || v == 0)
        return v;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    double out = v;
    std::from_chars(buf, res.ptr, out);
    return out;
}

QString fieldText(double v, int decimals) {
    return decimals > 0 ? fixed(v, decimals) : general(v);
}

double roundHalfEven(double v) {
    return std::nearbyint(v);
}

double roundHalfAway(double v, int decimals) {
    Text s;
    fixedC(v, decimals, s);
    double out = 0;
    std::from_chars(s.data(), s.data() + s.size(), out);
    return out;
}

Rounded rounded(double v, int decimals) {
    Text s;
    fixedC(v, decimals, s);
    Rounded r;
    std::from_chars(s.data(), s.data() + s.size(), r.value);
    r.text = localise(s.constData(), s.size());
    return r;
}

QChar decimalSeparator() {
    const QString &sep = defaultDecimalPoint();
    return sep.isEmpty() ? QLatin1Char('.') : sep.at(0);
}

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Exponent text beyond this is clamped: it over- or underflows any double
// whatever digits stand before it, for any text that fits in memory.
constexpr long long kExponentClamp = 1'000'000'000'000;

} // namespace

Reading readNumber(std::string_view text, std::string_view separator) {
    Reading r;
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        ++i;
    const std::size_t mantissaBegin = i;
    // The decimal order of the first significant digit tells a number too
    // large from one too small where the double cannot hold it.
    std::size_t digits = 0;
    long long order = 0;
    bool significant = false;
    const auto takeDigit = [&](char c, bool fraction) {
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
    const std::size_t separatorAt = i;
    bool fraction = false;
    if (!separator.empty() && text.substr(i, separator.size()) == separator) {
        fraction = true;
        i += separator.size();
        for (; i < text.size() && isDigit(text[i]); ++i)
            takeDigit(text[i], true);
    }
    const std::size_t mantissaEnd = i;
    if (digits == 0)
        return r;
    long long exponent = 0;
    bool negativeExponent = false;
    std::size_t exponentDigits = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        for (; i < text.size() && isDigit(text[i]); ++i, ++exponentDigits)
            exponent = std::min(exponent * 10 + (text[i] - '0'), kExponentClamp);
        if (exponentDigits == 0)
            return r;
    }
    if (i != text.size())
        return r;

    // std::from_chars reads the form with a full stop and no plus sign; any
    // other separator and an exponent too long for it are written anew.
    QVarLengthArray<char, 64> plain;
    if (negative)
        plain.append('-');
    plain.append(text.data() + mantissaBegin, qsizetype(separatorAt - mantissaBegin));
    if (fraction) {
        plain.append('.');
        const std::size_t after = separatorAt + separator.size();
        plain.append(text.data() + after, qsizetype(mantissaEnd - after));
    }
    if (exponentDigits > 0) {
        const std::string e = (negativeExponent ? "e-" : "e") + std::to_string(exponent);
        plain.append(e.data(), qsizetype(e.size()));
    }
    const auto [end, ec] = std::from_chars(plain.constData(), plain.constData() + plain.size(),
                                           r.value, std::chars_format::general);
    if (end != plain.constData() + plain.size())
        return r;
    if (ec == std::errc::result_out_of_range) {
        const long long at = order + (negativeExponent ? -exponent : exponent);
        r.beyond = at > 0 ? Beyond::TooLarge : Beyond::TooSmall;
        const double magnitude =
            r.beyond == Beyond::TooLarge ? std::numeric_limits<double>::infinity() : 0.0;
        r.value = negative ? -magnitude : magnitude;
    } else if (ec != std::errc() || !std::isfinite(r.value)) {
        return r;
    }
    r.number = true;
    return r;
}

Reading read(const QString &text, Source source) {
    const QStringView t = source == Source::Field ? QStringView(text).trimmed() : QStringView(text);
    const QString &sep = defaultDecimalPoint();
    const bool localSep = sep != QLatin1String(".") && (source == Source::Field || t.contains(sep));
    if (localSep && t.contains(QLatin1Char('.')))
        return {};
    // The text in ASCII with the separator as a full stop, read where it
    // stands: every field is read on every recalculation.
    QVarLengthArray<char, 64> ascii;
    for (qsizetype i = 0; i < t.size();) {
        if (localSep && t.sliced(i).startsWith(sep)) {
            ascii.append('.');
            i += sep.size();
            continue;
        }
        const char16_t u = t[i++].unicode();
        if (u > 0x7f)
            return {};
        ascii.append(static_cast<char>(u));
    }
    return readNumber(std::string_view(ascii.constData(), size_t(ascii.size())), ".");
}

bool parse(const QString &text, double &out, Source source) {
    const Reading r = read(text, source);
    if (!r.number || r.beyond != Beyond::None)
        return false;
    out = r.value;
    return true;
}

double valueOf(const QString &text) {
    double v = 0;
    return parse(text, v) ? v : 0.0;
}

QString oneDecimal(double v) {
    return fixed(v, 1);
}

} // namespace calc::numfmt
