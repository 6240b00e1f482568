#include "cli/atomicfile.h"

#include <QSaveFile>

QString writeFileAtomically(const QString &path,
                            const std::function<bool(QIODevice &out, QString &error)> &write) {
    QSaveFile file(path);
    // Writing straight into the target where no temporary file can be made
    // beside it would break the promise; such a target is an error instead.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    QString error;
    if (!write(file, error)) {
        file.cancelWriting();
        return error.isEmpty() ? QStringLiteral("the content could not be written") : error;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}
