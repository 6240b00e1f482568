// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/chartfonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <initializer_list>

namespace chart {

namespace {

struct Twins {
    const char *face;
    std::initializer_list<const char *> twins;
};

// Fontconfig's metric aliases (30-metric-aliases.conf), most preferred first.
// Courier's own twins come before the Courier New twins it falls back on.
const Twins kTwins[] = {
    {"Arial", {"Arimo", "Liberation Sans", "Albany", "Albany AMT"}},
    {"Courier New", {"Cousine", "Liberation Mono", "Cumberland", "Cumberland AMT"}},
    {"Courier",
     {"TeX Gyre Cursor", "Nimbus Mono PS", "Nimbus Mono", "Nimbus Mono L", "Courier New", "Cousine",
      "Liberation Mono", "Cumberland", "Cumberland AMT"}},
};

// Installed families by their lower-case names. QFontDatabase::hasFamily
// would first have fontconfig resolve each name as an alias.
const QSet<QString> &installedFamilies() {
    static const QSet<QString> families = [] {
        QSet<QString> set;
        for (const QString &name : QFontDatabase::families()) {
            // A family with several foundries is listed once per foundry: "Name [Foundry]".
            const qsizetype foundry = name.indexOf(QLatin1String(" ["));
            set.insert(name.left(foundry).toLower());
        }
        return set;
    }();
    return families;
}

bool isInstalled(const QString &family) {
    return installedFamilies().contains(family.toLower());
}

} // namespace

QString installedFace(const QString &family) {
    static QHash<QString, QString> resolved;
    const auto known = resolved.constFind(family);
    if (known != resolved.constEnd())
        return *known;
    QString face = family;
    if (!isInstalled(family)) {
        for (const Twins &t : kTwins) {
            if (family.compare(QLatin1String(t.face), Qt::CaseInsensitive) != 0)
                continue;
            for (const char *twin : t.twins) {
                if (isInstalled(QLatin1String(twin))) {
                    face = QLatin1String(twin);
                    break;
                }
            }
            break;
        }
    }
    resolved.insert(family, face);
    return face;
}

QFont installedFont(const QString &family, int pointSize) {
    return QFont(installedFace(family), pointSize);
}

} // namespace chart
