// SPDX-License-Identifier: GPL-3.0-or-later
// The chart component: axis ranges, the frame it lays out and paints, and
// the painter it hands to the after-paint hook.
#include "test_chart_fixture.h"

#include "chart/chartfonts.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QStaticText>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

using namespace chart;

namespace {

// Looks up the frame's column for an axis and records a non-fatal failure when there is none, then
// returns one shared default column instead of null. Callers can go on reading it, and loops over
// its labels then run zero times.
const ChartColumn &columnOf(const ChartFrame &f, const ChartAxis &axis) {
    const ChartColumn *c = f.column(axis);
    EXPECT_NE(c, nullptr);
    static const ChartColumn none;
    return c ? *c : none;
}

// Keeps the labels' order, so contains() checks see every text the column will paint.
QStringList textsOf(const ChartColumn &c) {
    QStringList texts;
    for (const ChartLabel &l : c.labels)
        texts << l.text;
    return texts;
}

} // namespace

// The axis starts at 0..160 here. Each refused call must throw before it changes either end: 170
// lies above the maximum 160, -1 lies below the minimum 0, 10..5 is inverted, and NaN or infinity
// is never accepted.
TEST(ChartAxisRange, RefusesAnInvertedOrNonFiniteRangeAndKeepsTheOldOne) {
    LevelChart chart;
    ChartAxis &axis = chart.LeftAxis;
    axis.setMaximum(160);
    EXPECT_THROW(axis.setMinimum(170), std::invalid_argument);
    EXPECT_THROW(axis.setMaximum(-1), std::invalid_argument);
    EXPECT_THROW(axis.setMinMax(10, 5), std::invalid_argument);
    EXPECT_THROW(axis.setMinimum(std::numeric_limits<double>::quiet_NaN()), std::invalid_argument);
    EXPECT_THROW(axis.setMaximum(std::numeric_limits<double>::infinity()), std::invalid_argument);
    // After five refused calls the range is still the default minimum 0 and the maximum 160 set
    // above.
    EXPECT_EQ(axis.minimum(), 0);
    EXPECT_EQ(axis.maximum(), 160);
    // Equal ends are a valid, empty range.
    axis.setMinimum(160);
    EXPECT_EQ(axis.minimum(), 160);
}

// Sub-axes take the range that is set on their main axis. A range set on a sub-axis itself does
// not flow back up to the main axis.
TEST(ChartAxisRange, SubAxesFollowTheirMainAxisButKeepTheirOwnSettings) {
    LevelChart chart;
    ChartAxis &right = chart.RightAxis;
    for (int i = 0; i < 3; ++i)
        right.addSubAxis();
    // The start values: 160 on the right axis, 66 on its sub-axes.
    right.setMaximum(160);
    for (auto &sub : right.SubAxes)
        sub->setMaximum(66);
    EXPECT_EQ(right.SubAxes[2]->maximum(), 66);
    EXPECT_EQ(right.maximum(), 160);

    // The new range is 160 wide, as 0..160 is: 26.2 - (-133.8) = 160. Both ends must reach every
    // sub-axis.
    right.setMinMax(-133.8, 26.2);
    for (auto &sub : right.SubAxes) {
        EXPECT_EQ(sub->minimum(), -133.8);
        EXPECT_EQ(sub->maximum(), 26.2);
    }
    // A range far from the sub-axes' own: no order of setting may refuse it.
    right.setMinMax(200, 300);
    right.setMinMax(-500, -400);
    EXPECT_EQ(right.SubAxes[0]->minimum(), -500);
    // Setting only the minimum also reaches the sub-axes, and it leaves their maximum at -400.
    right.setMinimum(-450);
    EXPECT_EQ(right.SubAxes[1]->minimum(), -450);
    EXPECT_EQ(right.SubAxes[1]->maximum(), -400);
}

