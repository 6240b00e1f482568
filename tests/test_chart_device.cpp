// SPDX-License-Identifier: GPL-3.0-or-later
// The chart drawn on devices other than the widget: an image of another
// resolution (fonts take their pixel size from it) or pixel ratio. Whatever
// the chart keeps between paints must not carry one device's measures to
// another.
#include "chart/chainoverlay.h"
#include "chart/chartfonts.h"
#include "chart/labelcache.h"
#include "locale_guard.h"
#include "test_chart_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

QImage imageAt(QSize size, int dpi, qreal dpr) {
    QImage img(size * dpr, QImage::Format_RGB32);
    img.setDevicePixelRatio(dpr);
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    img.fill(Qt::white);
    return img;
}

QImage renderAt(ChartRig &rig, int dpi, qreal dpr) {
    QImage img = imageAt(rig.chart.size(), dpi, dpr);
    QPainter p(&img);
    rig.chart.paintChart(p);
    return img;
}

// Logical box of the pixels of colour `c` inside `area` (logical coordinates).
QRect inkOf(const QImage &img, const QRect &area, const QColor &c) {
    const qreal dpr = img.devicePixelRatio();
    QRect box;
    for (int y = int(area.top() * dpr); y < int((area.bottom() + 1) * dpr); ++y)
        for (int x = int(area.left() * dpr); x < int((area.right() + 1) * dpr); ++x)
            if (img.pixelColor(x, y) == c)
                box |= QRect(int(x / dpr), int(y / dpr), 1, 1);
    return box;
}

} // namespace

TEST(ChartDevice, PaintsAtAnotherResolutionEqualTheFirstUncachedPaint) {
    const MicScene digital{true, -26, 120, -90, 74};
    for (const MicScene &scene : {MicScene{}, digital}) {
        for (int dpi : {192, 144}) {
            for (qreal dpr : {1.0, 2.0}) {
                ChartRig fresh(scene);
                const QImage expected = renderAt(fresh, dpi, dpr);

                // A chart that has cached texts and pictures for the widget's
                // resolution, then paints at another one, again and again.
                ChartRig warm(scene);
                warm.render(dpr);
                warm.render(dpr);
                for (int paint = 1; paint <= 3; ++paint)
                    EXPECT_EQ(renderAt(warm, dpi, dpr), expected)
                        << (scene.digital ? "digital" : "analog") << " at " << dpi << " dpi, "
                        << dpr << "x, paint " << paint;
                // And back: nothing of the other resolution stays behind.
                EXPECT_EQ(warm.render(dpr), ChartRig(scene).render(dpr)) << dpi << " dpi";
            }
        }
    }
}

TEST(ChartDevice, AChainKeepsNothingOfOneDeviceForAnother) {
    // The chain's texts, label pictures and layout live in the chart's one
    // cache beside the axes' labels: a warm chart paints another device as
    // a fresh one does.
    LocaleGuard locale(QLocale::c());
    chart::overlays::Chain chain;
    chain.levels = {
        {112, chart::overlays::ChainRole::ClipPoint, "Converter clips first: 112 dBSPL", "-12 dBu"},
        {94, chart::overlays::ChainRole::Target, "On target: 94 dBSPL", "-30 dBu"}};
    chain.clipZoneFrom = 112;
    chain.answer = QStringLiteral("Gain needed 23.8 dB \u00b7 the converter clips first");
    const auto withChain = [&chain](ChartRig &rig) {
        rig.chart.OnAfterDraw = [&rig, &chain](QPainter &p) {
            chart::ChartCanvas canvas(p, &rig.chart.labelCache());
            chart::overlays::DrawAll(canvas, rig.overlayInput(), chain);
        };
    };
    for (int dpi : {192, 144}) {
        for (qreal dpr : {1.0, 2.0}) {
            ChartRig fresh;
            withChain(fresh);
            const QImage expected = renderAt(fresh, dpi, dpr);
            ChartRig warm;
            withChain(warm);
            warm.render(dpr);
            warm.render(dpr);
            for (int paint = 1; paint <= 2; ++paint)
                EXPECT_EQ(renderAt(warm, dpi, dpr), expected)
                    << dpi << " dpi, " << dpr << "x, paint " << paint;
            ChartRig back;
            withChain(back);
            EXPECT_EQ(warm.render(dpr), back.render(dpr)) << dpi << " dpi";
        }
    }
}

TEST(ChartDevice, TheCacheLetsAllGoAtTheFrameAfterAnyPartPassesItsBound) {
    const QImage device(8, 8, QImage::Format_RGB32);
    const QFont face = chart::installedFont(QStringLiteral("Arial"));
    // Each way of filling one part past its bound: fonts, texts, picture bytes.
    const std::vector<std::pair<const char *, std::function<void(chart::LabelCache &)>>> fills = {
        {"fonts",
         [&](chart::LabelCache &c) {
             for (int size = 1; size <= 100; ++size) {
                 QFont f = face;
                 f.setPointSize(size);
                 c.font(f, &device);
             }
         }},
        {"texts",
         [&](chart::LabelCache &c) {
             const chart::LabelCache::Font &font = c.font(face, &device);
             for (int i = 0; i < 3000; ++i)
                 c.text(font, QString::number(i));
         }},
        {"pictures",
         [&](chart::LabelCache &c) {
             chart::LabelCache::PictureKey key;
             key.size = QSize(1024, 1024);
             for (int i = 0; i < 2; ++i) {
                 key.text = QString::number(i);
                 c.picture(key, [] { return QImage(1024, 1024, QImage::Format_RGB32); });
             }
         }},
    };
    for (const auto &[part, fill] : fills) {
        for (const bool past : {false, true}) {
            chart::LabelCache cache;
            chart::LabelCache::PictureKey kept;
            kept.text = QStringLiteral("kept");
            kept.size = QSize(4, 4);
            int drawn = 0;
            const auto draw = [&drawn] {
                ++drawn;
                return QImage(4, 4, QImage::Format_RGB32);
            };
            cache.startFrame();
            cache.picture(kept, draw);
            cache.lastLayout() = 1;
            if (past)
                fill(cache);
            cache.startFrame();
            cache.picture(kept, draw);
            EXPECT_EQ(drawn, past ? 2 : 1) << part << (past ? " past the bound" : " within it");
            EXPECT_EQ(cache.lastLayout().has_value(), !past) << part;
        }
    }
}

TEST(ChartDevice, RightAlignedOverlayCaptionEndsAtItsPlaceAtAnyResolution) {
    ChartRig rig;
    const QColor yellow(0xFF, 0xFF, 0x00);
    const int end = rig.chart.ChartBounds().right() - 64;
    for (int dpi : {96, 192, 96}) {
        const QImage img = renderAt(rig, dpi, 1);
        // "Electric", right-aligned 64 px inside the chart's right edge; its
        // last column of full colour lies a few pixels inside its advance.
        const QRect caption =
            inkOf(img, QRect(rig.chart.width() / 2, 0, rig.chart.width() / 2, 60), yellow);
        ASSERT_FALSE(caption.isEmpty()) << dpi;
        EXPECT_LE(caption.right(), end) << dpi << " dpi";
        EXPECT_GE(caption.right(), end - 8) << dpi << " dpi";
    }
}
