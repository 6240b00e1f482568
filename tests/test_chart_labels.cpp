// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the chart's label columns, in the C and the German locale.
#include "chart/labeltexts.h"
#include "test_chart_fixture.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

using namespace chart;

namespace {

// One value with its expected text in the C locale and in German.
struct TextCase {
    double v;
    const char *c;
    const char *german;
};

// Each locale gets its own inner scope, so one guard is gone before the next pins a locale, and
// every case is checked in both locales.
void expectTexts(QString (*text)(double), std::initializer_list<TextCase> cases) {
    for (const TextCase &tc : cases) {
        {
            LocaleGuard locale(QLocale::c());
            EXPECT_EQ(text(tc.v), QString::fromUtf8(tc.c)) << "v = " << tc.v;
        }
        {
            LocaleGuard locale{QLocale(QLocale::German)};
            EXPECT_EQ(text(tc.v), QString::fromUtf8(tc.german)) << "v = " << tc.v << " (German)";
        }
    }
}

} // namespace

// Rounding is to three decimals: 0.0005 becomes 0.001, -0.0001 becomes a plain "0" with no minus
// sign, and 999.9996 rounds up to 1000 and so gains a group separator; German swaps the roles of
// comma and period.
TEST(ChartLabelText, ProposedTextHasAtMostThreeDecimalsAndGroupsThousands) {
    expectTexts(labeltext::proposed, {
                                         {0, "0", "0"},
                                         {150, "150", "150"},
                                         {-133.8, "-133.8", "-133,8"},
                                         {2.5, "2.5", "2,5"},
                                         {0.1234567, "0.123", "0,123"},
                                         {0.0005, "0.001", "0,001"},
                                         {-0.0001, "0", "0"},
                                         {999.9996, "1,000", "1.000"},
                                         {1234.5, "1,234.5", "1.234,5"},
                                         {-1234567, "-1,234,567", "-1.234.567"},
                                     });
}

// A scale's handler is given the tick as the proposed text shows it, so the
// two agree on ticks between thousandths and on a range of a single value.
TEST(ChartLabelText, ShownValueIsTheTickAsTheProposedTextShowsIt) {
    struct Case {
        double v, shown;
    };
    // Each tick and the value shownValue must return, e.g. -35.7583 rounds to -35.758 and the
    // float error in 0.30000000000000004 vanishes.
    const Case cases[] = {
        {0, 0},          {-133.8, -133.8}, {0.30000000000000004, 0.3}, {-35.7583, -35.758},
        {0.0005, 0.001}, {-0.0001, 0},     {1234.5, 1234.5},           {999.9996, 1000}};
    for (const Case &c : cases) {
        EXPECT_EQ(labeltext::shownValue(c.v), c.shown) << c.v;
        // Fails when a zero result still carries a sign bit, so -0.0001 must come back as +0, not
        // -0.
        EXPECT_FALSE(std::signbit(labeltext::shownValue(c.v)) && c.shown == 0) << c.v;
    }
}

TEST(ChartLabelText, DbsplAppendsTheUnitToTheProposedText) {
    expectTexts(labeltext::dbspl, {
                                      {120, "120 dBSPL", "120 dBSPL"},
                                      {-2.5, "-2.5 dBSPL", "-2,5 dBSPL"},
                                      {1234.5, "1,234.5 dBSPL", "1.234,5 dBSPL"},
                                  });
}

TEST(ChartLabelText, PaRoundsToSixSignificantDigitsThenDecimalsBySize) {
    // Against 20 µPa, 94 dBSPL is 20e-6 * 10^(94/20), about 1.0024 Pa, shown as "1.002 Pa"; the
    // decimals shrink as the value grows, from five at 0.0002 Pa to one at 632.5 Pa.
    expectTexts(labeltext::pa, {
                                   {20, "0.00020 Pa", "0,00020 Pa"},
                                   {60, "0.02000 Pa", "0,02000 Pa"},
                                   {80, "0.2000 Pa", "0,2000 Pa"},
                                   {94, "1.002 Pa", "1,002 Pa"},
                                   {100, "2.000 Pa", "2,000 Pa"},
                                   {120, "20.00 Pa", "20,00 Pa"},
                                   {140, "200.0 Pa", "200,0 Pa"},
                                   {150, "632.5 Pa", "632,5 Pa"},
                                   {-200, "0.00000 Pa", "0,00000 Pa"},
                               });
    // 0.0000149999990 Pa is 0.0000150000 at six digits, so it shows as 0.00002.
    LocaleGuard locale(QLocale::c());
    // Rounding once to five decimals would give 0.00001; the expected 0.00002 proves the six-digit
    // rounding comes first.
    EXPECT_EQ(labeltext::pa(20 * std::log10(0.74999995)), QStringLiteral("0.00002 Pa"));
}

