// SPDX-License-Identifier: GPL-3.0-or-later
// The command line against the window: the same inputs typed into the window
// and given to the built program show the same texts, and the exported chart
// is the window's chart, pixel for pixel; the presets listing shows what the
// window itself loads.
#include "../locale_guard.h"
#include "../window_controls.h"
#include "../window_fixture.h"
#include "budgetchart/budgetchart.h"
#include "budgetchart/chainchart.h"
#include "calc/matching.h"
#include "calc/numfmt.h"
#include "chart/chainoverlay.h"
#include "chart/chartcanvas.h"
#include "chart/chartfonts.h"
#include "chart/levelchart.h"
#include "chart/overlays.h"
#include "cli/budgetcolumns.h"
#include "cli/budgetreport.h"
#include "cli/cliformat.h"
#include "cli/options.h"
#include "cli/presetlist.h"
#include "cli_process.h"
#include "presets/presetcheck.h"
#include "presets/presetlibrary.h"
#include "presets/profilefile.h"
#include "widgets/actionbinding.h"
#include "widgets/levelmeter.h"
#include "widgets/richlabel.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using namespace calc;
using namespace presets;
using namespace widgets;
using namespace chart;
using namespace budgetchart;
using namespace cli;
using namespace app;

namespace {

// One input as a person gives it in the window, and as the command line's option.
struct Input {
    const char *option; // "--sens-dbv", "--digital"
    const char *field;  // the field typed into; nullptr for a kind button
    const char *value;  // as typed, with a full stop
};

using Inputs = std::vector<Input>;

const std::vector<Inputs> kSequences = {
    {},
    {{"--sens-dbv", "seMicSens_dBV", "-38"},
     {"--noise-dbspl", "seMicNoise_dBSPL", "14"},
     {"--source-spl", "seSourceLevel_dBSPL", "94"},
     {"--gain", "seAmpGain_dB", "30"}},
    {{"--digital", nullptr, nullptr},
     {"--sens-dbfs", "seMicSens_dBFS", "-26.5"},
     {"--noise-dbfs", "seMicNoise_dBFS", "-90"}},
    {{"--sens-mv", "seMicSens_mV", "0"}, {"--source-pa", "seSourceLevel_Pa", "0.5"}},
    {{"--max-spl", "seMicMaxLevel_dBSPL", "120"},
     {"--noise-dbu", "seMicNoise_dBu", "-110"},
     {"--digital", nullptr, nullptr},
     {"--analog", nullptr, nullptr},
     {"--sens-dbu", "seMicSens_dBu", "4"}},
    // Numbers the field already shows (as written, or with a zero more than it
    // takes): typing them runs the field's handler all the same.
    {{"--max-spl", "seMicMaxLevel_dBSPL", "101"}, {"--noise-dbu", "seMicNoise_dBu", "-99.80"}},
    {{"--max-spl", "seMicMaxLevel_dBSPL", "101"}, {"--noise-dbv", "seMicNoise_dBV", "-102"}},
    {{"--sens-mv", "seMicSens_mV", "10"}},
    {{"--digital", nullptr, nullptr},
     {"--max-spl", "seMicMaxLevel_dBSPL", "110"},
     {"--noise-dbfs", "seMicNoise_dBFS", "-90.0"}},
};

QString localised(const char *value) {
    return QString::fromLatin1(value).replace(QLatin1Char('.'), numfmt::decimalSeparator());
}

QStringList argumentsOf(const Inputs &inputs) {
    QStringList args;
    for (const Input &i : inputs) {
        args << QLatin1String(i.option);
        if (i.value)
            args << localised(i.value);
    }
    return args;
}

class CommandLineAndWindow : public WindowFixture {
protected:
    // Enters the inputs as a person does, in the order the command line
    // applies them: types each number and leaves the field with Tab; clicks
    // a kind button.
    void enter(const Inputs &given) {
        Inputs inputs = given;
        const auto order = [](const Input &i) {
            QStringList args = {QStringLiteral("decibrix"), QStringLiteral("budget"),
                                QLatin1String(i.option)};
            if (i.value)
                args << QLatin1String(i.value);
            return cli::inputOrder(cli::parseCommandLine(args).invocation.inputs.at(0));
        };
        std::stable_sort(inputs.begin(), inputs.end(),
                         [&](const Input &a, const Input &b) { return order(a) < order(b); });
        for (const Input &i : inputs) {
            if (!i.field) {
                const char *button = QLatin1String(i.option) == QLatin1String("--digital")
                                         ? "rbMicDigital"
                                         : "rbMicAnalog";
                auto *rb = control<RadioButton>(*w, button);
                QTest::mouseClick(rb, Qt::LeftButton, {}, QPoint(5, rb->height() / 2));
                continue;
            }
            SpinField *f = field(i.field);
            typeValue(f, localised(i.value));
            QTest::keyClick(f->lineEdit(), Qt::Key_Tab);
        }
    }

    void freshWindow() {
        w = std::make_unique<TfmMain>();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }

    // The window shows what a budget report says: every field's text, value
    // and enabled state, the status line, the meter and the electric range.
    void expectShows(const QJsonObject &report, const std::string &where) {
        const QJsonObject fields = report[QStringLiteral("fields")].toObject();
        ASSERT_EQ(fields.size(), 13) << where;
        for (const QString &key : fields.keys()) {
            const QJsonObject shown = fields[key].toObject();
            const QString caption = shown[QStringLiteral("caption")].toString();
            SpinField *f = nullptr;
            for (SpinField *candidate : w->findChildren<SpinField *>())
                if (candidate->caption() == caption)
                    f = candidate;
            ASSERT_NE(f, nullptr) << where << " " << caption.toStdString();
            EXPECT_EQ(shown[QStringLiteral("text")].toString(), f->text())
                << where << " " << caption.toStdString();
            EXPECT_EQ(shown[QStringLiteral("value")].toDouble(), f->value())
                << where << " " << caption.toStdString();
            EXPECT_EQ(shown[QStringLiteral("enabled")].toBool(), f->isEnabled())
                << where << " " << caption.toStdString();
        }
        EXPECT_EQ(report[QStringLiteral("status_line")].toString(),
                  control<RichLabel>(*w, "lblCalcMain")->plainText())
            << where;
        EXPECT_EQ(report[QStringLiteral("meter")].toInt(),
                  control<LevelMeter>(*w, "pbLevelMeter")->position())
            << where;
        const QJsonObject range = report[QStringLiteral("electric_range")].toObject();
        const ChartAxis &right = control<LevelChart>(*w, "Chart1")->RightAxis;
        // The axis's range as a reader writes it, without the arithmetic's last bits.
        EXPECT_EQ(range[QStringLiteral("minimum")].toDouble(), numfmt::significant(right.minimum()))
            << where;
        EXPECT_EQ(range[QStringLiteral("maximum")].toDouble(), numfmt::significant(right.maximum()))
            << where;
    }

    // The window's chart painted at `scale`, as its own paint draws it.
    QImage windowChart(qreal scale) {
        auto *chart = control<LevelChart>(*w, "Chart1");
        QImage img(chart->size() * scale, QImage::Format_RGB32);
        img.setDevicePixelRatio(scale);
        img.fill(Qt::black);
        QPainter p(&img);
        chart->paintChart(p);
        return img;
    }
};

} // namespace

TEST_F(CommandLineAndWindow, BudgetPrintsWhatTheWindowShows) {
    for (const char *locale : {"C.UTF-8", "de_DE.UTF-8"}) {
        // The window in the locale the program is started in (the fixture
        // puts back C).
        QLocale::setDefault(QLocale(QString::fromLatin1(locale).section(QLatin1Char('.'), 0, 0)));
        for (const Inputs &inputs : kSequences) {
            const QStringList args = argumentsOf(inputs);
            const std::string where = std::string(locale) + ": " + args.join(' ').toStdString();
            const Result r =
                run(QStringList{QStringLiteral("budget"), QStringLiteral("--json")} + args, locale);
            ASSERT_EQ(r.status, 0) << where << r.err.toStdString();
            EXPECT_TRUE(r.err.isEmpty()) << where << r.err.toStdString();
            const QJsonObject report = QJsonDocument::fromJson(r.out.toUtf8()).object();
            ASSERT_FALSE(report.isEmpty()) << where << r.out.toStdString();

            freshWindow();
            enter(inputs);
            expectShows(report, where);

            // The text report shows the same field texts.
            const Result text = run(QStringList{QStringLiteral("budget")} + args, locale);
            ASSERT_EQ(text.status, 0) << where;
            EXPECT_TRUE(text.out.contains(QStringLiteral("Mic Sensitivity in dBu   ") +
                                          field("seMicSens_dBu")->text()))
                << where << text.out.toStdString();
            EXPECT_TRUE(text.out.contains(QStringLiteral("Status line              ") +
                                          control<RichLabel>(*w, "lblCalcMain")->plainText()))
                << where << text.out.toStdString();
            // The meter with its unit: the microphone's output in dBu.
            EXPECT_TRUE(
                text.out.contains(QStringLiteral("Level meter              %1 dBu\n")
                                      .arg(control<LevelMeter>(*w, "pbLevelMeter")->position())))
                << where << text.out.toStdString();
            // Not vacuous: in the comma locale the program itself writes commas.
            const bool comma = QString::fromLatin1(locale).startsWith(QLatin1String("de"));
            EXPECT_EQ(text.out.contains(
                          QRegularExpression(QStringLiteral("Mic Sensitivity in dBu +-?\\d+,\\d"))),
                      comma)
                << where << text.out.toStdString();
        }
    }
}

