// SPDX-License-Identifier: GPL-3.0-or-later
// The overlays: their geometry from a known plot area, the canvas they draw
// with, and what a rendered chart shows where.
#include "test_chart_fixture.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <functional>

using namespace chart;
using namespace chart::overlays;

namespace {

// A plot area from x 210 to 710 (a = 50) and rows 40 to 400 on 0..160 dBSPL;
// the electric axis spans 160 dB with its top 66 dB above the sensitivity.
Input knownPlot(bool digital, double sensitivity, double maxLevel, double noise) {
    // micOutLevel is the sensitivity itself, because with a 94 dBSPL source MicScene::micOut gives
    // sensitivity + 94 - 94.
    Input in;
    in.digital = digital;
    in.maxLevel = maxLevel;
    in.noiseLevel = noise;
    in.sourceLevel = 94;
    in.micOutLevel = sensitivity;
    // setCoords takes both corners, so right() is exactly 710 and bottom() exactly 400.
    in.chartRect.setCoords(210, 40, 710, 400);
    in.chartBounds.setCoords(0, 0, 980, 448);
    in.leftRow = [](double v) { return chart::valueToRow(v, 0, 160, 40, 400); };
    // The electric range spans 160 dB like the acoustic one, so an electric level v shares the row
    // of v - sensitivity + 94 dBSPL; e.g. -90 dBFS at -26 dBFS lines up with 30 dBSPL.
    in.rightRow = [sensitivity](double v) {
        return chart::valueToRow(v, sensitivity - 94, sensitivity + 66, 40, 400);
    };
    return in;
}

// Row of a dBSPL level on the acoustic axis, for stating expected positions.
int row(double dbspl) {
    return chart::valueToRow(dbspl, 0, 160, 40, 400);
}

// Every text is 7 px a character wide.
const TextWidth kSevenPx = [](const QString &t, const FontSpec &) {
    return static_cast<int>(t.size()) * 7;
};

// Built from corners rather than a size, so right() and bottom() are the given values, the way the
// expected zones and bars are written.
QRect edges(int l, int t, int r, int b) {
    QRect e;
    e.setCoords(l, t, r, b);
    return e;
}

} // namespace

TEST(OverlayGeometry, ColumnsComeFromTenthsOfThePlotArea) {
    const Input in = knownPlot(true, -26, 130, -90);
    // The plot is 500 px wide, so a tenth is 50 px.
    EXPECT_EQ(tenth(in.chartRect), 50);
    // -90 dBFS at a sensitivity of -26 dBFS stands level with 30 dBSPL.
    EXPECT_EQ(in.rightRow(-90), row(30));
    // The acoustic bar spans 2a to 4a from the plot's left, from the max level's row down to the
    // noise level's row on the electric axis.
    EXPECT_EQ(acousticRangeBar(in), edges(310, row(130), 410, row(30)));
    const QRect electric = electricRangeBar(in);
    // The electric bar spans 6a to 8a from the plot's left; its top is the mic output level's row,
    // level with the 94 dBSPL source.
    EXPECT_EQ(electric.left(), 510);
    EXPECT_EQ(electric.right(), 610);
    EXPECT_EQ(electric.top(), row(94));
    const Zone clip = clippingZone(in);
    ASSERT_TRUE(clip.drawn);
    EXPECT_EQ(clip.rect.left(), 400); // 8a, not 8a + L
    EXPECT_EQ(clip.rect.right(), 710);
    EXPECT_EQ(clip.caption.text, QStringLiteral("Digital clipping"));
    // Clipping caption 18 px above the full-scale row; the max caption below stands 16 px above
    // its row and the noise caption 2 px below its own.
    EXPECT_EQ(clip.caption.pos, QPoint(502, row(120) - 18));
    EXPECT_EQ(maxLevelZone(in).caption.pos.x(), 302);
    EXPECT_EQ(noiseZone(in).caption.pos.x(), 302);
    const ReferenceLines lines = referenceLines(in);
    EXPECT_EQ(lines.label94.text, QStringLiteral("94 dBSPL"));
    // The 94 dBSPL reference label stands 14 px above its row at x 418, in 8 points and not bold.
    EXPECT_EQ(lines.label94.pos, QPoint(418, row(94) - 14));
    EXPECT_EQ(lines.label94.font.pointSize, 8);
    EXPECT_FALSE(lines.label94.font.bold);
}

