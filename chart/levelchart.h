// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The level chart component: a black plot with a left and a right vertical
// axis, each with sub-axes (extra label columns sharing its height), a
// per-label text hook, a value-to-row mapping and an after-paint hook.
// It plots no data; its series exist only to map a level to a pixel row.
//
// Rectangles it hands out hold edges (built with QRect::setCoords): right()
// and bottom() are the right and bottom edges, not the last pixel inside.
//
// Its settings (title, margins, fonts, colours, which columns show, ...) are
// plain fields that the owner sets directly. Nothing is derived from them
// between paints: every paint lays the chart out afresh from them, and the
// label cache keys on font and device, so a change shows at the next paint.
// They are set in batches (the chart's design, the electric columns), and
// each batch ends in one Repaint(); only the axis ranges, which
// the program changes one at a time on every edit, have setters that repaint.
#include "chart/chartgeometry.h"
#include "chart/labelcache.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace chart {

class LevelChart;

class ChartAxis {
public:
    enum class Side { Left, Right, Bottom };
    // The text of the label at tick `value` on `axis`. Without a handler a
    // label shows the chart's default format (labeltext::proposed).
    using DrawLabelHandler = std::function<QString(const ChartAxis &axis, double value)>;

    ChartAxis(LevelChart *chart, Side side, ChartAxis *parentAxis = nullptr);

    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    // Like the platform's axes these refuse an inverted range: a minimum above
    // the current maximum, or a maximum below the current minimum, throws
    // std::invalid_argument and leaves the axis unchanged. So does a value
    // that is not finite.
    void setMinimum(double v);
    void setMaximum(double v);
    // Sets both at once, so no previous range can refuse it; refuses min > max.
    void setMinMax(double min, double max);

    // Sub-axes of a main axis; setting a main axis's range carries it to them.
    std::vector<std::unique_ptr<ChartAxis>> SubAxes;
    ChartAxis &addSubAxis();
    ChartAxis *parentAxis() const { return m_parent; }

    Side side() const { return m_side; }
    // Row of value v on this axis's own range within the plot area.
    int calcPosValue(double v) const;

    // A column is shown, and reserves its band, only when both are set.
    bool visible = true;
    bool labelsVisible = true;
    bool isShown() const { return visible && labelsVisible; }

    int offset = 0;           // px, outward from the band's inner edge
    double offsetPercent = 0; // when > 0: offset is this % of the plot width
    int labelBand = 50;       // px; 0: as wide as the widest label
    QFont labelFont;
    QColor labelColor = Qt::white;
    // Horizontal placement of a label against its column position; empty is
    // the chart's default: left columns end there, right columns begin there.
    Qt::Alignment labelAlignment = {};
    bool grid = false;
    QColor gridColor = QColor(128, 128, 128, 155);
    double minLabelStep = 0; // smallest label step in axis units (0: none)
    DrawLabelHandler OnDrawLabel;

private:
    void assignRange(double min, double max);
    LevelChart *m_chart;
    ChartAxis *m_parent;
    Side m_side;
    double m_min = 0;
    double m_max = 0;
};

class ChartSeries {
public:
    ChartSeries(LevelChart *chart, const ChartAxis *vertAxis);
    // Pixel row of level v on the series' vertical axis: Bottom -
    // round((v - min) * (Bottom - Top) / (max - min)), halves to even; an empty
    // range maps to (Top + Bottom) div 2. Not clamped to the plot area; rows
    // very far outside are bounded (kRowLimit).
    int CalcYPosValue(double v) const;
    bool active = true;
    void Repaint();

private:
    LevelChart *m_chart;
    const ChartAxis *m_axis;
};

// One label as the chart draws it.
struct ChartLabel {
    double value = 0;
    int row = 0;
    QString text;
    int width = 0;
    bool covered = false; // under a text keepLabelsClearOf names: not drawn, its grid line is
};

// One shown label column with its labels.
struct ChartColumn {
    ChartAxis *axis = nullptr;
    int x = 0;    // column position
    int band = 0; // reserved width
    std::vector<ChartLabel> labels;
};

