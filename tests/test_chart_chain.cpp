// SPDX-License-Identifier: GPL-3.0-or-later
// The chain's levels on the chart: rows, stacked labels, labels at the edge,
// the chain's zone and the answer line, read from the layout; and what the
// paint leaves where the layout says.
#include "chart/chainoverlay.h"
#include "chart/chartfonts.h"
#include "test_chart_fixture.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace chart;

using namespace chart::overlays;

namespace {

// The plot area of the overlay tests: x 210 to 710, rows 40 to 400 on 0..160 dBSPL.
Input knownPlot() {
    Input in;
    // The left axis spans 0 to 160 dB SPL and the right -134 to 26 dBu, so dBu is dB SPL less 134:
    // the 60 dB SPL source gives the -74 dBu output.
    in.maxLevel = 140;
    in.noiseLevel = -100;
    in.sourceLevel = 60;
    in.micOutLevel = -74;
    in.chartRect.setCoords(210, 40, 710, 400);
    in.chartBounds.setCoords(0, 0, 980, 448);
    in.leftRow = [](double v) { return chart::valueToRow(v, 0, 160, 40, 400); };
    in.rightRow = [](double v) { return chart::valueToRow(v, -134, 26, 40, 400); };
    return in;
}

// The left axis mapping, at 2.25 px per dB from 160 at row 40 down to 0 at row 400.
int row(double dbspl) {
    return chart::valueToRow(dbspl, 0, 160, 40, 400);
}

// Fixed metrics of 7 px per character and 12 px of height keep every expected position independent
// of the installed fonts.
const TextWidth kSevenPx = [](const QString &t, const FontSpec &) {
    return static_cast<int>(t.size()) * 7;
};
const TextHeight kTwelvePx = [](const FontSpec &) { return 12; };

// A clip point with a fixed electric text, so every such level has a label on both sides.
ChainLevel clip(double spl, const QString &text = QStringLiteral("Preamp overload")) {
    return {spl, ChainRole::ClipPoint, text, QStringLiteral("+12 dBu")};
}

ChainLayout layoutOf(const Chain &chain, const Input &in = knownPlot()) {
    return chainLayout(in, chain, kSevenPx, kTwelvePx);
}

// A dropped label has an invalid box, so only the labels actually placed are collected.
std::vector<QRect> labelBoxes(const ChainLayout &l) {
    std::vector<QRect> boxes;
    for (const ChainLevelLayout &level : l.levels) {
        if (level.acousticBox.isValid())
            boxes.push_back(level.acousticBox);
        if (level.electricBox.isValid())
            boxes.push_back(level.electricBox);
    }
    return boxes;
}

// Every pair is tested, and any overlap is reported by the indices of the two boxes.
void expectApart(const std::vector<QRect> &boxes) {
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(boxes[i].intersects(boxes[j])) << "boxes " << i << " and " << j;
}

} // namespace

TEST(ChainLayout, EachLevelIsALineAtItsRowWithItsLabelsStandingOnIt) {
    Chain chain;
    chain.levels = {clip(118),
                    {100, ChainRole::Target, "Target", "-18 dBFS"},
                    {20, ChainRole::NoiseFloor, "Noise floor", "-114 dBu"}};
    const ChainLayout l = layoutOf(chain);
    ASSERT_EQ(l.levels.size(), 3u);
    for (const ChainLevelLayout &level : l.levels) {
        const double spl = chain.levels[level.index].level;
        EXPECT_EQ(level.row, row(spl));
        // A level inside the 0 to 160 range has outside at 0 and spans the full plot width, from
        // 210 to 710.
        EXPECT_EQ(level.outside, 0);
        EXPECT_EQ(level.line, QLine(210, row(spl), 710, row(spl)));
        // Text bottoms on the line, the acoustic label at the left, the
        // electric one ending at the right.
        EXPECT_EQ(level.acousticBox.bottom(), row(spl) - 1);
        // The acoustic label starts 4 px inside the left edge, and the electric one ends 5 px
        // inside the right edge at 710.
        EXPECT_EQ(level.acousticBox.left(), 214);
        EXPECT_EQ(level.electricBox.right(), 705);
        // Both labels share one baseline just above the line, so their tops match.
        EXPECT_EQ(level.electricBox.top(), level.acousticBox.top());
        EXPECT_TRUE(level.acousticArrow.isEmpty());
    }
    // The pen style follows the role: solid for a clip point, dashed for the target, dotted for
    // the noise floor.
    EXPECT_EQ(l.levels[0].penStyle, Qt::SolidLine);
    EXPECT_EQ(l.levels[1].penStyle, Qt::DashLine);
    EXPECT_EQ(l.levels[2].penStyle, Qt::DotLine);
}

