#pragma once
// The level chart component: a black plot with a left and a right vertical
// axis, each with sub-axes (extra label columns sharing its height), a
// per-label text hook, a value-to-row mapping and an after-paint hook.
// It plots no data; its series exist only to map a level to a pixel row.
#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class LevelChart;

class ChartAxis {
public:
    enum class Side { Left, Right, Bottom };
    using DrawLabelHandler = std::function<void(ChartAxis &axis, QString &text)>;

    ChartAxis(LevelChart *chart, Side side);

    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    // Like the platform's axes these refuse an inverted range: a minimum above
    // the current maximum, or a maximum below the current minimum, throws
    // std::invalid_argument and leaves the axis unchanged.
    void setMinimum(double v);
    void setMaximum(double v);
    // Sets both at once (ordered), so no order of settings can be refused.
    void setMinMax(double min, double max);

    // Sub-axes of a main axis; setting a main axis's range carries it to them.
    std::vector<std::unique_ptr<ChartAxis>> SubAxes;
    ChartAxis &addSubAxis();

    Side side() const { return m_side; }
    bool visible = true;       // reserves a column at all
    bool labelsVisible = true; // draws (and reserves room for) its labels
    int offset = 0;            // px, outward from the band's inner edge
    double offsetPercent = 0;  // when > 0: offset is this % of the plot width
    int labelBand = 50;        // px; 0: as wide as the widest label
    QFont labelFont;
    QColor labelColor = Qt::white;
    bool grid = false;
    QColor gridColor = QColor(128, 128, 128, 155);
    double minLabelStep = 0;   // smallest label step in axis units (0: none)
    DrawLabelHandler OnDrawLabel;

private:
    void notifyChanged();
    LevelChart *m_chart;
    Side m_side;
    double m_min = 0;
    double m_max = 0;
};

class ChartSeries {
public:
    ChartSeries(LevelChart *chart, const ChartAxis *vertAxis);
    // Pixel row of level v on the series' vertical axis: Bottom -
    // round((v - min) * (Bottom - Top) / (max - min)), halves to even; an empty
    // range maps to (Top + Bottom) div 2. Not clamped.
    int CalcYPosValue(double v) const;
    bool active = true;
    void Repaint();

private:
    LevelChart *m_chart;
    const ChartAxis *m_axis;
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
    int marginLeft = 120, marginRight = 120, marginTop = 10, marginBottom = 20;

    // The plot area and the whole chart area, in the chart's pixel coordinates,
    // as of the current size and settings.
    QRect ChartRect() const;
    QRect ChartBounds() const;

    // Runs at the end of every paint, with the painter reset to a black
    // one-pixel solid pen, a solid white brush and the default font "Arial".
    std::function<void(QPainter &painter)> OnAfterDraw;

    // A repaint request.
    void Repaint();

protected:
    void paintEvent(QPaintEvent *event) override;
};
