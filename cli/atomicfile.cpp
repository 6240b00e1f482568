// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/atomicfile.h"

#include "presets/namedfile.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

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

// Why the safe write could not start. Where the file itself may be written
// but its directory takes no new file, the temporary file beside it is what
// failed, and the system's "Permission denied" would point at the file.
QString openProblem(const QString &path, const QSaveFile &file) {
    const QFileInfo info(path);
    const QByteArray dir = QFile::encodeName(info.path());
    const bool fileWritable =
        !info.exists() || ::access(QFile::encodeName(path).constData(), W_OK) == 0;
    if (fileWritable && ::access(dir.constData(), W_OK | X_OK) != 0 &&
        (errno == EACCES || errno == EPERM))
        return QStringLiteral("the directory %1 does not allow a new file to be made there, "
                              "which the safe write needs: a temporary file beside it, renamed "
                              "into place")
            .arg(presets::quoted(info.path()));
    return file.errorString();
}

} // namespace

bool isDevice(const QString &path) {
    return targetAt(path) == Target::Device;
}

bool isTerminal(const QString &path) {
    if (!isDevice(path))
        return false;
    // Only an open descriptor tells: /dev/stdout is whatever standard output
    // is. Not blocking and not becoming the controlling terminal.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false; // the write says why
    const bool terminal = ::isatty(fd) == 1;
    ::close(fd);
    return terminal;
}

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
        return openProblem(path, file);
    QString error;
    if (!write(file, error)) {
        // Cancelling puts its own words in place of the device's reason.
        if (error.isEmpty())
            error = file.errorString();
        file.cancelWriting();
        return error;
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

QString writeFileAtomically(const QString &path, const QByteArray &bytes) {
    return writeFileAtomically(
        path, [&bytes](QIODevice &out, QString &error) { return writeAll(out, bytes, error); });
}

bool writeAll(QIODevice &out, const QByteArray &bytes, QString &error) {
    qint64 done = 0;
    while (done < bytes.size()) {
        errno = 0;
        const qint64 n = out.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            const int code = errno;
            const auto *file = qobject_cast<QFileDevice *>(&out);
            error = (file && file->error() == QFileDevice::NoError && code != 0)
                        ? QString::fromLocal8Bit(std::strerror(code))
                        : out.errorString();
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace cli
