// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chart's label texts: the text the chart proposes for a tick value, and
// the texts the seven scales show instead. Pure functions of the value and
// the default locale (decimal and group separators).
#include <QString>

namespace chart::labeltext {

// The chart's default number format "#,##0.###": at most three decimals,
// trailing zeros dropped, thousands grouped.
QString proposed(double v);

// The tick value as the proposed text shows it: rounded to three decimals,
// so a scale's text and the proposed one agree on every tick.
double shownValue(double v);

// The unit of a sound level wherever the chart writes one: its scale, its
// overlays and the chain drawn over them.
inline constexpr char kSplUnit[] = "dBSPL";

// dBSPL: the proposed text with its unit.
QString dbspl(double v);
// Sound pressure of v dBSPL, rounded to 6 significant digits, decimals by size.
QString pa(double v);
// The same pressure with the hidden column's width patterns.
QString pa2(double v);
QString dbu(double v);
// v dBu as a voltage in uV, mV or V.
QString milliVolt(double v);
QString dbv(double v);
QString dbfs(double v);

} // namespace chart::labeltext
