// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/namedfile.h"

#include "calc/editdistance.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace presets {

// The path is encoded for the file system with QFile::encodeName. `problem` stays empty unless
// opening failed: a path that is not a regular file says whether it is a directory, and any other
// error gives the system's message for its code.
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

// Output is wrapped in single quotes. \n, \r and \t are escaped by name, and other C0 and C1
// controls become two hex digits, so U+0007 becomes \x07 and U+0085 becomes \x85.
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

// The same control range is replaced in place with U+FFFD, so the length does not change.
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

constexpr qsizetype kMostNames = 3;

// Both names are case-folded, then compared as UTF-16 code units.
qsizetype spellingDistance(const QString &a, const QString &b) {
    const auto view = [](const QString &s) {
        return std::u16string_view(reinterpret_cast<const char16_t *>(s.utf16()), size_t(s.size()));
    };
    const QString la = a.toCaseFolded(), lb = b.toCaseFolded();
    return qsizetype(calc::editDistance(view(la), view(lb)));
}

// "; did you mean 'Audio-Technica AT4040'?" for "AT4040": the names that hold
// every word given, in file order; else the nearest by spelling.
QString nearNames(const QString &name, const ProfileFile &file) {
    // Without any words, or past 256 characters, no suggestion is made.
    const QStringList words = name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty() || name.size() > 256)
        return {};
    std::vector<std::string> sections;
    file.readSections(sections);
    QStringList found;
    for (const std::string &section : sections) {
        const QString candidate = QString::fromStdString(section);
        // A section qualifies when it contains every word without regard to case. Repeats are
        // skipped, and at most three are kept in file order.
        if (std::all_of(
                words.begin(), words.end(),
                [&](const QString &w) { return candidate.contains(w, Qt::CaseInsensitive); }) &&
            !found.contains(candidate) && found.size() < kMostNames)
            found << candidate;
    }
    if (found.isEmpty()) {
        // Near enough that the rest still says which: two slips at most, and
        // one for each four letters.
        const QString given = words.join(QLatin1Char(' '));
        // "AT4040" has 6 letters, so the limit is 6/4 = 1 slip. "Rode NT1" has 8, giving 2. Three
        // letters give 0, so only a case-insensitive exact match qualifies. `best` starts one past
        // the limit, so nothing farther is ever kept.
        const qsizetype limit = std::min<qsizetype>(2, given.size() / 4);
        qsizetype best = limit + 1;
        for (const std::string &section : sections) {
            const QString candidate = QString::fromStdString(section);
            if (std::abs(candidate.size() - given.size()) > limit)
                continue; // the distance is at least the difference in length
            const qsizetype d = spellingDistance(given, candidate);
            // A nearer name clears the list; names at the same distance are added, up to three.
            if (d < best) {
                best = d;
                found.clear();
            }
            if (d == best && !found.contains(candidate) && found.size() < kMostNames)
                found << candidate;
        }
    }
    if (found.isEmpty())
        return {};
    QStringList quotedNames;
    for (const QString &f : found)
        quotedNames << quoted(f);
    // One name reads 'a', two read 'a' or 'b', and three read 'a', 'b' or 'c'.
    const QString last = quotedNames.takeLast();
    return QStringLiteral("; did you mean %1?")
        .arg(quotedNames.isEmpty()
                 ? last
                 : quotedNames.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last);
}
} // namespace

// A cut-short file also states the MiB limit, since the preset may lie past it. Both forms end
// with the suggestions, or with nothing when there are none.
QString missingPresetLine(const QString &name, const QString &path, const ProfileFile &file) {
    if (file.truncated())
        return QStringLiteral("no preset %1 in the first %2 MiB of %3; reading stops there, and "
                              "a preset past it is not read%4")
            .arg(quoted(name))
            .arg(limitMiB())
            .arg(quoted(path), nearNames(name, file));
    return QStringLiteral("no preset %1 in %2%3")
        .arg(quoted(name), quoted(path), nearNames(name, file));
}

// Empty when the file was read whole.
QString cutLine(const QString &path, const ProfileFile &file) {
    if (!file.truncated())
        return {};
    return QStringLiteral("%1 is longer than %2 MiB; only its first %2 MiB are read, up to the "
                          "last whole line")
        .arg(quoted(path))
        .arg(limitMiB());
}

// Empty for a text file; otherwise it names the fault that was found.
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
