// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The picture sizes at which the chart lays out with no text over another and
// no label twice, found with the chart's own layout (the tests measure them
// again): narrower, the overlay captions run out of the plot area or into each
// other; lower, the top labels meet the side captions; taller, the pressure
// labels repeat ("0.00003 Pa" at 2 and at 4 dBSPL). The widest side is a bound
// of the picture's memory.
#include <QSize>

namespace cli {

inline constexpr QSize kMinPictureSize{836, 122};
inline constexpr QSize kMaxPictureSize{16384, 1328};

// The device pixels of a PNG of `size` at `scale`, each side rounded to the
// nearest pixel.
inline QSize devicePixels(QSize size, double scale) {
    return {qRound(size.width() * scale), qRound(size.height() * scale)};
}

} // namespace cli
