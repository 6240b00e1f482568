// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/labeltexts.h"

#include "calc/numfmt.h"
#include "calc/units.h"

#include <QLocale>
#include <cmath>

namespace chart::labeltext {
namespace {

// Rounds p > 0 to `digits` significant digits, halves away from zero.
double roundSignificant(double p, int digits) {
    // Zero, negative, NaN and infinite values come back unchanged.
    if (!(p > 0) || !std::isfinite(p))
        return p;
    // p = 0.0123456789 with 6 digits gives 6 - 1 + 2 = 7 decimals, so 0.0123457; p = 1234567.8
    // gives -1, so p / 10 rounds to 123457 and the result is 1234570.
    const int decimals = digits - 1 - static_cast<int>(std::floor(std::log10(p)));
    if (decimals >= 0)
        return calc::numfmt::roundHalfAway(p, decimals);
    const double scale = std::pow(10.0, -decimals);
    return calc::numfmt::roundHalfAway(p / scale, 0) * scale;
}

} // namespace

// Three decimals, trailing zeros trimmed, then the integer digits grouped leftward from the
// separator: 1234.500 becomes 1234.5, then 1,234.5 in an English locale.
QString proposed(double v) {
    QString s = calc::numfmt::fixed(v, 3);
    const QChar sep = calc::numfmt::decimalSeparator();
    qsizetype point = s.indexOf(sep);
    if (point >= 0) {
        qsizetype end = s.size();
        while (end > point + 1 && s.at(end - 1) == QLatin1Char('0'))
            --end;
        // Nothing left after the separator, so it goes too: 160.000 becomes 160.
        if (end == point + 1)
            end = point;
        s.truncate(end);
    } else {
        // With no separator, grouping counts from the end of the text.
        point = s.size();
    }
    const QString group = QLocale().groupSeparator();
    const qsizetype digitsStart = s.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Inserting right to left leaves the smaller positions still to come unmoved; stopping above a
    // leading minus keeps -123 ungrouped while -1234.5 becomes -1,234.5.
    for (qsizetype i = point - 3; i > digitsStart; i -= 3)
        s.insert(i, group);
    return s;
}

double shownValue(double v) {
    return calc::numfmt::roundHalfAway(v, 3);
}

QString dbspl(double v) {
    return proposed(v) + QLatin1Char(' ') + QLatin1String(kSplUnit);
}

QString pa(double v) {
    const double p = calc::conv::dbsplToPa(v);
    // One decimal fewer per tenfold pressure: 0.05 Pa gets 5, 0.5 gets 4, 5 gets 3, 50 gets 2, 500
    // and more get 1.
    const int decimals = p < 0.1 ? 5 : p < 1 ? 4 : p < 10 ? 3 : p < 100 ? 2 : 1;
    // Below a millionth of a pascal no rounding can reach the fifth decimal.
    const double shown = p < 1e-6 ? p : roundSignificant(p, 6);
    return calc::numfmt::fixed(shown, decimals) + QStringLiteral(" Pa");
}

QString pa2(double v) {
    const double p = calc::conv::dbsplToPa(v);
    QString n;
    // The same decade bands as pa(), from 5 decimals below 0.0001 Pa down to 0 from 1 Pa up, with
    // fixed's third argument rising as the decimals fall.
    if (p < 0.0001)
        n = calc::numfmt::fixed(p, 5, 1);
    else if (p < 0.001)
        n = calc::numfmt::fixed(p, 4, 2);
    else if (p < 0.01)
        n = calc::numfmt::fixed(p, 3, 3);
    else if (p < 0.1)
        n = calc::numfmt::fixed(p, 2, 4);
    else if (p < 1)
        n = calc::numfmt::fixed(p, 1, 5);
    else
        n = calc::numfmt::fixed(p, 0, 6);
    return n + QStringLiteral(" Pa");
}

QString dbu(double v) {
    return calc::numfmt::fixed(v, 0) + QStringLiteral(" dBu");
}

QString milliVolt(double v) {
    // scaledVoltage picks the number and the unit; the number is then written with three decimals.
    const calc::conv::ScaledVoltage shown = calc::conv::scaledVoltage(calc::conv::dbuToVolts(v));
    return calc::numfmt::fixed(shown.number, 3, 3) + QLatin1Char(' ') + QLatin1String(shown.unit);
}

QString dbv(double v) {
    return calc::numfmt::fixed(calc::conv::dbuToDbv(v), 0) + QStringLiteral(" dBV");
}

QString dbfs(double v) {
    return calc::numfmt::fixed(v, 0) + QStringLiteral(" dBFS");
}

} // namespace chart::labeltext
