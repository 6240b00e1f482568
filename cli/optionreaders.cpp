// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/optionreaders.h"

#include "calc/numfmt.h"
#include "cli/budgetcolumns.h"
#include "cli/inputrange.h"
#include "cli/picturesize.h"
#include "presets/namedfile.h"

#include <cmath>
#include <limits>

namespace cli {
namespace {

// The picture a chart export may ask for: a size at which the chart lays out
// (picturesize.h), and at most 64 million device pixels (256 MiB of image).
constexpr double kMaxDevicePixels = 64.0 * 1024 * 1024;
constexpr double kMaxScale = 8;

bool parseSize(const QString &text, QSize &out) {
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() != 2)
        return false;
    int side[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const QString &p = parts[i];
        if (p.isEmpty() || p.size() > 9)
            return false;
        for (const QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        side[i] = p.toInt();
    }
    out = QSize(side[0], side[1]);
    return true;
}

QString pictureSizes() {
    return QStringLiteral("width %1 to %2, height %3 to %4")
        .arg(kMinPictureSize.width())
        .arg(kMaxPictureSize.width())
        .arg(kMinPictureSize.height())
        .arg(kMaxPictureSize.height());
}

QString optionError(const Option &option, const QString &value, const QString &what) {
    return QStringLiteral("option %1: %2 %3").arg(quoted(dashed(option.name)), quoted(value), what);
}

// A number an option takes, within its range; `taker` names who takes it in
// the message ("the field", "it"). A number below the smallest normal double
// has no digits a field could show but hundreds of zeros: where the range
// runs through 0 it reads as 0; where 0 stands alone for "none" (a voltage
// or pressure) it is refused.
QString readNumber(const Option &option, const QString &value, const char *taker, double &out) {
    const InputRange &range = *option.range;
    if (!numfmt::parse(value, out, numfmt::Source::Argument)) {
        const std::optional<double> far = beyondDouble(value);
        if (!far)
            return optionError(option, value, QStringLiteral("is not a number"));
        out = *far;
    }
    if (out != 0 && std::fabs(out) < std::numeric_limits<double>::min() && range.low <= 0 &&
        range.high >= 0)
        out = 0.0;
    if (!accepts(range, out))
        return optionError(option, value,
                           QStringLiteral("is out of range; %1 takes %2")
                               .arg(QLatin1String(taker), describe(range)));
    return {};
}

} // namespace

QString dashed(const QString &name) {
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// A level field: its number, typed into the field; only a number whose
// results every field can show (the catalogue's range).
QString readField(const Option &option, const QString &value, Invocation &inv) {
    InputStep step;
    step.field = *option.field;
    if (QString error = readNumber(option, value, "the field", step.value); !error.isEmpty())
        return error;
    inv.inputs.push_back(step);
    return {};
}

QString readChainInput(const Option &option, const QString &value, Invocation &inv) {
    double v = 0;
    if (QString error = readNumber(option, value, "it", v); !error.isEmpty())
        return error;
    inv.chain.*option.chain = v;
    inv.chainGiven = true;
    return {};
}

QString readSize(const Option &option, const QString &value, Invocation &inv) {
    if (!parseSize(value, inv.size))
        return optionError(
            option, value,
            QStringLiteral("is not WIDTHxHEIGHT in pixels (%1)").arg(pictureSizes()));
    const QSize &size = inv.size;
    if (size.width() < kMinPictureSize.width() || size.height() < kMinPictureSize.height() ||
        size.width() > kMaxPictureSize.width() || size.height() > kMaxPictureSize.height())
        return optionError(option, value,
                           QStringLiteral("is not a size the chart lays out in without "
                                          "texts over each other or repeated labels (%1)")
                               .arg(pictureSizes()));
    return {};
}

QString sizeHelp() {
    return QStringLiteral("; ") + pictureSizes() +
           QStringLiteral(", the sizes the chart lays out in without texts over each "
                          "other or repeated labels");
}

QString readScale(const Option &option, const QString &value, Invocation &inv) {
    double scale = 0;
    if (!numfmt::parse(value, scale, numfmt::Source::Argument) || !(scale > 0) || scale > kMaxScale)
        return optionError(option, value,
                           QStringLiteral("is not a number above 0 and up to %1").arg(kMaxScale));
    inv.scale = scale;
    return {};
}

QString readSort(const Option &option, const QString &value, Invocation &inv) {
    SortRequest sort;
    sort.reversed = value.startsWith(QLatin1Char('-'));
    sort.column = sort.reversed ? value.mid(1) : value;
    if (!budgetcolumns::findColumn(sort.column))
        return optionError(option, value,
                           QStringLiteral("is not a column; it takes one of %1, or one of them "
                                          "after '-' for the other way round")
                               .arg(budgetcolumns::columnNames()));
    inv.sort = sort;
    return {};
}

QString readPresetFile(const Option &, const QString &value, Invocation &inv) {
    inv.presetFile = value;
    return {};
}

QString readPresetName(const Option &, const QString &value, Invocation &inv) {
    inv.presetName = value;
    return {};
}

QString checkPresetNamed(const Option &, const Invocation &inv) {
    if (!presetFileGiven(inv) || inv.presetName || inv.command->comparesFile)
        return {};
    return QStringLiteral("option %1 needs '--preset' for %2")
        .arg(quoted(inv.library ? QStringLiteral("--library") : QStringLiteral("--preset-file")),
             quoted(QLatin1String(inv.command->name)));
}

QString checkPresetFileGiven(const Option &, const Invocation &inv) {
    if (presetFileGiven(inv))
        return {};
    return QStringLiteral("option '--preset' needs '--preset-file'");
}

QString checkComparison(const Option &, const Invocation &inv) {
    if (presetFileGiven(inv) && !inv.presetName)
        return {};
    return QStringLiteral("option '--sort' applies to 'budget' only when it compares every "
                          "preset of a file ('--preset-file' without '--preset')");
}

QString checkPicture(const Option &, const Invocation &inv) {
    const double pixels = double(inv.size.width()) * inv.size.height() * inv.scale * inv.scale;
    if (pixels <= kMaxDevicePixels)
        return {};
    return QStringLiteral("a picture of %1x%2 at scale %3 has more than %4 million pixels")
        .arg(inv.size.width())
        .arg(inv.size.height())
        .arg(inv.scale)
        .arg(int(kMaxDevicePixels / 1024 / 1024));
}

} // namespace cli
