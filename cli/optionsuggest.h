// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a mistyped option most likely meant, for the line that refuses it.
#include <QString>
#include <QStringList>

namespace cli {

// The options among `known` (names without dashes) that `unknown` most likely
// stands for, best first, at most three; empty when none is near. In order of
// trust: a name data sheets use for an option's quantity ("noise-dba" is the
// A-weighted noise, --noise-dbspl); options that hold the name as a whole part
// and add least to it ("ein" in "preamp-ein", "preamp-gain" in
// "preamp-min-gain" and "preamp-max-gain"); options within a few edits
// ("sens-dvb"). Letter case, the dashes in front and "_" for "-" do not count.
QStringList suggestOptions(const QString &unknown, const QStringList &known);
// The same for the columns of a table, named with "_" ("snr_db"): every column
// that holds the parts given ("snr": "snr_db", "chain_snr_db"), as a quantity
// may be the microphone's or the chain's.
QStringList suggestColumns(const QString &unknown, const QStringList &known);

// Edits (a letter added, dropped, changed, or two neighbours swapped) from a to b.
qsizetype editDistance(const QString &a, const QString &b);

// "" for none, "; did you mean '--a'?", "; did you mean '--a' or '--b'?";
// `dashes` "" for names that are not options.
QString suggestionText(const QStringList &suggestions, const char *dashes = "--");

} // namespace cli