TEST(ChainLayout, LevelsCloserThanALabelStackTheirLabelsInsideThePlot) {
    struct Case {
        const char *what;
        std::vector<double> levels;
        bool electric = true; // each level labelled on both sides
    };
    const Case cases[] = {
        {"four levels a decibel apart", {100, 101, 102, 103}},
        {"the same level three times", {90, 90, 90}},
        {"a cluster at the top edge", {160, 159.5, 159, 158}},
        {"a cluster at the bottom edge", {0, 0.5, 1, 2}},
        {"both sides beyond the range", {170, 180, -10, -20}},
        {"acoustic labels alone", {100, 101, 102}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Chain chain;
        for (double v : c.levels) {
            chain.levels.push_back(clip(v));
            // Clearing the electric text leaves only acoustic labels to stack.
            if (!c.electric)
                chain.levels.back().electricText.clear();
        }
        const ChainLayout l = layoutOf(chain);
        ASSERT_EQ(l.levels.size(), c.levels.size());
        const std::vector<QRect> boxes = labelBoxes(l);
        expectApart(boxes);
        for (const QRect &b : boxes) {
            // Labels stay strictly below the plot's top edge at 40 and no lower than its bottom at
            // 400.
            EXPECT_GT(b.top(), 40);
            EXPECT_LE(b.bottom(), 400);
        }
        // Each label stays near its level: no further than the stack needs.
        for (const ChainLevelLayout &level : l.levels) {
            if (level.outside == 0 && level.acousticBox.isValid()) {
                // A stack of n labels 12 px high moves a label no more than n·12 px, plus half a
                // label for centring.
                EXPECT_LE(std::abs(level.acousticBox.center().y() - level.row),
                          static_cast<int>(c.levels.size()) * 12 + 6);
            }
        }
    }
}

// Lines that fall on one row share one label naming them all; lines a row
// apart keep their own.
TEST(ChainLayout, LevelsOnOneRowShareOneLabel) {
    Chain chain;
    chain.levels = {clip(118, QStringLiteral("Preamp overloads: 118.0 dB SPL")),
                    clip(118.1, QStringLiteral("Converter clips: 118.1 dB SPL")),
                    clip(110, QStringLiteral("Digital gain clips: 110.0 dB SPL"))};
    // 0.1 dB is 0.225 px and falls on one row, while 110 lies 18 px lower.
    ASSERT_EQ(row(118), row(118.1));
    ASSERT_NE(row(118), row(110));
    const ChainLayout l = layoutOf(chain);
    ASSERT_EQ(l.levels.size(), 3u);
    QStringList labels;
    int lines = 0;
    for (const ChainLevelLayout &level : l.levels) {
        // All three lines are kept, but the two on one row give a single label, joined by a middle
        // dot in the order of the levels.
        lines += !level.line.isNull();
        if (!level.acoustic.text.isEmpty())
            labels << level.acoustic.text;
    }
    EXPECT_EQ(lines, 3);
    labels.sort();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Digital gain clips: 110.0 dB SPL"),
                                   QStringLiteral("Preamp overloads: 118.0 dB SPL \u00b7 Converter "
                                                  "clips: 118.1 dB SPL")}));
}