TEST_F(CommandLineAndWindow, PngIsTheWindowsChartAtOneAndTwoTimes) {
    QTemporaryDir dir;
    for (const Inputs &inputs : {kSequences[1], kSequences[2]}) {
        freshWindow();
        enter(inputs);
        for (const char *scale : {"1", "2"}) {
            const QString path = dir.filePath(QStringLiteral("chart.png"));
            const Result r = run(QStringList{QStringLiteral("chart"), path} + argumentsOf(inputs) +
                                 QStringList{QStringLiteral("--scale"), QLatin1String(scale)});
            ASSERT_EQ(r.status, 0) << scale << r.err.toStdString();
            const QImage exported(path);
            const QImage shown = windowChart(QString::fromLatin1(scale).toDouble());
            ASSERT_EQ(exported.size(), shown.size()) << scale;
            EXPECT_EQ(exported.convertToFormat(QImage::Format_RGB32), shown) << "scale " << scale;
        }
    }
    // Nothing but the picture is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("chart.png")});
}

TEST_F(CommandLineAndWindow, WithAChainTheWindowsChartIsTheChartCommandsPicture) {
    // The window's fields all count as given, its gain field's value as the
    // gain: the command is given each of them.
    struct Case {
        const char *what;
        Inputs inputs;
        QStringList chain;
        ChainInputs window;
    };
    ChainInputs converterFirst;
    converterFirst.preampEin = -110;
    converterFirst.preampMaxInput = 20;
    converterFirst.converterRef = 0;
    ChainInputs preampFirst;
    preampFirst.preampEin = -110;
    preampFirst.preampMaxInput = -10;
    preampFirst.converterRef = 24;
    ChainInputs target;
    target.target = -20;
    const Inputs analog = {{"--sens-dbv", "seMicSens_dBV", "-32"},
                           {"--noise-dbu", "seMicNoise_dBu", "-118"},
                           {"--max-spl", "seMicMaxLevel_dBSPL", "140"},
                           {"--source-spl", "seSourceLevel_dBSPL", "100"},
                           {"--gain", "seAmpGain_dB", "30"}};
    const Inputs digital = {{"--digital", nullptr, nullptr},
                            {"--sens-dbfs", "seMicSens_dBFS", "-26"},
                            {"--noise-dbfs", "seMicNoise_dBFS", "-90"},
                            {"--max-spl", "seMicMaxLevel_dBSPL", "120"},
                            {"--source-spl", "seSourceLevel_dBSPL", "94"},
                            {"--gain", "seAmpGain_dB", "10"}};
    const Case cases[] = {
        {"converter first",
         analog,
         {"--preamp-ein", "-110", "--preamp-max-input", "20", "--converter-ref", "0"},
         converterFirst},
        {"preamp first",
         analog,
         {"--preamp-ein", "-110", "--preamp-max-input", "-10", "--converter-ref", "24"},
         preampFirst},
        {"digital", digital, {"--target", "-20"}, target},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.png"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        freshWindow();
        w->ShowChain(c.window);
        enter(c.inputs);
        for (const char *scale : {"1", "2"}) {
            const Result r =
                run(QStringList{QStringLiteral("chart"), path} + argumentsOf(c.inputs) + c.chain +
                    QStringList{QStringLiteral("--scale"), QLatin1String(scale)});
            ASSERT_EQ(r.status, 0) << r.err.toStdString();
            const QImage exported(path);
            const QImage shown = windowChart(QString::fromLatin1(scale).toDouble());
            ASSERT_EQ(exported.size(), shown.size()) << scale;
            EXPECT_EQ(exported.convertToFormat(QImage::Format_RGB32), shown) << "scale " << scale;
        }
        // Not vacuous: the chain changes the picture.
        const QImage withChain = windowChart(1);
        freshWindow();
        enter(c.inputs);
        EXPECT_NE(windowChart(1), withChain);
    }
}

