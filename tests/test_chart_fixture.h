// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared by the chart tests: a chart set up the way the main window sets it
// up (design, label texts, ranges), the overlays as its after-paint hook, and
// a pinned default locale.
#include "chart/chartcanvas.h"
#include "chart/chartdesign.h"
#include "chart/labeltexts.h"
#include "chart/levelchart.h"
#include "chart/overlays.h"
#include "locale_guard.h"

#include <QImage>
#include <QLocale>
#include <QPainter>

// What the overlays are drawn from, besides the chart's own geometry.
struct MicScene {
    bool digital = false;
    double sensitivity = -40; // dBu, or dBFS for a digital microphone
    double maxLevel = 130;
    double noiseLevel = -100;
    double sourceLevel = 74;
    double micOut() const { return sensitivity + sourceLevel - 94; }
};

class ChartRig {
public:
    explicit ChartRig(const MicScene &initial = {}, QSize size = QSize(980, 448)) : scene(initial) {
        chart.resize(size);
        chart::initLevelChart(chart, chart::standardLabels(chart));
        setScene(scene);
        chart.OnAfterDraw = [this](QPainter &p) {
            chart::ChartCanvas canvas(p, &chart.labelCache());
            chart::overlays::DrawAll(canvas, overlayInput());
        };
    }

    void setScene(const MicScene &s) {
        scene = s;
        const double top = s.sensitivity + 66;
        chart.RightAxis.setMinMax(top - 160, top);
        chart.RightAxis.labelsVisible = !s.digital;
        chart.RightAxis.SubAxes[0]->visible = !s.digital;
        chart.RightAxis.SubAxes[1]->visible = !s.digital;
        chart.RightAxis.SubAxes[2]->visible = s.digital;
    }

    chart::overlays::Input overlayInput() const {
        chart::overlays::Input in = chart::overlayGeometry(chart);
        in.digital = scene.digital;
        in.maxLevel = scene.maxLevel;
        in.noiseLevel = scene.noiseLevel;
        in.sourceLevel = scene.sourceLevel;
        in.micOutLevel = scene.micOut();
        return in;
    }

    QImage render(qreal dpr = 1) {
        QImage img(chart.size() * dpr, QImage::Format_RGB32);
        img.setDevicePixelRatio(dpr);
        img.fill(Qt::white);
        QPainter p(&img);
        chart.paintChart(p);
        return img;
    }

    MicScene scene;
    chart::LevelChart chart;
};
