// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/outputnames.h"

namespace cli {

QString kindName(calc::MicKind kind) {
    switch (kind) {
    case calc::MicKind::Analog:
        return QStringLiteral("analog");
    case calc::MicKind::Digital:
        return QStringLiteral("digital");
    case calc::MicKind::None:
        break;
    }
    return QStringLiteral("none");
}

QString fieldKey(calc::Field field) {
    return QLatin1String(calc::fieldDesign(field).key);
}

} // namespace cli
