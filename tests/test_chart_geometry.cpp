// SPDX-License-Identifier: GPL-3.0-or-later
// The chart's pure geometry: row mapping, label step and ticks, layout.
#include "chart/chartgeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace chart;

TEST(ChartRowMapping, MapsLevelsOfTheAcousticAxisWithHalvesToEven) {
    // Plot rows 40..400 on 0..160: 2.25 px per dB.
    struct Case {
        double v;
        int row;
    } cases[] = {
        {94, 188},                         // 211.5 -> 212
        {30, 332},                         // 67.5 -> 68
        {130, 108},                        // 292.5 -> 292
        {0, 400},   {160, 40}, {-10, 422}, // -22.5 -> -22: below the plot, not clamped
        {170, 18},                         // above the plot
    };
    for (const Case &c : cases)
        EXPECT_EQ(valueToRow(c.v, 0, 160, 40, 400), c.row) << "v = " << c.v;
}

TEST(ChartRowMapping, EmptyRangeMapsEverythingToTheMiddleRow) {
    EXPECT_EQ(valueToRow(-50, 7, 7, 40, 401), 220);
    EXPECT_EQ(valueToRow(7, 7, 7, 40, 401), 220);
    EXPECT_EQ(valueToRow(1e308, 7, 7, 40, 401), 220);
}

TEST(ChartRowMapping, ValuesFarOutsideStayFarOutsideWithoutOverflow) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(valueToRow(1e300, 0, 160, 40, 400), 400 - kRowLimit);
    EXPECT_EQ(valueToRow(-1e300, 0, 160, 40, 400), 400 + kRowLimit);
    EXPECT_EQ(valueToRow(inf, 0, 160, 40, 400), 400 - kRowLimit);
    EXPECT_EQ(valueToRow(-inf, 0, 160, 40, 400), 400 + kRowLimit);
    EXPECT_EQ(valueToRow(nan, 0, 160, 40, 400), 400 + kRowLimit);
    EXPECT_EQ(valueToRow(5, 0, nan, 40, 400), 400 + kRowLimit);
    // The electric range of a sensitivity far beyond any microphone.
    EXPECT_EQ(valueToRow(0, -1e308, 1e308, 40, 400), 400);
}

TEST(ChartLabelStep, PicksTheSmallest125StepThatKeepsLabelsApart) {
    struct Case {
        double min, max;
        int height, label;
        double minStep, step;
    } cases[] = {
        {0, 160, 396, 16, 0, 10},       // 17 px a label: 6.9 dB -> 10
        {-133.8, 26.2, 396, 16, 0, 10}, // same span on the electric side
        {0, 160, 120, 16, 0, 50},       // a small window: 22.7 dB -> 50
        {0, 160, 2000, 16, 0, 2},       // a tall window: 1.36 dB -> 2
        {0, 1, 400, 16, 0, 0.05},       // 0.0425 -> 0.05
        {-1, 1, 4000, 16, 1, 1},        // the dBFS floor of 1 dB
        {0, 160, 396, 16, 1, 10},       // the floor does not lower a larger step
        {10, 0, 396, 16, 0, 0.5},       // an inverted span counts by its size
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(labelStep(c.min, c.max, c.height, c.label, c.minStep), c.step)
            << c.min << ".." << c.max << " in " << c.height << " px";
}

TEST(ChartLabelStep, RangesWithoutAStepGiveNone) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(labelStep(5, 5, 396, 16), 0);
    EXPECT_EQ(labelStep(-1e308, 1e308, 396, 16), 0); // span overflows
    EXPECT_EQ(labelStep(0, inf, 396, 16), 0);
    EXPECT_EQ(labelStep(nan, 1, 396, 16), 0);
    EXPECT_EQ(labelStep(0, 160, 0, 16), 0);
    EXPECT_EQ(labelStep(0, 160, -5, 16), 0);
    EXPECT_EQ(labelStep(0, 1.7e308, 1, 16), 0); // the step itself would overflow
}

TEST(ChartLabelStep, LabelsNeverOverlapAndTheCountStaysBounded) {
    const double ranges[][2] = {{0, 160},         {-133.8, 26.2},      {-0.001, 0.001},
                                {0, 1e300},       {1e15, 1e15 + 0.01}, {-7, 3e-7},
                                {1e-300, 2e-300}, {-1e6, 1e6}};
    const int heights[] = {1, 17, 100, 396, 1000, 100000};
    for (const auto &r : ranges) {
        for (int h : heights) {
            const int labelHeight = 16;
            const double step = labelStep(r[0], r[1], h, labelHeight);
            const std::vector<double> ticks = labelTicks(r[0], r[1], step);
            ASSERT_LE(ticks.size(), static_cast<size_t>(kMaxTicks));
            for (size_t i = 1; i < ticks.size(); ++i) {
                const int a = valueToRow(ticks[i - 1], r[0], r[1], 0, h);
                const int b = valueToRow(ticks[i], r[0], r[1], 0, h);
                // Rows of values that differ only below double precision may
                // coincide; the chart's guard drops those.
                if (a != b) {
                    EXPECT_GE(std::abs(a - b), labelHeight) << r[0] << ".." << r[1] << " h " << h;
                }
            }
        }
    }
}