TEST(ChartLabelText, Pa2UsesWidthPatternsBySize) {
    // Values of 0.2 Pa and above are right-aligned with leading spaces and lose their decimals,
    // e.g. 94 dBSPL shows as "     1 Pa".
    expectTexts(labeltext::pa2, {
                                    {0, "0.00002 Pa", "0,00002 Pa"},
                                    {20, "0.0002 Pa", "0,0002 Pa"},
                                    {40, "0.002 Pa", "0,002 Pa"},
                                    {60, "0.02 Pa", "0,02 Pa"},
                                    {80, "  0.2 Pa", "  0,2 Pa"},
                                    {94, "     1 Pa", "     1 Pa"},
                                    {150, "   632 Pa", "   632 Pa"},
                                });
}

TEST(ChartLabelText, ElectricScales) {
    expectTexts(labeltext::dbu, {{-130, "-130 dBu", "-130 dBu"}, {20, "20 dBu", "20 dBu"}});
    expectTexts(labeltext::dbfs, {{-20, "-20 dBFS", "-20 dBFS"}, {0, "0 dBFS", "0 dBFS"}});
    // dBV lies about 2.2 dB below dBu, since 0 dBu is 0.775 V: -39.8 dBu is about -42.0 dBV and
    // shows as "-42 dBV".
    expectTexts(labeltext::dbv, {
                                    {-40, "-42 dBV", "-42 dBV"},
                                    {0, "-2 dBV", "-2 dBV"},
                                    {10, "8 dBV", "8 dBV"},
                                    {-39.8, "-42 dBV", "-42 dBV"},
                                });
    // 0 dBu is 775 mV; the unit changes to uV below 1 mV and to V from 1 V up, always with three
    // decimals, e.g. -130 dBu is 0.245 uV.
    expectTexts(labeltext::milliVolt, {
                                          {0, "775.000 mV", "775,000 mV"},
                                          {-20, "77.500 mV", "77,500 mV"},
                                          {-40, "7.750 mV", "7,750 mV"},
                                          {-60, "775.000 uV", "775,000 uV"},
                                          {-100, "7.750 uV", "7,750 uV"},
                                          {-130, "0.245 uV", "0,245 uV"},
                                          {10, "2.451 V", "2,451 V"},
                                          {20, "7.750 V", "7,750 V"},
                                      });
}

// Each scale's handler answers on its own axis only; anywhere else its label
// is the chart's default text.
TEST(ChartLabelText, AScaleLabelsItsOwnAxisOnly) {
    // The C locale pins the separators the expected strings use.
    LocaleGuard locale(QLocale::c());
    ChartRig rig;
    const LevelChart &c = rig.chart;
    EXPECT_EQ(scaleLabel(c, LevelScale::Dbspl, c.LeftAxis, 120), QStringLiteral("120 dBSPL"));
    EXPECT_EQ(scaleLabel(c, LevelScale::Dbv, *c.RightAxis.SubAxes[1], -40),
              QStringLiteral("-42 dBV"));
    // On an axis the scale does not own, the text is the chart's default: the bare value with no
    // unit and no rounding to the scale.
    EXPECT_EQ(scaleLabel(c, LevelScale::Dbv, c.RightAxis, -40.25), QStringLiteral("-40.25"));
    EXPECT_EQ(scaleLabel(c, LevelScale::Pa, c.LeftAxis, 94), QStringLiteral("94"));
}

