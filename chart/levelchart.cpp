// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/levelchart.h"

#include "chart/chartfonts.h"
#include "chart/labeltexts.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace chart {

// ---------------------------------------------------------------- ChartAxis

ChartAxis::ChartAxis(LevelChart *chart, Side side, ChartAxis *parentAxis)
    : m_chart(chart), m_parent(parentAxis), m_side(side) {}

// Both checks run before anything changes, so a rejected value leaves the range as it was. With a
// range of 0 to 160, setMinimum(200) throws; moving the whole range up needs setMaximum first or
// setMinMax.
void ChartAxis::setMinimum(double v) {
    if (!std::isfinite(v))
        throw std::invalid_argument("axis minimum is not a number");
    if (v > m_max)
        throw std::invalid_argument("axis minimum above its maximum");
    assignRange(v, m_max);
}

void ChartAxis::setMaximum(double v) {
    if (!std::isfinite(v))
        throw std::invalid_argument("axis maximum is not a number");
    if (v < m_min)
        throw std::invalid_argument("axis maximum below its minimum");
    assignRange(m_min, v);
}

// Checks both ends together, so one call can move a range past its old bounds.
void ChartAxis::setMinMax(double min, double max) {
    if (!std::isfinite(min) || !std::isfinite(max))
        throw std::invalid_argument("axis range is not a number");
    if (min > max)
        throw std::invalid_argument("axis minimum above its maximum");
    assignRange(min, max);
}

// Writes the range to every sub-axis, down the whole tree, without the setters' checks; a range
// set on a sub-axis alone lasts until its parent's next change.
void ChartAxis::assignRange(double min, double max) {
    m_min = min;
    m_max = max;
    for (auto &sub : SubAxes)
        sub->assignRange(min, max);
    // An axis made without a chart only stores its range.
    if (m_chart)
        m_chart->update();
}

// Sub-axes share the chart and the side; held by unique_ptr, the returned reference survives later
// additions.
ChartAxis &ChartAxis::addSubAxis() {
    SubAxes.push_back(std::make_unique<ChartAxis>(m_chart, m_side, this));
    return *SubAxes.back();
}

// Rows come from plotRows, so during a paint they match the painted plot area; values outside the
// range map outside it, unclamped.
int ChartAxis::calcPosValue(double v) const {
    int top = 0;
    int bottom = 0;
    m_chart->plotRows(top, bottom);
    return valueToRow(v, m_min, m_max, top, bottom);
}

// ---------------------------------------------------------------- ChartSeries

ChartSeries::ChartSeries(LevelChart *chart, const ChartAxis *vertAxis)
    : m_chart(chart), m_axis(vertAxis) {}

// Maps through the axis given at construction: Series1 through the right axis, Series2 and Series3
// through the left.
int ChartSeries::CalcYPosValue(double v) const {
    return m_axis->calcPosValue(v);
}

void ChartSeries::Repaint() {
    m_chart->Repaint();
}

// ---------------------------------------------------------------- ChartFrame

const ChartColumn *ChartFrame::column(const ChartAxis &axis) const {
    // Null for an axis that has no column, as happens to an axis that is not shown.
    for (const ChartColumn &c : columns)
        if (c.axis == &axis)
            return &c;
    return nullptr;
}

// ---------------------------------------------------------------- LevelChart