// The default rig lays the plot out from x 210 to 710, with its bottom at 428 (448 - 20).
// ChartRect() must report the same rectangle the frame computed.
TEST(ChartFrame, AnalogColumnsStandInOrderAroundThePlotArea) {
    ChartRig rig;
    const ChartFrame f = rig.chart.computeFrame();
    const QRect plot = f.layout.plot;
    EXPECT_EQ(plot.left(), 210);
    EXPECT_EQ(plot.right(), 710);
    EXPECT_EQ(plot.bottom(), 448 - 20);
    EXPECT_GT(plot.top(), 10); // below the title line
    EXPECT_EQ(rig.chart.ChartRect(), plot);
    EXPECT_EQ(rig.chart.ChartBounds().right(), 980);

    ChartAxis &left = rig.chart.LeftAxis;
    ChartAxis &right = rig.chart.RightAxis;
    // Inner columns sit at fixed offsets from the plot edges. The left axis is at 165, the right
    // axis at 745, and right sub-axis 1 at 830.
    EXPECT_EQ(columnOf(f, left).x, 210 - 45);
    EXPECT_EQ(columnOf(f, right).x, 710 + 35);
    EXPECT_EQ(columnOf(f, *right.SubAxes[1]).x, 760 + 70);
    // The outermost columns stand at their offsets unless their widest label
    // would leave the chart; then they move in just far enough.
    auto widest = [](const ChartColumn &c) {
        int w = 0;
        for (const ChartLabel &l : c.labels)
            w = std::max(w, l.width);
        return w;
    };
    const ChartColumn &pa = columnOf(f, *left.SubAxes[0]);
    const ChartColumn &mv = columnOf(f, *right.SubAxes[0]);
    // The left outer column sits at 75 (160 - 85) unless its widest label is wider than 75; then x
    // equals that width, so the label starts at 0. On the right, a 90 px label gives min(910, 980
    // - 90) = 890.
    EXPECT_EQ(pa.x, std::max(160 - 85, widest(pa)));
    EXPECT_EQ(mv.x, std::min(810 + 100, 980 - widest(mv)));
    // Labels on the left side end at x and labels on the right side start at x, so each check
    // bounds the far edge of its widest label within 0..980.
    for (const ChartColumn &c : f.columns) {
        const bool leftSide = c.axis->side() == ChartAxis::Side::Left;
        EXPECT_GE(leftSide ? c.x - widest(c) : c.x, 0);
        EXPECT_LE(leftSide ? c.x : c.x + widest(c), 980);
    }
    EXPECT_EQ(f.column(*left.SubAxes[1]), nullptr);  // Pa2 is hidden
    EXPECT_EQ(f.column(*right.SubAxes[2]), nullptr); // dBFS is digital only
}

// The digital scene shows no column for the right axis or its first two sub-axes.
TEST(ChartFrame, DigitalShowsOnlyDbfsOnTheRightAndWidensThePlot) {
    MicScene digital;
    digital.digital = true;
    digital.sensitivity = -26;
    ChartRig rig(digital);
    const ChartFrame f = rig.chart.computeFrame();
    ChartAxis &right = rig.chart.RightAxis;
    EXPECT_EQ(f.column(right), nullptr);
    EXPECT_EQ(f.column(*right.SubAxes[0]), nullptr);
    EXPECT_EQ(f.column(*right.SubAxes[1]), nullptr);
    const ChartColumn &dbfs = columnOf(f, *right.SubAxes[2]);

    int widest = 0;
    for (const ChartLabel &l : dbfs.labels)
        widest = std::max(widest, l.width);
    // The dBFS column's band is exactly its widest label.
    EXPECT_EQ(dbfs.band, widest);
    const QRect plot = f.layout.plot;
    EXPECT_EQ(plot.left(), 210);
    // The plot's right edge is 980 minus 120 minus that width. It lies beyond the analog 710,
    // because the dBu, mV and dBV columns are gone.
    EXPECT_EQ(plot.right(), 980 - 120 - widest);
    EXPECT_GT(plot.right(), 710);
    // The column stands 5% of the plot width right of the plot, rounded half away from zero. For a
    // plot 590 wide, 29.5 rounds to 30.
    EXPECT_EQ(dbfs.x,
              plot.right() + static_cast<int>(std::lround(0.05 * (plot.right() - plot.left()))));
    EXPECT_TRUE(textsOf(dbfs).contains(QStringLiteral("-20 dBFS")));
}