TEST(CommandLineChain, ChainRowsOnTheChartAreTheFiguresOfBudgetJson) {
    LocaleGuard locale(QLocale::c());
    // Each level's label, the key of its figure in budget --json's matching.
    const std::pair<const char *, const char *> figures[] = {
        {"Preamp overloads", "preamp_overload_spl"},
        {"Converter clips", "converter_clip_spl"},
        {"Digital gain clips", "converter_clip_spl"},
        {"Chain noise floor", "noise_floor_spl"},
        {"On target", "on_target_spl"},
    };
    const char *cases[] = {
        // A condenser of -32 dBV/Pa, a singer at 100 dB SPL, a preamp of 60 dB
        // and -128 dBu EIN, an interface reading 0 dBFS at +18 dBu: the
        // converter clips first, at the gain needed.
        "--sens-dbv -32 --noise-dbspl 12 --max-spl 145 --source-spl 100 --preamp-ein -128 "
        "--preamp-max-input 10 --preamp-max-gain 60 --converter-ref 18 "
        "--converter-dynamic-range 114",
        // The preamp overloads first, at a given gain; a noisy preamp raises the floor.
        "--sens-dbu -40 --noise-dbu -110 --max-spl 140 --source-spl 94 --gain 35 "
        "--preamp-ein -112 --preamp-max-input -10 --converter-ref 26",
        // A digital microphone's digital gain, at the gain needed for -20 dBFS.
        "--digital --sens-dbfs -26 --noise-dbfs -87 --max-spl 120 --source-spl 80 --target -20",
        // A ribbon of low output at the preamp's maximum gain.
        "--sens-dbv -55 --max-spl 160 --source-spl 70 --mic-impedance 300 --preamp-ein -129 "
        "--preamp-max-gain 60 --preamp-max-input 20 --converter-ref 24",
    };
    QImage device(1, 1, QImage::Format_RGB32);
    QPainter painter(&device);
    painter.setFont(chart::installedFont(QStringLiteral("Arial")));
    ChartCanvas canvas(painter);
    for (const char *args : cases) {
        SCOPED_TRACE(args);
        const QStringList options = QString::fromLatin1(args).split(QLatin1Char(' '));
        const Result r =
            run(QStringList{QStringLiteral("budget"), QStringLiteral("--json")} + options);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const QJsonObject matching =
            QJsonDocument::fromJson(r.out.toUtf8()).object()[QStringLiteral("matching")].toObject();

        // The chart command's chart of the same inputs, laid out as it paints.
        const cli::ParseResult parsed =
            cli::parseCommandLine(QStringList{QStringLiteral("decibrix"), QStringLiteral("chart"),
                                              QStringLiteral("out.png")} +
                                  options);
        ASSERT_EQ(parsed.action, cli::ParseResult::Action::Run) << parsed.error.toStdString();
        const cli::Invocation &inv = parsed.invocation;
        LevelBudget budget;
        budget.start();
        cli::applyInputs(budget, inv.inputs);
        Given given = cli::givenBy(nullptr, inv.inputs, budget);
        applyGainUsed(budget, inv.chain, given);
        LevelChart chart;
        chart.resize(inv.size);
        showBudget(chart, budget, ChainShown{inv.chain, given});
        const std::optional<ChainFigures> levels = chainFigures(budget, inv.chain, given);
        ASSERT_TRUE(levels.has_value());
        const overlays::Input in = overlayInput(budget, chart);
        const overlays::ChainLayout layout =
            overlays::chainLayout(in, chainOverlay(*levels), overlays::canvasWidth(canvas),
                                  overlays::canvasHeight(canvas));

        // A level's row, read back to dBSPL on the acoustic axis, is the
        // figure; the figure as JSON rounds it to 0.1 dB, which the half
        // pixel allows for besides.
        const double top = in.chartRect.top();
        const double bottom = in.chartRect.bottom();
        const double min = chart.LeftAxis.minimum();
        const double max = chart.LeftAxis.maximum();
        const double pixelsPerDb = (bottom - top) / (max - min);
        int compared = 0;
        for (const overlays::ChainLevelLayout &level : layout.levels) {
            const QString label = chainOverlay(*levels).levels[level.index].acousticText;
            for (const auto &[start, key] : figures) {
                if (!label.startsWith(QLatin1String(start)))
                    continue;
                const QJsonValue figure = matching[QLatin1String(key)];
                ASSERT_TRUE(figure.isDouble()) << key;
                const double exactRow = bottom - (figure.toDouble() - min) * pixelsPerDb;
                EXPECT_LE(std::abs(level.row - exactRow), 0.5 + 0.05 * pixelsPerDb)
                    << label.toStdString() << " at row " << level.row << ", " << key << " "
                    << figure.toDouble();
                // The label says the figure as JSON gives it, to a tenth.
                EXPECT_TRUE(
                    label.endsWith(numfmt::fixed(figure.toDouble(), 1) + QStringLiteral(" dBSPL")))
                    << label.toStdString();
                ++compared;
            }
        }
        EXPECT_GE(compared, 1);
        // The first clip in the answer line is the report's.
        EXPECT_TRUE(chainOverlay(*levels).answer.contains(
            numfmt::fixed(matching[QStringLiteral("clip_spl")].toDouble(), 1) +
            QStringLiteral(" dBSPL")));
    }
}

TEST_F(CommandLineAndWindow, SvgOfAChainCarriesItsLabelsAndAnswersAsTexts) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.svg"));
    // -40 dBu at 20 dB of gain: the converter clips at 0 - 20 + 40 + 94 dBSPL.
    const Result r = run(QStringList{QStringLiteral("chart"), path} +
                         QStringLiteral("--sens-dbu -40 --gain 20 --converter-ref 0 "
                                        "--preamp-max-input 20")
                             .split(QLatin1Char(' ')));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(QSvgRenderer(path).isValid());
    for (const char *label :
         {"Converter clips first: 114.0 dBSPL", "Preamp overloads: 154.0 dBSPL", "-20.0 dBu",
          "On target (-18 dBFS):", "mic out ", "clips first at 114.0 dBSPL"})
        EXPECT_TRUE(text.contains(QLatin1String(label))) << label;
}

TEST_F(CommandLineAndWindow, SvgIsAValidPictureWhoseLabelsAreTexts) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.svg"));
    const Result r =
        run({QStringLiteral("chart"), path, QStringLiteral("--size"), QStringLiteral("1200x600")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QSvgRenderer svg(path);
    EXPECT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBox(), QRect(0, 0, 1200, 600));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    for (const char *label : {"150 dBSPL", "-40 dBu", "-42 dBV", "Acoustic", "Electric",
                              "Mic Max level = 130 dBSPL", "74 dBSPL"})
        EXPECT_TRUE(text.contains(QLatin1String(label))) << label;
}

