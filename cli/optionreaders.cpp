// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/optionreaders.h"

#include "calc/chain.h"
#include "calc/numfmt.h"
#include "cli/budgetcolumns.h"
#include "cli/inputrange.h"
#include "cli/optionsuggest.h"
#include "cli/picturesize.h"
#include "presets/namedfile.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace cli {

namespace {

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
    return QStringLiteral("option %1: %2 %3")
        .arg(presets::quoted(dashed(option.name)), presets::quoted(value), what);
}

// A number an option takes as written: a number below the smallest normal
// double has no digits a field could show but hundreds of zeros, so where
// the range runs through 0 it reads as 0; where 0 stands alone for "none" (a
// voltage or pressure) the range refuses it.
QString parseNumber(const Option &option, const QString &value, double &out) {
    const calc::InputRange &range = *option.range;
    if (!calc::numfmt::parse(value, out, calc::numfmt::Source::Argument)) {
        const std::optional<double> far = beyondDouble(value);
        if (!far)
            return optionError(option, value, QStringLiteral("is not a number"));
        out = *far;
    }
    if (out != 0 && std::fabs(out) < std::numeric_limits<double>::min() && range.low <= 0 &&
        range.high >= 0)
        out = 0.0;
    return {};
}

// A number within its range; `taker` names who takes it in the message
// ("the field", "it").
QString readNumber(const Option &option, const QString &value, const char *taker, double &out) {
    if (QString error = parseNumber(option, value, out); !error.isEmpty())
        return error;
    if (!calc::accepts(*option.range, out))
        return optionError(option, value,
                           QStringLiteral("is out of range; %1 takes %2")
                               .arg(QLatin1String(taker), describe(*option.range)));
    return {};
}

// --sort and --columns order and choose the rows of a whole file's comparison.
QString comparesFile(const Option &option, const Invocation &inv) {
    if (presetFileGiven(inv) && !inv.presetName)
        return {};
    return QStringLiteral("option %1 applies to 'budget' only when it compares every "
                          "preset of a file ('--preset-file' without '--preset')")
        .arg(presets::quoted(dashed(option.name)));
}

// A column chosen is one the comparison shows for the chain given.
QString shownColumn(const Option &option, const QString &key, const Invocation &inv) {
    const size_t column = *findBudgetColumn(key);
    const std::vector<size_t> shown = shownColumns(inv.chain, true);
    if (std::find(shown.begin(), shown.end(), column) != shown.end())
        return {};
    return QStringLiteral("option %1: the column %2 is not shown: %3")
        .arg(presets::quoted(dashed(option.name)), presets::quoted(key), whyHidden(column));
}

} // namespace

int inputOrder(const InputStep &step) {
    // The kind first: it decides which fields take the numbers.
    if (step.kind != InputStep::Kind::Field)
        return 0;
    return 1 + static_cast<int>(calc::fieldDesign(step.field).quantity);
}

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

// A preamp or converter input: its range and its words are calc's.
QString readChainInput(const Option &option, const QString &value, Invocation &inv) {
    double v = 0;
    if (QString error = parseNumber(option, value, v); !error.isEmpty())
        return error;
    if (const std::optional<calc::ChainProblem> problem =
            calc::checkChainValue(*option.chainInput, v, value))
        return problem->message;
    calc::setChainValue(inv.chain, *option.chainInput, v);
    return {};
}

QString readEinWeighting(const Option &option, const QString &value, Invocation &inv) {
    if (value == QLatin1String("a"))
        inv.chain.einWeighting = calc::chainnoise::Weighting::A;
    else if (value == QLatin1String("flat"))
        inv.chain.einWeighting = calc::chainnoise::Weighting::Flat;
    else
        return optionError(option, value, QStringLiteral("is neither 'a' nor 'flat'"));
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
    return pictureSizes() +
           QStringLiteral(", the sizes the chart lays out in without texts over each "
                          "other or repeated labels");
}

QString scaleHelp() {
    return QStringLiteral("above 0 and up to %1; an SVG has no pixels and takes no --scale")
        .arg(kMaxScale);
}

QString readScale(const Option &option, const QString &value, Invocation &inv) {
    double scale = 0;
    if (!calc::numfmt::parse(value, scale, calc::numfmt::Source::Argument) || !(scale > 0) ||
        scale > kMaxScale)
        return optionError(option, value,
                           QStringLiteral("is not a number above 0 and up to %1").arg(kMaxScale));
    inv.scale = scale;
    return {};
}

