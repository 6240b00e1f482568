// SPDX-License-Identifier: GPL-3.0-or-later
// The chart's faces: a stand-in is the very face fontconfig would have picked
// for the named face, so the chart draws the same pixels with it.
#include "test_chart_fixture.h"

#include "chart/chartfonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <gtest/gtest.h>

using namespace chart;

namespace {

const char *const kDesignFaces[] = {"Arial", "Courier New", "Courier", "Tahoma"};

} // namespace

// For each face, size and weight, the font installedFont returns must resolve to the same family,
// style and pixel size as the plain named font, and must measure a sample label to the same width,
// so swapping one for the other cannot move any text.
TEST(ChartFaces, StandInIsTheFaceFontconfigPicks) {
    for (const char *name : kDesignFaces) {
        const QString named = QString::fromLatin1(name);
        for (int points : {8, 10}) {
            for (bool bold : {false, true}) {
                // The trace names face, size and weight, so a failure says which of the sixteen
                // combinations differed.
                SCOPED_TRACE(std::string(name) + " " + std::to_string(points) +
                             (bold ? " bold" : ""));
                QFont searched(named, points);
                QFont standIn = chart::installedFont(named, points);
                // Bold is set only after both fonts exist, so the check also covers a weight
                // change applied to installedFont's result.
                searched.setBold(bold);
                standIn.setBold(bold);
                const QFontInfo a(searched);
                const QFontInfo b(standIn);
                EXPECT_EQ(a.family(), b.family());
                EXPECT_EQ(a.styleName(), b.styleName());
                EXPECT_EQ(a.pixelSize(), b.pixelSize());
                // Digits, separators, units and arrows like the chart's own labels; equal advances
                // show equal glyph metrics, not just an equal family name.
                const QString sample = QStringLiteral("<=== 0.06325 Pa -39.8 dBSPL mV ===>");
                EXPECT_EQ(QFontMetrics(searched).horizontalAdvance(sample),
                          QFontMetrics(standIn).horizontalAdvance(sample));
            }
        }
    }
}

TEST(ChartFaces, InstalledOrUnknownFacesStayAsNamed) {
    // Entries of families() can read "Family [Foundry]"; left() keeps the bare family, and when
    // there is no bracket indexOf gives -1 and left(-1) returns the whole string.
    const QString installed = QFontDatabase::families().value(0);
    ASSERT_FALSE(installed.isEmpty());
    const QString family = installed.left(installed.indexOf(QLatin1String(" [")));
    EXPECT_EQ(chart::installedFace(family), family);
    EXPECT_EQ(chart::installedFace(QStringLiteral("No Such Face")), QStringLiteral("No Such Face"));
    // Tahoma has no metric twin.
    if (!QFontDatabase::families().contains(QStringLiteral("Tahoma"))) {
        // Checked only where Tahoma itself is absent, since an installed Tahoma would be returned
        // as installed anyway.
        EXPECT_EQ(chart::installedFace(QStringLiteral("Tahoma")), QStringLiteral("Tahoma"));
    }
}

// The whole chart, overlays included, with the stand-ins against the named
// faces searched by fontconfig: analog and digital, at 1x and 2x.
TEST(ChartFaces, ChartDrawsTheSamePixelsAsWithTheNamedFaces) {
    for (bool digital : {false, true}) {
        MicScene scene;
        scene.digital = digital;
        // Both rigs share one scene; only `named` gets every axis font and the title font set to
        // the named faces.
        ChartRig standIns(scene);
        ChartRig named(scene);
        named.chart.titleFont = QFont(QStringLiteral("Courier"), 10);
        ChartAxis &left = named.chart.LeftAxis;
        ChartAxis &right = named.chart.RightAxis;
        for (ChartAxis *axis :
             {&left, left.SubAxes[0].get(), &right, right.SubAxes[0].get(), right.SubAxes[1].get()})
            axis->labelFont = QFont(QStringLiteral("Courier New"), 10);
        left.SubAxes[1]->labelFont = QFont(QStringLiteral("Courier New"), 8);
        right.SubAxes[2]->labelFont = QFont(QStringLiteral("Tahoma"), 10);
        // This hook replaces the fixture's: it draws the overlays with a canvas that has no label
        // cache and with Arial set on the painter.
        named.chart.OnAfterDraw = [&named](QPainter &p) {
            p.setFont(QFont(QStringLiteral("Arial")));
            ChartCanvas canvas(p);
            overlays::DrawAll(canvas, named.overlayInput());
        };
        for (qreal dpr : {1.0, 2.0}) {
            SCOPED_TRACE((digital ? "digital at " : "analog at ") + std::to_string(dpr));
            // QImage equality compares pixel content, so any shifted glyph fails the test.
            EXPECT_TRUE(standIns.render(dpr) == named.render(dpr));
            // A second paint draws from the label pictures.
            EXPECT_TRUE(standIns.render(dpr) == named.render(dpr));
        }
    }
}
