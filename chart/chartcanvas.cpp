// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/chartcanvas.h"

#include "chart/chartgeometry.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace chart {

namespace {

// One period of a pen style, pixel by pixel; empty for styles drawn by Qt.
std::vector<bool> dashPeriod(Qt::PenStyle style) {
    switch (style) {
    case Qt::DotLine:
        return {true, false, false};
    case Qt::DashLine:
        return {true, true, true, true, false, false};
    case Qt::DashDotLine:
        return {true, true, true, true, false, false, true, false, false};
    default:
        return {};
    }
}

// The painter's scale to device pixels; 0 when it also rotates, shears or
// stretches one way only.
qreal uniformScale(const QTransform &t) {
    return t.type() <= QTransform::TxScale && t.m11() == t.m22() && t.m11() > 0 ? t.m11() : 0;
}

// A texture of a few dash periods that starts at `origin`: a patterned
// one-pixel line as one textured fill, the same picture at any pixel ratio.
// Several periods, so that a row of the fill is a few copies, not hundreds.
QBrush dashBrush(const QColor &color, const std::vector<bool> &period, bool horizontal,
                 QPoint origin) {
    const int n = static_cast<int>(period.size());
    const int length = n * ((63 + n) / n);
    QImage tile(horizontal ? length : 1, horizontal ? 1 : length,
                QImage::Format_ARGB32_Premultiplied);
    const QRgb on = color.rgba64().premultiplied().toArgb32();
    for (int i = 0; i < length; ++i)
        reinterpret_cast<QRgb *>(tile.scanLine(horizontal ? 0 : i))[horizontal ? i : 0] =
            period[size_t(i % n)] ? on : 0;
    QBrush brush(tile);
    brush.setTransform(QTransform::fromTranslate(origin.x(), origin.y()));
    return brush;
}

// Qt's hatch brushes are drawn in device pixels: device pixel X shows the
// pattern's column X - ox, where ox is the painter's origin (brush origin
// included) in logical units, and likewise for rows. Two fills (the hatch
// background, then the pattern blended pixel by pixel) cost several times a
// copy; so the canvas draws one opaque tile of both colours, built by those
// same two fills, as a texture laid over the device pixels at that origin.
constexpr int kPatternSize = 8;
// Wide, so that a row of the fill is a few long copies.
constexpr int kTileWidth = 32 * kPatternSize;

// Each chart paint draws the same two or three zones: the tile is a picture
// of the chart's cache.
const QImage &hatchTile(LabelCache &cache, const QColor &lines, const QColor &background,
                        qreal scale) {
    LabelCache::PictureKey key;
    key.color = lines.rgba();
    key.background = background.rgba();
    key.scale = scale;
    key.size = QSize(kTileWidth, kPatternSize);
    return cache.picture(key, [&] {
        QImage tile(kTileWidth, kPatternSize, QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::transparent);
        {
            QPainter p(&tile);
            p.fillRect(tile.rect(), background);
            p.fillRect(tile.rect(), QBrush(lines, Qt::BDiagPattern));
        }
        // Without an alpha channel the fill is a copy, not a blend.
        if (lines.alpha() == 255 && background.alpha() == 255)
            tile.convertTo(QImage::Format_RGB32);
        tile.setDevicePixelRatio(scale);
        return tile;
    });
}

// Qt hands a fill of more than about a hundred rows to its thread pool and
// waits for it; for a copy this cheap the hand-off costs more than the work.
constexpr int kDeviceRowsPerFill = 64;

} // namespace

ChartCanvas::ChartCanvas(QPainter &painter, LabelCache *cache)
    : m_p(painter), m_ownCache(cache ? nullptr : std::make_unique<LabelCache>()),
      m_cache(cache ? cache : m_ownCache.get()) {
    m_vector = painter.paintEngine() && painter.paintEngine()->type() != QPaintEngine::Raster;
    constexpr int kRim = 16;
    const int far = 2 * kRowLimit;
    m_area = QRect(-far, -far, 2 * far, 2 * far);
    if (QPaintDevice *dev = painter.device()) {
        bool invertible = false;
        const QTransform toLogical = painter.transform().inverted(&invertible);
        if (invertible)
            m_area = toLogical.mapRect(QRect(0, 0, dev->width(), dev->height()))
                         .adjusted(-kRim, -kRim, kRim, kRim);
    }
}

