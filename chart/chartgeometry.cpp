// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/chartgeometry.h"

#include <algorithm>
#include <cmath>

namespace chart {

int valueToRow(double v, double min, double max, int top, int bottom) {
    if (max == min)
        return (top + bottom) / 2;
    double r = std::nearbyint((v - min) * (static_cast<double>(bottom - top) / (max - min)));
    if (std::isnan(r))
        r = -kRowLimit;
    r = std::clamp(r, -static_cast<double>(kRowLimit), static_cast<double>(kRowLimit));
    return bottom - static_cast<int>(r);
}

double labelStep(double min, double max, int pixelHeight, int labelHeight, double minStep) {
    const double span = std::fabs(max - min);
    if (!std::isfinite(span) || !(span > 0) || pixelHeight <= 0)
        return 0;
    // One pixel more than the label height, so that rounding the rows can
    // never bring two labels closer than their height.
    const double needPx = std::max(labelHeight, 0) + 1;
    double raw = needPx * span / pixelHeight;
    if (std::isfinite(minStep) && minStep > raw)
        raw = minStep;
    if (!std::isfinite(raw) || !(raw > 0))
        return 0;
    const double decade = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0, 20.0}) {
        const double step = m * decade;
        if (step >= raw)
            return std::isfinite(step) ? step : 0;
    }
    return 0;
}

std::vector<double> labelTicks(double min, double max, double step) {
    std::vector<double> ticks;
    if (!std::isfinite(min) || !std::isfinite(max))
        return ticks;
    if (min == max) {
        ticks.push_back(min);
        return ticks;
    }
    if (!(step > 0) || !std::isfinite(step))
        return ticks;
    const double lo = std::min(min, max);
    const double hi = std::max(min, max);
    // A little slack, so that 0.3 / 0.1 = 2.9999999999999996 still counts as 3.
    const double first = std::ceil(lo / step - 1e-9);
    const double last = std::floor(hi / step + 1e-9);
    if (!std::isfinite(first) || !std::isfinite(last) || last < first)
        return ticks;
    const double count = std::min(last - first + 1, static_cast<double>(kMaxTicks));
    ticks.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        ticks.push_back((first + i) * step);
    return ticks;
}

namespace {
// Bounds every layout input, so no size or band can overflow the sums.
constexpr int kMaxExtent = 1 << 20;
} // namespace

Layout layoutChart(const LayoutInput &in) {
    auto bounded = [](int v) { return std::clamp(v, 0, kMaxExtent); };

    Layout out;
    const int width = bounded(in.size.width());
    const int height = bounded(in.size.height());
    out.bounds.setCoords(0, 0, width, height);

    const int title = bounded(in.titleHeight);
    const int top = bounded(in.margins.top()) + title + (title > 0 ? kTitleGap : 0);
    const int bottom = std::max(top, height - bounded(in.margins.bottom()));

    std::vector<int> leftInner;
    int left = bounded(in.margins.left());
    for (const ColumnSpec &c : in.left) {
        left += bounded(c.band);
        leftInner.push_back(left);
    }
    std::vector<int> rightInner;
    int right = width - bounded(in.margins.right());
    for (const ColumnSpec &c : in.right) {
        right -= bounded(c.band);
        rightInner.push_back(right);
    }
    // Too narrow a chart keeps a plot area of no width rather than an inverted one.
    right = std::max(right, left);
    out.plot.setCoords(left, top, right, bottom);

    const int plotWidth = right - left;
    auto offsetOf = [plotWidth](const ColumnSpec &c) {
        if (c.offsetPercent > 0 && std::isfinite(c.offsetPercent))
            return static_cast<int>(
                std::lround(std::min(c.offsetPercent, 100.0) * plotWidth / 100));
        return std::clamp(c.offset, -kMaxExtent, kMaxExtent);
    };
    // The outer columns' offsets can carry long labels past the chart's edge
    // at the design size; such a column moves in as far as its labels need,
    // but stops a gap short of its inner neighbour's labels and lets the rest
    // be clipped. Placed from the plot outward, so each knows its neighbour.
    out.leftX.assign(in.left.size(), 0);
    for (size_t i = in.left.size(); i-- > 0;) {
        const ColumnSpec &c = in.left[i];
        int stop = leftInner[i];
        if (i + 1 < in.left.size())
            stop = std::min(stop,
                            out.leftX[i + 1] - bounded(in.left[i + 1].labelWidth) - bounded(c.gap));
        out.leftX[i] = std::max(leftInner[i] - offsetOf(c), std::min(bounded(c.labelWidth), stop));
    }
    out.rightX.assign(in.right.size(), 0);
    for (size_t i = in.right.size(); i-- > 0;) {
        const ColumnSpec &c = in.right[i];
        int stop = rightInner[i];
        if (i + 1 < in.right.size())
            stop = std::max(stop, out.rightX[i + 1] + bounded(in.right[i + 1].labelWidth) +
                                      bounded(c.gap));
        out.rightX[i] =
            std::min(rightInner[i] + offsetOf(c), std::max(width - bounded(c.labelWidth), stop));
    }
    return out;
}

} // namespace chart