namespace {

// The colours the chart draws with. A rendered SVG smooths its edges, so each
// pixel counts as the nearest of them.
const QRgb kPalette[] = {
    qRgb(0, 0, 0),          qRgb(0xFF, 0, 0),    qRgb(0xC0, 0xC0, 0xC0), qRgb(0x80, 0x80, 0x80),
    qRgb(0xFF, 0x80, 0x40), qRgb(0, 0xFF, 0xFF), qRgb(0, 0xFF, 0),       qRgb(0xFF, 0xFF, 0),
    qRgb(0xFF, 0x80, 0xFF), qRgb(0, 0, 0xFF),    qRgb(0, 0x80, 0),
};

QRgb nearest(QRgb c) {
    QRgb best = kPalette[0];
    int bestDistance = INT_MAX;
    for (QRgb p : kPalette) {
        const int dr = qRed(c) - qRed(p), dg = qGreen(c) - qGreen(p), db = qBlue(c) - qBlue(p);
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = p;
        }
    }
    return best;
}

int count(const QImage &img, const QRect &area, QRgb colour) {
    int n = 0;
    const QRect inside = area & img.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            n += nearest(img.pixel(x, y)) == colour;
    return n;
}

QImage rendered(const QString &svgPath, const QSize &size) {
    QSvgRenderer svg(svgPath);
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    svg.render(&p);
    return img;
}

} // namespace

TEST_F(CommandLineAndWindow, SvgDrawsEveryZoneBarLineMarkerAndLabelThePngDraws) {
    QTemporaryDir dir;
    const QRgb silver = qRgb(0xC0, 0xC0, 0xC0);
    const QRgb grey = qRgb(0x80, 0x80, 0x80);
    const QRgb lime = qRgb(0, 0xFF, 0);
    const Inputs analog = {{"--sens-dbv", "seMicSens_dBV", "-38"},
                           {"--max-spl", "seMicMaxLevel_dBSPL", "132"},
                           {"--noise-dbspl", "seMicNoise_dBSPL", "14"}};
    for (const Inputs &inputs : {analog, kSequences[2]}) {
        freshWindow();
        enter(inputs);
        const overlays::Input in = overlayInput(w->budget(), *control<LevelChart>(*w, "Chart1"));
        const QString png = dir.filePath(QStringLiteral("chart.png"));
        const QString svg = dir.filePath(QStringLiteral("chart.svg"));
        for (const QString &path : {png, svg})
            ASSERT_EQ(run(QStringList{QStringLiteral("chart"), path} + argumentsOf(inputs)).status,
                      0);
        const QImage drawn = QImage(png).convertToFormat(QImage::Format_RGB32);
        const QImage vectors = rendered(svg, drawn.size());

        // Where each thing stands, in the colour it is drawn in.
        struct Area {
            std::string what;
            QRect rect;
            QRgb colour;
        };
        std::vector<Area> shapes;
        for (const overlays::Zone &z :
             {overlays::maxLevelZone(in), overlays::clippingZone(in), overlays::noiseZone(in)}) {
            if (!z.drawn)
                continue;
            shapes.push_back(
                {"zone " + z.caption.text.toStdString(), z.rect, z.hatchBackground.rgb()});
            shapes.push_back({"hatch " + z.caption.text.toStdString(), z.rect, silver});
        }
        shapes.push_back({"acoustic bar", overlays::acousticRangeBar(in), qRgb(0, 0xFF, 0xFF)});
        shapes.push_back({"electric bar", overlays::electricRangeBar(in), lime});
        const overlays::ReferenceLines lines = overlays::referenceLines(in);
        for (const overlays::ReferenceLine *l : {&lines.ref94, &lines.maxLevel, &lines.noise}) {
            const QRect row(l->grey.p1(), l->grey.p2());
            const std::string at = " line at row " + std::to_string(row.top());
            shapes.push_back({"grey" + at, row, grey});
            shapes.push_back({"coloured" + at, row, l->color.rgb()});
        }
        const overlays::SourceMarkers m = overlays::sourceMarkers(in, nullptr);
        shapes.push_back({"source lead", QRect(m.sourceLead.p1(), m.sourceLead.p2()), lime});
        shapes.push_back({"output lead", QRect(m.outputLead.p1(), m.outputLead.p2()), lime});
        shapes.push_back({"source arrow", m.sourceArrow.boundingRect(), lime});
        shapes.push_back({"output arrow", m.outputArrow.boundingRect(), lime});
        const std::string where = argumentsOf(inputs).join(' ').toStdString() + ": ";
        for (const Area &s : shapes) {
            const int inPng = count(drawn, s.rect, s.colour);
            EXPECT_GT(inPng, 0) << where << s.what;
            // Smoothed edges: a few pixels either way.
            EXPECT_NEAR(count(vectors, s.rect, s.colour), inPng, 8 + inPng / 50) << where << s.what;
        }

        // Labels are texts, whose glyphs the two renderers smooth each their
        // own way: the same ink within a quarter, column by column and colour
        // by colour.
        const QRect &plot = in.chartRect;
        const QRect columns[] = {
            QRect(0, 0, plot.left() - 12, drawn.height()),
            QRect(plot.right() + 12, 0, drawn.width() - plot.right() - 12, drawn.height())};
        for (const QRect &column : columns) {
            for (QRgb c : {qRgb(0xFF, 0x80, 0xFF), qRgb(0, 0xFF, 0xFF), qRgb(0xFF, 0xFF, 0)}) {
                const int inPng = count(drawn, column, c);
                EXPECT_NEAR(count(vectors, column, c), inPng, inPng / 4)
                    << where << "labels from x " << column.left() << " in #" << std::hex << c;
            }
        }
    }
}