TEST(OverlayGeometry, ZonesAndBarsSpanTheirLevels) {
    // Sensitivity -40 dBu: the noise of -100 dBu stands level with 34 dBSPL.
    const Input in = knownPlot(false, -40, 130, -100);
    const Zone max = maxLevelZone(in);
    // The max level zone runs from the plot's top edge down to the max level's row across the full
    // plot width.
    EXPECT_EQ(max.rect, edges(210, 40, 710, row(130)));
    EXPECT_EQ(max.caption.text, QStringLiteral("Mic Max level = 130 dBSPL"));
    EXPECT_EQ(max.caption.pos, QPoint(302, row(130) - 16));
    // Each zone has its own hatch background: red for max level, grey for noise, orange for
    // clipping.
    EXPECT_EQ(max.hatchBackground, QColor(0xFF, 0x00, 0x00));
    const Zone noise = noiseZone(in);
    EXPECT_EQ(noise.rect, edges(210, row(34), 710, 400));
    EXPECT_EQ(noise.caption.text, QStringLiteral("Mic Noise level = -100 dBu"));
    EXPECT_EQ(noise.caption.pos, QPoint(302, row(34) + 2));
    EXPECT_EQ(noise.hatchBackground, QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(acousticRangeBar(in), edges(310, row(130), 410, row(34)));
    EXPECT_EQ(electricRangeBar(in), edges(510, row(94), 610, row(34)));
    EXPECT_FALSE(clippingZone(in).drawn); // analog microphones do not clip

    Input digital = knownPlot(true, -26, 130, -90.4);
    // The caption shows the level rounded to whole dB: -90.4 reads -90.
    EXPECT_EQ(noiseZone(digital).caption.text, QStringLiteral("Mic Noise level = -90 dBFS"));
}

TEST(OverlayGeometry, ClippingZoneLiesBetweenMaxLevelAndFullScale) {
    // Sensitivity -26 dBFS: 0 dBFS stands level with 120 dBSPL.
    struct Case {
        double maxLevel;
        bool drawn;
    } cases[] = {{130, true}, {120, true}, {110, false}};
    for (const Case &c : cases) {
        const Zone z = clippingZone(knownPlot(true, -26, c.maxLevel, -90));
        EXPECT_EQ(z.drawn, c.drawn) << c.maxLevel;
        if (!z.drawn)
            continue;
        EXPECT_EQ(z.rect.top(), row(c.maxLevel));
        EXPECT_EQ(z.rect.bottom(), row(120));
        EXPECT_EQ(z.caption.pos.y(), row(120) - 18);
        EXPECT_EQ(z.hatchBackground, QColor(0xFF, 0x80, 0x40));
    }
}

TEST(OverlayGeometry, LevelsBeyondTheAxesMoveZonesAndBarsOutsideThePlot) {
    // A max level above 160 dBSPL: a band above the plot area.
    const Zone over = maxLevelZone(knownPlot(false, -40, 170, -100));
    // Above 160 dBSPL the max row is above the plot's top, so the zone runs from that row down to
    // the top edge and lies outside the plot.
    EXPECT_EQ(over.rect, edges(210, row(170), 710, 40));
    EXPECT_LT(row(170), 40);
    // The missing-noise sentinel: the noise zone lies below the plot area and
    // both bars reach down to its row.
    const Input sentinel = knownPlot(false, -40, 130, -200);
    // -200 dBu at -40 dBu lines up with -66 dBSPL, whose row lies about 150 px below the plot,
    // since rows are not clamped.
    const int rN = sentinel.rightRow(-200);
    EXPECT_GT(rN, 400);
    EXPECT_EQ(noiseZone(sentinel).rect, edges(210, 400, 710, rN));
    EXPECT_EQ(acousticRangeBar(sentinel).bottom(), rN);
    EXPECT_EQ(electricRangeBar(sentinel).bottom(), rN);
}

TEST(OverlayGeometry, MarkersAndCaptionsFaceTheirSides) {
    // Source 94 dBSPL, sensitivity -39.8 dBu: both markers on the 94 dBSPL row.
    Input in = knownPlot(false, -39.8, 130, -100);
    const SourceMarkers m = sourceMarkers(in, kSevenPx);
    const int rS = row(94);
    const int rE = in.rightRow(-39.8);
    // -39.8 dBu lines up with 94.2 dBSPL, row 188.05, which rounds to the same row 188 as 94
    // dBSPL; NEAR allows for a one-row difference in rounding.
    EXPECT_NEAR(rE, rS, 1);
    // A left-pointing arrow tip 10 px left of the plot, base 4 px wide and 8 px tall, with a lead
    // from the chart's left edge to the tip and text 2 px inside the plot, 9 px above the row.
    EXPECT_EQ(m.sourceArrow, QPolygon({QPoint(206, rS + 4), QPoint(200, rS), QPoint(206, rS - 4)}));
    EXPECT_EQ(m.sourceText.text, QStringLiteral("94 dBSPL"));
    EXPECT_EQ(m.sourceText.pos, QPoint(212, rS - 9));
    EXPECT_EQ(m.sourceLead, QLine(0, rS, 200, rS));
    // Mirrors the source marker at the plot's right edge; the text "-40 dBu" is the rounded -39.8
    // and ends 2 px inside the plot.
    EXPECT_EQ(m.outputArrow, QPolygon({QPoint(714, rE + 4), QPoint(720, rE), QPoint(714, rE - 4)}));
    EXPECT_EQ(m.outputLead, QLine(720, rE, 980, rE));
    EXPECT_EQ(m.outputText.text, QStringLiteral("-40 dBu"));
    EXPECT_EQ(m.outputText.pos, QPoint(710 - 2 - 7 * 7, rE - 9));

    SideCaptions c = sideCaptions(in, kSevenPx);
    EXPECT_EQ(c.acoustic.text, QStringLiteral("Acoustic"));
    EXPECT_EQ(c.acoustic.pos, QPoint(64, 12));
    EXPECT_EQ(c.electric.text, QStringLiteral("Electric"));
    // The electric caption ends 64 px from the chart's right edge: 8 characters at 7 px, 56 px
    // wide.
    EXPECT_EQ(c.electric.pos, QPoint(980 - 64 - 8 * 7, 12));
    EXPECT_EQ(c.electric.font.color, QColor(0xFF, 0xFF, 0x00));

    in.digital = true;
    in.micOutLevel = -46;
    // A digital microphone renames the electric side and reports its output in dBFS.
    EXPECT_EQ(sideCaptions(in, kSevenPx).electric.text, QStringLiteral("Digital"));
    EXPECT_EQ(sourceMarkers(in, kSevenPx).outputText.text, QStringLiteral("-46 dBFS"));
}

// ---------------------------------------------------------------- canvas

namespace {

// Black, so anything a test draws shows against it.
QImage blank(int w = 40, int h = 40) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

} // namespace

// Pen and brush set on the painter beforehand are what the canvas draws with.
TEST(ChartCanvas, RectangleIsNormalisedFilledAndOutlinedUpToItsFarEdges) {
    QImage img = blank();
    {
        QPainter p(&img);
        p.setPen(QPen(Qt::red, 1));
        p.setBrush(Qt::blue);
        ChartCanvas c(p);
        // The corners (30,25) and (10,5) give the box 10..29 by 5..24: fill and outline end one
        // pixel before the far coordinates, which stay black.
        c.rectangle(30, 25, 10, 5); // given the wrong way round
    }
    EXPECT_EQ(img.pixelColor(10, 5), QColor(Qt::red));   // outline, top-left
    EXPECT_EQ(img.pixelColor(29, 24), QColor(Qt::red));  // outline, bottom-right
    EXPECT_EQ(img.pixelColor(20, 15), QColor(Qt::blue)); // fill
    EXPECT_EQ(img.pixelColor(30, 15), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(20, 25), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(9, 15), QColor(Qt::black));

    // No height: nothing at all.
    QImage flat = blank();
    {
        QPainter p(&flat);
        ChartCanvas c(p);
        // Top equals bottom: not even the outline may be drawn.
        c.rectangle(5, 20, 35, 20);
    }
    EXPECT_EQ(flat, blank());
}

TEST(ChartCanvas, PatternedLinesStartAtTheirNearEndAndStopBeforeTheFarEnd) {
    // Solid covers pixels 2..19 of a line from 2 to 20; dot is 1 on, 2 off; dash 4 on, 2 off;
    // dash-dot 4 on, 2 off, 1 on, 2 off, a period of 9.
    struct Case {
        Qt::PenStyle style;
        const char *pattern; // pixels from the near end on, '#' drawn
    } cases[] = {
        {Qt::SolidLine, "##################."},
        {Qt::DotLine, "#..#..#..#..#..#...."},
        {Qt::DashLine, "####..####..####..."},
        {Qt::DashDotLine, "####..#..####..#...."},
    };
    for (const Case &c : cases) {
        for (qreal dpr : {1.0, 2.0}) {
            QImage img(QSize(40, 40) * dpr, QImage::Format_RGB32);
            img.setDevicePixelRatio(dpr);
            img.fill(Qt::black);
            {
                QPainter p(&img);
                ChartCanvas canvas(p);
                canvas.setPenColor(Qt::green);
                canvas.setPenStyle(c.style);
                // The horizontal line runs right to left and the vertical one top to bottom, so
                // both ways of naming the ends are covered.
                canvas.line(20, 3, 2, 3); // drawn right to left: the pattern still starts at 2
                canvas.line(30, 2, 30, 20);
            }
            const QString pattern = QString::fromLatin1(c.pattern);
            for (int i = 0; i < 18; ++i) {
                const bool on = pattern.at(i) == QLatin1Char('#');
                const QPoint h = QPoint(2 + i, 3) * dpr;
                const QPoint v = QPoint(30, 2 + i) * dpr;
                // Every device pixel of a logical pixel alike: the same picture at any ratio.
                for (int d = 0; d < dpr * dpr; ++d) {
                    const QPoint off(d % int(dpr), d / int(dpr));
                    EXPECT_EQ(img.pixelColor(h + off) == QColor(Qt::green), on)
                        << c.pattern << " x " << 2 + i << " dpr " << dpr;
                    EXPECT_EQ(img.pixelColor(v + off) == QColor(Qt::green), on)
                        << c.pattern << " y " << 2 + i << " dpr " << dpr;
                }
            }
            EXPECT_EQ(img.pixelColor(QPoint(20, 3) * dpr), QColor(Qt::black));
            // The row below the line stays black, so the line is one logical pixel thick.
            EXPECT_EQ(img.pixelColor(QPoint(2, 4) * dpr), QColor(Qt::black));
        }
    }
}

TEST(ChartCanvas, HatchIsBackwardDiagonalInBrushColourOverTheHatchBackground) {
    QImage img = blank();
    {
        QPainter p(&img);
        p.setPen(Qt::NoPen);
        ChartCanvas c(p);
        c.setBrushColor(QColor(0xC0, 0xC0, 0xC0));
        c.setBrushStyle(ChartCanvas::BrushStyle::Hatched);
        c.setHatchBackground(Qt::red);
        c.rectangle(0, 0, 40, 40);
    }
    const QColor silver(0xC0, 0xC0, 0xC0);
    int lines = 0;
    for (int y = 1; y < 39; ++y) {
        for (int x = 1; x < 39; ++x) {
            const QColor px = img.pixelColor(x, y);
            // Only the border row and column are skipped, so every inner pixel must be either a
            // hatch line or the red background.
            ASSERT_TRUE(px == silver || px == QColor(Qt::red)) << x << "," << y;
            if (px == silver) {
                ++lines;
                // Lines rise from lower left to upper right.
                EXPECT_EQ(img.pixelColor(x + 1, y - 1), silver) << x << "," << y;
                EXPECT_EQ(img.pixelColor(x - 1, y + 1), silver) << x << "," << y;
            }
        }
    }
    // Silver must cover between a sixteenth and a quarter of the 1444 inner pixels: more than 90,
    // fewer than 361.
    EXPECT_GT(lines, 38 * 38 / 16);
    EXPECT_LT(lines, 38 * 38 / 4);
}

namespace {

// A canvas and a reference painted the same way on two images at one pixel
// ratio, the painter moved to `origin` as a widget inside a window is.
struct RatioCase {
    qreal dpr;
    QPoint origin;
};
// Fractional ratios and negative or odd origins, as a widget placed inside a scaled window has
// them.
const RatioCase kRatioCases[] = {{1, {0, 0}},      {1, {87, 174}}, {1.25, {0, 0}}, {1.25, {3, 5}},
                                 {1.5, {87, 174}}, {2, {0, 0}},    {2, {-13, 7}},  {3, {87, 174}}};

// A 300 by 300 logical image at the case's ratio, with the painter translated before `draw` runs.
template <typename Draw> QImage paintedAt(const RatioCase &c, Draw draw) {
    QImage img(QSize(300, 300) * c.dpr, QImage::Format_RGB32);
    img.setDevicePixelRatio(c.dpr);
    img.fill(Qt::black);
    QPainter p(&img);
    p.translate(c.origin);
    draw(p);
    return img;
}

} // namespace

// The canvas hatch must be pixel-identical to Qt filling red and then its own backward-diagonal
// pattern, whatever the ratio and origin.
TEST(ChartCanvas, HatchLiesOnQtsOwnPatternAtAnyRatioAndOrigin) {
    const QColor silver(0xC0, 0xC0, 0xC0);
    // Taller than a hundred device rows too, and one pixel.
    const QRect rects[] = {QRect(10, 10, 60, 40), QRect(3, 7, 200, 150), QRect(5, 5, 1, 1)};
    for (const RatioCase &c : kRatioCases) {
        for (const QRect &r : rects) {
            const QImage qt = paintedAt(c, [&](QPainter &p) {
                p.fillRect(r, Qt::red);
                p.fillRect(r, QBrush(silver, Qt::BDiagPattern));
            });
            const QImage canvas = paintedAt(c, [&](QPainter &p) {
                p.setPen(Qt::NoPen);
                ChartCanvas cv(p);
                cv.setBrushColor(silver);
                cv.setBrushStyle(ChartCanvas::BrushStyle::Hatched);
                cv.setHatchBackground(Qt::red);
                // The far edges are passed as left + width and top + height, since the canvas
                // stops one pixel before them.
                cv.rectangle(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
            });
            EXPECT_EQ(canvas, qt) << "dpr " << c.dpr << " origin " << c.origin.x() << ","
                                  << c.origin.y() << " rect " << r.width() << "x" << r.height();
        }
    }
}

TEST(ChartCanvas, PatternedLinesMatchATexturedFillAtAnyRatioAndOrigin) {
    struct Style {
        Qt::PenStyle pen;
        std::vector<bool> period;
    } styles[] = {{Qt::DotLine, {true, false, false}},
                  {Qt::DashDotLine, {true, true, true, true, false, false, true, false, false}}};
    // Both directions, both ways round, and reaching far outside the image.
    const QLine lines[] = {QLine(5, 10, 205, 10), QLine(205, 11, 5, 11), QLine(40, 3, 40, 250),
                           QLine(41, 250, 41, 3), QLine(7, -100, 7, 400)};
    // Translucent, so a pixel drawn twice would blend to a different colour and fail the
    // comparison.
    const QColor translucent(0, 0xFF, 0, 155);
    for (const RatioCase &c : kRatioCases) {
        for (const Style &st : styles) {
            for (const QLine &l : lines) {
                const bool horizontal = l.y1() == l.y2();
                // A one-pixel strip covering the line from its lower coordinate up to, but not
                // including, its higher one.
                const QRect rect =
                    horizontal
                        ? QRect(std::min(l.x1(), l.x2()), l.y1(), std::abs(l.x2() - l.x1()), 1)
                        : QRect(l.x1(), std::min(l.y1(), l.y2()), 1, std::abs(l.y2() - l.y1()));
                // One period as a texture anchored at the line's near end.
                const int n = int(st.period.size());
                // Premultiplied format, so each pixel is stored through qPremultiply.
                QImage tile(horizontal ? n : 1, horizontal ? 1 : n,
                            QImage::Format_ARGB32_Premultiplied);
                for (int i = 0; i < n; ++i)
                    tile.setPixel(horizontal ? i : 0, horizontal ? 0 : i,
                                  st.period[size_t(i)] ? qPremultiply(translucent.rgba()) : 0);
                QBrush texture(tile);
                // The texture is anchored at the strip's own top-left, so its period starts at the
                // line's near end.
                texture.setTransform(QTransform::fromTranslate(rect.left(), rect.top()));
                const QImage fill = paintedAt(c, [&](QPainter &p) {
                    // Only the fill is clipped, to keep it bounded for the line reaching far
                    // outside; the anchor still comes from the unclipped strip.
                    p.fillRect(rect.intersected(QRect(-100, -100, 500, 500)), texture);
                });
                const QImage canvas = paintedAt(c, [&](QPainter &p) {
                    ChartCanvas cv(p);
                    cv.setPenColor(translucent);
                    cv.setPenStyle(st.pen);
                    cv.line(l.x1(), l.y1(), l.x2(), l.y2());
                });
                EXPECT_EQ(canvas, fill)
                    << "dpr " << c.dpr << " origin " << c.origin.x() << "," << c.origin.y()
                    << " style " << int(st.pen) << " line " << l.x1() << "," << l.y1() << "-"
                    << l.x2() << "," << l.y2();
            }
        }
    }
}

TEST(ChartCanvas, TextStandsBelowAndRightOfItsPointOnItsBrushHatchOnly) {
    QImage plain = blank(120, 40);
    QImage hatched = blank(120, 40);
    for (QImage *img : {&plain, &hatched}) {
        QPainter p(img);
        p.setFont(QFont(QStringLiteral("Arial")));
        ChartCanvas c(p);
        c.setFontSize(10);
        c.setFontBold(true);
        c.setFontColor(Qt::yellow);
        // A solid brush colour alone puts no box behind the text.
        c.setBrushColor(Qt::white); // solid: no box behind the text
        if (img == &hatched) {
            c.setBrushColor(QColor(0xC0, 0xC0, 0xC0));
            c.setBrushStyle(ChartCanvas::BrushStyle::Hatched);
            c.setHatchBackground(QColor(0xFF, 0x80, 0x40));
        }
        c.textOut(20, 10, QStringLiteral("Digital"));
    }
    QRect ink;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            if (plain.pixelColor(x, y) != QColor(Qt::black))
                ink |= QRect(x, y, 1, 1);
    // The ink starts within 2 px right of and not above (20,10): the point is the text's top-left,
    // not its baseline.
    EXPECT_GE(ink.left(), 20);
    EXPECT_LE(ink.left(), 22);
    EXPECT_GE(ink.top(), 10);
    EXPECT_EQ(plain.pixelColor(5, 5), QColor(Qt::black));
    // The hatched box spans the text's advance and line height.
    QFont f(QStringLiteral("Arial"), 10);
    f.setBold(true);
    const QFontMetrics fm(f, &hatched);
    // The expected box: the text's advance wide and the font's line height tall, from the text's
    // point.
    const QRect box(20, 10, fm.horizontalAdvance(QStringLiteral("Digital")), fm.height());
    int orangeInside = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 120; ++x) {
            const bool orange = hatched.pixelColor(x, y) == QColor(0xFF, 0x80, 0x40);
            if (box.contains(x, y))
                orangeInside += orange;
            else
                EXPECT_FALSE(orange) << x << "," << y;
        }
    }
    // Orange, the hatch background, must fill more than a third of the box.
    EXPECT_GT(orangeInside, box.width() * box.height() / 3);
}

