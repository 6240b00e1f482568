#include "chart/chartcanvas.h"

#include "chart/chartgeometry.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <algorithm>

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
    const int left = std::min(x1, x2);
    const int right = std::max(x1, x2);
    const int top = std::min(y1, y2);
    const int bottom = std::max(y1, y2);
    QRect r(left, top, right - left, bottom - top);
    if (r.isEmpty() || !r.intersects(m_area))
        return;
    // Edges beyond the area move into its rim, where nothing shows.
    r = r.intersected(m_area);
    fillArea(r);
    if (m_p.pen().style() != Qt::NoPen) {
        const QBrush brush = m_p.brush();
        m_p.setBrush(Qt::NoBrush);
        // A one-pixel outline of a w x h rectangle drawn this way covers w x h pixels.
        m_p.drawRect(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1));
        m_p.setBrush(brush);
    }
}

void ChartCanvas::line(int x1, int y1, int x2, int y2) {
    if (y1 == y2) {
        if (x1 == x2 || y1 < m_area.top() || y1 > m_area.bottom())
            return;
        x2 += x2 > x1 ? -1 : 1;
        x1 = std::clamp(x1, m_area.left(), m_area.right());
        x2 = std::clamp(x2, m_area.left(), m_area.right());
    } else if (x1 == x2) {
        if (x1 < m_area.left() || x1 > m_area.right())
            return;
        y2 += y2 > y1 ? -1 : 1;
        y1 = std::clamp(y1, m_area.top(), m_area.bottom());
        y2 = std::clamp(y2, m_area.top(), m_area.bottom());
    }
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
