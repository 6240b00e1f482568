// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/output.h"

#include "presets/namedfile.h"

#include <QByteArray>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace cli {

namespace {

bool g_outputFailed = false;
bool g_outputClosed = false;

bool outputWritten(bool ok) {
    if (!ok && !g_outputFailed) {
        g_outputFailed = true;
        reportError(QStringLiteral("cannot write the output: %1")
                        .arg(g_outputClosed ? QStringLiteral("standard output is closed")
                                            : QString::fromLocal8Bit(std::strerror(errno))));
    }
    return !g_outputFailed;
}

} // namespace

bool writeOutput(const QString &text) {
    return writeOutputBytes(text.toUtf8());
}

void holdClosedOutput() {
    if (::fcntl(STDOUT_FILENO, F_GETFD) != -1 || errno != EBADF)
        return;
    g_outputClosed = true;
    // The lowest free descriptor is the one a later open would take.
    const int fd = ::open("/dev/null", O_WRONLY);
    if (fd > STDOUT_FILENO)
        ::close(fd);
}

bool writeOutputBytes(const QByteArray &bytes) {
    if (g_outputFailed)
        return false;
    if (g_outputClosed)
        return bytes.isEmpty() || outputWritten(false);
    return outputWritten(std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) ==
                         size_t(bytes.size()));
}

bool outputIsTerminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

bool finishOutput() {
    if (g_outputFailed)
        return false;
    if (g_outputClosed)
        return true; // nothing was written, or its write failed already
    return outputWritten(std::fflush(stdout) == 0);
}

void reportError(const QString &message) {
    const QByteArray line =
        (QStringLiteral("decibrix: ") + presets::printableText(message) + QLatin1Char('\n'))
            .toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace cli
