// SPDX-License-Identifier: GPL-3.0-or-later
// Level model, conversions, number formatting and the readout texts.
#include "calc/levelmodel.h"
#include "calc/numfmt.h"
#include "calc/readouts.h"
#include "locale_guard.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace calc;

namespace {

// Infinity is fed to the converters and formatters as a value no level can take; the expected
// results below are sentinels or zero, never infinity.
constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace

TEST(Conversions, DataSheetFigures) {
    struct Case {
        const char *what;
        double got, want, tol;
    };
    const Case cases[] = {
        {"10 mV in dBu", conv::voltsToDbu(0.010), -37.786, 5e-4},
        {"10 mV in dBV", conv::dbuToDbv(conv::voltsToDbu(0.010)), -39.986, 5e-4},
        {"-40 dBu in V", conv::dbuToVolts(-40), 0.00775, 1e-12},
        {"-42 dBV in dBu", conv::dbvToDbu(-42), -39.8, 1e-12},
        {"-42 dBV in V", conv::dbuToVolts(conv::dbvToDbu(-42)), 0.0079305, 5e-8},
        {"74 dBSPL in Pa", conv::dbsplToPa(74), 0.100237, 5e-7},
        {"94 dBSPL in Pa", conv::dbsplToPa(94), 1.002374, 5e-7},
        {"1 Pa in dBSPL", conv::paToDbspl(1), 93.979, 5e-4},
        {"0 Pa in dBSPL", conv::paToDbspl(0), 0, 0},
        {"negative Pa in dBSPL", conv::paToDbspl(-3), 0, 0},
        {"output of -40 dBu at 74 dBSPL", conv::outputLevel(-40, 74), -60, 1e-12},
        {"0 V has no level", conv::voltsToDbu(0), kMissingLevel, 0},
        {"negative V has no level", conv::voltsToDbu(-1e-3), kMissingLevel, 0},
        // Results beyond a double take the sentinel of their kind.
        {"huge dBu in V", conv::dbuToVolts(1e6), 0, 0},
        {"huge dBSPL in Pa", conv::dbsplToPa(1e6), 0, 0},
        {"overflowing output", conv::outputLevel(1.7e308, 1.7e308), kMissingLevel, 0},
        {"overflowing scale", conv::scaleVolts(1e300, 1e6), 0, 0},
        {"non-finite level", conv::finiteLevel(kInf), kMissingLevel, 0},
        {"nan level", conv::finiteLevel(std::nan("")), kMissingLevel, 0},
    };
    // The message names the failing row, since the loop alone would not tell which one broke.
    for (const Case &c : cases)
        EXPECT_NEAR(c.got, c.want, c.tol) << c.what;
}

// outputLevel(-40, 74) is -60, so 20 dB of gain brings it back to -40. Scaling 7.75 mV by the
// remaining 0 dB must then return it unchanged.
TEST(Conversions, AmplifierAddsGain) {
    const double out = conv::outputLevel(-40, 74);
    EXPECT_DOUBLE_EQ(out + 20, -40);
    // Output voltage: 10^((out - sens)/20) * sens volts.
    EXPECT_NEAR(conv::scaleVolts(0.00775, out - (-40) + 20), 0.00775, 1e-12);
}

// Each row gives a value, decimals and a minimum width. 2.675 and 1.005 have no exact binary form,
// yet both must round up, so halves are judged on the decimal digits. 999.95 carries into a new
// digit, and -0.04 loses its sign rather than showing -0.0. A width shorter than the text is
// ignored, extra width pads with spaces on the left, and nan or infinity print as zero with the
// requested decimals.
TEST(NumberFormat, FixedRoundsHalvesAwayFromZero) {
    struct Case {
        double v;
        int decimals, width;
        const char *want;
    };
    const Case cases[] = {
        {-58.5, 0, 0, "-59"},
        {-59.5, 0, 0, "-60"},
        {58.5, 0, 0, "59"},
        {2.675, 2, 0, "2.68"},
        {1.005, 2, 0, "1.01"},
        {0.5, 0, 0, "1"},
        {0.49999, 0, 0, "0"},
        {9.995, 2, 0, "10.00"},
        {999.95, 1, 0, "1000.0"},
        {0, 3, 0, "0.000"},
        {-0.04, 1, 0, "0.0"},
        {0.100237, 6, 0, "0.100237"},
        {793.0524, 3, 0, "793.052"},
        {1e-9, 3, 0, "0.000"},
        {0.0005, 3, 0, "0.001"},
        {7.75, 3, 3, "7.750"},
        {7.75, 1, 6, "   7.8"},
        {-130, 0, 0, "-130"},
        {1e21, 0, 0, "1000000000000000000000"},
        {123.456, 0, 6, "   123"},
        {std::nan(""), 1, 0, "0.0"},
        {kInf, 0, 0, "0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(numfmt::fixed(c.v, c.decimals, c.width).toStdString(), c.want)
            << c.v << " with " << c.decimals << " decimals";
}

// The rows fit at most 15 significant digits. 0.1 + 0.2 shows 0.3, and 1.23456789012345678e15
// keeps 123456789012346 followed by a zero. Large and tiny values are written out in full.
TEST(NumberFormat, GeneralFormIsShortest) {
    EXPECT_EQ(numfmt::general(130).toStdString(), "130");
    EXPECT_EQ(numfmt::general(130 + 0.1).toStdString(), "130.1");
    EXPECT_EQ(numfmt::general(-0.1).toStdString(), "-0.1");
    EXPECT_EQ(numfmt::general(0.1 + 0.2).toStdString(), "0.3");
    // Never an exponent: the field's text must stay a number a person can type.
    EXPECT_EQ(numfmt::general(1e20).toStdString(), "100000000000000000000");
    EXPECT_EQ(numfmt::general(1.23456789012345678e15).toStdString(), "1234567890123460");
    EXPECT_EQ(numfmt::general(-2.5e-7).toStdString(), "-0.00000025");
    EXPECT_EQ(numfmt::general(0.1).toStdString(), "0.1");
    EXPECT_EQ(numfmt::general(123456.7).toStdString(), "123456.7");
}

// A number typed with more digits than a field shows is rounded once, by the
// field, from every digit given; a derived figure loses only the arithmetic's
// last bits.
TEST(NumberFormat, DigitsAreRoundedOnceFromTheNumber) {
    // Each row pairs a value with its shortest text and its five-decimal field text; nullptr marks
    // a value with no five-decimal check.
    struct Case {
        double v;
        const char *shortest;     // every digit, as typed
        const char *fiveDecimals; // what the Pa field shows of it
    };
    const Case cases[] = {
        {10713522623.724619, "10713522623.724619", "10713522623.72462"},
        {0.1, "0.1", "0.10000"},
        {-35.8, "-35.8", "-35.80000"},
        {1.000005, "1.000005", "1.00001"},
        {123456789012345.67, "123456789012345.67", "123456789012345.67000"},
        {1e50, "100000000000000000000000000000000000000000000000000", nullptr},
        {-2.5e-7, "-0.00000025", "0.00000"},
        {0, "0", "0.00000"},
    };
    // shortest() must reproduce every typed digit, and valueOf() must read that text back to the
    // identical double. fixed() then rounds once from it: 10713522623.724619 becomes ...72462 and
    // 1.000005 becomes 1.00001.
    for (const Case &c : cases) {
        const QString typed = numfmt::shortest(c.v);
        EXPECT_EQ(typed.toStdString(), c.shortest) << c.v;
        EXPECT_EQ(numfmt::valueOf(typed), c.v) << c.shortest;
        if (c.fiveDecimals) {
            EXPECT_EQ(numfmt::fixed(numfmt::valueOf(typed), 5).toStdString(), c.fiveDecimals)
                << c.shortest;
        }
    }

    // significant() removes the rounding error the arithmetic leaves in its last bits, so -35.8 +
    // 66 and 0.1 + 0.2 compare equal to 30.2 and 0.3. -133.8 and the tiny 1e-300 pass unchanged.
    EXPECT_EQ(numfmt::significant(-35.8 + 66), 30.2);
    EXPECT_EQ(numfmt::significant(0.1 + 0.2), 0.3);
    EXPECT_EQ(numfmt::significant(-133.8), -133.8);
    EXPECT_EQ(numfmt::significant(1e-300), 1e-300);
    {
        // While the LocaleGuard holds the German locale, shortest() writes the comma.
        LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(numfmt::shortest(-35.8).toStdString(), "-35,8");
    }
}

// Writing and reading both follow the default locale. Under German rules "0.02" is not a number,
// so it reads 0, the value valueOf gives for any text it refuses.
TEST(NumberFormat, CommaLocaleWritesAndReadsComma) {
    LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(numfmt::fixed(-39.8, 1).toStdString(), "-39,8");
    EXPECT_EQ(numfmt::general(130.1).toStdString(), "130,1");
    EXPECT_EQ(numfmt::valueOf(QStringLiteral("0,02")), 0.02);
    EXPECT_EQ(numfmt::valueOf(QStringLiteral("0.02")), 0); // the point is not a decimal here
    EXPECT_EQ(numfmt::decimalSeparator(), QLatin1Char(','));
}

// valueOf returns 0 for every text that is not a finite number: empty text, a lone sign or point,
// a second point, a group separator, inf, nan, hex and 1e400. Surrounding spaces, a leading plus,
// an exponent and a point with digits on one side only are accepted.
TEST(NumberFormat, ReadingTakesOnlyFiniteNumbers) {
    struct Case {
        const char *text;
        double want;
    };
    const Case cases[] = {
        {"", 0},        {"-", 0},   {".", 0},       {"abc", 0},      {"1.2.3", 0}, {"12", 12},
        {"-40.0", -40}, {"+5", 5},  {" 7.5 ", 7.5}, {"1e+20", 1e20}, {".5", 0.5},  {"5.", 5},
        {"1,000", 0},   {"inf", 0}, {"nan", 0},     {"1e400", 0},    {"0x10", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(numfmt::valueOf(QString::fromLatin1(c.text)), c.want) << '"' << c.text << '"';
    // Four hundred nines exceed a double, so this text too reads 0.
    EXPECT_EQ(numfmt::valueOf(QString(400, QLatin1Char('9'))), 0); // beyond a double
}

// The command line reads what a script writes (a full stop) beside what a
// person types (the locale's separator), and nothing around the number.
TEST(NumberFormat, AnArgumentTakesAFullStopBesideTheLocaleSeparator) {
    // Under the German locale a field takes only the comma. An argument also takes the full stop
    // but refuses the leading space a field allows, and neither takes a group separator.
    LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    struct Case {
        const char *text;
        bool field, argument; // readable as a field's text, as an argument
    };
    const Case cases[] = {
        {"0,5", true, true},       {"0.5", false, true}, {" 0,5", true, false},
        {"1.000,5", false, false}, {"+1e2", true, true}, {"", false, false},
    };
    // The same v serves both reads; only whether each source accepts the text is checked.
    for (const Case &c : cases) {
        double v = 0;
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(numfmt::parse(text, v, numfmt::Source::Field), c.field) << c.text;
        EXPECT_EQ(numfmt::parse(text, v, numfmt::Source::Argument), c.argument) << c.text;
    }
}

// One form for every number read; a number beyond a double is told too large
// or too small by where its first digit stands, whatever the exponent's text.
TEST(NumberFormat, OneReaderTellsTooLargeFromTooSmall) {
    using B = numfmt::Beyond;
    // readNumber takes the decimal separator as a string, so a two-byte separator works and an
    // empty one forbids a fraction. Its Reading says whether the text has number syntax and, if
    // so, its value and whether it lies beyond a double.
    struct Case {
        const char *text;
        const char *separator;
        bool number;
        double value;
        B beyond;
    };
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The exponent alone does not decide. 0.0001e313 is 1e309, too large, and 100000e-330 is
    // 1e-325, too small. A twenty-digit exponent still lands on the right side, and a zero
    // mantissa stays zero whatever its exponent.
    const Case cases[] = {
        {"-40.5", ".", true, -40.5, B::None},
        {"+1e2", ".", true, 100, B::None},
        {"0,0079", ",", true, 0.0079, B::None},
        {"2\u00b75", "\u00b7", true, 2.5, B::None}, // a separator of two bytes
        {"1.5", "", false, 0, B::None},             // no separator: no fraction
        {"1e309", ".", true, inf, B::TooLarge},
        {"-1e309", ".", true, -inf, B::TooLarge},
        {"0.0001e313", ".", true, inf, B::TooLarge},
        {"1e-400", ".", true, 0, B::TooSmall},
        {"100000e-330", ".", true, 0, B::TooSmall},
        {"1e-99999999999999999999", ".", true, 0, B::TooSmall},
        {"1e99999999999999999999", ".", true, inf, B::TooLarge},
        {"0e99999999999999999999", ".", true, 0, B::None},
        {"+-5", ".", false, 0, B::None},
        {"1e", ".", false, 0, B::None},
        {".", ".", false, 0, B::None},
        {" 1", ".", false, 0, B::None},
        {"inf", ".", false, 0, B::None},
        {"0x10", ".", false, 0, B::None},
    };
    // Value and beyond flag are compared only for texts that have number syntax.
    for (const Case &c : cases) {
        const numfmt::Reading r = numfmt::readNumber(c.text, c.separator);
        EXPECT_EQ(r.number, c.number) << c.text;
        if (!c.number)
            continue;
        EXPECT_EQ(r.value, c.value) << c.text;
        EXPECT_EQ(r.beyond, c.beyond) << c.text;
    }
    // A number too small keeps its sign; read as a field's text, neither end
    // of a double is a number.
    EXPECT_TRUE(std::signbit(numfmt::readNumber("-1e-400", ".").value));
    // parse leaves its output untouched when it refuses a text, so v must still hold 7 after both
    // refusals.
    double v = 7;
    EXPECT_FALSE(numfmt::parse(QStringLiteral("1e-400"), v));
    EXPECT_FALSE(numfmt::parse(QStringLiteral("1e400"), v, numfmt::Source::Argument));
    EXPECT_EQ(v, 7);
}

// fieldText uses fixed() with the field's decimals, but 0 decimals falls back to the general form,
// so 130.25 keeps its digits. Infinity shows as zero.
TEST(NumberFormat, FieldTextHasTheFieldsDecimalsOrTheGeneralForm) {
    EXPECT_EQ(numfmt::fieldText(-39.75, 1).toStdString(), "-39.8");
    EXPECT_EQ(numfmt::fieldText(130.25, 0).toStdString(), "130.25");
    EXPECT_EQ(numfmt::fieldText(kInf, 2).toStdString(), "0.00");
}

// The rows show microvolts below 1 mV, millivolts below 1 V and volts from there, always with
// three decimals. A negative voltage is below both limits, so it prints in microvolts.
TEST(Readouts, FormatVoltagePicksTheUnit) {
    struct Case {
        double v;
        const char *want;
    };
    const Case cases[] = {{0, "0.000 uV"},          {0.0005, "500.000 uV"},
                          {0.001, "1.000 mV"},      {0.5, "500.000 mV"},
                          {1, "1.000 V"},           {2.5, "2.500 V"},
                          {-0.5, "-500000.000 uV"}, {0.000793052, "793.052 uV"}};
    for (const Case &c : cases)
        EXPECT_EQ(FormatVoltage(c.v).toStdString(), c.want) << c.v;
}

namespace {
// The mic gives 793.052 uV, -60 dBu, at 74 dBSPL, and the amplifier output is -40 dBu. Members not
// set here keep ProgramState's defaults, which the status line shows as a Dyn and SNR of 0 dB.
ProgramState startupState() {
    ProgramState s;
    s.MicParams.MicSens_V = 0.0079305;
    s.MicParams.MicOut_V = 0.000793052;
    s.MicParams.MicOut_dBu = -60;
    s.MicParams.MicOut_dBV = -62;
    s.MicParams.MicOut_dBFS = -46;
    s.SourceLevel_dBSPL = 74;
    s.SourceLevel_Pa = 0.100237;
    s.AmpOut_V = 0.0079305;
    s.AmpOut_dBu = -40;
    s.AmpOut_dBV = -42;
    s.AmpOut_dBFS = -26;
    return s;
}
} // namespace

// The analog line gives both outputs in volts, dBu and dBV; the digital line gives dBFS only; and
// no kind gives an empty string. The amplifier's 7.93 mV shows as 0.0 V: volts with one decimal,
// not FormatVoltage's choice of unit.
TEST(Readouts, StatusLineForBothKinds) {
    const ProgramState s = startupState();
    EXPECT_EQ(
        BuildStatusLine(s, MicKind::Analog).toStdString(),
        "<P align=\"center\">[Dyn : <FONT color=\"#FFFF80\">0 dB</FONT> ; SNR : <FONT "
        "color=\"#FFFF80\">0 dB</FONT>] - At <FONT color=\"#FFFF80\">74 dBSPL (0.100237 "
        "Pa)</FONT>, Mic out = <FONT color=\"#FFFF80\">793.052 uV / -60 dBu / -62 "
        "dBV</FONT> ; Amp out = <FONT color=\"#FFFF80\">0.0 V / -40 dBu / -42 dBV</FONT></P>");
    EXPECT_EQ(BuildStatusLine(s, MicKind::Digital).toStdString(),
              "<P align=\"center\">[Dyn : <FONT color=\"#FFFF80\">0 dB</FONT> ; SNR : <FONT "
              "color=\"#FFFF80\">0 dB</FONT>] - At <FONT color=\"#FFFF80\">74 dBSPL (0.100237 "
              "Pa)</FONT>, Mic out = <FONT color=\"#FFFF80\">-46 dBFS</FONT> ; Amp out = <FONT "
              "color=\"#FFFF80\">-26 dBFS</FONT></P>");
    EXPECT_TRUE(BuildStatusLine(s, MicKind::None).isEmpty());

    // Under the German locale every number in the line takes the comma, the mic voltage from
    // FormatVoltage included.
    LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    const QString line = BuildStatusLine(s, MicKind::Analog);
    EXPECT_TRUE(line.contains(QStringLiteral("74 dBSPL (0,100237 Pa)"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("793,052 uV"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("0,0 V / -40 dBu"))) << line.toStdString();
}

// The same -58.5 and -59.5 dBu go to two places. The meter rounds ties to even (-58 and -60),
// while the status text rounds them away from zero (-59 and -60).
TEST(Readouts, MeterRoundsHalvesToEvenWhileTextRoundsAway) {
    ProgramState s = startupState();
    for (auto [out, meter, text] : {std::tuple{-58.5, -58, "-59 dBu"}, {-59.5, -60, "-60 dBu"}}) {
        s.MicParams.MicOut_dBu = out;
        EXPECT_EQ(LevelMeterPosition(out), meter);
        EXPECT_TRUE(BuildStatusLine(s, MicKind::Analog).contains(QString::fromLatin1(text)));
    }
}
