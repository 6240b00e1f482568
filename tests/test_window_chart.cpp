// SPDX-License-Identifier: GPL-3.0-or-later
// The chart as the window drives it: label texts from the window's handlers,
// the electric scale tied to the sensitivity, and overlays read from the fields.
#include "chart/levelchart.h"
#include "widgets/actionbinding.h"
#include "widgets/spinfield.h"
#include "window_controls.h"
#include "window_fixture.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using namespace calc;
using namespace widgets;
using namespace chart;
using namespace app;

namespace {

class WindowChart : public WindowFixture {
protected:
    static QStringList texts(const ChartFrame &f, const ChartAxis &axis) {
        QStringList out;
        if (const ChartColumn *c = f.column(axis))
            for (const ChartLabel &l : c->labels)
                out << l.text;
        return out;
    }

    static const ChartLabel *labelAt(const ChartFrame &f, const ChartAxis &axis, double v) {
        if (const ChartColumn *c = f.column(axis))
            for (const ChartLabel &l : c->labels)
                if (l.value == v)
                    return &l;
        return nullptr;
    }

    QImage render() {
        QImage img(control<LevelChart>(*w, "Chart1")->size(), QImage::Format_RGB32);
        QPainter p(&img);
        control<LevelChart>(*w, "Chart1")->paintChart(p);
        return img;
    }

    // Counts pixels of one colour inside a rectangle.
    static int count(const QImage &img, const QRect &r, QRgb colour) {
        int n = 0;
        for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
            for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x)
                n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    }
};

} // namespace

TEST_F(WindowChart, LabelsComeFromTheWindowsHandlers) {
    const ChartFrame f = control<LevelChart>(*w, "Chart1")->computeFrame();
    ChartAxis &left = control<LevelChart>(*w, "Chart1")->LeftAxis;
    ChartAxis &right = control<LevelChart>(*w, "Chart1")->RightAxis;
    const QStringList spl = texts(f, left);
    EXPECT_TRUE(spl.contains(QStringLiteral("120 dBSPL"))) << spl.join(',').toStdString();
    EXPECT_FALSE(spl.contains(QStringLiteral("0 dBSPL")));
    EXPECT_FALSE(spl.contains(QStringLiteral("160 dBSPL")));
    EXPECT_TRUE(texts(f, *left.SubAxes[0]).contains(QStringLiteral("20.00 Pa")));
    EXPECT_TRUE(texts(f, right).contains(QStringLiteral("-130 dBu")));
    EXPECT_TRUE(texts(f, *right.SubAxes[0]).contains(QStringLiteral("7.750 mV")));
    EXPECT_TRUE(texts(f, *right.SubAxes[1]).contains(QStringLiteral("-42 dBV")));
    EXPECT_EQ(f.column(*right.SubAxes[2]), nullptr);

    // The two sides meet at the sensitivity: 94 dBSPL stands level with -39.8 dBu.
    EXPECT_NEAR(control<LevelChart>(*w, "Chart1")->Series2.CalcYPosValue(94),
                control<LevelChart>(*w, "Chart1")->Series1.CalcYPosValue(-39.8), 1);
}

TEST_F(WindowChart, DigitalShowsTheDbfsScaleAndAWiderPlot) {
    const int analogRight = control<LevelChart>(*w, "Chart1")->ChartRect().right();
    QTest::mouseClick(control<RadioButton>(*w, "rbMicDigital"), Qt::LeftButton, {}, QPoint(5, 8));
    ASSERT_TRUE(control<RadioButton>(*w, "rbMicDigital")->isChecked());
    const ChartFrame f = control<LevelChart>(*w, "Chart1")->computeFrame();
    ChartAxis &right = control<LevelChart>(*w, "Chart1")->RightAxis;
    EXPECT_EQ(f.column(right), nullptr);
    EXPECT_EQ(f.column(*right.SubAxes[0]), nullptr);
    EXPECT_EQ(f.column(*right.SubAxes[1]), nullptr);
    EXPECT_TRUE(texts(f, *right.SubAxes[2]).contains(QStringLiteral("-20 dBFS")));
    EXPECT_GT(control<LevelChart>(*w, "Chart1")->ChartRect().right(), analogRight);
    // 0 dBFS stands level with 120 dBSPL for a sensitivity of -26 dBFS.
    const ChartLabel *fullScale = labelAt(f, *right.SubAxes[2], 0);
    ASSERT_NE(fullScale, nullptr);
    EXPECT_NEAR(fullScale->row, control<LevelChart>(*w, "Chart1")->Series2.CalcYPosValue(120), 1);
}

