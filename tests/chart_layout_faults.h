// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What makes a chart picture unreadable at a size, found with the chart's own
// layout: labels of any two columns, or a label and a side caption, whose
// boxes meet; a column that repeats a label text; the two side captions
// crossing; an overlay caption that reaches out of the plot area into the
// label columns, or the two marker texts of one row running into each other;
// the overlay texts of the start-up values meeting. Whether a caption stays
// in the plot area is measured at its widest (levels of five characters).
#include "budgetchart/budgetchart.h"
#include "calc/levelbudget.h"
#include "chart/chartfonts.h"
#include "chart/levelchart.h"
#include "chart/overlays.h"

#include <QFontMetrics>
#include <QImage>
#include <QSet>
#include <QStringList>

inline QStringList chartLayoutFaults(const QSize &size, bool digital) {
    calc::LevelBudget budget;
    budget.start();
    if (digital)
        budget.checkKind(calc::MicKind::Digital);
    chart::LevelChart chart;
    chart.resize(size);
    budgetchart::showBudget(chart, budget);
    // Texts measured as the picture draws them: on an image.
    const QImage device(1, 1, QImage::Format_RGB32);
    const chart::ChartFrame frame = chart.computeFrame();
    QStringList faults;

    struct Box {
        QString what;
        QRect rect;
    };
    std::vector<Box> boxes;
    std::vector<Box> leftLabels;
    for (const chart::ChartColumn &c : frame.columns) {
        const QFontMetrics fm(c.axis->labelFont, &device);
        QSet<QString> texts;
        for (const chart::ChartLabel &l : c.labels) {
            if (texts.contains(l.text))
                faults << QStringLiteral("repeated label '%1'").arg(l.text);
            texts.insert(l.text);
            const bool left = c.axis->side() == chart::ChartAxis::Side::Left;
            const int x = left ? c.x - l.width : c.x;
            const Box box{l.text, QRect(x, l.row - fm.height() / 2, l.width, fm.height())};
            boxes.push_back(box);
            if (left)
                leftLabels.push_back(box);
        }
    }
    auto meet = [&faults](const std::vector<Box> &a, const std::vector<Box> &b) {
        for (const Box &x : a)
            for (const Box &y : b)
                if (&x != &y && x.rect.intersects(y.rect))
                    faults << QStringLiteral("'%1' meets '%2'").arg(x.what, y.what);
    };
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j)
            if (boxes[i].rect.intersects(boxes[j].rect))
                faults << QStringLiteral("'%1' meets '%2'").arg(boxes[i].what, boxes[j].what);

    QFont captionFont = chart::installedFont(QStringLiteral("Arial"));
    auto width = [&](const QString &text, const chart::overlays::FontSpec &look) {
        QFont f = captionFont;
        f.setPointSize(look.pointSize);
        f.setBold(look.bold);
        return QFontMetrics(f, &device).horizontalAdvance(text);
    };
    auto boxOf = [&](const chart::overlays::Text &t) {
        QFont f = captionFont;
        f.setPointSize(t.font.pointSize);
        f.setBold(t.font.bold);
        return QRect(t.pos, QSize(width(t.text, t.font), QFontMetrics(f, &device).height()));
    };

    chart::overlays::Input in = budgetchart::overlayInput(budget, chart);
    const chart::overlays::SideCaptions sides = chart::overlays::sideCaptions(in, width);
    const QRect acoustic = boxOf(sides.acoustic);
    const QRect electric = boxOf(sides.electric);
    if (acoustic.right() >= electric.left())
        faults << QStringLiteral("side captions cross");
    // The right-hand labels move with the sensitivity, and one just below the
    // plot's top meets the right caption at any size; the left ones stand still.
    const std::vector<Box> captions = {{sides.acoustic.text, acoustic},
                                       {sides.electric.text, electric}};
    meet(captions, leftLabels);

    // The overlay texts of the start-up values, where they stand.
    const chart::overlays::ReferenceLines refs = chart::overlays::referenceLines(in);
    const chart::overlays::SourceMarkers markers = chart::overlays::sourceMarkers(in, width);
    std::vector<Box> texts = captions;
    for (const chart::overlays::Text &t :
         {refs.label94, markers.sourceText, markers.outputText,
          chart::overlays::maxLevelZone(in).caption, chart::overlays::noiseZone(in).caption})
        texts.push_back({t.text, boxOf(t)});
    const chart::overlays::Zone clipping = chart::overlays::clippingZone(in);
    if (clipping.drawn)
        texts.push_back({clipping.caption.text, boxOf(clipping.caption)});
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j)
            if (texts[i].rect.intersects(texts[j].rect))
                faults << QStringLiteral("'%1' meets '%2'").arg(texts[i].what, texts[j].what);

    // The widest levels the captions and markers show: a maximum level of
    // four digits, the others with a sign besides.
    in.maxLevel = 8888;
    in.noiseLevel = in.sourceLevel = in.micOutLevel = -8888;
    in.digital = true;
    const QRect &plot = in.chartRect;
    auto inPlot = [&](const chart::overlays::Text &t) {
        const QRect b = boxOf(t);
        if (b.left() < plot.left() || b.left() + b.width() > plot.right())
            faults << QStringLiteral("'%1' leaves the plot area").arg(t.text);
    };
    const chart::overlays::Text maxCaption = chart::overlays::maxLevelZone(in).caption;
    inPlot(maxCaption);
    inPlot(chart::overlays::noiseZone(in).caption);
    inPlot(chart::overlays::referenceLines(in).label94);
    // The clipping zone needs the maximum above full scale; its caption stands
    // a few rows from the maximum's, so the two keep to their own columns.
    in.maxLevel = 0;
    in.leftRow = [](double) { return 50; };
    in.rightRow = [](double v) { return v == 0 ? 100 : 0; };
    const chart::overlays::Text clippingCaption = chart::overlays::clippingZone(in).caption;
    if (digital) {
        inPlot(clippingCaption);
        if (boxOf(maxCaption).right() >= clippingCaption.pos.x())
            faults
                << QStringLiteral("'%1' runs into '%2'").arg(maxCaption.text, clippingCaption.text);
    }
    const chart::overlays::SourceMarkers m = chart::overlays::sourceMarkers(in, width);
    if (boxOf(m.sourceText).right() + 4 > boxOf(m.outputText).left())
        faults << QStringLiteral("the marker texts meet");
    return faults;
}
