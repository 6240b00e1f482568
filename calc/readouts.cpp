// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/readouts.h"

#include "calc/numfmt.h"

#include <algorithm>
#include <cmath>

namespace calc {

using numfmt::fixed;

// The unit is chosen from the unrounded voltage, and the number is rounded only after scaling. For
// example, 0.0123456 V becomes 12.3456 mV and is shown as "12.346 mV". A NaN fails both thresholds
// in scaledVoltage, so it reads "0.000 V".
QString FormatVoltage(double v) {
    const conv::ScaledVoltage shown = conv::scaledVoltage(v);
    return fixed(shown.number, 3) + QLatin1Char(' ') + QLatin1String(shown.unit);
}

QString BuildStatusLine(const ProgramState &s, MicKind kind) {
    const QString voltage = FormatVoltage(s.MicParams.MicOut_V);
    if (kind == MicKind::None)
        return {};
    const TMicParams &m = s.MicParams;
    const bool analog = kind == MicKind::Analog;
    const QString open = QStringLiteral("<FONT color=\"#FFFF80\">");
    const QString close = QStringLiteral("</FONT>");
    QString line;
    // Each value is wrapped in the open/close font pair, so only the figures are tinted and the
    // labels keep the label's own colour.
    line += QStringLiteral("<P align=\"center\">[Dyn : ") + open;
    line += fixed(m.MicDynamic_dB, 0) + QStringLiteral(" dB");
    line += close + QStringLiteral(" ; ") + QStringLiteral("SNR : ") + open;
    line += fixed(m.MicSNR_dB, 0) + QStringLiteral(" dB");
    line += close + QStringLiteral("] - ") + QStringLiteral("At ") + open;
    // Pressures get six decimals because 0 dBSPL is 0.00002 Pa, which would read as 0 with fewer.
    line += fixed(s.SourceLevel_dBSPL, 0) + QStringLiteral(" dBSPL (") +
            fixed(s.SourceLevel_Pa, 6) + QStringLiteral(" Pa)");
    line += close + QStringLiteral(", ") + QStringLiteral("Mic out = ") + open;
    if (analog)
        line += voltage + QStringLiteral(" / ") + fixed(m.MicOut_dBu, 0) +
                QStringLiteral(" dBu / ") + fixed(m.MicOut_dBV, 0) + QStringLiteral(" dBV");
    else
        line += fixed(m.MicOut_dBFS, 0) + QStringLiteral(" dBFS");
    line += close + QStringLiteral(" ; ") + QStringLiteral("Amp out = ") + open;
    if (analog)
        line += fixed(s.AmpOut_V, 1) + QStringLiteral(" V / ") + fixed(s.AmpOut_dBu, 0) +
                QStringLiteral(" dBu / ") + fixed(s.AmpOut_dBV, 0) + QStringLiteral(" dBV");
    else
        line += fixed(s.AmpOut_dBFS, 0) + QStringLiteral(" dBFS");
    line += close + QStringLiteral("</P>");
    return line;
}

int LevelMeterPosition(double micOut_dBu) {
    if (!std::isfinite(micOut_dBu))
        return 0;
    // NaN survives std::clamp, so the isfinite check above is needed. The clamp keeps the cast to
    // int in range. Rounding is half to even: -2.5 gives -2 and 3.5 gives 4.
    const double r = numfmt::roundHalfEven(std::clamp(micOut_dBu, -1e9, 1e9));
    return static_cast<int>(r);
}

} // namespace calc