QString readSort(const Option &option, const QString &value, Invocation &inv) {
    SortRequest sort;
    sort.reversed = value.startsWith(QLatin1Char('-'));
    sort.column = sort.reversed ? value.mid(1) : value;
    if (!findBudgetColumn(sort.column)) {
        const QString takes = QStringLiteral("it takes one of %1, or one of them after '-' for "
                                             "the other way round")
                                  .arg(budgetColumnNames());
        const QString suggested = suggestionText(suggestColumns(sort.column, budgetColumnKeys()),
                                                 sort.reversed ? "-" : "");
        return optionError(option, value,
                           suggested.isEmpty()
                               ? QStringLiteral("is not a column; ") + takes
                               : QStringLiteral("is not a column%1 (%2)").arg(suggested, takes));
    }
    inv.sort = sort;
    return {};
}

QString readColumns(const Option &option, const QString &value, Invocation &inv) {
    ColumnsRequest columns;
    columns.all = value == QLatin1String("all");
    if (!columns.all)
        for (const QString &given : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString key = given.trimmed();
            if (key == QLatin1String("all"))
                return optionError(option, value,
                                   QStringLiteral("names 'all' among columns; 'all' stands alone"));
            if (!columns.keys.contains(key))
                columns.keys << key;
        }
    if (!columns.all && columns.keys.isEmpty())
        return optionError(option, value,
                           QStringLiteral("names no column; it takes names of the CSV header, "
                                          "separated by commas, or 'all'"));
    columns.given = value;
    inv.columns = columns;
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
        .arg(presets::quoted(inv.library ? QStringLiteral("--library")
                                         : QStringLiteral("--preset-file")),
             presets::quoted(QLatin1String(inv.command->name)));
}

QString checkPresetFileGiven(const Option &, const Invocation &inv) {
    if (presetFileGiven(inv))
        return {};
    return QStringLiteral("option '--preset' needs '--preset-file' or '--library'");
}

QString checkComparison(const Option &option, const Invocation &inv) {
    if (QString error = comparesFile(option, inv); !error.isEmpty())
        return error;
    return shownColumn(option, inv.sort->column, inv);
}

QString checkColumns(const Option &option, const Invocation &inv) {
    const QStringList &keys = inv.columns->keys;
    for (const QString &key : keys) {
        if (findBudgetColumn(key))
            continue;
        const QString what =
            keys.size() == 1
                ? QStringLiteral("is not a column")
                : QStringLiteral("names %1, which is not a column").arg(presets::quoted(key));
        const QStringList near = suggestColumns(key, budgetColumnKeys());
        return optionError(option, inv.columns->given,
                           what + (near.isEmpty()
                                       ? QStringLiteral("; it takes names of the CSV header, %1, "
                                                        "separated by commas, or 'all'")
                                             .arg(budgetColumnNames())
                                       : suggestionText(near, "")));
    }
    if (QString error = comparesFile(option, inv); !error.isEmpty())
        return error;
    for (const QString &key : keys)
        if (QString error = shownColumn(option, key, inv); !error.isEmpty())
            return error;
    return {};
}

QString checkChain(const Option &, const Invocation &inv) {
    return chainProblem(inv);
}

QString chainProblem(const Invocation &inv) {
    const bool digital = std::any_of(inv.inputs.begin(), inv.inputs.end(), [](const InputStep &s) {
        return s.kind == InputStep::Kind::Digital;
    });
    const std::optional<calc::ChainProblem> problem =
        calc::checkChain(inv.chain, digital ? calc::MicKind::Digital : calc::MicKind::None);
    return problem ? problem->message : QString();
}

QString groupedPixels(double pixels) {
    // Grouped in thousands, whatever the user's locale.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(qlonglong(pixels));
}

// The smallest scale, in a few digits, at which `size` keeps a pixel on
// either side.
double smallestScale(QSize size) {
    const double exact = 0.5 / std::min(size.width(), size.height());
    const double step = std::pow(10.0, std::floor(std::log10(exact)) - 2);
    double scale = std::ceil(exact / step) * step;
    while (devicePixels(size, scale).isEmpty())
        scale += step;
    return scale;
}

QString checkPicture(const Option &, const Invocation &inv) {
    if (devicePixels(inv.size, inv.scale).isEmpty()) {
        const QSize pixels = devicePixels(inv.size, inv.scale);
        return QStringLiteral("option '--scale': %1 makes the %2x%3 picture %4x%5 pixels; the "
                              "smallest scale that gives a picture is %6")
            .arg(inv.scale)
            .arg(inv.size.width())
            .arg(inv.size.height())
            .arg(pixels.width())
            .arg(pixels.height())
            .arg(smallestScale(inv.size));
    }
    const double pixels = double(inv.size.width()) * inv.size.height() * inv.scale * inv.scale;
    if (pixels <= kMaxDevicePixels)
        return {};
    return QStringLiteral("a picture of %1x%2 at scale %3 has more than %4 pixels (%5 Mi)")
        .arg(inv.size.width())
        .arg(inv.size.height())
        .arg(inv.scale)
        .arg(groupedPixels(kMaxDevicePixels))
        .arg(kMaxDevicePixelsMi);
}

} // namespace cli