// The left axis spans 0..160. Its end values fall on the plot's top and bottom rows, and those
// labels are dropped, while the inner 120 dBSPL stays.
TEST(ChartFrame, EdgeLabelsAreSkippedAndTheRestAreTheScalesTexts) {
    ChartRig rig;
    const ChartFrame f = rig.chart.computeFrame();
    const QStringList dbspl = textsOf(columnOf(f, rig.chart.LeftAxis));
    EXPECT_TRUE(dbspl.contains(QStringLiteral("120 dBSPL")));
    EXPECT_FALSE(dbspl.contains(QStringLiteral("0 dBSPL")));
    EXPECT_FALSE(dbspl.contains(QStringLiteral("160 dBSPL")));
    for (const ChartLabel &l : columnOf(f, rig.chart.LeftAxis).labels) {
        EXPECT_NE(l.row, f.layout.plot.top());
        EXPECT_NE(l.row, f.layout.plot.bottom());
    }
    // Each column's texts come from its own scale, unit and number format, for example three
    // decimals on the mV column.
    EXPECT_TRUE(
        textsOf(columnOf(f, *rig.chart.LeftAxis.SubAxes[0])).contains(QStringLiteral("632.5 Pa")));
    EXPECT_TRUE(textsOf(columnOf(f, rig.chart.RightAxis)).contains(QStringLiteral("-130 dBu")));
    EXPECT_TRUE(textsOf(columnOf(f, *rig.chart.RightAxis.SubAxes[0]))
                    .contains(QStringLiteral("775.000 mV")));
    EXPECT_TRUE(
        textsOf(columnOf(f, *rig.chart.RightAxis.SubAxes[1])).contains(QStringLiteral("-42 dBV")));
}

// The loop covers heights from 40 to 3000 and ranges that are empty (0..0), tiny, or near the
// limits of double. Consecutive labels must be at least one text line apart, whichever way the
// rows run.
TEST(ChartFrame, LabelsNeverOverlapInAnyWindowHeightOrRange) {
    ChartRig rig;
    ChartAxis &dbfs = *rig.chart.RightAxis.SubAxes[2];
    dbfs.visible = true;
    // The dBFS sub-axis is made visible, so its labels are checked in the analog scene too.
    const double ranges[][2] = {{-133.8, 26.2}, {-1, 1}, {0, 0}, {-1e300, 1e300}, {0, 1e300}};
    for (int h : {40, 120, 448, 3000}) {
        rig.chart.resize(980, h);
        for (const auto &r : ranges) {
            rig.chart.RightAxis.setMinMax(r[0], r[1]);
            const ChartFrame f = rig.chart.computeFrame();
            for (const ChartColumn &c : f.columns) {
                const int textHeight = QFontMetrics(c.axis->labelFont, &rig.chart).height();
                for (size_t i = 1; i < c.labels.size(); ++i)
                    EXPECT_GE(std::abs(c.labels[i].row - c.labels[i - 1].row), textHeight);
            }
            // Whole decibels on the dBFS scale, however tall the chart.
            if (r[0] != r[1] && std::isfinite(r[1] - r[0])) {
                for (const ChartLabel &l : columnOf(f, dbfs).labels)
                    EXPECT_EQ(l.value, std::round(l.value)) << l.value << " at h " << h;
            }
        }
    }
}

// A sensitivity of -39.8 maps 94 on the 0..160 acoustic scale to -39.8 on the electric scale. The
// offset is 94 - 133.8 = -39.8, and 130 gives -3.8. Both rows must match within one pixel of
// rounding.
TEST(ChartFrame, AcousticAndElectricRowsMeetAtTheSensitivity) {
    MicScene scene;
    scene.sensitivity = -39.8;
    ChartRig rig(scene);
    EXPECT_DOUBLE_EQ(rig.chart.RightAxis.minimum(), -133.8);
    EXPECT_DOUBLE_EQ(rig.chart.RightAxis.SubAxes[0]->maximum(), 26.2);
    const QRect plot = rig.chart.ChartRect();
    // Series2 maps values through the 0..160 range onto the plot's top and bottom rows.
    EXPECT_EQ(rig.chart.Series2.CalcYPosValue(94),
              chart::valueToRow(94, 0, 160, plot.top(), plot.bottom()));
    EXPECT_NEAR(rig.chart.Series2.CalcYPosValue(94), rig.chart.Series1.CalcYPosValue(-39.8), 1);
    EXPECT_NEAR(rig.chart.Series2.CalcYPosValue(130), rig.chart.Series1.CalcYPosValue(-3.8), 1);
}