void ChartCanvas::setPenColor(const QColor &c) {
    QPen pen = m_p.pen();
    pen.setColor(c);
    m_p.setPen(pen);
}

void ChartCanvas::setPenStyle(Qt::PenStyle style) {
    QPen pen = m_p.pen();
    pen.setStyle(style);
    m_p.setPen(pen);
}

void ChartCanvas::setPenWidth(int width) {
    QPen pen = m_p.pen();
    pen.setWidth(width);
    m_p.setPen(pen);
}

void ChartCanvas::setBrushColor(const QColor &c) {
    QBrush brush = m_p.brush();
    brush.setColor(c);
    m_p.setBrush(brush);
}

void ChartCanvas::setBrushStyle(BrushStyle style) {
    QBrush brush = m_p.brush();
    switch (style) {
    case BrushStyle::Solid:
        brush.setStyle(Qt::SolidPattern);
        break;
    case BrushStyle::Hatched:
        brush.setStyle(Qt::BDiagPattern);
        break;
    case BrushStyle::Clear:
        brush.setStyle(Qt::NoBrush);
        break;
    }
    m_p.setBrush(brush);
}

ChartCanvas::BrushStyle ChartCanvas::brushStyle() const {
    switch (m_p.brush().style()) {
    case Qt::NoBrush:
        return BrushStyle::Clear;
    case Qt::BDiagPattern:
        return BrushStyle::Hatched;
    default:
        return BrushStyle::Solid;
    }
}

void ChartCanvas::setHatchBackground(const QColor &c) {
    // The painter's background only shows in opaque mode, which is never set,
    // so it can hold the hatch background.
    m_p.setBackground(QBrush(c));
}

void ChartCanvas::setFontSize(int points) {
    QFont f = m_p.font();
    f.setPointSize(std::max(points, 1));
    m_p.setFont(f);
}

void ChartCanvas::setFontBold(bool bold) {
    QFont f = m_p.font();
    f.setBold(bold);
    m_p.setFont(f);
}

void ChartCanvas::fillArea(const QRect &r) {
    const QBrush &brush = m_p.brush();
    switch (brushStyle()) {
    case BrushStyle::Clear:
        break;
    case BrushStyle::Hatched:
        fillHatched(r, brush.color(), m_p.background().color());
        break;
    case BrushStyle::Solid:
        m_p.fillRect(r, brush.color());
        break;
    }
}

void ChartCanvas::fillHatched(const QRect &r, const QColor &lines, const QColor &background) {
    if (m_vector) {
        m_p.fillRect(r, background);
        hatchLines(QPolygonF(QRectF(r)), lines);
        return;
    }
    const QTransform device = m_p.deviceTransform();
    const qreal scale = uniformScale(device);
    if (scale == 0) {
        m_p.fillRect(r, background);
        m_p.fillRect(r, QBrush(lines, Qt::BDiagPattern));
        return;
    }
    const QPointF origin = m_p.brushOrigin();
    const QPointF patternOrigin(qRound(device.dx() / scale + origin.x()),
                                qRound(device.dy() / scale + origin.y()));
    // A texture brush's own transform works in texture pixels, here device
    // pixels: it moves the tile's first pixel onto the pattern's origin.
    QBrush tile(hatchTile(*m_cache, lines, background, scale));
    const QPointF brushAt = QPointF(device.dx(), device.dy()) + origin * scale;
    tile.setTransform(QTransform::fromTranslate(patternOrigin.x() - brushAt.x(),
                                                patternOrigin.y() - brushAt.y()));
    const int rows = std::max(1, int(kDeviceRowsPerFill / scale));
    for (int y = r.top(); y < r.top() + r.height(); y += rows)
        m_p.fillRect(QRect(r.left(), y, r.width(), std::min(rows, r.top() + r.height() - y)), tile);
}