TEST(CommandLineChart, AnUnwritablePathLeavesNothingAndSaysWhy) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/chart.png"));
    const Result r = run({QStringLiteral("chart"), missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("decibrix: '") + missing + QStringLiteral("': ")))
        << r.err.toStdString();
    EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();

    // An existing picture survives a failed run whole.
    const QString target = dir.filePath(QStringLiteral("keep.png"));
    {
        QFile keep(target);
        ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
        keep.write("old");
    }
    const Result tooBig =
        run({QStringLiteral("chart"), target, QStringLiteral("--size"), QStringLiteral("0x10")});
    EXPECT_EQ(tooBig.status, 2);
    QFile keep(target);
    ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
    EXPECT_EQ(keep.readAll(), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("keep.png")});
}

// One test drives both: every section loaded by the window's own
// LoadMicPreset, one after the other, shows what the listing says, and a
// field the listing calls unwritten keeps what it showed before.
TEST_F(CommandLineAndWindow, PresetRowsShowWhatTheWindowLoads) {
    QFile mics(fixture());
    ASSERT_TRUE(mics.open(QIODevice::ReadOnly)) << fixture().toStdString();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("more.dat"));
    {
        QFile more(path);
        ASSERT_TRUE(more.open(QIODevice::WriteOnly));
        more.write(mics.readAll());
        // Volts with a full stop, in both locales; a later duplicate loads
        // the first of its name.
        more.write("\n[Volts]\nSens_V=0.0126\nSens_dBu=-30\nNoise_V=0.0000016\nMaxLevel_dBSPL="
                   "128\n[SNR only]\nSens_dBu=-44\nSNR_dB=78\n[Empty]\n[studio CONDENSER]\n"
                   "Sens_dBu=-10\n[Digital, no noise]\nDigital=2\nMaxLevel_dBSPL=-3\n");
    }
    // The listing's cell under a column, by its key.
    const auto cellOf = [](const std::vector<cli::Cell> &row, const QString &key) {
        const std::vector<cli::Column> &columns = cli::listingTable().columns;
        for (size_t c = 0; c < columns.size(); ++c)
            if (columns[c].key == key)
                return row[c];
        ADD_FAILURE() << "no column " << key.toStdString();
        return cli::Cell();
    };
    std::vector<Field> fields;
    for (const FieldDesign &d : fieldCatalogue())
        if (isMicrophoneQuantity(d.quantity))
            fields.push_back(d.field);
    ASSERT_EQ(fields.size(), 10u);

    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        LocaleGuard scope(locale);
        const ProfileFile file = ProfileFile::open(QFile::encodeName(path).toStdString());
        std::vector<std::string> names;
        file.readSections(names);
        ASSERT_EQ(names.size(), 8u);
        w->OpenPresetFile(path);
        for (const std::string &name : names) {
            const std::vector<cli::Cell> row = cli::listingRow(file, name);
            std::vector<QString> before;
            for (const Field f : fields)
                before.push_back(field(fieldDesign(f).name)->text());
            w->LoadMicPreset(QString::fromStdString(name));
            const std::string where = locale.name().toStdString() + " [" + name + "]";
            for (size_t i = 0; i < fields.size(); ++i) {
                const FieldDesign &d = fieldDesign(fields[i]);
                const cli::Cell s = cellOf(row, QLatin1String(d.key));
                SpinField *f = field(d.name);
                // A field the load wrote with a mark for "none" is listed as
                // absent but keeps the text the field shows.
                const bool written = s.present || !s.text.isEmpty();
                EXPECT_EQ(f->text(), written ? s.text : before[i]) << where << d.name;
                if (written) {
                    EXPECT_EQ(f->value(), s.number) << where << d.name;
                }
            }
            EXPECT_EQ(control<RadioButton>(*w, "rbMicDigital")->isChecked(),
                      cellOf(row, QStringLiteral("kind")).text == QLatin1String("digital"))
                << where;
            EXPECT_EQ(control<QLabel>(*w, "lblMicDesc")->text(),
                      cellOf(row, QStringLiteral("description")).text)
                << where;
            EXPECT_EQ(presetErrorShown(*w), cellOf(row, QStringLiteral("error")).number != 0)
                << where;
            // The listing's SNR and dynamic range come from the figures the
            // preset gives, as budget's comparison has them; the window's
            // status line keeps its own.
            const MicLevels mic = micLevels(w->budget(), {true, true, true, false, false});
            const cli::Cell snr = cellOf(row, QStringLiteral("snr_db"));
            EXPECT_EQ(snr.present, mic.noiseSpl.has_value()) << where;
            if (mic.noiseSpl) {
                EXPECT_EQ(snr.text, numfmt::fixed(94 - *mic.noiseSpl, 1)) << where;
            }
            EXPECT_EQ(cellOf(row, QStringLiteral("dynamic_db")).present, mic.noiseSpl && mic.maxSpl)
                << where;
        }
    }
}

