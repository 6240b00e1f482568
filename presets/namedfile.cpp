// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/namedfile.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>

namespace presets {

NamedPresetFile openNamedPresetFile(const QString &path) {
    NamedPresetFile named;
    ProfileFile::OpenError error;
    named.file = ProfileFile::open(QFile::encodeName(path).toStdString(), error);
    if (error.notRegular)
        named.problem = QFileInfo(path).isDir() ? QStringLiteral("is a directory")
                                                : QStringLiteral("not a regular file");
    else if (error)
        named.problem = QString::fromLocal8Bit(std::strerror(error.code));
    return named;
}

QString quoted(const QString &text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n')
            out += QLatin1String("\\n");
        else if (u == u'\r')
            out += QLatin1String("\\r");
        else if (u == u'\t')
            out += QLatin1String("\\t");
        else if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            out += QStringLiteral("\\x%1").arg(unsigned(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

QString printableText(const QString &text) {
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            c = QChar(QChar::ReplacementCharacter);
    }
    return out;
}

QString problemLine(const QString &path, const QString &problem) {
    return quoted(path) + QStringLiteral(": ") + problem;
}

namespace {
int limitMiB() {
    return int(ProfileFile::kMaxFileMiB);
}
} // namespace

QString missingPresetLine(const QString &name, const QString &path, const ProfileFile &file) {
    if (file.truncated())
        return QStringLiteral("no preset %1 in the first %2 MiB of %3; reading stops there, and "
                              "a preset past it is not read")
            .arg(quoted(name))
            .arg(limitMiB())
            .arg(quoted(path));
    return QStringLiteral("no preset %1 in %2").arg(quoted(name), quoted(path));
}

QString cutLine(const QString &path, const ProfileFile &file) {
    if (!file.truncated())
        return {};
    return QStringLiteral("%1 is longer than %2 MiB; only its first %2 MiB are read, up to the "
                          "last whole line")
        .arg(quoted(path))
        .arg(limitMiB());
}

QString notTextLine(const QString &path, const ProfileFile &file) {
    QString why;
    switch (file.textFault()) {
    case profile::TextFault::None:
        return {};
    case profile::TextFault::NulBytes:
        why = QStringLiteral("NUL bytes");
        break;
    case profile::TextFault::ControlCharacters:
        why = QStringLiteral("control characters");
        break;
    }
    return problemLine(path,
                       QStringLiteral("not a text file (%1); its presets may be garbage").arg(why));
}

} // namespace presets
