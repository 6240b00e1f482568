#include "cli/budgetcommand.h"

#include "budgetchart/budgetchart.h"
#include "calc/levelbudget.h"
#include "calc/numfmt.h"
#include "chart/chartdesign.h"
#include "chart/levelchart.h"
#include "cli/atomicfile.h"
#include "cli/cliformat.h"
#include "cli/outputnames.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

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

QString textReport(const LevelBudget &budget) {
    std::vector<std::pair<QString, QString>> lines;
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

QString jsonReport(const LevelBudget &budget) {
    cliformat::JsonWriter json;
    json.beginObject();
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
    json.key(QStringLiteral("status_line"));
    json.value(statusText(budget.statusLine()));
    json.endObject();
    return json.text();
}

// The budget for the inputs, as the window would show it.
void budgetFor(LevelBudget &budget, const cli::Invocation &invocation) {
    budget.start();
    applyInputs(budget, invocation.inputs);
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

QString report(const LevelBudget &budget, cli::OutputFormat format) {
    return format == cli::OutputFormat::Json ? jsonReport(budget) : textReport(budget);
}

int runBudget(const cli::Invocation &invocation) {
    LevelBudget budget;
    budgetFor(budget, invocation);
    return cli::writeOutput(report(budget, invocation.format)) && cli::finishOutput()
               ? cli::kExitSuccess
               : cli::kExitFileError;
}

int runChart(const cli::Invocation &invocation) {
    LevelBudget budget;
    budgetFor(budget, invocation);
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
