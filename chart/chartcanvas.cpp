#include "chart/chartcanvas.h"

#include "chart/chartgeometry.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <algorithm>
#include <cstdlib>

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

// A texture of one dash period that starts at `origin`: a patterned one-pixel
// line becomes one rectangle fill. Qt's dashed pens are cheap only on
// unscaled devices; a texture scales to any pixel ratio at the same cost and
// gives the same picture at each.
QBrush dashBrush(const QColor &color, const std::vector<bool> &period, bool horizontal,
                 QPoint origin) {
    const int n = static_cast<int>(period.size());
    QImage tile(horizontal ? n : 1, horizontal ? 1 : n, QImage::Format_ARGB32_Premultiplied);
    const QRgb on = color.rgba64().premultiplied().toArgb32();
    for (int i = 0; i < n; ++i)
        tile.setPixel(horizontal ? i : 0, horizontal ? 0 : i, period[i] ? on : 0);
    QBrush brush(tile);
    brush.setTransform(QTransform::fromTranslate(origin.x(), origin.y()));
    return brush;
}

} // namespace

ChartCanvas::ChartCanvas(QPainter &painter) : m_p(painter) {
    constexpr int kRim = 16;
    const int far = 2 * chartgeo::kRowLimit;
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
        m_p.fillRect(r, m_p.background().color());
        m_p.fillRect(r, QBrush(brush.color(), Qt::BDiagPattern));
        break;
    case BrushStyle::Solid:
        m_p.fillRect(r, brush.color());
        break;
    }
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
    if (pen.style() == Qt::SolidLine)
        m_p.fillRect(visible, pen.color());
    else if (!period.empty())
        m_p.fillRect(visible, dashBrush(pen.color(), period, horizontal, line.topLeft()));
    else
        return false;
    return true;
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
    }
    m_p.drawPolygon(points);
}

void ChartCanvas::textOut(int x, int y, const QString &text) {
    const QFontMetrics fm = m_p.fontMetrics();
    const QRect box(x, y, fm.horizontalAdvance(text), fm.height());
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
    return m_p.fontMetrics().horizontalAdvance(text);
}

int ChartCanvas::textHeight() const {
    return m_p.fontMetrics().height();
}
