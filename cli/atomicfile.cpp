#include "cli/atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <sys/stat.h>

namespace {

// What lies at `path` already, symbolic links followed.
enum class Target { None, Regular, Device, Other };

Target targetAt(const QString &path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return Target::None;
    if (S_ISREG(st.st_mode))
        return Target::Regular;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return Target::Device;
    return Target::Other;
}

// A device has no half-written state to hide, and renaming a file over it
// would replace the device: it is written in place.
QString writeDevice(const QString &path,
                    const std::function<bool(QIODevice &out, QString &error)> &write) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    QString error;
    if (!write(file, error))
        return error.isEmpty() ? file.errorString() : error;
    return {};
}

} // namespace

QString writeFileAtomically(const QString &path,
                            const std::function<bool(QIODevice &out, QString &error)> &write) {
    switch (targetAt(path)) {
    case Target::Device:
        return writeDevice(path, write);
    case Target::Other:
        // A FIFO would block until someone reads it; a directory cannot be
        // replaced by a file.
        return QFileInfo(path).isDir() ? QStringLiteral("is a directory")
                                       : QStringLiteral("not a regular file");
    case Target::None:
    case Target::Regular:
        break;
    }
    QSaveFile file(path);
    // Writing straight into the target where no temporary file can be made
    // beside it would break the promise; such a target is an error instead.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    QString error;
    if (!write(file, error)) {
        file.cancelWriting();
        return error.isEmpty() ? file.errorString() : error;
    }
    // A write that fails only when the buffer goes out (a full disk) is not
    // seen by commit(): it would rename a cut file into place.
    if (!file.flush()) {
        error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}