TEST(ChartCanvas, ShapesFarOutsideTheDeviceDrawNothingAndCostNothing) {
    QImage img = blank();
    {
        QPainter p(&img);
        p.setPen(QPen(Qt::red, 1, Qt::DotLine));
        ChartCanvas c(p);
        // Whole shapes far outside the image leave it untouched.
        c.rectangle(0, -chart::kRowLimit, 40, -chart::kRowLimit + 100);
        c.line(0, chart::kRowLimit, 40, chart::kRowLimit);
        c.textOut(5, chart::kRowLimit, QStringLiteral("far"));
        // Reaching in from far away: only the visible part is drawn.
        c.setBrushColor(Qt::blue);
        c.setBrushStyle(ChartCanvas::BrushStyle::Solid);
        // Only rows 0..9 of this rectangle are visible: (15,10) lies on its excluded far edge and
        // (30,5) right of its far edge at 20.
        c.rectangle(10, -chart::kRowLimit, 20, 10);
    }
    EXPECT_EQ(img.pixelColor(15, 5), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(15, 10), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(30, 5), QColor(Qt::black));
}

// ---------------------------------------------------------------- rendered chart

namespace {

const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kOrange(0xFF, 0x80, 0x40);

// The colours found in a small box of the image around logical coordinates.
QSet<QRgb> coloursAround(const QImage &img, QPoint at, int half = 4) {
    QSet<QRgb> colours;
    const int dpr = qRound(img.devicePixelRatio());
    for (int y = (at.y() - half) * dpr; y < (at.y() + half + 1) * dpr; ++y)
        for (int x = (at.x() - half) * dpr; x < (at.x() + half + 1) * dpr; ++x)
            colours.insert(img.pixel(x, y) & 0xFFFFFF);
    return colours;
}

// The two colours a hatched zone shows: silver lines over its background.
QSet<QRgb> hatchOver(const QColor &background) {
    return {kSilver.rgb() & 0xFFFFFF, background.rgb() & 0xFFFFFF};
}

// Counts device pixels of an exact colour, skipping those whose logical position rounds into
// `except`.
int countColour(const QImage &img, const QColor &c, const QRect &except = QRect()) {
    int n = 0;
    const qreal dpr = img.devicePixelRatio();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == c && !except.contains(QPointF(x / dpr, y / dpr).toPoint()))
                ++n;
    return n;
}

} // namespace