LevelChart::LevelChart(QWidget *parent)
    : QWidget(parent), LeftAxis(this, ChartAxis::Side::Left),
      RightAxis(this, ChartAxis::Side::Right), BottomAxis(this, ChartAxis::Side::Bottom),
      Series1(this, &RightAxis), Series2(this, &LeftAxis), Series3(this, &LeftAxis) {
    // The bottom axis keeps a fixed range of 0 to 1 and is hidden; Series3 starts inactive.
    BottomAxis.setMinMax(0, 1);
    BottomAxis.visible = false;
    Series3.active = false;
    // Every pixel is painted, so Qt need not clear the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

LevelChart::~LevelChart() = default;

void LevelChart::Repaint() {
    update();
}

// The title font's line height on the current measuring device, or zero without a title.
int LevelChart::titleHeight() const {
    return title.isEmpty() ? 0 : fontInfo(titleFont).fm.height();
}

// During a paint, the frame's plot; otherwise a layout from size, margins and title alone, without
// label columns. computeFrame takes its label rows from here before it knows its columns.
void LevelChart::plotRows(int &top, int &bottom) const {
    if (m_paintFrame) {
        top = m_paintFrame->layout.plot.top();
        bottom = m_paintFrame->layout.plot.bottom();
        return;
    }
    LayoutInput in;
    in.size = size();
    in.margins = QMargins(marginLeft, marginTop, marginRight, marginBottom);
    in.titleHeight = titleHeight();
    const QRect plot = layoutChart(in).plot;
    top = plot.top();
    bottom = plot.bottom();
}

// Outside a paint this lays out a frame without starting a cache frame; label hooks still run for
// axes whose band is automatic.
QRect LevelChart::ChartRect() const {
    if (m_paintFrame)
        return m_paintFrame->layout.plot;
    return computeFrame(false).layout.plot;
}

// Edges, not counts: right() is width() and bottom() is height(), as in the layout's rectangles.
QRect LevelChart::ChartBounds() const {
    QRect r;
    r.setCoords(0, 0, width(), height());
    return r;
}

// Starts a cache frame before a full layout, as paintChart does.
ChartFrame LevelChart::computeFrame() const {
    m_labels.startFrame();
    return computeFrame(true);
}

// With allLabels false only axes with an automatic band get labels, since their band is the widest
// label; fixed-band axes get an empty column, and no label is marked as covered.
ChartFrame LevelChart::computeFrame(bool allLabels) const {
    int top = 0;
    int bottom = 0;
    plotRows(top, bottom);

    ChartFrame frame;
    LayoutInput in;
    in.size = size();
    in.margins = QMargins(marginLeft, marginTop, marginRight, marginBottom);
    in.titleHeight = titleHeight();

    // The hooks take a modifiable axis, as the platform's label event does;
    // the axes are ours, only this method is const.
    auto *self = const_cast<LevelChart *>(this);
    // Sub-axes go before their main axis, so each side's columns are listed outermost first, as
    // the layout expects.
    for (ChartAxis *main : {&self->LeftAxis, &self->RightAxis}) {
        std::vector<ChartAxis *> order;
        for (auto &sub : main->SubAxes)
            order.push_back(sub.get());
        order.push_back(main);
        for (ChartAxis *axis : order) {
            if (!axis->isShown())
                continue;
            ChartColumn col;
            col.axis = axis;
            // A labelBand of zero or less makes the band the width of the widest label.
            const bool autoBand = axis->labelBand <= 0;
            int gap = 0;
            if (allLabels || autoBand) {
                // A copy: a label hook may lay the chart out again
                // (computeFrame), which may empty the label cache.
                const LabelCache::Font font = fontInfo(axis->labelFont);
                const int h = font.fm.height();
                gap = font.fm.averageCharWidth();
                // The step fits labels one line height apart into the plot's height in rows; a
                // step of 0 yields no ticks.
                const double step = labelStep(axis->minimum(), axis->maximum(), bottom - top, h,
                                              axis->minLabelStep);
                bool havePrev = false;
                int prevRow = 0;
                for (double v : labelTicks(axis->minimum(), axis->maximum(), step)) {
                    const int row = valueToRow(v, axis->minimum(), axis->maximum(), top, bottom);
                    // Ticks on the plot's top or bottom edge get no label.
                    if (row == top || row == bottom)
                        continue;
                    // A tick closer than one line height to the last kept one is dropped: with h =
                    // 16, rows 300 and 290 keep only 300.
                    if (havePrev && std::abs(row - prevRow) < h)
                        continue;
                    ChartLabel label;
                    label.value = v;
                    label.row = row;
                    label.text =
                        axis->OnDrawLabel ? axis->OnDrawLabel(*axis, v) : labeltext::proposed(v);
                    label.width = laidOut(font, label.text).width;
                    col.labels.push_back(std::move(label));
                    havePrev = true;
                    prevRow = row;
                }
            }
            int widest = 0;
            for (const ChartLabel &l : col.labels)
                widest = std::max(widest, l.width);
            // A fixed band stays as set even when labels are wider; labelWidth still carries the
            // widest, so the layout can move the column inward.
            col.band = autoBand ? widest : axis->labelBand;
            ColumnSpec columnSpec;
            columnSpec.band = col.band;
            columnSpec.labelWidth = widest;
            columnSpec.gap = gap;
            columnSpec.offset = axis->offset;
            columnSpec.offsetPercent = axis->offsetPercent;
            (main == &self->LeftAxis ? in.left : in.right).push_back(columnSpec);
            frame.columns.push_back(std::move(col));
        }
    }

    // Positions are handed out per side in column order, the same order the specs were pushed into
    // in.left and in.right.
    frame.layout = layoutChart(in);
    size_t li = 0;
    size_t ri = 0;
    for (ChartColumn &c : frame.columns)
        c.x = c.axis->side() == ChartAxis::Side::Left ? frame.layout.leftX[li++]
                                                      : frame.layout.rightX[ri++];
    // Only full frames mark labels whose box meets a rectangle the hook returns for the measuring
    // device; placeLabels skips those.
    if (allLabels && keepLabelsClearOf) {
        const std::vector<QRect> clear = keepLabelsClearOf(*measuringDevice());
        for (ChartColumn &c : frame.columns) {
            const int h = fontInfo(c.axis->labelFont).fm.height();
            for (ChartLabel &l : c.labels) {
                const QRect box(labelCorner(c, l, h), QSize(l.width, h));
                l.covered = std::any_of(clear.begin(), clear.end(),
                                        [&box](const QRect &r) { return r.intersects(box); });
            }
        }
    }
    return frame;
}

// Alignment defaults to right on the left side and left on the right, so labels end or begin at
// the column's x, and the text is centred on its row. With x = 200, width 40, row 300 and height
// 16, a left-side label's corner is (160, 292).
QPoint LevelChart::labelCorner(const ChartColumn &c, const ChartLabel &l, int fontHeight) {
    Qt::Alignment align = c.axis->labelAlignment & Qt::AlignHorizontal_Mask;
    if (!align)
        align = c.axis->side() == ChartAxis::Side::Left ? Qt::AlignRight : Qt::AlignLeft;
    int x = c.x;
    if (align & Qt::AlignRight)
        x -= l.width;
    else if (align & Qt::AlignHCenter)
        x -= l.width / 2;
    return {x, l.row - fontHeight / 2};
}

// The paint device while painting, so measures match what is drawn; the widget otherwise.
const QPaintDevice *LevelChart::measuringDevice() const {
    return m_paintDevice ? m_paintDevice : this;
}

const LabelCache::Font &LevelChart::fontInfo(const QFont &font) const {
    return m_labels.font(font, measuringDevice());
}

const LabelCache::Text &LevelChart::laidOut(const LabelCache::Font &font,
                                            const QString &text) const {
    return m_labels.text(font, text);
}

// One label where it goes, with what drawing it needs.
struct LevelChart::PlacedLabel {
    // These point into the frame, which must outlive the placed labels.
    const ChartColumn *column;
    const ChartLabel *label;
    QString fontKey;
    // A copy: the cached Text may move at the next text() call.
    QStaticText text;
    QPoint at;
    QRect box; // where its picture would go
    bool alone = true;
};

// Boxes are measured only after a first paint, since only then may pictures be used.
std::vector<LevelChart::PlacedLabel> LevelChart::placeLabels(const ChartFrame &frame) const {
    std::vector<PlacedLabel> placed;
    for (const ChartColumn &c : frame.columns) {
        const LabelCache::Font &font = fontInfo(c.axis->labelFont);
        for (const ChartLabel &l : c.labels) {
            if (l.covered)
                continue;
            const QPoint at = labelCorner(c, l, font.fm.height());
            const LabelCache::Text &text = laidOut(font, l.text);
            placed.push_back({&c, &l, font.key, text.text, at,
                              m_paintedOnce ? m_labels.ink(font, text).translated(at) : QRect()});
        }
    }
    return placed;
}

bool LevelChart::picturesDrawAlike(const QPainter &painter) const {
    // Pictures only where a copy gives the pixels drawing would: a raster
    // device, a plain opaque painter, an opaque background, a scaled view.
    const QTransform device = painter.deviceTransform();
    const qreal scale = device.m11();
    // Equal m11 and m22 with only translation and scaling mean one scale for both directions,
    // which drawPicture uses as the picture's pixel ratio.
    return m_paintedOnce && painter.paintEngine() &&
           painter.paintEngine()->type() == QPaintEngine::Raster && painter.opacity() == 1 &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
           backgroundColor.alpha() == 255 && device.type() <= QTransform::TxScale &&
           device.m22() == scale && scale > 0;
}

// A label stays alone only if its box, clipped to the chart, meets no title ink, no grid line and
// no other label; the rest are drawn as text.
void LevelChart::markCrowded(std::vector<PlacedLabel> &placed, const ChartFrame &frame) const {
    // What the background may already carry: the title and the grid.
    std::vector<QRect> beneath;
    if (!title.isEmpty()) {
        const LabelCache::Font &font = fontInfo(titleFont);
        const LabelCache::Text &text = laidOut(font, title);
        beneath.push_back(
            m_labels.ink(font, text).translated((width() - text.width) / 2, marginTop));
    }
    const QRect plot = frame.layout.plot;
    // Each grid line as the same one-row rectangle paintChart fills.
    for (const ChartColumn &c : frame.columns)
        if (c.axis->grid)
            for (const ChartLabel &l : c.labels)
                beneath.emplace_back(plot.left(), l.row, plot.right() - plot.left(), 1);
    // Outside the chart there is nothing to draw.
    const QRect chart(0, 0, width(), height());
    for (PlacedLabel &p : placed) {
        p.box &= chart;
        for (const QRect &r : beneath)
            p.alone = p.alone && !r.intersects(p.box);
    }
    // Labels whose boxes meet are drawn, in order.
    std::vector<PlacedLabel *> byTop;
    for (PlacedLabel &p : placed)
        byTop.push_back(&p);
    std::sort(byTop.begin(), byTop.end(), [](const PlacedLabel *a, const PlacedLabel *b) {
        return a->box.top() < b->box.top();
    });
    // Sorted by top, the inner loop stops at the first box starting below the current one's
    // bottom, so only vertical neighbours are tested.
    for (size_t i = 0; i < byTop.size(); ++i)
        for (size_t j = i + 1; j < byTop.size() && byTop[j]->box.top() <= byTop[i]->box.bottom();
             ++j)
            if (byTop[i]->box.intersects(byTop[j]->box))
                byTop[i]->alone = byTop[j]->alone = false;
}

// The box is mapped to device pixels and its edges rounded: at scale 1.5 a box at (10, 20) of 40
// by 16 maps to 15..75 by 30..54, a 60 by 24 picture at corner (15, 30). The key's origin keeps
// the text's fraction of a device pixel.
void LevelChart::drawPicture(QPainter &painter, const PlacedLabel &p) const {
    // The picture covers the device pixels a fill of the box would; the text
    // keeps its place between device pixels.
    const QTransform device = painter.deviceTransform();
    const qreal scale = device.m11();
    const QRectF mapped = device.mapRect(QRectF(p.box));
    const QPoint corner(qRound(mapped.left()), qRound(mapped.top()));
    const QSize size(qRound(mapped.right()) - corner.x(), qRound(mapped.bottom()) - corner.y());
    const ChartAxis &axis = *p.column->axis;
    const LabelCache::PictureKey key{p.fontKey,
                                     p.label->text,
                                     axis.labelColor.rgba(),
                                     backgroundColor.rgba(),
                                     painter.renderHints().toInt(),
                                     scale,
                                     device.map(QPointF(p.at)) - QPointF(corner),
                                     size};
    // Drawn only on a cache miss, on an opaque RGB32 image filled with the background, which
    // picturesDrawAlike requires to be opaque.
    const QImage &picture = m_labels.picture(key, [&] {
        QImage picture(size, QImage::Format_RGB32);
        // With the ratio equal to the scale, drawing in logical coordinates fills the device
        // pixels, and origin / scale is the text's place in those coordinates.
        picture.setDevicePixelRatio(scale);
        // Fonts take their pixel size from the device's resolution.
        const QPaintDevice *target = painter.device();
        picture.setDotsPerMeterX(qRound(target->logicalDpiX() / 0.0254));
        picture.setDotsPerMeterY(qRound(target->logicalDpiY() / 0.0254));
        picture.fill(backgroundColor);
        QPainter pp(&picture);
        pp.setRenderHints(painter.renderHints());
        pp.setFont(axis.labelFont);
        pp.setPen(axis.labelColor);
        pp.drawStaticText(key.origin / scale, p.text);
        pp.end();
        return picture;
    });
    // Undoing the device translation and scale puts the image's top-left on the rounded corner:
    // with no translation, (15, 30) / 1.5 is (10, 20).
    painter.drawImage(
        QPointF((corner.x() - device.dx()) / scale, (corner.y() - device.dy()) / scale), picture);
}

// Placed labels come grouped by column, so font and pen change only when the column does; pictures
// need neither.
void LevelChart::paintLabels(QPainter &painter, const ChartFrame &frame) {
    std::vector<PlacedLabel> placed = placeLabels(frame);
    const bool pictures = picturesDrawAlike(painter);
    if (pictures)
        markCrowded(placed, frame);
    const ChartColumn *current = nullptr;
    for (const PlacedLabel &p : placed) {
        if (pictures && p.alone) {
            drawPicture(painter, p);
            continue;
        }
        if (current != p.column) {
            painter.setFont(p.column->axis->labelFont);
            painter.setPen(p.column->axis->labelColor);
            current = p.column;
        }
        painter.drawStaticText(p.at, p.text);
    }
}

void LevelChart::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintChart(painter);
}