// Everything one paint needs: the layout and the label columns.
struct ChartFrame {
    Layout layout;
    // Left columns outermost first, then right columns outermost first.
    std::vector<ChartColumn> columns;
    const ChartColumn *column(const ChartAxis &axis) const;
};

class LevelChart : public QWidget {
    Q_OBJECT
public:
    explicit LevelChart(QWidget *parent = nullptr);
    ~LevelChart() override;

    ChartAxis LeftAxis;
    ChartAxis RightAxis;
    ChartAxis BottomAxis;
    ChartSeries Series1; // on the right axis
    ChartSeries Series2; // on the left axis
    ChartSeries Series3; // inactive

    QString title;
    QFont titleFont;
    QColor titleColor = Qt::black;
    QColor backgroundColor = Qt::black;
    int marginLeft = 120, marginRight = 120, marginTop = 10, marginBottom = 20;

    // The plot area and the whole chart area, in the chart's pixel coordinates,
    // as of the current size and settings.
    QRect ChartRect() const;
    QRect ChartBounds() const;

    // Runs at the end of every paint, with the painter reset to a black
    // one-pixel solid pen, a solid white brush and the default font "Arial"
    // (its installed face, chartfonts.h);
    // texts are placed by their top-left corner (see ChartCanvas).
    std::function<void(QPainter &painter)> OnAfterDraw;
    // The boxes of texts the after-paint hook draws on `device` that no axis
    // label may stand under (the side captions); a label meeting one is left
    // out of the paint, and the columns keep their places.
    std::function<std::vector<QRect>(const QPaintDevice &device)> keepLabelsClearOf;

    // A repaint request.
    void Repaint();

    // Lays out the chart and gathers every label, calling the label hooks.
    ChartFrame computeFrame() const;
    // Where a label's text starts in its column: its top-left corner.
    static QPoint labelCorner(const ChartColumn &c, const ChartLabel &l, int fontHeight);

    // Paints the whole chart at the widget's size with `painter` (used by the
    // paint event; also paints into an image).
    void paintChart(QPainter &painter);

    // What the chart keeps between paints, for everything drawn on it: the
    // after-paint hook's canvas takes it too (ChartCanvas).
    LabelCache &labelCache() const { return m_labels; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ChartFrame computeFrame(bool allLabels) const;
    int titleHeight() const;
    // Plot rows only: they do not depend on the label columns.
    void plotRows(int &top, int &bottom) const;
    friend class ChartAxis;
    friend class ChartSeries;

    // Texts are measured on the device they are drawn on: the paint's
    // device during a paint, the widget otherwise.
    const QPaintDevice *measuringDevice() const;
    const QPaintDevice *m_paintDevice = nullptr;

    // Fonts, laid-out texts and label pictures, kept between paints.
    mutable LabelCache m_labels;
    const LabelCache::Font &fontInfo(const QFont &font) const;
    const LabelCache::Text &laidOut(const LabelCache::Font &font, const QString &text) const;

    // The label paint, in its steps: each label placed, whether pictures
    // draw the same pixels on this painter, which labels share their pixels
    // with something else (those are drawn), and a label copied as a picture.
    struct PlacedLabel;
    void paintLabels(QPainter &painter, const ChartFrame &frame);
    std::vector<PlacedLabel> placeLabels(const ChartFrame &frame) const;
    bool picturesDrawAlike(const QPainter &painter) const;
    void markCrowded(std::vector<PlacedLabel> &placed, const ChartFrame &frame) const;
    void drawPicture(QPainter &painter, const PlacedLabel &label) const;
    // A picture pays off from its second use: the first paint, part of the
    // program's start, draws the texts.
    bool m_paintedOnce = false;

    // The frame of the paint in progress, so the after-paint hook's questions
    // (ChartRect, rows) are answered without laying out again.
    std::optional<ChartFrame> m_paintFrame;
};

} // namespace chart
