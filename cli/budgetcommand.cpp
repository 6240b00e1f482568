// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/budgetcommand.h"

#include "budgetchart/budgetchart.h"
#include "calc/chainnoise.h"
#include "calc/levelbudget.h"
#include "calc/numfmt.h"
#include "chart/levelchart.h"
#include "cli/atomicfile.h"
#include "cli/budgetcolumns.h"
#include "cli/budgetreport.h"
#include "cli/output.h"
#include "cli/picturesize.h"
#include "cli/presetcompare.h"
#include "cli/presetfindings.h"
#include "cli/presetlist.h"
#include "presets/micpreset.h"
#include "presets/namedfile.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <optional>

namespace cli {

namespace {

// The budget for the inputs, as the window would show it; with a preset, the
// one named is loaded first. A file or a name that gives no preset is
// reported; then false.
bool budgetFor(calc::LevelBudget &budget, const Invocation &invocation,
               std::optional<PresetShown> &preset) {
    if (!invocation.presetFile) {
        budget.start();
        applyInputs(budget, invocation.inputs);
        return true;
    }
    const QString &path = *invocation.presetFile;
    const QString &name = invocation.presetName.value_or(QString());
    presets::ProfileFile file;
    if (!openForCommand(path, file))
        return false;
    const std::optional<std::string> section = presets::FindMicPreset(file, name.toStdString());
    if (!section) {
        reportError(presets::missingPresetLine(name, path, file));
        return false;
    }
    budget.start();
    preset = budgetWithPreset(budget, file, *section, invocation.inputs);
    reportLoads(file, path, invocation, {*section});
    return true;
}

// The picture is made in memory, then written in one piece: a device that
// fails mid-way (a full disk) gives one reason, not the encoder's own words.
bool paintPng(chart::LevelChart &chart, const Invocation &inv, QByteArray &out, QString &error) {
    const QSize pixels = devicePixels(inv.size, inv.scale);
    QImage image(pixels, QImage::Format_RGB32);
    if (image.isNull()) {
        error = QStringLiteral("not enough memory for a picture of %1x%2 pixels")
                    .arg(pixels.width())
                    .arg(pixels.height());
        return false;
    }
    image.setDevicePixelRatio(inv.scale);
    image.fill(chart.backgroundColor);
    QPainter painter(&image);
    chart.paintChart(painter);
    painter.end();
    QBuffer buffer(&out);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        error = QStringLiteral("the PNG could not be made");
        return false;
    }
    return true;
}

bool paintSvg(chart::LevelChart &chart, const Invocation &inv, QByteArray &out, QString &error) {
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(inv.size);
    svg.setViewBox(QRect(QPoint(0, 0), inv.size));
    // Texts are laid out at the window's resolution, so they keep its widths.
    svg.setResolution(chart.logicalDpiX());
    svg.setTitle(QStringLiteral("Decibrix level chart"));
    QPainter painter;
    if (!painter.begin(&svg)) {
        error = QStringLiteral("the SVG could not be started");
        return false;
    }
    chart.paintChart(painter);
    if (!painter.end()) {
        error = QStringLiteral("the SVG could not be made");
        return false;
    }
    return true;
}

// An EIN just above its source resistor's thermal noise leaves a preamp noise
// that a rounding of the sheet's figure moves by decibels.
void warnAboutEin(const calc::ChainInputs &chain) {
    if (!chain.preampEin)
        return;
    const std::optional<double> floor = calc::chainnoise::einSourceNoise(chain.ein());
    if (floor && *chain.preampEin - *floor < 1.0)
        reportError(QStringLiteral("warning: the EIN, %1 dBu, is within 1 dB of its %2 ohm "
                                   "source resistor's thermal noise, %3 dBu: the preamp's "
                                   "own noise taken from it is very sensitive to the "
                                   "figure's rounding")
                        .arg(calc::numfmt::general(*chain.preampEin),
                             calc::numfmt::general(chain.einSourceOhms),
                             calc::numfmt::fixed(*floor, 2)));
}

// The chain checked again for the microphone's kind, which a preset may
// have set: a digital one has no preamp.
QString chainProblem(const calc::LevelBudget &budget, const calc::ChainInputs &chain) {
    const std::optional<calc::ChainProblem> problem = calc::checkChain(chain, budget.kind());
    return problem ? problem->message : QString();
}

} // namespace