TEST(ChainLayout, APlotTooLowForEveryLabelKeepsTheLinesAndDropsWhatWouldCover) {
    Input in = knownPlot();
    // The plot is 40 px tall, so levels 20 dB apart are 5 px apart, less than a 12 px label. Some
    // labels must be dropped, while every line stays.
    in.chartRect.setCoords(210, 40, 710, 80);
    in.leftRow = [](double v) { return chart::valueToRow(v, 0, 160, 40, 80); };
    Chain chain;
    for (double v : {40.0, 60.0, 80.0, 100.0, 120.0})
        chain.levels.push_back(clip(v));
    const ChainLayout l = layoutOf(chain, in);
    ASSERT_EQ(l.levels.size(), 5u);
    int labelled = 0;
    for (const ChainLevelLayout &level : l.levels) {
        EXPECT_FALSE(level.line.isNull());
        labelled += !level.acoustic.text.isEmpty();
        // A dropped label has both empty text and an invalid box.
        EXPECT_EQ(level.acoustic.text.isEmpty(), !level.acousticBox.isValid());
    }
    EXPECT_GE(labelled, 2);
    EXPECT_LT(labelled, 5);
    expectApart(labelBoxes(l));
}

TEST(ChainLayout, ALevelBeyondTheRangeIsItsLabelAtThatEdgeWithAnArrowPointingOut) {
    Chain chain;
    chain.levels = {clip(175, "Converter clips"), clip(-30, "Noise floor")};
    const ChainLayout l = layoutOf(chain);
    ASSERT_EQ(l.levels.size(), 2u);
    const ChainLevelLayout &above = l.levels[0];
    const ChainLevelLayout &below = l.levels[1];
    // Above the range gives -1 and below it gives 1. Neither level draws a line; each has a label
    // at its edge with a three-point arrow.
    EXPECT_EQ(above.outside, -1);
    EXPECT_EQ(below.outside, 1);
    for (const ChainLevelLayout *level : {&above, &below}) {
        EXPECT_TRUE(level->line.isNull());
        ASSERT_EQ(level->acousticArrow.size(), 3);
        ASSERT_EQ(level->electricArrow.size(), 3);
        // Both arrows lie beside their labels, inside the plot area.
        EXPECT_LT(level->acousticArrow.boundingRect().right(), level->acousticBox.left());
        EXPECT_GT(level->electricArrow.boundingRect().left(), level->electricBox.right());
        EXPECT_LE(level->electricArrow.boundingRect().right(), 710);
    }
    // The labels sit one pixel inside the edges, at 41 and 399.
    EXPECT_EQ(above.acousticBox.top(), 41);
    EXPECT_EQ(below.acousticBox.bottom(), 399);
    // The tip is the arrow's third point: up at the top edge, down at the bottom.
    EXPECT_LT(above.acousticArrow[2].y(), above.acousticArrow[0].y());
    EXPECT_GT(below.acousticArrow[2].y(), below.acousticArrow[0].y());
}

TEST(ChainLayout, LabelsKeepClearOfTheOtherOverlaysTexts) {
    // A level on the source's row: its label would cover the source marker's text.
    Input in = knownPlot();
    // The source is moved to 100, with the output at 100 - 134 = -34, so a clip at 100 falls on
    // the source marker's row.
    in.sourceLevel = 100;
    in.micOutLevel = -34;
    Chain chain;
    chain.levels = {clip(100), clip(in.maxLevel, "Mic maximum")};
    const ChainLayout l = layoutOf(chain, in);
    const SourceMarkers markers = sourceMarkers(in, kSevenPx);
    // The other overlays' text boxes are rebuilt with the same 7 px and 12 px metrics as the
    // layout.
    const QRect source(markers.sourceText.pos, QSize(7 * markers.sourceText.text.size(), 12));
    const QRect output(markers.outputText.pos, QSize(7 * markers.outputText.text.size(), 12));
    const Text maxCaption = maxLevelZone(in).caption;
    const QRect caption(maxCaption.pos, QSize(7 * maxCaption.text.size(), 12));
    for (const QRect &b : labelBoxes(l)) {
        EXPECT_FALSE(b.intersects(source));
        EXPECT_FALSE(b.intersects(output));
        EXPECT_FALSE(b.intersects(caption));
    }
}

