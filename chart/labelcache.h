// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a chart keeps between paints to draw fast: fonts resolved for a
// device, texts laid out and measured in them, pictures of labels on the
// background and of hatch tiles, and the last layout an overlay made. Every
// part of the chart uses the chart's one object (the axes, the overlays'
// canvas, the chain overlay), which has one rule for letting go: once any
// part has passed its bound, the next frame starts with all of it empty.
// Everything is keyed by what changes its pixels, the device's logical DPI
// and pixel ratio included, so a chart painted on several devices keeps each
// one's apart.
//
// A font it hands out stays until the next startFrame(); a text until the
// next call of text() (a hash may move its entries when it grows), a picture
// until the next call of picture().
#include "chart/devicemetrics.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QStaticText>
#include <QString>
#include <any>
#include <deque>
#include <functional>
#include <optional>

namespace chart {

class LabelCache {
public:
    // Resolving a font for the screen costs more than laying out its text,
    // so each font is resolved once per device resolution.
    struct Font {
        QFont font;
        DeviceMetrics device;
        QFont deviceFont; // `font` resolved for the device
        QFontMetrics fm;
        QString key; // font and device
    };

    // Label texts keep their glyph layout between paints: shaping the same
    // eighty labels again on every paint would cost most of the paint.
    struct Text {
        QStaticText text;
        int width = 0;
        // Where the glyphs may leave ink, with a margin, from the text's
        // top-left corner; measured when first asked for (ink()).
        mutable std::optional<QRect> ink;
    };

    // Blending the glyphs of eighty labels is most of a paint; a label drawn
    // alone on the background is a copy of its picture, made once. The key
    // holds everything that changes the picture's device pixels.
    struct PictureKey {
        QString font; // Font::key: the font and the device
        QString text;
        QRgb color = 0;
        QRgb background = 0;
        uint hints = 0;
        qreal scale = 1;
        QPointF origin; // of the text inside the picture, in device pixels
        QSize size;     // in device pixels
        bool operator==(const PictureKey &) const = default;
        friend size_t qHash(const PictureKey &k, size_t seed = 0) {
            return qHashMulti(seed, k.font, k.text, k.color, k.background, k.hints, k.scale,
                              k.origin.x(), k.origin.y(), k.size.width(), k.size.height());
        }
    };

    // The one invalidation: drops everything once a bound is passed.
    void startFrame();

    // A paint asks for a few fonts many times: they are compared, not keyed
    // by QFont::key() (whose text costs more than the look-up). A null
    // device measures as the screen's default resolution.
    const Font &font(const QFont &font, const QPaintDevice *device);
    const Text &text(const Font &font, const QString &text);
    // The advance of `text` in `font` resolved for `device`.
    int width(const QFont &font, const QPaintDevice *device, const QString &text);
    QRect ink(const Font &font, const Text &text);
    // The picture for `key`, drawn by `draw` the first time.
    const QImage &picture(const PictureKey &key, const std::function<QImage()> &draw);

    // An overlay's last layout with the key it was made for, of the
    // overlay's own type: a repaint of an unchanged chart places everything
    // as the paint before did.
    std::any &lastLayout() { return m_layout; }

private:
    std::deque<Font> m_fonts;
    // Texts by Font::key, so a text is laid out per font and device.
    QHash<QString, QHash<QString, Text>> m_texts;
    qsizetype m_textCount = 0;
    QHash<PictureKey, QImage> m_pictures;
    qsizetype m_pictureBytes = 0;
    std::any m_layout;
};

} // namespace chart
