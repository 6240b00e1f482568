#include "chart/levelchart.h"

#include "chart/labeltexts.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

// ---------------------------------------------------------------- ChartAxis

ChartAxis::ChartAxis(LevelChart *chart, Side side, ChartAxis *parentAxis)
    : m_chart(chart), m_parent(parentAxis), m_side(side) {}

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

void ChartAxis::setMinMax(double min, double max) {
    if (!std::isfinite(min) || !std::isfinite(max))
        throw std::invalid_argument("axis range is not a number");
    if (min > max)
        throw std::invalid_argument("axis minimum above its maximum");
    assignRange(min, max);
}

void ChartAxis::assignRange(double min, double max) {
    m_min = min;
    m_max = max;
    for (auto &sub : SubAxes)
        sub->assignRange(min, max);
    if (m_chart)
        m_chart->update();
}

ChartAxis &ChartAxis::addSubAxis() {
    SubAxes.push_back(std::make_unique<ChartAxis>(m_chart, m_side, this));
    return *SubAxes.back();
}

int ChartAxis::calcPosValue(double v) const {
    int top = 0;
    int bottom = 0;
    m_chart->plotRows(top, bottom);
    return chartgeo::valueToRow(v, m_min, m_max, top, bottom);
}

// ---------------------------------------------------------------- ChartSeries

ChartSeries::ChartSeries(LevelChart *chart, const ChartAxis *vertAxis)
    : m_chart(chart), m_axis(vertAxis) {}

int ChartSeries::CalcYPosValue(double v) const {
    return m_axis->calcPosValue(v);
}

void ChartSeries::Repaint() {
    m_chart->Repaint();
}

// ---------------------------------------------------------------- ChartFrame

const ChartColumn *ChartFrame::column(const ChartAxis &axis) const {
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

int LevelChart::titleHeight() const {
    return title.isEmpty() ? 0 : fontInfo(titleFont).fm.height();
}

void LevelChart::plotRows(int &top, int &bottom) const {
    if (m_paintFrame) {
        top = m_paintFrame->layout.plot.top();
        bottom = m_paintFrame->layout.plot.bottom();
        return;
    }
    chartgeo::LayoutInput in;
    in.size = size();
    in.margins = QMargins(marginLeft, marginTop, marginRight, marginBottom);
    in.titleHeight = titleHeight();
    const QRect plot = chartgeo::layoutChart(in).plot;
    top = plot.top();
    bottom = plot.bottom();
}

QRect LevelChart::ChartRect() const {
    if (m_paintFrame)
        return m_paintFrame->layout.plot;
    return computeFrame(false).layout.plot;
}

QRect LevelChart::ChartBounds() const {
    QRect r;
    r.setCoords(0, 0, width(), height());
    return r;
}

ChartFrame LevelChart::computeFrame() const {
    return computeFrame(true);
}

ChartFrame LevelChart::computeFrame(bool allLabels) const {
    int top = 0;
    int bottom = 0;
    plotRows(top, bottom);

    ChartFrame frame;
    chartgeo::LayoutInput in;
    in.size = size();
    in.margins = QMargins(marginLeft, marginTop, marginRight, marginBottom);
    in.titleHeight = titleHeight();

    // The hooks take a modifiable axis, as the platform's label event does;
    // the axes are ours, only this method is const.
    auto *self = const_cast<LevelChart *>(this);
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
            const bool autoBand = axis->labelBand <= 0;
            if (allLabels || autoBand) {
                // A copy: a label hook may ask for the plot area, which may
                // resolve another font and move the cache's entries.
                const FontInfo font = fontInfo(axis->labelFont);
                const int h = font.fm.height();
                const double step = chartgeo::labelStep(axis->minimum(), axis->maximum(),
                                                        bottom - top, h, axis->minLabelStep);
                bool havePrev = false;
                int prevRow = 0;
                for (double v : chartgeo::labelTicks(axis->minimum(), axis->maximum(), step)) {
                    const int row =
                        chartgeo::valueToRow(v, axis->minimum(), axis->maximum(), top, bottom);
                    if (row == top || row == bottom)
                        continue;
                    if (havePrev && std::abs(row - prevRow) < h)
                        continue;
                    ChartLabel label;
                    label.value = v;
                    label.row = row;
                    label.text = labeltext::proposed(v);
                    if (axis->OnDrawLabel)
                        axis->OnDrawLabel(*axis, label.text);
                    label.width = laidOut(font, label.text).width;
                    col.labels.push_back(std::move(label));
                    havePrev = true;
                    prevRow = row;
                }
            }
            int widest = 0;
            for (const ChartLabel &l : col.labels)
                widest = std::max(widest, l.width);
            col.band = autoBand ? widest : axis->labelBand;
            chartgeo::ColumnSpec spec;
            spec.band = col.band;
            spec.labelWidth = widest;
            spec.offset = axis->offset;
            spec.offsetPercent = axis->offsetPercent;
            (main == &self->LeftAxis ? in.left : in.right).push_back(spec);
            frame.columns.push_back(std::move(col));
        }
    }

    frame.layout = chartgeo::layoutChart(in);
    size_t li = 0;
    size_t ri = 0;
    for (ChartColumn &c : frame.columns)
        c.x = c.axis->side() == ChartAxis::Side::Left ? frame.layout.leftX[li++]
                                                      : frame.layout.rightX[ri++];
    return frame;
}