// Each render must call the hook once, and each time with a black 1 px solid pen, a white solid
// brush and the resolved Arial face. By then ChartRect() already holds this paint's frame.
TEST(ChartPaint, HookGetsAResetPainterAndTheFrameOfThisPaint) {
    ChartRig rig;
    int calls = 0;
    rig.chart.OnAfterDraw = [&](QPainter &p) {
        ++calls;
        EXPECT_EQ(p.pen().color(), QColor(Qt::black));
        EXPECT_EQ(p.pen().width(), 1);
        EXPECT_EQ(p.pen().style(), Qt::SolidLine);
        EXPECT_EQ(p.brush().color(), QColor(Qt::white));
        EXPECT_EQ(p.brush().style(), Qt::SolidPattern);
        EXPECT_EQ(p.font().family(), chart::installedFace(QStringLiteral("Arial")));
        EXPECT_EQ(rig.chart.ChartRect().right(), 710);
        // Overlays may leave anything behind; the next paint resets it again.
        p.setPen(QPen(Qt::red, 5, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
    };
    // The second render shows that the pen and brush the hook left behind are reset again, not
    // only before the first paint.
    rig.render();
    rig.render();
    EXPECT_EQ(calls, 2);
}

TEST(ChartPaint, LayersPaintBackgroundGridAndLabelsBeforeTheHook) {
    ChartRig rig;
    rig.chart.OnAfterDraw = nullptr;
    const QImage img = rig.render();
    const ChartFrame f = rig.chart.computeFrame();
    const QRect plot = f.layout.plot;
    // Label 11 must be 120 dBSPL. The ASSERT stops the test before rows of a different label are
    // sampled.
    const ChartLabel &l120 = columnOf(f, rig.chart.LeftAxis).labels.at(11);
    ASSERT_EQ(l120.text, QStringLiteral("120 dBSPL"));
    // The grid: #808080 at alpha 155 over black, one pixel high.
    const QColor grid = img.pixelColor(plot.center().x(), l120.row);
    // 0x80 * 155 / 255 is 77 in integer arithmetic, and the tolerance of 2 absorbs blending
    // rounding. Equal red and blue show the grid stays grey.
    EXPECT_NEAR(grid.red(), 0x80 * 155 / 255, 2);
    EXPECT_EQ(grid.red(), grid.blue());
    // Black rows just above and below show the grid line is one pixel tall over a black
    // background.
    EXPECT_EQ(img.pixelColor(plot.center().x(), l120.row - 1), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(plot.center().x(), l120.row + 1), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::black));

    // The hook paints last, over everything.
    rig.chart.OnAfterDraw = [](QPainter &p) { p.fillRect(0, 0, 980, 448, Qt::blue); };
    const QImage covered = rig.render();
    EXPECT_EQ(covered.pixelColor(plot.center().x(), l120.row), QColor(Qt::blue));
    // Every seventh pixel across the 120 row must be blue. The ASSERT stops at the first miss and
    // reports its x.
    for (int x = 0; x < 980; x += 7)
        ASSERT_EQ(covered.pixelColor(x, l120.row), QColor(Qt::blue)) << x;
}

TEST(ChartPaint, LabelsAreAlignedTowardsThePlotAndCentredOnTheirRow) {
    ChartRig rig;
    rig.chart.OnAfterDraw = nullptr;
    const QImage img = rig.render();
    const ChartFrame f = rig.chart.computeFrame();
    // Gives the bounding box of bright, reddish, non-black pixels, clamped to the image. Label ink
    // in this scene passes the red > 200 test, while the background and grey grid do not.
    auto inked = [&img](int x0, int x1, int y0, int y1) {
        QRect box;
        for (int y = std::max(y0, 0); y < std::min(y1, img.height()); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, img.width()); ++x)
                if (img.pixelColor(x, y) != QColor(Qt::black) && img.pixelColor(x, y).red() > 200)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    // "120 dBSPL" ends at its column, "-40 dBu" begins at its column.
    const ChartColumn &spl = columnOf(f, rig.chart.LeftAxis);
    const ChartLabel &l = spl.labels.at(11);
    // The window reaches 12 rows above and below the label's row, wide enough to hold the whole
    // text and nothing of the neighbouring labels.
    const QRect splInk = inked(spl.x - 100, spl.x + 20, l.row - 12, l.row + 12);
    EXPECT_LE(splInk.right(), spl.x);
    EXPECT_GE(splInk.right(), spl.x - 3);
    // The ink's vertical middle must lie within 3 px of the row the label is centred on.
    EXPECT_NEAR((splInk.top() + splInk.bottom()) / 2.0, l.row, 3);

    const ChartColumn &dbu = columnOf(f, rig.chart.RightAxis);
    // Label 9 of the dBu column must read -40 dBu. It is left-aligned, so its ink starts within 3
    // px right of the column.
    const ChartLabel &m40 = dbu.labels.at(9);
    ASSERT_EQ(m40.text, QStringLiteral("-40 dBu"));
    const QRect dbuInk = inked(dbu.x - 20, dbu.x + 100, m40.row - 12, m40.row + 12);
    EXPECT_GE(dbuInk.left(), dbu.x);
    EXPECT_LE(dbuInk.left(), dbu.x + 3);
}

namespace {

// The chart's layers before the hook, drawn the plain way: each label as its
// text, in its column's font and colour, placed against its column position
// by the column's alignment, centred on its row.
QImage plainLayers(LevelChart &chart, qreal dpr) {
    // The image is sized in device pixels and given the same pixel ratio, so all drawing below
    // uses the chart's logical coordinates.
    QImage img(chart.size() * dpr, QImage::Format_RGB32);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::white);
    const ChartFrame f = chart.computeFrame();
    QPainter p(&img);
    p.fillRect(QRect(QPoint(0, 0), chart.size()), chart.backgroundColor);
    // The title is centred by its advance and placed at marginTop. An empty title is skipped, not
    // drawn as blank.
    if (!chart.title.isEmpty()) {
        const QFontMetrics fm(chart.titleFont, &chart);
        p.setFont(chart.titleFont);
        p.setPen(chart.titleColor);
        p.drawStaticText(
            QPoint((chart.width() - fm.horizontalAdvance(chart.title)) / 2, chart.marginTop),
            QStaticText(chart.title));
    }
    const QRect plot = f.layout.plot;
    // All grid lines are drawn before any label, so labels sit over the grid. Each label of a
    // gridded axis gives one row, 1 px tall, starting at the plot's left edge.
    for (const ChartColumn &c : f.columns)
        if (c.axis->grid)
            for (const ChartLabel &l : c.labels)
                p.fillRect(QRect(plot.left(), l.row, plot.right() - plot.left(), 1),
                           c.axis->gridColor);
    for (const ChartColumn &c : f.columns) {
        p.setFont(c.axis->labelFont);
        p.setPen(c.axis->labelColor);
        // Moving the text up by half the font height centres it on its row.
        const int half = QFontMetrics(c.axis->labelFont, &chart).height() / 2;
        Qt::Alignment align = c.axis->labelAlignment;
        // With no alignment set, labels face the plot: left-side labels are right-aligned and
        // right-side labels left-aligned.
        if (!align)
            align = c.axis->side() == ChartAxis::Side::Left ? Qt::AlignRight : Qt::AlignLeft;
        for (const ChartLabel &l : c.labels) {
            // Right alignment ends the text at x, and centring uses integer halving, so a 45 px
            // label starts 22 px left of x. Any other alignment starts the text at x.
            const int x = align & Qt::AlignRight     ? c.x - l.width
                          : align & Qt::AlignHCenter ? c.x - l.width / 2
                                                     : c.x;
            p.drawStaticText(QPoint(x, l.row - half), QStaticText(l.text));
        }
    }
    return img;
}

} // namespace

