// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drawing surface the overlays are written against, on top of a QPainter:
// - a rectangle is normalised, filled with the brush and outlined with the
//   pen; it covers the pixels from its left/top edge up to, not including,
//   its right/bottom edge (so does a horizontal or vertical line, whose
//   dotted, dashed or dash-dot pattern starts at its left or top end);
// - a hatched brush draws backward-diagonal lines in the brush colour over
//   the hatch background colour;
// - a text is placed by its top-left corner, in the font colour; while a
//   hatched brush is set, its box is first filled with that hatch.
// Pen, brush and font live on the painter, so several canvases over one
// painter continue where the previous one left off; only the font colour is
// the canvas's own (black until set).
// On a raster device hatches and patterned lines are copies of pre-composed
// pixels; any other device (an SVG, say) understands none of that and gets
// them as vectors instead: a hatch as diagonal lines clipped to its area, a
// patterned line as a dashed stroke, on the same pixels at a ratio of one.
//
// Texts measured, pictures and hatch tiles are kept in the chart's cache
// where one is given, else in the canvas's own for its lifetime.
#include "chart/labelcache.h"

#include <QColor>
#include <QPainter>
#include <QPolygon>
#include <QPolygonF>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

namespace chart {

class ChartCanvas {
public:
    enum class BrushStyle { Solid, Hatched, Clear };

    explicit ChartCanvas(QPainter &painter, LabelCache *cache = nullptr);
    QPainter &painter() const { return m_p; }
    LabelCache &cache() const { return *m_cache; }

    void setPenColor(const QColor &c);
    // Qt::SolidLine, Qt::DotLine, Qt::DashLine or Qt::DashDotLine.
    void setPenStyle(Qt::PenStyle style);
    void setPenWidth(int width);

    void setBrushColor(const QColor &c);
    void setBrushStyle(BrushStyle style);
    BrushStyle brushStyle() const;
    void setHatchBackground(const QColor &c);

    void setFontColor(const QColor &c) { m_fontColor = c; }
    void setFontSize(int points);
    void setFontBold(bool bold);

    void rectangle(int x1, int y1, int x2, int y2);
    void line(int x1, int y1, int x2, int y2);
    void polygon(const QPolygon &points);
    void textOut(int x, int y, const QString &text);
    int textWidth(const QString &text) const;
    int textHeight() const;

private:
    void fillArea(const QRect &r);
    void fillHatched(const QRect &r, const QColor &lines, const QColor &background);
    // A one-pixel horizontal or vertical line as rectangle fills; false when
    // the pen or the direction needs Qt's own line drawing.
    bool axisLine(int x1, int y1, int x2, int y2);
    // The part `visible` of a patterned vertical line from row `top` on.
    void verticalDashLine(const QRect &visible, int top, const QColor &color,
                          const std::vector<bool> &period);
    // The vector forms, for devices other than raster ones.
    void hatchLines(const QPolygonF &area, const QColor &color);
    void dashedStroke(const QRect &line, const QRect &visible, bool horizontal, int periodLength);
    QPainter &m_p;
    std::unique_ptr<LabelCache> m_ownCache;
    LabelCache *m_cache;
    bool m_vector = false;
    QColor m_fontColor = Qt::black;
    // Drawing is limited to this area (the device plus a small rim), so rows
    // far outside the chart cost nothing.
    QRect m_area;
};

} // namespace chart