TEST(ChartPicture, ZonesAndBarsShowTheirColoursWhereExpected) {
    for (qreal dpr : {1.0, 2.0}) {
        ChartRig rig; // analog, sensitivity -40 dBu, max 130, noise -100 dBu
        const QImage img = rig.render(dpr);
        const Input in = rig.overlayInput();
        const QRect plot = in.chartRect;
        const int a = tenth(plot);
        const int rMax = in.leftRow(130);
        const int rN = in.rightRow(-100);
        const int r94 = in.leftRow(94);

        // Midway between the plot's top and the max row, 30 px inside the right edge: only the
        // red-backed hatch.
        EXPECT_EQ(coloursAround(img, QPoint(plot.right() - 30, (plot.top() + rMax) / 2)),
                  hatchOver(Qt::red))
            << dpr;
        EXPECT_EQ(coloursAround(img, QPoint(plot.right() - 30, (rN + plot.bottom()) / 2)),
                  hatchOver(QColor(0x80, 0x80, 0x80)))
            << dpr;
        // 3a from the plot's left is the middle of the acoustic bar, between max and noise rows:
        // solid cyan only.
        EXPECT_EQ(coloursAround(img, QPoint(3 * a + plot.left(), (rMax + rN) / 2)),
                  QSet<QRgb>{0x00FFFF})
            << dpr;
        // 7a is the middle of the electric bar, between the mic output's row and the noise row:
        // solid green only.
        EXPECT_EQ(coloursAround(img, QPoint(7 * a + plot.left(), (r94 + rN) / 2)),
                  QSet<QRgb>{0x00FF00})
            << dpr;
        EXPECT_EQ(countColour(img, kOrange), 0) << "no clipping zone for an analog microphone";
    }
}