TEST(ChartPaint, LabelsShowTheSamePixelsAsTheirTextDrawnPlainly) {
    struct Case {
        const char *what;
        std::function<void(ChartRig &)> setUp;
    } cases[] = {
        {"analog", [](ChartRig &) {}},
        {"digital",
         [](ChartRig &r) {
             // A digital scene replaces the default one before the chart is painted.
             r.setScene({true, -26, 130, -90, 74});
         }},
        // Labels of two columns on top of each other, and a grid under labels.
        {"crowded",
         [](ChartRig &r) {
             r.chart.RightAxis.SubAxes[0]->labelAlignment = Qt::AlignHCenter;
             r.chart.RightAxis.grid = true;
             r.chart.RightAxis.labelAlignment = Qt::AlignRight;
         }},
        {"grey background",
         [](ChartRig &r) {
             r.chart.backgroundColor = QColor(0x40, 0x40, 0x40);
             r.chart.titleColor = Qt::yellow;
         }},
    };
    // Each case gets a fresh rig at each pixel ratio, so nothing cached by one case or ratio
    // reaches the next.
    for (const Case &c : cases) {
        for (qreal dpr : {1.0, 1.25, 2.0}) {
            ChartRig rig;
            c.setUp(rig);
            rig.chart.OnAfterDraw = nullptr;
            // The expected image is drawn before any render, from the same frame the chart will
            // compute.
            const QImage expected = plainLayers(rig.chart, dpr);
            // The first paint draws the texts, the second makes pictures of
            // them, the third copies those.
            for (int paint = 1; paint <= 3; ++paint)
                EXPECT_EQ(rig.render(dpr), expected)
                    << c.what << " at " << dpr << ", paint " << paint;
        }
    }
}
