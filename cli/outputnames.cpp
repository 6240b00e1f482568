#include "cli/outputnames.h"

#include "cli/commandline.h"

namespace cli {

QString kindName(MicKind kind) {
    switch (kind) {
    case MicKind::Analog:
        return QStringLiteral("analog");
    case MicKind::Digital:
        return QStringLiteral("digital");
    case MicKind::None:
        break;
    }
    return QStringLiteral("none");
}

QString fieldKey(Field field) {
    return QString::fromLatin1(levelFieldOption(field).option)
        .replace(QLatin1Char('-'), QLatin1Char('_'));
}

} // namespace cli