// One test drives both: every preset of the fixture given to the command line
// with a few inputs is the window after picking that preset and typing them;
// the every-preset form is the single form, row by row.
TEST_F(CommandLineAndWindow, BudgetOfAPresetIsTheWindowAfterPickingIt) {
    const Inputs inputs = {{"--source-spl", "seSourceLevel_dBSPL", "94.5"},
                           {"--gain", "seAmpGain_dB", "30"}};
    const QStringList file = {QStringLiteral("--preset-file"), fixture()};
    const ProfileFile presets = ProfileFile::open(QFile::encodeName(fixture()).toStdString());
    std::vector<std::string> names;
    presets.readSections(names);
    ASSERT_EQ(names.size(), 3u);
    for (const char *locale : {"C.UTF-8", "de_DE.UTF-8"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale).section(QLatin1Char('.'), 0, 0)));
        const QStringList args = file + argumentsOf(inputs);
        const Result every =
            run(QStringList{QStringLiteral("budget"), QStringLiteral("--json")} + args, locale);
        ASSERT_EQ(every.status, 0) << locale << every.err.toStdString();
        const QJsonArray all = QJsonDocument::fromJson(every.out.toUtf8()).array();
        ASSERT_EQ(all.size(), 3) << every.out.toStdString();

        for (std::size_t i = 0; i < names.size(); ++i) {
            const QString name = QString::fromStdString(names[i]);
            const std::string where = std::string(locale) + " " + names[i];
            const Result r = run(QStringList{QStringLiteral("budget"), QStringLiteral("--json"),
                                             QStringLiteral("--preset"), name} +
                                     args,
                                 locale);
            ASSERT_EQ(r.status, 0) << where << r.err.toStdString();
            const QJsonObject single = QJsonDocument::fromJson(r.out.toUtf8()).object();
            EXPECT_EQ(single, all[qsizetype(i)].toObject()) << where;

            freshWindow();
            ASSERT_EQ(w->openGivenPresetFile(fixture(), name), QString());
            enter(inputs);
            expectShows(single, where);
            const QJsonObject preset = single[QStringLiteral("preset")].toObject();
            EXPECT_EQ(preset[QStringLiteral("name")].toString(), name) << where;
            EXPECT_EQ(preset[QStringLiteral("description")].toString(),
                      control<QLabel>(*w, "lblMicDesc")->text())
                << where;
            EXPECT_EQ(preset[QStringLiteral("error")].toBool(), presetErrorShown(*w)) << where;
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Decibrix - \"%1\"").arg(name)) << where;
        }

        // Text and CSV: one row per preset, in file order, with the JSON's
        // columns (a figure the preset does not give is "-" and an empty cell).
        const Result text = run(QStringList{QStringLiteral("budget")} + args, locale);
        ASSERT_EQ(text.status, 0) << text.err.toStdString();
        const QStringList lines = text.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const Result csv =
            run(QStringList{QStringLiteral("budget"), QStringLiteral("--csv")} + args, locale);
        ASSERT_EQ(csv.status, 0) << csv.err.toStdString();
        const QStringList rows = csv.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 4) << text.out.toStdString();
        ASSERT_EQ(rows.size(), 4) << csv.out.toStdString();
        for (qsizetype i = 0; i < 3; ++i) {
            const QJsonObject figures = all[i].toObject()[QStringLiteral("columns")].toObject();
            const QJsonValue dyn = figures[QStringLiteral("dynamic_db")];
            const QString dynamic =
                dyn.isNull() ? QStringLiteral("-") : numfmt::fixed(dyn.toDouble(), 1);
            const QString name = QString::fromStdString(names[size_t(i)]);
            EXPECT_TRUE(lines[i + 1].startsWith(name)) << lines[i + 1].toStdString();
            EXPECT_TRUE(
                lines[i + 1].split(QRegularExpression(QStringLiteral(" {2,}"))).contains(dynamic))
                << lines[i + 1].toStdString();
            EXPECT_TRUE(rows[i + 1].contains(
                QLatin1Char(',') + cli::plainNumber(figures[QStringLiteral("snr_db")].toDouble()) +
                QLatin1Char(',')))
                << rows[i + 1].toStdString();
        }
    }

    // The chart of a preset is the window's chart after picking it.
    QLocale::setDefault(QLocale::c());
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("mems.png"));
    const QString mems = QString::fromStdString(names[1]);
    const Result chart =
        run(QStringList{QStringLiteral("chart"), png, QStringLiteral("--preset"), mems} + file);
    ASSERT_EQ(chart.status, 0) << chart.err.toStdString();
    freshWindow();
    ASSERT_EQ(w->openGivenPresetFile(fixture(), mems), QString());
    EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_RGB32), windowChart(1));
}