TEST(ChartLabelTicks, AreTheMultiplesOfTheStepWithinTheRange) {
    EXPECT_EQ(labelTicks(-133.8, 26.2, 10),
              (std::vector<double>{-130, -120, -110, -100, -90, -80, -70, -60, -50, -40, -30, -20,
                                   -10, 0, 10, 20}));
    EXPECT_EQ(labelTicks(0, 30, 10), (std::vector<double>{0, 10, 20, 30}));
    EXPECT_EQ(labelTicks(0.25, 0.35, 0.1).size(), 1u); // 0.3 despite 0.3/0.1 < 3
    EXPECT_EQ(labelTicks(7, 7, 0), std::vector<double>{7});
    EXPECT_TRUE(labelTicks(0, 10, 0).empty());
    EXPECT_TRUE(labelTicks(0, std::numeric_limits<double>::quiet_NaN(), 1).empty());
    EXPECT_EQ(labelTicks(0, 1e9, 1e-9).size(), static_cast<size_t>(kMaxTicks));
}

namespace {

LayoutInput windowLayout(bool digital, int dbfsBand = 60) {
    LayoutInput in;
    in.size = QSize(980, 448);
    in.margins = QMargins(120, 10, 120, 20);
    in.titleHeight = 15;
    in.left = {{40, 85, 0}, {50, 45, 0}}; // Pa, dBSPL
    if (digital)
        in.right = {{dbfsBand, 0, 5}}; // dBFS
    else
        in.right = {{50, 100, 0}, {50, 70, 0}, {50, 35, 0}}; // mV, dBV, dBu
    return in;
}

} // namespace

TEST(ChartLayout, AnalogColumnsStandFromThePlotOutward) {
    const Layout l = layoutChart(windowLayout(false));
    EXPECT_EQ(l.plot.left(), 210);
    EXPECT_EQ(l.plot.right(), 710);
    EXPECT_EQ(l.plot.top(), 10 + 15 + kTitleGap);
    EXPECT_EQ(l.plot.bottom(), 428);
    EXPECT_EQ(l.bounds.left(), 0);
    EXPECT_EQ(l.bounds.right(), 980);
    // Pa band 120..160, dBSPL band 160..210: inner edge minus offset.
    EXPECT_EQ(l.leftX, (std::vector<int>{160 - 85, 210 - 45}));
    // dBu band 710..760, dBV 760..810, mV 810..860: inner edge plus offset.
    EXPECT_EQ(l.rightX, (std::vector<int>{810 + 100, 760 + 70, 710 + 35}));
}

TEST(ChartLayout, DigitalPlotGrowsToTheRightWithTheDbfsColumnAtFivePercent) {
    const Layout l = layoutChart(windowLayout(true, 66));
    EXPECT_EQ(l.plot.left(), 210);
    EXPECT_EQ(l.plot.right(), 980 - 120 - 66);
    const int width = l.plot.right() - l.plot.left();
    EXPECT_EQ(l.rightX,
              std::vector<int>{l.plot.right() + static_cast<int>(std::lround(0.05 * width))});
}

TEST(ChartLayout, OuterColumnsMoveInOnlyAsFarAsTheirLabelsNeed) {
    LayoutInput in = windowLayout(false);
    in.left[0].labelWidth = 80;  // "0.00006 Pa" would start at x -5
    in.left[1].labelWidth = 72;  // "150 dBSPL" fits where it stands
    in.right[0].labelWidth = 80; // "775.000 mV" would end at x 990
    in.right[1].labelWidth = 56;
    const Layout l = layoutChart(in);
    EXPECT_EQ(l.leftX, (std::vector<int>{80, 210 - 45}));
    EXPECT_EQ(l.rightX, (std::vector<int>{980 - 80, 760 + 70, 710 + 35}));
    EXPECT_EQ(l.plot.left(), 210);
    EXPECT_EQ(l.plot.right(), 710);
    // The innermost column, with a label wider than all its room, stops at
    // the plot area.
    in.right[2].labelWidth = 900;
    EXPECT_EQ(layoutChart(in).rightX[2], 710);
}

TEST(ChartLayout, OuterColumnsStopAGapShortOfTheirNeighboursLabels) {
    LayoutInput in = windowLayout(false);
    in.left[0] = {40, 85, 0, 120, 8};   // Pa labels too wide for the chart's edge
    in.left[1].labelWidth = 72;         // dBSPL labels from 93 to 165
    in.right[0] = {50, 100, 0, 112, 8}; // "77500000.000 V" at +100 dBu
    in.right[1].labelWidth = 56;        // dBV labels from 830 to 886
    const Layout l = layoutChart(in);
    EXPECT_EQ(l.leftX, (std::vector<int>{165 - 72 - 8, 165}));
    EXPECT_EQ(l.rightX, (std::vector<int>{830 + 56 + 8, 830, 745}));

    // Labels that fit move in only as far as they need.
    in.right[0].labelWidth = 80;
    EXPECT_EQ(layoutChart(in).rightX[0], 980 - 80);
    // A neighbour's labels that end before the column's band edge leave the
    // band edge as the limit.
    in.right[0].labelWidth = 900;
    in.right[1].offset = 0;
    in.right[1].labelWidth = 40;
    EXPECT_EQ(layoutChart(in).rightX[0], 810);
}

TEST(ChartLayout, TinyOrAbsurdSizesGiveAnOrderedPlotArea) {
    LayoutInput in = windowLayout(false);
    for (QSize s : {QSize(0, 0), QSize(100, 20), QSize(-5, -5), QSize(1 << 30, 1 << 30)}) {
        in.size = s;
        const Layout l = layoutChart(in);
        EXPECT_LE(l.plot.left(), l.plot.right());
        EXPECT_LE(l.plot.top(), l.plot.bottom());
    }
    in.size = QSize(980, 448);
    in.right = {{1 << 30, 0, 5}};
    const Layout l = layoutChart(in);
    EXPECT_EQ(l.plot.left(), l.plot.right());
}
