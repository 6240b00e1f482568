#pragma once
// Writing a file so that a reader sees the old file or the whole new one,
// never half of it: the content goes to a temporary file beside the target,
// which is renamed into place only once everything was written.
#include <QString>
#include <functional>

class QIODevice;

// Writes `path` through `write`, which fills the device and returns true, or
// sets `error` and returns false. Returns an empty string on success, else a
// one-line reason ("No space left on device"); then no temporary file is
// left behind and an existing file at `path` is untouched. A device at `path`
// (/dev/full, say) is written in place; a FIFO or a directory is refused.
QString writeFileAtomically(const QString &path,
                            const std::function<bool(QIODevice &out, QString &error)> &write);
