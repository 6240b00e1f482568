// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How far apart two names are, for telling a user what a mistyped name most
// likely meant: the edits (a letter added, dropped or changed, or two
// neighbours swapped) that turn one into the other. `same` says which letters
// count as one (letter case, for names that ignore it).
#include <QVarLengthArray>
#include <algorithm>
#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>

namespace calc {

template <typename Char, typename Same = std::equal_to<>>
std::size_t editDistance(std::basic_string_view<Char> a, std::basic_string_view<Char> b,
                         Same same = {}) {
    // Three rows of the table: the swap looks two rows back. Names are short,
    // so the rows stay on the stack.
    using Row = QVarLengthArray<std::size_t, 72>;
    const auto width = qsizetype(b.size() + 1);
    Row twoBack(width), above(width), row(width);
    for (std::size_t j = 0; j <= b.size(); ++j)
        above[qsizetype(j)] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const auto at = qsizetype(j);
            const std::size_t change = same(a[i - 1], b[j - 1]) ? 0 : 1;
            row[at] = std::min({above[at] + 1, row[at - 1] + 1, above[at - 1] + change});
            if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1]))
                row[at] = std::min(row[at], twoBack[at - 2] + 1);
        }
        std::swap(twoBack, above);
        std::swap(above, row);
    }
    return above[qsizetype(b.size())];
}

} // namespace calc
