// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every number the program writes into a text, and every number it reads from
// one (a field, an argument, a preset file), goes through here, so that
// rounding, the form of a number and the decimal separator are the same
// everywhere.
#include <QLocale>
#include <QString>
#include <string_view>

namespace calc::numfmt {

// Fixed-point text with `decimals` decimals (like "%.*f"), halves rounded away
// from zero on the number's shortest round-trip decimal form (2.675 -> "2.68",
// -58.5 -> "-59"), the default locale's decimal separator, left-padded with
// spaces to `minWidth` characters ("%3.3f" is fixed(v, 3, 3)).
// A value that is not finite is written as 0.
QString fixed(double v, int decimals, int minWidth = 0);

// Shortest general form with at most 15 significant digits ("130", "130.1",
// "100000000000000000000"), never with an exponent, with the default locale's
// decimal separator.
QString general(double v);

// Every digit of the shortest decimal that reads back as `v`, rounded nowhere
// ("10713522623.724619", "0.1"), never with an exponent, with the default
// locale's decimal separator: a number as typed, for a field to round once.
// A value that is not finite is written as 0.
QString shortest(double v);

// `v` rounded to 15 significant digits, the number general() writes: a
// derived figure without the last bits of arithmetic noise (-35.8 + 66 is
// 30.200000000000003 in binary, 30.2 to anyone reading it).
double significant(double v);

// A level field's text for `v`: fixed() with the field's decimals, or
// general() for a field without decimals.
QString fieldText(double v, int decimals);

// Rounds to a whole number, halves to even (the bar meter, whole millivolts).
double roundHalfEven(double v);

// A figure with one decimal, as the level fields show theirs: fixed(v, 1).
QString oneDecimal(double v);

// Rounds to `decimals` decimals the way fixed() does, as a number.
double roundHalfAway(double v, int decimals);

// A figure rounded once to `decimals` decimals: fixed()'s text and
// roundHalfAway()'s number, which always agree.
struct Rounded {
    QString text;
    double value = 0;
};
Rounded rounded(double v, int decimals);

// Every number the program reads is written in one form: an optional sign,
// digits with at most one decimal separator (at least one digit in all), then
// optionally "e" or "E", an optional sign and digits. No blanks, no grouping,
// no words ("inf", "nan"), no hex. What may stand as the separator depends on
// where the text comes from; what a number beyond a double means, on its use.
enum class Beyond { None, TooLarge, TooSmall };
struct Reading {
    bool number = false; // written in the form above
    // The value; a number beyond a double is infinite (too large) or zero (too
    // small), of its sign.
    double value = 0;
    Beyond beyond = Beyond::None;
};

// Reads `text` in that form with `separator` (any text, UTF-8; empty admits no
// fraction) as its decimal separator.
Reading readNumber(std::string_view text, std::string_view separator);

// Where a number comes from decides how it may be written: a field's text
// takes the locale's decimal separator only, blanks around it ignored; a
// command-line argument takes a full stop or the locale's separator, and
// nothing around the number. (A preset file gives its separator itself.)
enum class Source { Field, Argument };

// readNumber() of a text typed in a field or given as an argument.
Reading read(const QString &text, Source source);

// read() of a finite number. Returns false for empty, unreadable text or a
// number beyond a double, and leaves `out` alone then.
bool parse(const QString &text, double &out, Source source = Source::Field);

// parse() with 0 for anything unreadable.
double valueOf(const QString &text);

// The default locale's decimal separator as a single character.
QChar decimalSeparator();

} // namespace calc::numfmt