namespace {

// A label's box as the chart paints it: left columns end at their position,
// right columns begin there; what lies past the chart's edge is clipped.
QRect labelBox(const ChartColumn &c, const ChartLabel &l, const LevelChart &chart) {
    // The font is measured against the chart as its paint device, so the height follows the
    // chart's resolution; boxes are centred vertically on the label's row.
    const int h = QFontMetrics(c.axis->labelFont, &chart).height();
    const int x = c.axis->side() == ChartAxis::Side::Left ? c.x - l.width : c.x;
    return QRect(x, l.row - h / 2, l.width, h) & QRect(0, 0, chart.width(), chart.height());
}

// The horizontal extent of a column's labels, clipped like the boxes.
std::pair<int, int> extentOf(const ChartColumn &c, const LevelChart &chart) {
    // Starts inverted so the first label sets both ends; a column without labels returns these
    // extremes unchanged.
    int lo = std::numeric_limits<int>::max();
    int hi = std::numeric_limits<int>::min();
    for (const ChartLabel &l : c.labels) {
        const QRect box = labelBox(c, l, chart);
        lo = std::min(lo, box.left());
        // left + width rather than right(), which is one less, so hi is one past the last pixel
        // and a gap below is an exact pixel count.
        hi = std::max(hi, box.left() + box.width());
    }
    return {lo, hi};
}

} // namespace

// From the lowest sensitivity the chart takes up to far beyond any microphone,
// analog and digital: the outer columns move in for their long labels only as
// far as keeps one character clear of their neighbour.
TEST(ChartLabelColumns, NeverOverlapAtAnySensitivity) {
    struct Case {
        bool digital;
        double sensitivity;
    } cases[] = {
        {false, -266}, {false, -200}, {false, -120}, {false, -60},  {false, -39.8},
        {false, 0},    {false, 20},   {false, 40},   {false, 53.5}, {false, 54},
        {false, 60},   {false, 66},   {false, 80},   {false, 100},  {true, -266},
        {true, -120},  {true, -26},   {true, 0},     {true, 40},    {true, 100},
    };
    // Both locales, because German separators change the label widths that the columns must make
    // room for.
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::German)}) {
        LocaleGuard scope(locale);
        for (const Case &c : cases) {
            MicScene scene;
            scene.digital = c.digital;
            scene.sensitivity = c.sensitivity;
            ChartRig rig(scene);
            // computeFrame gives each visible column's x and its laid-out labels without painting.
            const ChartFrame f = rig.chart.computeFrame();
            const std::string where = (c.digital ? "digital " : "analog ") +
                                      std::to_string(c.sensitivity) + " " +
                                      locale.name().toStdString();
            // The analog setup shows three electric columns and the digital one a single dBFS
            // column, beside the same acoustic columns.
            ASSERT_EQ(f.columns.size(), c.digital ? 3u : 5u) << where;
            // Every label of every column is tested against every label of each later column,
            // whatever side either column stands on.
            for (size_t i = 0; i < f.columns.size(); ++i)
                for (size_t j = i + 1; j < f.columns.size(); ++j)
                    for (const ChartLabel &a : f.columns[i].labels)
                        for (const ChartLabel &b : f.columns[j].labels)
                            ASSERT_FALSE(labelBox(f.columns[i], a, rig.chart)
                                             .intersects(labelBox(f.columns[j], b, rig.chart)))
                                << where << ": " << a.text.toStdString() << " meets "
                                << b.text.toStdString();
            // Neighbours on one side (outermost first) stay a character apart.
            for (size_t i = 0; i + 1 < f.columns.size(); ++i) {
                const ChartColumn &outer = f.columns[i];
                const ChartColumn &inner = f.columns[i + 1];
                // Skips the pair where the list passes from the last left column to the first
                // right one.
                if (outer.axis->side() != inner.axis->side())
                    continue;
                // The gap required is one average character of the outer column's label font.
                const int gap = QFontMetrics(outer.axis->labelFont, &rig.chart).averageCharWidth();
                const auto [outerLo, outerHi] = extentOf(outer, rig.chart);
                const auto [innerLo, innerHi] = extentOf(inner, rig.chart);
                if (outer.axis->side() == ChartAxis::Side::Left) {
                    EXPECT_GE(innerLo - outerHi, gap) << where;
                } else {
                    EXPECT_GE(outerLo - innerHi, gap) << where;
                }
            }
        }
    }
}
