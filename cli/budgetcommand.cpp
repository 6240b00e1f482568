#include "cli/budgetcommand.h"

#include "budgetchart/budgetchart.h"
#include "calc/levelbudget.h"
#include "calc/numfmt.h"
#include "chart/chartdesign.h"
#include "chart/levelchart.h"
#include "cli/atomicfile.h"
#include "cli/cliformat.h"
#include "cli/outputnames.h"
#include "cli/presetcompare.h"
#include "presets/micpreset.h"
#include "presets/namedfile.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace budgetcommand {
namespace {

// The unit of the electric scale: dBu for an analog microphone, dBFS for a
// digital one.
QString rangeUnit(MicKind kind) {
    return kind == MicKind::Digital ? QStringLiteral("dBFS") : QStringLiteral("dBu");
}

// Where the meter stands: a position outside its range shows at the nearer end.
int meterShown(const LevelBudget &budget) {
    return std::clamp(budget.meterPosition(), kMeterMinimum, kMeterMaximum);
}

QString textReport(const LevelBudget &budget, const PresetShown *preset) {
    std::vector<std::pair<QString, QString>> lines;
    if (preset) {
        QString description = preset->description;
        description.replace(QLatin1Char('\n'), QLatin1String(" / "));
        lines.emplace_back(QStringLiteral("Preset"), cliformat::printable(preset->name));
        lines.emplace_back(QStringLiteral("Description"), cliformat::printable(description));
        lines.emplace_back(QStringLiteral("Preset error"),
                           preset->error ? QStringLiteral("yes") : QStringLiteral("no"));
    }
    lines.emplace_back(QStringLiteral("Microphone"), cli::kindName(budget.kind()));
    for (const cli::LevelFieldOption &o : cli::levelFieldOptions()) {
        const FieldState &f = budget.field(o.field);
        lines.emplace_back(QString::fromUtf8(fieldDesign(o.field).caption),
                           f.enabled ? f.text : f.text + QStringLiteral("  (disabled)"));
    }
    const ElectricScale &e = budget.electricScale();
    lines.emplace_back(QStringLiteral("Electric range"),
                       numfmt::general(e.minimum) + QStringLiteral(" .. ") +
                           numfmt::general(e.maximum) + QLatin1Char(' ') +
                           rangeUnit(budget.kind()));
    lines.emplace_back(QStringLiteral("Level meter"), QString::number(meterShown(budget)));
    lines.emplace_back(QStringLiteral("Status line"), statusText(budget.statusLine()));

    qsizetype width = 0;
    for (const auto &line : lines)
        width = std::max(width, line.first.size());
    QString out;
    for (const auto &[caption, text] : lines)
        out += caption.leftJustified(width + 2) + text + QLatin1Char('\n');
    return out;
}

QString jsonReport(const LevelBudget &budget, const PresetShown *preset, int depth) {
    cliformat::JsonWriter json(depth);
    json.beginObject();
    if (preset) {
        json.key(QStringLiteral("preset"));
        json.beginObject();
        json.key(QStringLiteral("name"));
        json.value(preset->name);
        json.key(QStringLiteral("description"));
        json.value(preset->description);
        json.key(QStringLiteral("error"));
        json.value(preset->error);
        json.endObject();
    }
    json.key(QLatin1String(cli::kKindKey));
    json.value(cli::kindName(budget.kind()));
    json.key(QStringLiteral("fields"));
    json.beginObject();
    for (const cli::LevelFieldOption &o : cli::levelFieldOptions()) {
        const FieldState &f = budget.field(o.field);
        json.key(cli::fieldKey(o.field));
        json.beginObject();
        json.key(QStringLiteral("caption"));
        json.value(QString::fromUtf8(fieldDesign(o.field).caption));
        json.key(QStringLiteral("value"));
        json.value(budget.value(o.field));
        json.key(QStringLiteral("text"));
        json.value(f.text);
        json.key(QStringLiteral("enabled"));
        json.value(f.enabled);
        json.endObject();
    }
    json.endObject();
    const ElectricScale &e = budget.electricScale();
    json.key(QStringLiteral("electric_range"));
    json.beginObject();
    json.key(QStringLiteral("minimum"));
    json.value(e.minimum);
    json.key(QStringLiteral("maximum"));
    json.value(e.maximum);
    json.key(QStringLiteral("unit"));
    json.value(rangeUnit(budget.kind()));
    json.endObject();
    json.key(QStringLiteral("meter"));
    json.value(static_cast<double>(meterShown(budget)));
    const Figures f = figures(budget);
    json.key(QStringLiteral("figures"));
    json.beginObject();
    for (const auto &[name, value] : {std::pair{"dynamic_db", f.dynamic},
                                      {"snr_db", f.snr},
                                      {"mic_out", f.micOut},
                                      {"amp_out", f.ampOut}}) {
        json.key(QLatin1String(name));
        json.value(value);
    }
    json.key(QStringLiteral("unit"));
    json.value(f.unit);
    json.endObject();
    json.key(QStringLiteral("status_line"));
    json.value(statusText(budget.statusLine()));
    json.endObject();
    return json.text();
}

// One decimal, as the level fields show theirs.
double oneDecimal(double v) {
    return numfmt::valueOf(numfmt::fixed(conv::finiteLinear(v), 1));
}

// The budget for the inputs, as the window would show it; with a preset, the
// one named is loaded first. A file or a name that gives no preset is
// reported; then false.
bool budgetFor(LevelBudget &budget, const cli::Invocation &invocation,
               std::optional<PresetShown> &preset) {
    if (!invocation.presetFile) {
        budget.start();
        applyInputs(budget, invocation.inputs);
        return true;
    }
    const QString &path = *invocation.presetFile;
    const QString &name = invocation.presetName.value_or(QString());
    const NamedPresetFile named = openNamedPresetFile(path);
    if (!named.problem.isEmpty()) {
        cli::reportError(problemLine(path, named.problem));
        return false;
    }
    const std::optional<std::string> section = sectionNamed(named.file, name.toStdString());
    if (!section) {
        cli::reportError(missingPresetLine(name, path));
        return false;
    }
    preset = budgetWithPreset(budget, named.file, *section, invocation.inputs);
    return true;
}

bool isSvg(const QString &path) {
    return path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
}

// The picture is made in memory, then written in one piece: a device that
// fails mid-way (a full disk) gives one reason, not the encoder's own words.
bool paintPng(LevelChart &chart, const cli::Invocation &inv, QByteArray &out, QString &error) {
    const QSize pixels(qRound(inv.size.width() * inv.scale), qRound(inv.size.height() * inv.scale));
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

bool paintSvg(LevelChart &chart, const cli::Invocation &inv, QByteArray &out, QString &error) {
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

} // namespace

Figures figures(const LevelBudget &budget) {
    const ProgramState &s = budget.state();
    const bool digital = budget.kind() == MicKind::Digital;
    Figures f;
    f.dynamic = oneDecimal(s.MicParams.MicDynamic_dB);
    f.snr = oneDecimal(s.MicParams.MicSNR_dB);
    f.micOut = oneDecimal(digital ? s.MicParams.MicOut_dBFS : s.MicParams.MicOut_dBu);
    f.ampOut = oneDecimal(digital ? s.AmpOut_dBFS : s.AmpOut_dBu);
    f.unit = rangeUnit(budget.kind());
    return f;
}

std::optional<std::string> sectionNamed(const ProfileFile &file, const std::string &name) {
    std::vector<std::string> names;
    file.readSections(names);
    for (const std::string &section : names)
        if (ProfileFile::sameName(section, name))
            return section;
    return std::nullopt;
}

PresetShown budgetWithPreset(LevelBudget &budget, const ProfileFile &file, const std::string &name,
                             const std::vector<cli::InputStep> &inputs) {
    budget.start();
    const PresetLoad load = LoadMicPresetInto(budget, file, name);
    // The kind switch after the load, as a pick in the window runs it.
    budget.switchKind();
    applyInputs(budget, inputs);
    return {QString::fromStdString(name), load.view.description, load.view.error};
}

void applyInputs(LevelBudget &budget, const std::vector<cli::InputStep> &inputs) {
    for (const cli::InputStep &step : inputs) {
        switch (step.kind) {
        case cli::InputStep::Kind::Analog:
            budget.checkKind(MicKind::Analog);
            break;
        case cli::InputStep::Kind::Digital:
            budget.checkKind(MicKind::Digital);
            break;
        case cli::InputStep::Kind::Field: {
            const Field f = step.field->field;
            // Typing replaces the text key by key, so the handler runs for the
            // number even where the field already shows that very text; the
            // cleared field on the way runs nothing. The number as a person
            // types it: digits, the user's separator and a sign, no exponent.
            budget.setText(f, QString());
            budget.setText(f, numfmt::general(step.value));
            budget.leaveField(f);
            break;
        }
        }
    }
}

QString statusText(const QString &markup) {
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = markup;
    text.remove(tag);
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

QString report(const LevelBudget &budget, cli::OutputFormat format, const PresetShown *preset,
               int depth) {
    return format == cli::OutputFormat::Json ? jsonReport(budget, preset, depth)
                                             : textReport(budget, preset);
}

int runBudget(const cli::Invocation &invocation) {
    if (invocation.presetFile && !invocation.presetName)
        return presetcompare::run(invocation);
    LevelBudget budget;
    std::optional<PresetShown> preset;
    if (!budgetFor(budget, invocation, preset))
        return cli::kExitFileError;
    return cli::writeOutput(report(budget, invocation.format, preset ? &*preset : nullptr)) &&
                   cli::finishOutput()
               ? cli::kExitSuccess
               : cli::kExitFileError;
}

int runChart(const cli::Invocation &invocation) {
    LevelBudget budget;
    std::optional<PresetShown> preset;
    if (!budgetFor(budget, invocation, preset))
        return cli::kExitFileError;
    LevelChart chart;
    chart.resize(invocation.size);
    showBudget(chart, budget);

    const QString path = invocation.arguments.constFirst();
    QByteArray picture;
    QString error;
    const bool made = isSvg(path) ? paintSvg(chart, invocation, picture, error)
                                  : paintPng(chart, invocation, picture, error);
    if (made)
        error = writeFileAtomically(path, [&picture](QIODevice &out, QString &why) {
            if (out.write(picture) == picture.size())
                return true;
            why = out.errorString();
            return false;
        });
    if (!error.isEmpty()) {
        cli::reportError(QStringLiteral("%1: %2").arg(cli::quoted(path), error));
        return cli::kExitFileError;
    }
    return cli::kExitSuccess;
}

} // namespace budgetcommand
