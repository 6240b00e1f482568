// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/optionsuggest.h"

#include "calc/editdistance.h"

#include <algorithm>
#include <vector>

namespace cli {

namespace {

constexpr qsizetype kMostSuggestions = 3;

// Data-sheet words for an option's quantity that neither spelling nor a part
// of a name leads to: "dBA" is the A-weighted self-noise, given in dBSPL.
struct Alias {
    const char *name;
    const char *option;
};
constexpr Alias kAliases[] = {
    {"noise-dba", "noise-dbspl"}, {"self-noise", "noise-dbspl"}, {"noise-spl", "noise-dbspl"},
    {"max-level", "max-spl"},     {"spl-max", "max-spl"},        {"aop", "max-spl"},
};

QString normalised(QString name) {
    while (name.startsWith(QLatin1Char('-')))
        name.remove(0, 1);
    return name.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
}

// How many parts `option` has besides those of `name`, when every part of
// `name` stands in it whole, in any order ("max-gain" in "preamp-max-gain": 1;
// "preamp-gain" in "preamp-min-gain": 1; but not "gai" in it); -1 when not.
qsizetype partsBesides(const QString &name, const QString &option) {
    const QStringList parts = name.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    QStringList rest = option.split(QLatin1Char('-'));
    if (parts.isEmpty() || name.size() < 3 || parts.size() >= rest.size())
        return -1;
    for (const QString &part : parts)
        if (!rest.removeOne(part))
            return -1;
    return rest.size();
}

} // namespace

qsizetype editDistance(const QString &a, const QString &b) {
    const auto view = [](const QString &s) {
        return std::u16string_view(reinterpret_cast<const char16_t *>(s.utf16()), size_t(s.size()));
    };
    return qsizetype(calc::editDistance(view(a), view(b)));
}

namespace {

// The names among `known` that `unknown` stands for; see suggestOptions().
// `refinements` keeps every name that holds all its parts, fewest parts
// besides first, not only the fewest.
QStringList suggestNames(const QString &unknown, const QStringList &known, bool refinements) {
    const QString name = normalised(unknown);
    if (name.isEmpty() || name.size() > 64)
        return {};
    // Only "_" or letter case kept it from matching.
    if (known.contains(name))
        return {name};
    QStringList found;
    for (const Alias &a : kAliases)
        if (name == QLatin1String(a.name) && known.contains(QLatin1String(a.option)))
            found << QLatin1String(a.option);
    if (found.isEmpty()) {
        // The names that add least to it: "ein" is "preamp-ein" sooner than
        // "preamp-ein-source".
        std::vector<std::pair<qsizetype, QString>> holding;
        for (const QString &option : known)
            if (const qsizetype besides = partsBesides(name, option); besides >= 0)
                holding.emplace_back(besides, option);
        std::stable_sort(holding.begin(), holding.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &[besides, option] : holding)
            if (refinements || besides == holding.front().first)
                found << option;
    }
    if (found.isEmpty()) {
        // Near enough that the rest of the name still says which: at most two
        // edits, and fewer than half the letters.
        const qsizetype limit = std::min<qsizetype>(2, (name.size() - 1) / 2);
        qsizetype best = limit + 1;
        for (const QString &option : known) {
            const qsizetype d = editDistance(name, option);
            if (d > limit)
                continue;
            if (d < best) {
                best = d;
                found.clear();
            }
            if (d == best)
                found << option;
        }
    }
    return found.mid(0, kMostSuggestions);
}

QString dashedName(QString name) {
    return name.replace(QLatin1Char('_'), QLatin1Char('-'));
}

} // namespace

QStringList suggestOptions(const QString &unknown, const QStringList &known) {
    return suggestNames(unknown, known, false);
}

QStringList suggestColumns(const QString &unknown, const QStringList &known) {
    QStringList dashed;
    for (const QString &k : known)
        dashed << dashedName(k);
    QStringList found = suggestNames(unknown, dashed, true);
    for (QString &f : found)
        f = known[dashed.indexOf(f)];
    return found;
}

QString suggestionText(const QStringList &suggestions, const char *dashes) {
    if (suggestions.isEmpty())
        return {};
    QStringList quotedNames;
    for (const QString &s : suggestions)
        quotedNames << QStringLiteral("'%1%2'").arg(QLatin1String(dashes), s);
    const QString last = quotedNames.takeLast();
    return QStringLiteral("; did you mean %1?")
        .arg(quotedNames.isEmpty()
                 ? last
                 : quotedNames.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last);
}

} // namespace cli