const LevelChart::FontInfo &LevelChart::fontInfo(const QFont &font) const {
    const QString key = font.key() + QLatin1Char('@') + QString::number(logicalDpiY());
    auto it = m_fontCache.constFind(key);
    if (it != m_fontCache.constEnd())
        return *it;
    if (m_fontCache.size() > 64)
        m_fontCache.clear();
    return *m_fontCache.insert(key, FontInfo{font, QFontMetrics(font, this), key});
}

const LevelChart::LaidOutText &LevelChart::laidOut(const FontInfo &font,
                                                   const QString &text) const {
    const QString key = font.key + QChar(0x1F) + text;
    auto it = m_textCache.constFind(key);
    if (it != m_textCache.constEnd())
        return *it;
    // Ranges change with every edit; keep only a few pages of texts.
    if (m_textCache.size() > 2000)
        m_textCache.clear();
    LaidOutText t;
    t.text.setText(text);
    t.text.setTextFormat(Qt::PlainText);
    t.text.setPerformanceHint(QStaticText::AggressiveCaching);
    t.text.prepare(QTransform(), font.font);
    t.width = font.fm.horizontalAdvance(text);
    return *m_textCache.insert(key, t);
}

void LevelChart::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintChart(painter);
}

void LevelChart::paintChart(QPainter &painter) {
    // Clears the cached frame however the paint ends.
    struct FrameScope {
        std::optional<ChartFrame> &slot;
        ~FrameScope() { slot.reset(); }
    } scope{m_paintFrame};
    m_paintFrame.reset();
    m_paintFrame = computeFrame(true);
    const ChartFrame &frame = *m_paintFrame;
    const QRect plot = frame.layout.plot;

    painter.save();
    painter.fillRect(QRect(0, 0, width(), height()), backgroundColor);
    painter.restore();

    if (!title.isEmpty()) {
        painter.save();
        painter.setFont(titleFont);
        painter.setPen(titleColor);
        const LaidOutText &text = laidOut(fontInfo(titleFont), title);
        painter.drawStaticText(QPoint((width() - text.width) / 2, marginTop), text.text);
        painter.restore();
    }

    // Translucent one-pixel lines as rectangles: a pen costs a thousand times more.
    painter.save();
    for (const ChartColumn &c : frame.columns) {
        if (!c.axis->grid)
            continue;
        for (const ChartLabel &l : c.labels)
            painter.fillRect(QRect(plot.left(), l.row, plot.right() - plot.left(), 1),
                             c.axis->gridColor);
    }
    painter.restore();

    painter.save();
    for (const ChartColumn &c : frame.columns) {
        const FontInfo font = fontInfo(c.axis->labelFont);
        painter.setFont(c.axis->labelFont);
        painter.setPen(c.axis->labelColor);
        Qt::Alignment align = c.axis->labelAlignment & Qt::AlignHorizontal_Mask;
        if (!align)
            align = c.axis->side() == ChartAxis::Side::Left ? Qt::AlignRight : Qt::AlignLeft;
        const int halfHeight = font.fm.height() / 2;
        for (const ChartLabel &l : c.labels) {
            int x = c.x;
            if (align & Qt::AlignRight)
                x -= l.width;
            else if (align & Qt::AlignHCenter)
                x -= l.width / 2;
            painter.drawStaticText(QPoint(x, l.row - halfHeight), laidOut(font, l.text).text);
        }
    }
    painter.restore();

    if (OnAfterDraw) {
        painter.save();
        painter.setPen(QPen(QBrush(Qt::black), 1, Qt::SolidLine));
        painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
        painter.setFont(QFont(QStringLiteral("Arial")));
        painter.setBackground(QBrush(Qt::white));
        painter.setBackgroundMode(Qt::TransparentMode);
        OnAfterDraw(painter);
        painter.restore();
    }
}
