#pragma once
// The level chart component: a black plot with a left and a right vertical
// axis, each with sub-axes (extra label columns sharing its height), a
// per-label text hook, a value-to-row mapping and an after-paint hook.
// It plots no data; its series exist only to map a level to a pixel row.
//
// Rectangles it hands out hold edges (built with QRect::setCoords): right()
// and bottom() are the right and bottom edges, not the last pixel inside.
#include "chart/chartgeometry.h"
#include "chart/devicemetrics.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QStaticText>
#include <QString>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class LevelChart;

class ChartAxis {
public:
    enum class Side { Left, Right, Bottom };
    using DrawLabelHandler = std::function<void(ChartAxis &axis, QString &text)>;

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
    // very far outside are bounded (chartgeo::kRowLimit).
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
    chartgeo::Layout layout;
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

    // A repaint request.
    void Repaint();

    // Lays out the chart and gathers every label, calling the label hooks.
    ChartFrame computeFrame() const;

    // Paints the whole chart at the widget's size with `painter` (used by the
    // paint event; also paints into an image).
    void paintChart(QPainter &painter);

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

    // Resolving a font for the screen costs more than laying out its text,
    // so each font is resolved once per device resolution.
    struct FontInfo {
        QFont font;
        DeviceMetrics device;
        QFont deviceFont; // `font` resolved for the device
        QFontMetrics fm;
        QString key; // font and device
    };
    // References stay valid only until the next call. A paint asks for a few
    // fonts many times: they are compared, not keyed by QFont::key() (whose
    // text costs more than the look-up).
    const FontInfo &fontInfo(const QFont &font) const;
    mutable std::deque<FontInfo> m_fontCache;

    // Label texts keep their glyph layout between paints: shaping the same
    // eighty labels again on every paint would cost most of the paint.
    struct LaidOutText {
        QStaticText text;
        int width = 0;
        // Where the glyphs may leave ink, with a margin, from the text's
        // top-left corner; measured when first asked for (inkOf).
        mutable std::optional<QRect> ink;
    };
    // References stay valid only until the next call.
    const LaidOutText &laidOut(const FontInfo &font, const QString &text) const;
    // Texts by FontInfo::key, so a text is laid out per font and device.
    mutable QHash<QString, QHash<QString, LaidOutText>> m_textCache;
    mutable qsizetype m_textCount = 0;

    QRect inkOf(const FontInfo &font, const QString &text, const LaidOutText &laidOut) const;

    void paintLabels(QPainter &painter, const ChartFrame &frame);
    // Blending the glyphs of eighty labels is most of a paint. A label whose
    // ink box shows nothing but the background is drawn as a copy of its
    // picture on that background, made once: the same device pixels.
    struct PictureKey {
        QString font; // FontInfo::key: the font and the device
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
    mutable QHash<PictureKey, QImage> m_pictures;
    mutable qsizetype m_pictureBytes = 0;
    // A picture pays off from its second use: the first paint, part of the
    // program's start, draws the texts.
    bool m_paintedOnce = false;

    // The frame of the paint in progress, so the after-paint hook's questions
    // (ChartRect, rows) are answered without laying out again.
    std::optional<ChartFrame> m_paintFrame;
};
