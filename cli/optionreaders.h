// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the option rows (cli/optiontable.cpp) point to: the readers of an
// option's value and the checks of what an option needs besides.
#include "cli/option.h"

#include <QString>

namespace cli {

QString dashed(const QString &name); // "--json", "-h"

// The picture a chart export may ask for: a size at which the chart lays out
// (picturesize.h), at most 64 Mi device pixels (256 MiB of image), and a
// scale above 0 and up to kMaxScale.
inline constexpr int kMaxDevicePixelsMi = 64;
inline constexpr double kMaxDevicePixels = kMaxDevicePixelsMi * 1024.0 * 1024.0;
inline constexpr double kMaxScale = 8;
// "67,108,864": a count of pixels as the help and the messages write it.
QString groupedPixels(double pixels);

// Readers (OptionReader).
QString readField(const Option &option, const QString &value, Invocation &inv);
QString readChainInput(const Option &option, const QString &value, Invocation &inv);
QString readEinWeighting(const Option &option, const QString &value, Invocation &inv);
QString readSize(const Option &option, const QString &value, Invocation &inv);
QString readScale(const Option &option, const QString &value, Invocation &inv);
QString readSort(const Option &option, const QString &value, Invocation &inv);
// --columns: names of the CSV header, separated by commas, or "all".
QString readColumns(const Option &option, const QString &value, Invocation &inv);
QString readPresetFile(const Option &option, const QString &value, Invocation &inv);
QString readPresetName(const Option &option, const QString &value, Invocation &inv);

template <InputStep::Kind Kind> QString setKind(const Option &, const QString &, Invocation &inv) {
    InputStep step;
    step.kind = Kind;
    inv.inputs.push_back(step);
    return {};
}

template <OutputFormat Format> QString setFormat(const Option &, const QString &, Invocation &inv) {
    inv.format = Format;
    return {};
}

// A switch that only sets its flag of the invocation.
template <bool Invocation::*Flag>
QString setFlag(const Option &, const QString &, Invocation &inv) {
    inv.*Flag = true;
    return {};
}

// Checks (OptionCheck).
// A command that does not compare a whole file loads one preset of it.
QString checkPresetNamed(const Option &option, const Invocation &inv);
// A preset is named in a file.
QString checkPresetFileGiven(const Option &option, const Invocation &inv);
// Sorting orders the comparison of a whole file, by a column it shows.
QString checkComparison(const Option &option, const Invocation &inv);
// Columns are chosen for the comparison of a whole file, among those it shows.
QString checkColumns(const Option &option, const Invocation &inv);
// The preamp and converter as calc checks them (calc/chain.h), for the
// microphone's kind where --digital says it.
QString checkChain(const Option &option, const Invocation &inv);
QString chainProblem(const Invocation &inv);
// The picture fits in memory.
QString checkPicture(const Option &option, const Invocation &inv);

// "width 200 to 20000, ...": what --size takes, for its help; what --scale
// takes.
QString sizeHelp();
QString scaleHelp();

} // namespace cli