TEST_F(WindowChart, OverlaysFollowTheFields) {
    const QRect plot = control<LevelChart>(*w, "Chart1")->ChartRect();
    const QRgb orange = qRgb(0xFF, 0x80, 0x40);
    // Analog: no clipping zone anywhere.
    EXPECT_EQ(count(render(), plot, orange), 0);

    QTest::mouseClick(control<RadioButton>(*w, "rbMicDigital"), Qt::LeftButton, {}, QPoint(5, 8));
    // Maximum 130 dBSPL, full scale at 120: the clipping zone lies between them.
    const int r130 = control<LevelChart>(*w, "Chart1")->Series2.CalcYPosValue(130);
    const int r120 = control<LevelChart>(*w, "Chart1")->Series2.CalcYPosValue(120);
    const QRect zone(plot.right() - 20, r130 + 2, 10, r120 - r130 - 4);
    EXPECT_GT(count(render(), zone, orange), 0);
    // Maximum 110 dBSPL: full scale is never reached, no zone.
    typeValue(control<SpinField>(*w, "seMicMaxLevel_dBSPL"), QStringLiteral("110"));
    EXPECT_EQ(count(render(), plot, orange), 0);

    // The acoustic bar (aqua) spans from the maximum level down to the noise row.
    const QImage img = render();
    const int a = (plot.right() - plot.left()) / 10;
    const int x = plot.left() + 3 * a;
    const int rMax = control<LevelChart>(*w, "Chart1")->Series2.CalcYPosValue(110);
    const int rNoise =
        control<LevelChart>(*w, "Chart1")
            ->Series1.CalcYPosValue(control<SpinField>(*w, "seMicNoise_dBFS")->value());
    EXPECT_EQ(img.pixel(x, (rMax + rNoise) / 2) & 0xFFFFFF, 0x00FFFFu);
}

TEST_F(WindowChart, ChainLevelsFollowTheGainTheSensitivityAndTheKind) {
    auto *chart = control<LevelChart>(*w, "Chart1");
    const QRect plot = chart->ChartRect();
    const QRgb magenta = qRgb(0xFF, 0x40, 0xFF);
    const QRgb zone = qRgb(0x80, 0x00, 0x80);
    const QImage before = render();
    EXPECT_EQ(count(before, plot, magenta), 0);

    // An interface reading 0 dBFS at 0 dBu after the start-up microphone
    // (-39.8 dBu) at the gain field's 20 dB clips at 0 - 20 + 39.8 + 94 dBSPL.
    ChainInputs chain;
    chain.converterRef = 0;
    w->ShowChain(chain);
    auto clipRowHas = [&](double spl) {
        const QImage img = render();
        const int row = chart->Series2.CalcYPosValue(spl);
        // The line's right end, clear of its label at the left.
        return count(img, QRect(plot.right() - 40, row, 30, 1), magenta) == 30;
    };
    EXPECT_TRUE(clipRowHas(113.8));
    // Above the clip point, below the microphone's maximum: the chain's zone.
    EXPECT_GT(
        count(render(), QRect(plot.left() + 2, chart->Series2.CalcYPosValue(122), 40, 1), zone), 0);

    // A new gain moves it down by as much; a new sensitivity too.
    typeValue(field("seAmpGain_dB"), QStringLiteral("30"));
    QTest::keyClick(field("seAmpGain_dB")->lineEdit(), Qt::Key_Tab);
    EXPECT_TRUE(clipRowHas(103.8));
    typeValue(field("seMicSens_dBu"), QStringLiteral("-30"));
    QTest::keyClick(field("seMicSens_dBu")->lineEdit(), Qt::Key_Tab);
    EXPECT_TRUE(clipRowHas(94));

    // A digital microphone of -26 dBFS: its digital gain of 30 dB clips at
    // 94 + 26 - 30 = 90 dBSPL.
    QTest::mouseClick(control<RadioButton>(*w, "rbMicDigital"), Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_TRUE(clipRowHas(90));

    // No sensitivity: no level to tie the chain to, the microphone's chart alone.
    QTest::mouseClick(control<RadioButton>(*w, "rbMicAnalog"), Qt::LeftButton, {}, QPoint(5, 8));
    typeValue(field("seMicSens_mV"), QStringLiteral("0"));
    QTest::keyClick(field("seMicSens_mV")->lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(count(render(), plot, magenta), 0);
}
