// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing a file so that a reader sees the old file or the whole new one,
// never half of it: the content goes to a temporary file beside the target,
// which is renamed into place only once everything was written.
#include <QString>
#include <functional>

class QIODevice;

namespace cli {

// Whether `path` is a character or block device (/dev/null), links followed.
bool isDevice(const QString &path);
// Whether writing `path` would write to a terminal (/dev/tty, or /dev/stdout
// when standard output is one).
bool isTerminal(const QString &path);

// Writes `path` through `write`, which fills the device and returns true, or
// sets `error` and returns false. Returns an empty string on success, else a
// one-line reason ("No space left on device"); then no temporary file is
// left behind and an existing file at `path` is untouched. A device at `path`
// (/dev/full, say) is written in place; a FIFO or a directory is refused.
QString writeFileAtomically(const QString &path,
                            const std::function<bool(QIODevice &out, QString &error)> &write);
// The same for bytes in memory.
QString writeFileAtomically(const QString &path, const QByteArray &bytes);

// Writes all of `bytes` to `out`, going on after a short write: the system
// says why a write stops (a full disk) only on the write that gets nowhere.
// False with that reason in `error` when it fails.
bool writeAll(QIODevice &out, const QByteArray &bytes, QString &error);

} // namespace cli