int runBudget(const Invocation &invocation) {
    warnAboutEin(invocation.chain);
    if (invocation.presetFile && !invocation.presetName)
        return runCompare(invocation);
    calc::LevelBudget budget;
    std::optional<PresetShown> preset;
    if (!budgetFor(budget, invocation, preset))
        return kExitFileError;
    if (const QString error = chainProblem(budget, invocation.chain); !error.isEmpty()) {
        reportError(error);
        return kExitUsageError;
    }
    calc::Given given = preset ? preset->given : givenBy(nullptr, invocation.inputs, budget);
    calc::applyGainUsed(budget, invocation.chain, given);
    return writeOutput(budgetReport(budget, invocation.format, invocation.chain, given,
                                    preset ? &*preset : nullptr)) &&
                   finishOutput()
               ? kExitSuccess
               : kExitFileError;
}

// A file's name says its format; standard output ("-") and a device have no
// name to say it, so --svg does, a PNG otherwise. An SVG is vectors: a pixel
// ratio would change nothing in it.
QString checkChartOutput(Invocation &inv) {
    const QString &out = inv.arguments.constFirst();
    const bool png = out.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
    const bool svg = out.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
    if (png && inv.svg)
        return QStringLiteral("option '--svg' does not apply to %1, a PNG by its name")
            .arg(presets::quoted(out));
    if (!png && !svg && out != QLatin1String("-") && !isDevice(out))
        return QStringLiteral("chart: %1 ends neither in .png nor in .svg, and is neither '-' "
                              "(standard output) nor a device")
            .arg(presets::quoted(out));
    inv.svg = inv.svg || svg;
    if (inv.svg && inv.given.contains(QStringLiteral("scale")))
        return QStringLiteral("option '--scale' does not apply to an SVG %1: it has no pixels "
                              "(--size sets its size)")
            .arg(presets::quoted(out));
    return {};
}

int runChart(const Invocation &invocation) {
    warnAboutEin(invocation.chain);
    calc::LevelBudget budget;
    std::optional<PresetShown> preset;
    if (!budgetFor(budget, invocation, preset))
        return kExitFileError;
    std::optional<budgetchart::ChainShown> chain;
    if (invocation.chain.anyGiven()) {
        if (const QString error = chainProblem(budget, invocation.chain); !error.isEmpty()) {
            reportError(error);
            return kExitUsageError;
        }
        // The figures of `budget` for the same inputs, at the same gain.
        calc::Given given = preset ? preset->given : givenBy(nullptr, invocation.inputs, budget);
        calc::applyGainUsed(budget, invocation.chain, given);
        chain = budgetchart::ChainShown{invocation.chain, given};
    }
    chart::LevelChart chart;
    chart.resize(invocation.size);
    budgetchart::showBudget(chart, budget, chain);

    const QString path = invocation.arguments.constFirst();
    const bool toOutput = path == QLatin1String("-");
    if (toOutput && outputIsTerminal()) {
        reportError(QStringLiteral("chart: standard output is a terminal; send the picture "
                                   "to a file or a pipe"));
        return kExitFileError;
    }
    if (!toOutput && isTerminal(path)) {
        reportError(QStringLiteral("chart: %1 is a terminal; send the picture to a file or "
                                   "a pipe")
                        .arg(presets::quoted(path)));
        return kExitFileError;
    }
    QByteArray picture;
    QString error;
    const bool made = invocation.svg ? paintSvg(chart, invocation, picture, error)
                                     : paintPng(chart, invocation, picture, error);
    if (made && toOutput)
        return writeOutputBytes(picture) && finishOutput() ? kExitSuccess : kExitFileError;
    if (made)
        error = writeFileAtomically(path, picture);
    if (!error.isEmpty()) {
        reportError(QStringLiteral("%1: %2").arg(presets::quoted(path), error));
        return kExitFileError;
    }
    return kExitSuccess;
}

} // namespace cli