TEST(CommandLinePresets, AFileOrANameThatGivesNoPresetIsOneLineAndExitOne) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.dat"));
    const struct {
        QStringList args;
        QString says;
    } cases[] = {
        {{QStringLiteral("budget"), QStringLiteral("--preset-file"), fixture(),
          QStringLiteral("--preset"), QStringLiteral("Ribbon")},
         QStringLiteral("no preset 'Ribbon' in '%1'").arg(fixture())},
        {{QStringLiteral("budget"), QStringLiteral("--preset-file"), missing},
         QStringLiteral("'%1': No such file or directory").arg(missing)},
        {{QStringLiteral("chart"), dir.filePath(QStringLiteral("a.png")),
          QStringLiteral("--preset-file"), missing, QStringLiteral("--preset"),
          QStringLiteral("x")},
         QStringLiteral("'%1': No such file or directory").arg(missing)},
    };
    for (const auto &c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.status, 1) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.err, QStringLiteral("decibrix: ") + c.says + QLatin1Char('\n'));
        EXPECT_TRUE(r.out.isEmpty());
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// `decibrix --library --preset NAME` through the window's request: the
// library's list, that preset picked, and the fields the command line reports
// for the same preset.
TEST_F(CommandLineAndWindow, TheLibraryWithAPresetOpensAsTheCommandLineAsksForIt) {
    const QString name = QStringLiteral("Audio-Technica AT4040");
    const cli::WindowRequest request =
        cli::windowRequest({QStringLiteral("decibrix"), QStringLiteral("--library"),
                            QStringLiteral("--preset"), name});
    ASSERT_TRUE(request.opensWindow);
    ASSERT_TRUE(request.library);
    // This test's executable is not the program's: it finds the library as
    // the program in its build tree does.
    const LibraryPlaces places = compiledLibraryPlaces();
    const MicrophoneLibrary library = findMicrophoneLibrary(places.buildDir, places);
    ASSERT_FALSE(library.path.isEmpty()) << library.problem.toStdString();
    w->findLibraryHook = [library] { return library; };
    QStringList said;
    w->reportLine = [&](const QString &line) { said << line; };

    ASSERT_EQ(w->openFromCommandLine(request.presetFile, request.library, request.presetName),
              QString());
    EXPECT_EQ(w->presetFileName(), library.path);
    auto *list = control<QComboBox>(*w, "cbMicPresets");
    EXPECT_GE(list->count(), 60);
    EXPECT_EQ(list->currentText(), name);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Decibrix - \"%1\"").arg(name));
    const Result r = run({QStringLiteral("budget"), QStringLiteral("--json"),
                          QStringLiteral("--library"), QStringLiteral("--preset"), name});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    expectShows(QJsonDocument::fromJson(r.out.toUtf8()).object(), "library");
    EXPECT_TRUE(said.isEmpty()) << said.join('\n').toStdString();

    // Without a library where this executable would look: one line, and the
    // window stays as it was.
    freshWindow();
    const QString problem = w->openFromCommandLine({}, true, name);
    EXPECT_TRUE(problem.startsWith(QStringLiteral("no microphone library at ")))
        << problem.toStdString();
    EXPECT_TRUE(w->presetFileName().isEmpty());
    EXPECT_EQ(control<QComboBox>(*w, "cbMicPresets")->count(), 0);
}

// A preset file given at start whose presets lose values: each pick of such a
// preset says so in one line; a preset that loses nothing says nothing.
TEST_F(CommandLineAndWindow, PickingAPresetThatLosesValuesSaysSoInOneLine) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("losing.dat"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Lav]\nSens_mV=12\nSens_dBV=-44.5\nNoise_dBSPL=20\n"
            "[Good]\nSens_dBV=-40\nNoise_dBSPL=14\n");
    f.close();
    QStringList said;
    w->reportLine = [&](const QString &line) { said << line; };
    const cli::WindowRequest request = cli::windowRequest(
        {QStringLiteral("decibrix"), path, QStringLiteral("--preset"), QStringLiteral("lav")});
    ASSERT_EQ(w->openFromCommandLine(request.presetFile, request.library, request.presetName),
              QString());
    const QString line = presetFindingsLine(QStringLiteral("Lav"), 2, path);
    EXPECT_EQ(said, QStringList{line});

    auto *next = control<QPushButton>(*w, "btnMicPresetNext");
    auto *prev = control<QPushButton>(*w, "btnMicPresetPrev");
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Decibrix - \"Good\""));
    EXPECT_EQ(said, QStringList{line});
    QTest::mouseClick(prev, Qt::LeftButton);
    EXPECT_EQ(said, (QStringList{line, line}));
    // The load is what it was: the fraction is not read, the flag is up.
    EXPECT_TRUE(presetErrorShown(*w));
}