TEST(ChartPicture, DigitalClippingZoneAndItsEdgeCaseAtFullScale) {
    MicScene scene;
    scene.digital = true;
    scene.sensitivity = -26;
    scene.noiseLevel = -90;
    scene.maxLevel = 130;
    ChartRig rig(scene);
    QImage img = rig.render();
    Input in = rig.overlayInput();
    const int a = tenth(in.chartRect);
    const int r0 = in.rightRow(0);
    // At -26 dBFS, 0 dBFS lines up with 120 dBSPL; NEAR allows for rounding.
    EXPECT_NEAR(r0, in.leftRow(120), 1);
    const int mid = (in.leftRow(130) + r0) / 2;
    // Midway between 130 dBSPL and full scale, 20 px inside the plot's right edge: orange-backed
    // hatch only.
    EXPECT_EQ(coloursAround(img, QPoint(in.chartRect.right() - 20, mid), 2), hatchOver(kOrange));
    // The zone starts at 8a from the chart's left edge.
    EXPECT_EQ(img.pixelColor(8 * a - 2, mid), QColor(Qt::black));

    // At exactly full scale the zone has no height; only its caption's box shows orange.
    scene.maxLevel = 120;
    rig.setScene(scene);
    img = rig.render();
    in = rig.overlayInput();
    const Zone z = clippingZone(in);
    ASSERT_TRUE(z.drawn);
    EXPECT_EQ(z.rect.top(), z.rect.bottom());
    QFont f(QStringLiteral("Arial"), 10);
    f.setBold(true);
    const QFontMetrics fm(f, &rig.chart);
    // The caption's box as the text drawing fills it, measured in the caption's bold 10 point
    // Arial on the chart.
    const QRect captionBox(z.caption.pos, QSize(fm.horizontalAdvance(z.caption.text), fm.height()));
    EXPECT_GT(countColour(img, kOrange), 0);
    // All orange lies inside the caption's box, so the zero-height zone itself paints nothing.
    EXPECT_EQ(countColour(img, kOrange, captionBox), 0);

    scene.maxLevel = 110;
    rig.setScene(scene);
    // Below full scale no zone is drawn at all, so no orange anywhere.
    EXPECT_EQ(countColour(rig.render(), kOrange), 0);
}
