// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/inputrange.h"

#include "calc/numfmt.h"

#include <cmath>
#include <limits>

namespace cli {

QString describe(const calc::InputRange &range) {
    auto number = [](double v) {
        return v == calc::kLinearInputLimit ? QStringLiteral("1e50") : calc::numfmt::general(v);
    };
    const QString span = number(range.low) + QStringLiteral(" to ") + number(range.high);
    return range.zero ? QStringLiteral("0, or ") + span : span;
}

std::optional<double> beyondDouble(const QString &text) {
    const calc::numfmt::Reading r = calc::numfmt::read(text, calc::numfmt::Source::Argument);
    if (!r.number || r.beyond == calc::numfmt::Beyond::None)
        return std::nullopt;
    if (r.beyond == calc::numfmt::Beyond::TooLarge)
        return r.value;
    // Too small: the smallest double of its sign, so that the range says why.
    const double smallest = std::numeric_limits<double>::denorm_min();
    return std::signbit(r.value) ? -smallest : smallest;
}

} // namespace cli