void ChartCanvas::rectangle(int x1, int y1, int x2, int y2) {
    QRect r(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
    if (r.isEmpty() || !r.intersects(m_area))
        return;
    // Edges beyond the area move into its rim, where nothing shows.
    r = r.intersected(m_area);
    fillArea(r);
    const int xEnd = r.left() + r.width();
    const int yEnd = r.top() + r.height();
    axisLine(r.left(), r.top(), xEnd, r.top());
    axisLine(xEnd - 1, r.top(), xEnd - 1, yEnd);
    axisLine(r.left(), yEnd - 1, xEnd, yEnd - 1);
    axisLine(r.left(), r.top(), r.left(), yEnd);
}

bool ChartCanvas::axisLine(int x1, int y1, int x2, int y2) {
    const QPen &pen = m_p.pen();
    if (pen.style() == Qt::NoPen)
        return true;
    if (pen.width() > 1 || (x1 != x2 && y1 != y2))
        return false;
    const bool horizontal = y1 == y2;
    // The far end is not drawn; a line of no length draws nothing.
    const QRect line = horizontal ? QRect(std::min(x1, x2), y1, std::abs(x2 - x1), 1)
                                  : QRect(x1, std::min(y1, y2), 1, std::abs(y2 - y1));
    const QRect visible = line.intersected(m_area);
    if (visible.isEmpty())
        return true;
    const std::vector<bool> period = dashPeriod(pen.style());
    if (pen.style() == Qt::SolidLine) {
        m_p.fillRect(visible, pen.color());
    } else if (!period.empty()) {
        // A fill makes one span per device row: cheap for a horizontal line,
        // far dearer than one blit of the same picture for a vertical one.
        if (m_vector)
            dashedStroke(line, visible, horizontal, int(period.size()));
        else if (horizontal)
            m_p.fillRect(visible, dashBrush(pen.color(), period, true, line.topLeft()));
        else
            verticalDashLine(visible, line.top(), pen.color(), period);
    } else {
        return false;
    }
    return true;
}

void ChartCanvas::verticalDashLine(const QRect &visible, int top, const QColor &color,
                                   const std::vector<bool> &period) {
    const QTransform device = m_p.deviceTransform();
    const qreal scale = uniformScale(device);
    if (scale == 0) {
        m_p.fillRect(visible, dashBrush(color, period, false, QPoint(visible.left(), top)));
        return;
    }
    // The device pixels a fill of `visible` covers, each row showing the
    // pattern pixel under its centre (a centre on an edge takes the pixel
    // before, as Qt's texture sampling does).
    constexpr qreal kTexelBias = 1.0 / 65536;
    const QRectF mapped = device.mapRect(QRectF(visible));
    const QRect cover(QPoint(qRound(mapped.left()), qRound(mapped.top())),
                      QPoint(qRound(mapped.right()) - 1, qRound(mapped.bottom()) - 1));
    if (cover.isEmpty())
        return;
    QImage strip(cover.size(), QImage::Format_ARGB32_Premultiplied);
    const QRgb on = color.rgba64().premultiplied().toArgb32();
    const int n = static_cast<int>(period.size());
    const qreal step = 1 / scale;
    const qreal centre = (cover.top() + 0.5 - device.dy()) * step - kTexelBias - top;
    for (int y = 0; y < cover.height(); ++y) {
        const qreal along = centre + y * step;
        int at = int(along);
        if (at > along)
            --at;
        const QRgb px = period[size_t(((at % n) + n) % n)] ? on : 0;
        std::fill_n(reinterpret_cast<QRgb *>(strip.scanLine(y)), cover.width(), px);
    }
    strip.setDevicePixelRatio(scale);
    m_p.drawImage(
        QRectF(QPointF((cover.left() - device.dx()) / scale, (cover.top() - device.dy()) / scale),
               QSizeF(cover.size()) / scale),
        strip);
}

void ChartCanvas::hatchLines(const QPolygonF &area, const QColor &color) {
    // Qt's pattern lights the pixels with x + y = 7 (mod 8), counted from the
    // brush origin: the lines X + Y = 8j through their centres.
    const QPointF origin = m_p.brushOrigin();
    const qreal phase = origin.x() + origin.y();
    const QRectF box = area.boundingRect();
    const qreal low = std::max(box.left() + box.top(), qreal(m_area.left() + m_area.top()));
    const qreal high = std::min(box.right() + box.bottom(), qreal(m_area.left() + m_area.width() +
                                                                  m_area.top() + m_area.height()));
    QPainterPath path;
    std::vector<qreal> crossings;
    for (qreal m = phase + kPatternSize * std::ceil((low - phase) / kPatternSize); m <= high;
         m += kPatternSize) {
        // Where the line crosses the outline; inside between pairs of them.
        crossings.clear();
        for (qsizetype i = 0; i < area.size(); ++i) {
            const QPointF a = area[i];
            const QPointF b = area[(i + 1) % area.size()];
            const qreal da = a.x() + a.y() - m;
            const qreal db = b.x() + b.y() - m;
            if ((da < 0) != (db < 0))
                crossings.push_back(a.x() + (b.x() - a.x()) * da / (da - db));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            path.moveTo(crossings[i], m - crossings[i]);
            path.lineTo(crossings[i + 1], m - crossings[i + 1]);
        }
    }
    const QPen pen = m_p.pen();
    const QBrush brush = m_p.brush();
    m_p.setPen(QPen(color, 1, Qt::SolidLine, Qt::FlatCap));
    m_p.setBrush(Qt::NoBrush);
    m_p.drawPath(path);
    m_p.setPen(pen);
    m_p.setBrush(brush);
}

void ChartCanvas::dashedStroke(const QRect &line, const QRect &visible, bool horizontal,
                               int periodLength) {
    // The pattern starts at the line's start; a part cut off in front goes in
    // whole periods, so the rest keeps its phase.
    const int start = horizontal ? line.left() : line.top();
    const int from = horizontal ? visible.left() : visible.top();
    const int begin = start + (from - start) / periodLength * periodLength;
    const int end =
        horizontal ? visible.left() + visible.width() : visible.top() + visible.height();
    const QPen pen = m_p.pen();
    // Flat ends: each dash covers exactly its pixels, as on a raster device.
    m_p.setPen(QPen(pen.color(), 1, pen.style(), Qt::FlatCap));
    if (horizontal)
        m_p.drawLine(QPointF(begin, line.top() + 0.5), QPointF(end, line.top() + 0.5));
    else
        m_p.drawLine(QPointF(line.left() + 0.5, begin), QPointF(line.left() + 0.5, end));
    m_p.setPen(pen);
}

void ChartCanvas::line(int x1, int y1, int x2, int y2) {
    if (axisLine(x1, y1, x2, y2))
        return;
    m_p.drawLine(x1, y1, x2, y2);
}

void ChartCanvas::polygon(const QPolygon &points) {
    if (points.isEmpty() || !points.boundingRect().intersects(m_area))
        return;
    if (brushStyle() == BrushStyle::Hatched) {
        const QPen pen = m_p.pen();
        const QBrush brush = m_p.brush();
        m_p.setPen(Qt::NoPen);
        m_p.setBrush(m_p.background().color());
        m_p.drawPolygon(points);
        m_p.setPen(pen);
        m_p.setBrush(brush);
        if (m_vector) {
            hatchLines(QPolygonF(points), brush.color());
            m_p.setBrush(Qt::NoBrush);
            m_p.drawPolygon(points);
            m_p.setBrush(brush);
            return;
        }
    }
    m_p.drawPolygon(points);
}

void ChartCanvas::textOut(int x, int y, const QString &text) {
    const QFontMetrics fm = m_p.fontMetrics();
    const QRect box(x, y, textWidth(text), fm.height());
    if (!box.intersects(m_area))
        return;
    if (brushStyle() == BrushStyle::Hatched)
        fillArea(box);
    const QPen pen = m_p.pen();
    m_p.setPen(m_fontColor);
    m_p.drawText(QPoint(x, y + fm.ascent()), text);
    m_p.setPen(pen);
}

int ChartCanvas::textWidth(const QString &text) const {
    // The overlays measure the same few texts in the same few fonts on every
    // paint; measuring shapes the text, as drawing it does again.
    return m_cache->width(m_p.font(), m_p.device(), text);
}

int ChartCanvas::textHeight() const {
    return m_p.fontMetrics().height();
}

} // namespace chart