TEST(ChainLayout, ANarrowPlotPutsTheElectricLabelBelowTheAcousticOne) {
    Input in = knownPlot();
    // The plot is only 120 px wide, while the 33-character label needs 231 px, so the electric
    // label moves below the acoustic one.
    in.chartRect.setCoords(210, 40, 330, 400);
    Chain chain;
    chain.levels = {clip(80, "Converter clips first, 112 dB SPL")};
    const ChainLayout l = layoutOf(chain, in);
    ASSERT_EQ(l.levels.size(), 1u);
    EXPECT_EQ(l.levels[0].electricBox.top(), l.levels[0].acousticBox.bottom() + 1);
}

TEST(ChainLayout, ZoneSpansFromTheMaxLevelZoneToTheClipPointWithinThePlot) {
    struct Case {
        double maxLevel;
        double from;
        bool drawn;
        int top;
        int bottom;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A clip point below the range ends the zone at the plot's bottom, 400. A clip at or above the
    // maximum, or a NaN one, draws no zone.
    const Case cases[] = {{140, 112, true, row(140), row(112)},
                          {140, -20, true, row(140), 400},
                          // A maximum beyond the range: from the plot's top.
                          {170, 112, true, 40, row(112)},
                          // At or above the maximum level the microphone's zone is the mark.
                          {140, 140, false, 0, 0},
                          {140, 150, false, 0, 0},
                          {140, nan, false, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from);
        Input in = knownPlot();
        in.maxLevel = c.maxLevel;
        Chain chain;
        chain.clipZoneFrom = c.from;
        const ChainLayout l = layoutOf(chain, in);
        EXPECT_EQ(l.zone.drawn, c.drawn);
        if (!c.drawn)
            continue;
        EXPECT_EQ(l.zone.rect.left(), 210);
        EXPECT_EQ(l.zone.rect.right(), 710);
        EXPECT_EQ(l.zone.rect.top(), c.top);
        EXPECT_EQ(l.zone.rect.bottom(), c.bottom);
        // The hatch background must differ from pure red.
        EXPECT_NE(l.zone.hatchBackground, QColor(0xFF, 0, 0));
    }
}

TEST(ChainLayout, AnswerLineStandsBetweenTheSideCaptionsShrinkingAndCutToFit) {
    const Input in = knownPlot();
    const SideCaptions captions = sideCaptions(in, kSevenPx);
    // The acoustic caption's right end, measured with the same 7 px per character as the layout.
    const int acousticEnd = captions.acoustic.pos.x() + 7 * captions.acoustic.text.size();
    const int electricStart = captions.electric.pos.x();
    // The second answer is 1400 px wide, far more than the room between the captions, so it must
    // be cut and end in an ellipsis.
    const QString answers[] = {QStringLiteral("Gain needed 23.8 dB"), QString(200, QChar('x'))};
    for (const QString &answer : answers) {
        Chain chain;
        chain.answer = answer;
        const ChainLayout l = layoutOf(chain, in);
        ASSERT_TRUE(l.answerDrawn);
        const int w = 7 * l.answer.text.size();
        EXPECT_GT(l.answer.pos.x(), acousticEnd);
        EXPECT_LT(l.answer.pos.x() + w, electricStart);
        EXPECT_EQ(l.answer.pos.y(), captions.acoustic.pos.y());
        if (answer.size() < 50) {
            EXPECT_EQ(l.answer.text, answer);
            // Centred in the room between the captions.
            EXPECT_NEAR(l.answer.pos.x() - acousticEnd, electricStart - (l.answer.pos.x() + w), 1);
        } else {
            EXPECT_TRUE(l.answer.text.endsWith(QChar(0x2026)));
        }
    }
}

TEST(ChainLayout, LevelsThatAreNotNumbersAreLeftOut) {
    Chain chain;
    chain.levels = {clip(std::numeric_limits<double>::quiet_NaN()),
                    clip(std::numeric_limits<double>::infinity()), clip(100)};
    const ChainLayout l = layoutOf(chain);
    ASSERT_EQ(l.levels.size(), 1u);
    EXPECT_EQ(l.levels[0].index, 2u);
}

namespace {

QImage renderWith(ChartRig &rig, const Chain &chain) {
    // The hook captures rig and chain by reference and runs during render, which happens before
    // this function returns.
    rig.chart.OnAfterDraw = [&rig, &chain](QPainter &p) {
        ChartCanvas canvas(p, &rig.chart.labelCache());
        DrawAll(canvas, rig.overlayInput(), chain);
    };
    return rig.render();
}

} // namespace

TEST(ChainPicture, AnEmptyChainDrawsTheChartAsBefore) {
    // The C locale is held for the test, so the text drawn does not depend on the machine's
    // locale.
    LocaleGuard locale(QLocale::c());
    ChartRig rig;
    const QImage before = rig.render();
    // An empty chain must leave the image identical, pixel for pixel, to one drawn with no
    // overlay.
    EXPECT_EQ(renderWith(rig, Chain{}), before);
}

TEST(ChainPicture, ZoneLinesAndLabelsShowWhereTheLayoutPutsThem) {
    LocaleGuard locale(QLocale::c());
    ChartRig rig;
    Chain chain;
    chain.levels = {clip(112, "Converter clips first, 112 dB SPL"),
                    {70, ChainRole::Target, "Target", "-18 dBFS"}};
    chain.clipZoneFrom = 112;
    chain.answer = QStringLiteral("Converter clips first at 112 dB SPL");
    const QImage img = renderWith(rig, chain);
    const Input in = rig.overlayInput();
    QPainter painter;
    // A probe painter with the chart's font measures text as the real paint does, so this layout
    // is the one that was drawn.
    QImage probe(rig.chart.size(), QImage::Format_RGB32);
    painter.begin(&probe);
    painter.setFont(chart::installedFont(QStringLiteral("Arial")));
    ChartCanvas canvas(painter);
    const ChainLayout l = chainLayout(in, chain, canvasWidth(canvas), canvasHeight(canvas));
    painter.end();

    ASSERT_TRUE(l.zone.drawn);
    // The zone's hatch background shows inside it, between the max zone and the clip row.
    const int zoneRow = (in.leftRow(in.maxLevel) + l.zone.rect.bottom()) / 2;
    bool purple = false;
    // The zone's edge columns are skipped.
    for (int x = l.zone.rect.left() + 1; x < l.zone.rect.right(); ++x)
        purple = purple || img.pixelColor(x, zoneRow) == QColor(0x80, 0x00, 0x80);
    EXPECT_TRUE(purple);
    // The target's dashed white line and the clip point's solid magenta one.
    const ChainLevelLayout &clipLevel = l.levels[0].index == 0 ? l.levels[0] : l.levels[1];
    const ChainLevelLayout &target = l.levels[0].index == 1 ? l.levels[0] : l.levels[1];
    // 20 px in from the right edge, the clip line's own row shows its colour.
    EXPECT_EQ(img.pixelColor(in.chartRect.right() - 20, clipLevel.row), QColor(0xFF, 0x40, 0xFF));
    int white = 0;
    // A dashed line shows white at some of the first 40 pixels, but not at all of them.
    for (int x = in.chartRect.left(); x < in.chartRect.left() + 40; ++x)
        white += img.pixelColor(x, target.row) == Qt::white;
    EXPECT_GT(white, 5);
    EXPECT_LT(white, 40);
    // Label boxes carry ink of their colour on the cleared background.
    for (const ChainLevelLayout *level : {&clipLevel, &target}) {
        int ink = 0;
        int cleared = 0;
        // Each label box must hold ink of its colour on more black than ink.
        for (int y = level->acousticBox.top(); y <= level->acousticBox.bottom(); ++y)
            for (int x = level->acousticBox.left(); x <= level->acousticBox.right(); ++x) {
                const QColor c = img.pixelColor(x, y);
                ink += c == level->acoustic.font.color;
                cleared += c == Qt::black;
            }
        EXPECT_GT(ink, 10);
        EXPECT_GT(cleared, ink);
    }
    // The answer line's ink (smoothed white) lies between the side captions, on the top line.
    int answerInk = 0;
    // The answer is smoothed white text, so any pixel brighter than grey 160 is counted as its
    // ink.
    for (int y = l.answer.pos.y(); y < l.answer.pos.y() + 14; ++y)
        for (int x = l.answer.pos.x(); x < l.answer.pos.x() + 100; ++x)
            answerInk += qGray(img.pixel(x, y)) > 160;
    EXPECT_GT(answerInk, 10);
}
