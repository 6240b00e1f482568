// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a font's pixels depend on besides the font: the resolution that turns
// points into pixels and the pixel ratio glyphs are rasterised at. Every
// cache of text measures or pictures keys on it.
#include <QPaintDevice>
#include <QtGlobal>

namespace chart {

struct DeviceMetrics {
    int dpiX = 0;
    int dpiY = 0;
    qreal ratio = 1;
    bool operator==(const DeviceMetrics &) const = default;

    // A null device (a painter not begun) measures as nothing in particular.
    static DeviceMetrics of(const QPaintDevice *device) {
        if (!device)
            return {};
        return {device->logicalDpiX(), device->logicalDpiY(), device->devicePixelRatio()};
    }
};

} // namespace chart
