// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The faces the chart is designed in, as the installed faces that draw them.
//
// A face that is not installed (Arial, Courier New and Courier on a Linux
// desktop) sends Qt to fontconfig for a stand-in: a search of every installed
// font, made again for each new size and weight. For these three the stand-in
// is known: fontconfig's metric aliases name their metric twins, in an order
// of preference (Arimo before Liberation Sans, and so on). The chart asks for
// the first twin installed, which is the face fontconfig's search returns, so
// the pixels are the same. A face with no twin (Tahoma), or whose twins are
// all missing, is left to fontconfig.
#include <QFont>
#include <QString>

namespace chart {

// `family` where it is installed; otherwise its first installed metric twin;
// otherwise `family` itself.
QString installedFace(const QString &family);

// A font of installedFace(family); pointSize -1 keeps the default size.
QFont installedFont(const QString &family, int pointSize = -1);

} // namespace chart