void LevelChart::paintChart(QPainter &painter) {
    // Clears the cached frame and the device however the paint ends.
    const auto clearFrame = qScopeGuard([this] {
        m_paintFrame.reset();
        m_paintDevice = nullptr;
    });
    // Cleared before computeFrame so plotRows lays out afresh instead of reading the last paint's
    // frame; once set, ChartRect and calcPosValue in hooks and overlays read this paint's layout.
    m_paintFrame.reset();
    // Set before the frame is computed, so every measure uses this painter's device.
    m_paintDevice = painter.device();
    m_labels.startFrame();
    m_paintFrame = computeFrame(true);
    const ChartFrame &frame = *m_paintFrame;
    const QRect plot = frame.layout.plot;

    painter.save();
    // The widget paints opaquely, so this fill is what replaces the previous pixels.
    painter.fillRect(QRect(0, 0, width(), height()), backgroundColor);
    painter.restore();

    // A title in the opaque background's colour leaves no mark; drawing it
    // would only rasterise its glyphs.
    const bool titleShows = titleColor != backgroundColor || backgroundColor.alpha() != 255;
    if (!title.isEmpty() && titleShows) {
        painter.save();
        painter.setFont(titleFont);
        painter.setPen(titleColor);
        const LabelCache::Text &text = laidOut(fontInfo(titleFont), title);
        painter.drawStaticText(QPoint((width() - text.width) / 2, marginTop), text.text);
        painter.restore();
    }

    // Translucent one-pixel lines as rectangles: a pen costs a thousand times more.
    painter.save();
    // Grid lines sit at the rows of the column's labels, not at every tick.
    for (const ChartColumn &c : frame.columns) {
        if (!c.axis->grid)
            continue;
        for (const ChartLabel &l : c.labels)
            painter.fillRect(QRect(plot.left(), l.row, plot.right() - plot.left(), 1),
                             c.axis->gridColor);
    }
    painter.restore();

    painter.save();
    paintLabels(painter, frame);
    painter.restore();
    // From the next paint on, label boxes are measured and pictures may be used; the first paint
    // always draws text.
    m_paintedOnce = true;

    // Overlays start from a fixed state: black one-pixel pen, white brush, installedFont's Arial
    // and transparent background mode. The restore keeps their changes from reaching later paints,
    // and the paint frame is still set, so ChartRect gives the painted plot.
    if (OnAfterDraw) {
        painter.save();
        painter.setPen(QPen(QBrush(Qt::black), 1, Qt::SolidLine));
        painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
        painter.setFont(installedFont(QStringLiteral("Arial")));
        painter.setBackground(QBrush(Qt::white));
        painter.setBackgroundMode(Qt::TransparentMode);
        OnAfterDraw(painter);
        painter.restore();
    }
}

} // namespace chart
