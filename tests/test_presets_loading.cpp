// SPDX-License-Identifier: GPL-3.0-or-later
// What a preset section loads to, without a window: the key priority that
// derives the working record, and reading every key into the preset record.
#include "calc/presetderive.h"
#include "locale_guard.h"
#include "presets/micpreset.h"
#include "presets/profilefile.h"
#include "presets/profilenumbers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace calc;
using namespace presets;

namespace {

// Decibel figures to 4 decimals; voltages to 4 significant digits.
bool near(double actual, double expected) {
    // Decibel figures get an absolute tolerance of 5e-5, half the fourth decimal, so an expected
    // -35.7786 accepts anything from -35.77865 to -35.77855. Zero also takes this branch, because
    // a relative tolerance of zero would demand exact equality.
    if (expected == 0 || std::fabs(expected) >= 1)
        return std::fabs(actual - expected) <= 5e-5;
    // Small magnitudes, such as voltages, get a relative tolerance instead: an expected 1.2569e-6
    // allows a difference of about 1.26e-10, which keeps four significant digits.
    return std::fabs(actual - expected) <= 1e-4 * std::fabs(expected);
}

using Field = double TMicParams::*;

// One section and what loading it gives: the view's flags, the record's
// figures, and the description when the row names one.
// What the load reports beside the record; a row names the flags it sets.
struct ViewFlags {
    // Every flag defaults to false, so a row's designated initializer names only the flags that
    // loading must set, and each of the four is compared against the returned MicPresetView.
    bool digital = false;
    bool sensitivityWritten = false;
    bool noiseWritten = false;
    bool error = false;
};

struct LoadCase {
    // Label passed to SCOPED_TRACE, so a failure names its row.
    const char *what;
    // load puts the "[Mic]\n" header in front of these lines.
    std::string section; // the lines under the section header
    // Decimal separator handed to ReadMicPreset, independent of the process locale.
    const char *separator;
    ViewFlags view;
    // Member pointers with values checked through near. Fields that are not listed are checked
    // only for being finite.
    std::vector<std::pair<Field, double>> expected;
    // When nullopt, the view's description is not compared.
    std::optional<QString> description = std::nullopt;
};

// Parses the lines as a one-section file and reads the keys into a fresh preset record. params
// goes through ClearMicParams before ApplyMicPreset derives it from that record, so whatever the
// caller's record held does not reach the comparison.
MicPresetView load(const std::string &lines, const char *separator, TMicParams &params) {
    const ProfileFile file = ProfileFile::fromBytes("[Mic]\n" + lines);
    TMicParams preset;
    ReadMicPreset(file, "Mic", separator, preset);
    ClearMicParams(params);
    return ApplyMicPreset(preset, params);
}

// Each row lists which keys win and the figures derived from them. In the rows shown, dBu is dBV
// plus 2.2, volts use a 0.775 V reference on dBu, noise in dBSPL is 94 minus the SNR, and dynamic
// range is the maximum level minus the noise in dBSPL.
TEST(MicPresetLoading, DerivesTheWorkingRecordByKeyPriority) {
    using M = TMicParams;
    // In the first row, Sens_dBV=-38 gives dBu -35.8 and 0.775·10^(-35.8/20) ≈ 0.012569 V.
    // Noise_dBSPL=14 gives SNR 94-14=80, noise dBu -35.8-80=-115.8 and dynamic 132-14=118. In the
    // digital rows, Sens_dBFS=-26 and Noise_dBFS=-90 give SNR 64 and noise 94-64=30 dBSPL.
    const std::vector<LoadCase> cases = {
        {.what = "data-sheet example: dBV sensitivity, dBSPL noise",
         .section = "Digital=0\nType=Condenser\nPolarPattern=Cardioid\nMaxLevel_dBSPL="
                    "132\nBandWidth_L=20\n"
                    "BandWidth_H=20000\nSens_dBV=-38\nNoise_dBSPL=14\n",
         .separator = ".",
         .view = {.sensitivityWritten = true, .noiseWritten = true},
         .expected = {{&M::MicSens_dBV, -38},
                      {&M::MicSens_dBu, -35.8},
                      {&M::MicSens_V, 0.012569},
                      {&M::MicSNR_dB, 80},
                      {&M::MicDynamic_dB, 118},
                      {&M::MicNoise_dBSPL, 14},
                      {&M::MicNoise_dBu, -115.8},
                      {&M::MicNoise_dBV, -118},
                      {&M::MicNoise_V, 1.2569e-6},
                      {&M::MicSens_dBFS, -200},
                      {&M::MicNoise_dBFS, -200}},
         .description = QStringLiteral("Condenser  -  Cardioid\n20-20000 Hz")},
        {.what = "volts win over dBu",
         .section = "Sens_V=0.0126\nSens_dBu=-30\n",
         .separator = ".",
         .view = {.sensitivityWritten = true, .error = true},
         .expected = {{&M::MicSens_V, 0.0126},
                      {&M::MicSens_dBu, -35.7786},
                      {&M::MicSens_dBV, -37.9786}}},
        {.what = "volts with a comma separator",
         .section = "Sens_V=0,0126\nSens_dBu=-30\n",
         .separator = ",",
         .view = {.sensitivityWritten = true, .error = true},
         .expected = {{&M::MicSens_V, 0.0126}, {&M::MicSens_dBu, -35.7786}}},
        {.what = "a point where the comma is expected reads all the same",
         .section = "Sens_V=0.0126\nSens_dBu=-30\n",
         .separator = ",",
         .view = {.sensitivityWritten = true, .error = true},
         .expected = {{&M::MicSens_V, 0.0126}, {&M::MicSens_dBu, -35.7786}}},
        {.what = "volts that do not read leave the sensitivity to dBu",
         .section = "Sens_V=12.6 mV\nSens_dBu=-30\n",
         .separator = ",",
         .view = {.sensitivityWritten = true, .error = true},
         .expected = {{&M::MicSens_V, 0.024508}, {&M::MicSens_dBu, -30}, {&M::MicSens_dBV, -32.2}}},
        {.what = "a fraction in dBu is unreadable, so dBV is used",
         .section = "Sens_dBu=-38.5\nSens_dBV=-40\n",
         .separator = ".",
         .view = {.sensitivityWritten = true, .error = true},
         .expected = {{&M::MicSens_dBV, -40}, {&M::MicSens_dBu, -37.8}}},
        {.what = "-200 dBu counts as absent",
         .section = "Sens_dBu=-200\nSens_dBV=-40\n",
         .separator = ".",
         .view = {.sensitivityWritten = true, .error = true},
         .expected = {{&M::MicSens_dBV, -40}, {&M::MicSens_dBu, -37.8}}},
        {.what = "noise: dBu first",
         .section =
             "MaxLevel_dBSPL=130\nSens_dBu=-40\nNoise_dBu=-120\nNoise_dBV=-100\nNoise_V=0.001\n"
             "Noise_dBSPL=10\nSNR_dB=50\n",
         .separator = ".",
         .view = {.sensitivityWritten = true, .noiseWritten = true},
         .expected = {{&M::MicNoise_dBu, -120},
                      {&M::MicNoise_dBV, -122.2},
                      {&M::MicSNR_dB, 80},
                      {&M::MicNoise_dBSPL, 14},
                      {&M::MicDynamic_dB, 116},
                      {&M::MicNoise_V, 7.75e-7}}},
        {.what = "noise: then dBV",
         .section =
             "MaxLevel_dBSPL=130\nSens_dBu=-40\nNoise_dBV=-100\nNoise_V=0.001\nNoise_dBSPL=10\n"
             "SNR_dB=50\n",
         .separator = ".",
         .view = {.sensitivityWritten = true, .noiseWritten = true},
         .expected = {{&M::MicNoise_dBV, -100},
                      {&M::MicNoise_dBu, -97.8},
                      {&M::MicSNR_dB, 57.8},
                      {&M::MicNoise_dBSPL, 36.2},
                      {&M::MicDynamic_dB, 93.8}}},
        {.what = "noise: then volts",
         .section =
             "MaxLevel_dBSPL=130\nSens_dBu=-40\nNoise_V=0.000001\nNoise_dBSPL=10\nSNR_dB=50\n",
         .separator = ".",
         .view = {.sensitivityWritten = true, .noiseWritten = true},
         .expected = {{&M::MicNoise_V, 1e-6},
                      {&M::MicNoise_dBu, -117.7860},
                      {&M::MicNoise_dBV, -119.9860},
                      {&M::MicSNR_dB, 77.7860},
                      {&M::MicNoise_dBSPL, 16.2140}}},
        {.what = "noise: then dBSPL",
         .section = "MaxLevel_dBSPL=130\nSens_dBu=-40\nNoise_dBSPL=10\nSNR_dB=50\n",
         .separator = ".",
         .view = {.sensitivityWritten = true, .noiseWritten = true},
         .expected = {{&M::MicNoise_dBSPL, 10},
                      {&M::MicSNR_dB, 84},
                      {&M::MicDynamic_dB, 120},
                      {&M::MicNoise_dBu, -124},
                      {&M::MicNoise_dBV, -126.2}}},
        {.what = "noise: then the signal-to-noise ratio",
         .section = "MaxLevel_dBSPL=130\nSens_dBu=-40\nSNR_dB=50\n",
         .separator = ".",
         .view = {.sensitivityWritten = true, .noiseWritten = true},
         .expected = {{&M::MicSNR_dB, 50},
                      {&M::MicNoise_dBu, -90},
                      {&M::MicNoise_dBSPL, 44},
                      {&M::MicDynamic_dB, 86},
                      {&M::MicNoise_V, 0.024508e-3}}},
        {.what = "noise without a sensitivity is measured from -200 dBu",
         .section = "Noise_dBSPL=14\n",
         .separator = ".",
         .view = {.noiseWritten = true, .error = true},
         .expected = {{&M::MicNoise_dBu, -280},
                      {&M::MicSNR_dB, 80},
                      {&M::MicSens_dBu, -200},
                      {&M::MicSens_V, 0}}},
        {.what = "noise equal to the maximum level leaves no dynamic range",
         .section = "MaxLevel_dBSPL=120\nSens_dBV=-38\nNoise_dBSPL=120\n",
         .separator = ".",
         .view = {.sensitivityWritten = true, .noiseWritten = true, .error = true},
         .expected = {{&M::MicDynamic_dB, 0}}},
        {.what = "preset dynamic range and impedance are not used",
         .section = "Sens_dBV=-38\nDynamic_dB=50\nZout=200\n",
         .separator = ".",
         .view = {.sensitivityWritten = true, .error = true},
         .expected = {{&M::MicDynamic_dB, 0}, {&M::MicNoise_dBu, -200}}},
        {.what = "the word true is not digital",
         .section = "Digital=true\nSens_dBFS=-26\nNoise_dBFS=-90\n",
         .separator = ".",
         .view = {.error = true},
         .expected = {{&M::MicSens_dBFS, -200}}},
        {.what = "digital, noise in dBFS: range up to full scale",
         .section = "Digital=1\nMaxLevel_dBSPL=120\nSens_dBFS=-26\nNoise_dBFS=-90\n",
         .separator = ".",
         .view = {.digital = true, .noiseWritten = true},
         .expected = {{&M::MicDynamic_dB, 90},
                      {&M::MicSNR_dB, 64},
                      {&M::MicNoise_dBSPL, 30},
                      {&M::MicSens_dBFS, -26},
                      {&M::MicNoise_dBFS, -90}}},
        {.what = "digital, noise in dBFS: whatever the maximum level",
         .section = "Digital=2\nMaxLevel_dBSPL=0\nSens_dBFS=-26\nNoise_dBFS=-90\n",
         .separator = ".",
         .view = {.digital = true, .noiseWritten = true},
         .expected = {{&M::MicDynamic_dB, 90}, {&M::MicSNR_dB, 64}, {&M::MicNoise_dBSPL, 30}}},
        {.what = "digital, noise in dBSPL: range up to the maximum level",
         .section = "Digital=1\nMaxLevel_dBSPL=120\nSens_dBFS=-26\nNoise_dBSPL=29\n",
         .separator = ".",
         .view = {.digital = true, .noiseWritten = true},
         .expected = {{&M::MicSNR_dB, 65}, {&M::MicDynamic_dB, 91}, {&M::MicNoise_dBFS, -91}}},
        {.what = "digital without a sensitivity",
         .section = "Digital=1\nNoise_dBFS=-90\n",
         .separator = ".",
         .view = {.digital = true, .noiseWritten = true, .error = true},
         .expected = {{&M::MicSens_dBFS, -200}, {&M::MicSNR_dB, -110}}},
        {.what = "digital ignores the analog keys",
         .section = "Digital=1\nSens_dBFS=-26\nSens_dBu=-40\nNoise_dBu=-120\nSNR_dB=70\n",
         .separator = ".",
         .view = {.digital = true, .error = true},
         .expected = {{&M::MicSens_dBu, -200}, {&M::MicNoise_dBu, -200}, {&M::MicSNR_dB, 0}}},
        {.what = "an empty section",
         .section = "",
         .separator = ".",
         .view = {.error = true},
         .expected = {{&M::MicMaxLevel_dBSPL, 0},
                      {&M::MicSens_dBu, -200},
                      {&M::MicNoise_dBu, -200}},
         .description = QStringLiteral("  -  \n0-0 Hz")},
        {.what = "levels too large for volts stay finite",
         .section = "Sens_dBu=2147483647\nNoise_V=1e300\n",
         .separator = ".",
         .view = {.sensitivityWritten = true, .noiseWritten = true},
         .expected = {{&M::MicSens_V, 0}, {&M::MicNoise_V, 1e300}}},
        {.what = "preset text is taken literally",
         .section = "Type=%1 50%\nPolarPattern=%2\nBandWidth_L=-1\nBandWidth_H=70000\n",
         .separator = ".",
         .view = {.error = true},
         .expected = {},
         .description = QStringLiteral("%1 50%  -  %2\n65535-4464 Hz")},
    };
    // The rows run in order in one process, and each row's record is built from scratch by load.
    for (const LoadCase &c : cases) {
        SCOPED_TRACE(c.what);
        TMicParams m;
        const MicPresetView view = load(c.section, c.separator, m);
        // The digital flag is checked twice, on the view and on the derived record's MicDigital,
        // so the two cannot disagree.
        EXPECT_EQ(view.digital, c.view.digital);
        EXPECT_EQ(m.MicDigital, c.view.digital);
        EXPECT_EQ(view.sensitivityWritten, c.view.sensitivityWritten);
        EXPECT_EQ(view.noiseWritten, c.view.noiseWritten);
        EXPECT_EQ(view.error, c.view.error);
        // Only the listed figures are compared, each within near's tolerance.
        for (const auto &[field, value] : c.expected)
            EXPECT_PRED2(near, m.*field, value);
        // The description is compared only when the row gives one, such as the empty section's "
        // -  \n0-0 Hz".
        if (c.description) {
            EXPECT_EQ(view.description, *c.description);
        }
        // All twelve numeric figures must be finite in every row. The row with Sens_dBu=2147483647
        // and Noise_V=1e300 is the one that exercises this check.
        for (const double v : {m.MicMaxLevel_dBSPL, m.MicSens_V, m.MicSens_dBu, m.MicSens_dBV,
                               m.MicSens_dBFS, m.MicNoise_V, m.MicNoise_dBu, m.MicNoise_dBV,
                               m.MicNoise_dBFS, m.MicNoise_dBSPL, m.MicSNR_dB, m.MicDynamic_dB})
            EXPECT_TRUE(std::isfinite(v));
    }
}

// ReadMicPreset copies keys into the record without deriving anything. Fields that no key names
// must come through as they were.
TEST(MicPresetLoading, ReadsEveryKeyIntoThePresetRecordAndNothingElse) {
    // Each key has a distinct value, so a key landing in the wrong field shows up as a mismatch.
    const ProfileFile file = ProfileFile::fromBytes(
        "[Mic]\nDigital=1\nType=Ribbon\nPolarPattern=Figure 8\nZout=300\nMaxLevel_dBSPL=135\n"
        "BandWidth_L=30\nBandWidth_H=70000\nSens_V=0,5\nSens_dBu=-50\nSens_dBV=-52\n"
        "Sens_dBFS=-20\nNoise_V=0,25\nNoise_dBu=-120\nNoise_dBV=-122\nNoise_dBFS=-95\n"
        "Noise_dBSPL=18\nSNR_dB=76\nDynamic_dB=117\n");
    TMicParams p;
    // These two fields have no preset key. Seeding them with 7 and 8 shows that the read leaves
    // them alone.
    p.MicSplMax = 7;
    p.MicOut_dBu = 8;
    // The lower-case name "mic" still finds the "[Mic]" section. With "," as the separator, "0,5"
    // reads as 0.5.
    ReadMicPreset(file, "mic", ",", p);
    EXPECT_TRUE(p.MicDigital);
    EXPECT_EQ(p.MicType, QStringLiteral("Ribbon"));
    EXPECT_EQ(p.MicPolarPattern, QStringLiteral("Figure 8"));
    EXPECT_EQ(p.MicZout, 300);
    EXPECT_EQ(p.MicMaxLevel_dBSPL, 135);
    EXPECT_EQ(p.MicBandWidth_L, 30);
    // 70000 reads as 4464, which is 70000-65536. The same wrap turns BandWidth_L=-1 into the 65535
    // in a description row above.
    EXPECT_EQ(p.MicBandWidth_H, 4464);
    EXPECT_EQ(p.MicSens_V, 0.5);
    EXPECT_EQ(p.MicSens_dBu, -50);
    EXPECT_EQ(p.MicSens_dBV, -52);
    EXPECT_EQ(p.MicSens_dBFS, -20);
    EXPECT_EQ(p.MicNoise_V, 0.25);
    EXPECT_EQ(p.MicNoise_dBu, -120);
    EXPECT_EQ(p.MicNoise_dBV, -122);
    EXPECT_EQ(p.MicNoise_dBFS, -95);
    EXPECT_EQ(p.MicNoise_dBSPL, 18);
    EXPECT_EQ(p.MicSNR_dB, 76);
    EXPECT_EQ(p.MicDynamic_dB, 117);
    EXPECT_EQ(p.MicSplMax, 7);
    EXPECT_EQ(p.MicOut_dBu, 8);

    // Reading a section that does not exist resets the preset fields rather than keeping the "Mic"
    // values. Absent dBu levels become -200, while the absent dBSPL noise becomes 0.
    ReadMicPreset(file, "Other", ",", p);
    EXPECT_FALSE(p.MicDigital);
    EXPECT_TRUE(p.MicType.isEmpty());
    EXPECT_EQ(p.MicSens_dBu, -200);
    EXPECT_EQ(p.MicNoise_dBSPL, 0);
}

// Sens_V and Noise_V give one microphone in every locale: a text that read
// before still reads the same, and a full stop or a comma reads alike where
// the user's separator is the other one, with a digit before it or not.
TEST(MicPresetLoading, VoltsReadTheSameInEveryLocale) {
    struct Case {
        const char *text;
        // The same expectation applies in both locales. nullopt means the text is not read and the
        // field stays 0.
        std::optional<double> expected; // in the C locale and in de_DE; nullopt: not read (0)
    };
    // Either separator is accepted, and a leading minus, a missing digit on either side, an
    // exponent and surrounding single quotes all read. Grouping marks, an inner space, a unit, a
    // lone separator and an empty value do not read. "1.000" reads as one, not one thousand.
    const std::vector<Case> cases = {
        {"0.0126", 0.0126},
        {"0,0079", 0.0079},
        {"-0.5", -0.5},
        {"1,5e-3", 0.0015},
        {"2E-6", 2e-6},
        {"12", 12.0},
        {".5", 0.5},
        {",5", 0.5},
        {"-,5", -0.5},
        {"-.5", -0.5},
        {"5.", 5.0},
        {"5,", 5.0},
        {"'0,02'", 0.02},
        {"1.000", 1.0},
        {"1,000.5", std::nullopt},
        {",", std::nullopt},
        {".", std::nullopt},
        {"1.000,5", std::nullopt},
        {"1,000,5", std::nullopt},
        {"0, 5", std::nullopt},
        {"0.5 V", std::nullopt},
        {"", std::nullopt},
    };
    // The C locale's separator is a full stop and de_DE's is a comma, so every text is read once
    // under each user separator.
    const QLocale locales[] = {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)};
    for (const QLocale &locale : locales) {
        LocaleGuard scope(locale);
        // LocaleGuard has just set the locale that userDecimalSeparator reports, which differs
        // between the two passes.
        const std::string separator = userDecimalSeparator();
        for (const Case &c : cases) {
            const std::string where = locale.name().toStdString() + " \"" + c.text + '"';
            TMicParams p;
            // The same text goes into Sens_V and Noise_V, which must read identically.
            ReadMicPreset(ProfileFile::fromBytes(std::string("[Mic]\nSens_V=") + c.text +
                                                 "\nNoise_V=" + c.text + "\n"),
                          "Mic", separator, p);
            const std::optional<double> &expected = c.expected;
            // value_or(0.0) turns an unreadable text into the 0 the field is left at.
            EXPECT_DOUBLE_EQ(p.MicSens_V, expected.value_or(0.0)) << where;
            EXPECT_DOUBLE_EQ(p.MicNoise_V, expected.value_or(0.0)) << where;
            // What read with the user's separator alone reads the same now.
            double before = 0;
            // Reads the text with the user's separator only. Whenever that reading succeeds, the
            // more lenient ReadMicPreset must give exactly the same number.
            if (profile::parseDecimalNumber(ProfileFile::fromBytes(std::string("[M]\nV=") + c.text)
                                                .readString("M", "V", std::string()),
                                            separator, before)) {
                EXPECT_EQ(p.MicSens_V, before) << where;
            }
        }
    }
}

// A preset is found by name as the file's own lookups find a section; a pick
// is the load followed by the kind switch, which enables the preset's kind.
TEST(MicPresetLoading, FindsByNameAndPicksWithTheKindSwitch) {
    // "[ Mems ]" has spaces in its header and "[MEMS]" differs from it only in case, so the
    // lookups below show which of the two wins.
    const ProfileFile file = ProfileFile::fromBytes(
        "[Ribbon]\nSens_dBu=-50\n[ Mems ]\nDigital=1\nSens_dBFS=-26\nNoise_dBFS=-90\n"
        "[MEMS]\nDigital=1\nSens_dBFS=-30\n");
    // The lookup ignores case and surrounding spaces and returns the first match's name trimmed.
    // "Mems" wins over the later "MEMS", and a name with no section gives nullopt.
    EXPECT_EQ(FindMicPreset(file, "mems"), std::optional<std::string>("Mems"));
    EXPECT_EQ(FindMicPreset(file, " ribbon "), std::optional<std::string>("Ribbon"));
    EXPECT_EQ(FindMicPreset(file, "Dynamic"), std::nullopt);
    // Where the first of the names stands in the list, which leaves out a
    // section without a name.
    const ProfileFile twice = ProfileFile::fromBytes("[A]\n[]\nk=1\n[b]\n[B]\n");
    // [A] is listed at 0, the unnamed [] is skipped, and [b] is at 1. listedIndex matches "B"
    // case-insensitively against the first such section, so FindMicPreset returns "b", not the
    // later "B".
    EXPECT_EQ(twice.listedIndex("B"), 1u);
    EXPECT_EQ(FindMicPreset(twice, "B"), std::optional<std::string>("b"));
    // An empty name is never listed, and a name that trims to empty finds nothing.
    EXPECT_EQ(twice.listedIndex(""), ProfileFile::npos);
    EXPECT_EQ(FindMicPreset(twice, " "), std::nullopt);

    // LoadMicPresetInto alone leaves the budget's kind untouched, so the analog dBu field is still
    // enabled after loading a digital preset.
    LevelBudget loaded;
    loaded.start();
    LoadMicPresetInto(loaded, file, "Mems");
    EXPECT_TRUE(loaded.field(calc::Field::MicSens_dBu).enabled); // no kind switch yet
    LevelBudget picked;
    picked.start();
    // PickMicPresetInto follows the load with the kind switch. The budget becomes digital, dBu is
    // disabled, dBFS is enabled and the preset's name is recorded.
    const PresetLoad load = PickMicPresetInto(picked, file, "Mems");
    EXPECT_TRUE(load.view.digital);
    EXPECT_EQ(picked.kind(), MicKind::Digital);
    EXPECT_FALSE(picked.field(calc::Field::MicSens_dBu).enabled);
    EXPECT_TRUE(picked.field(calc::Field::MicSens_dBFS).enabled);
    EXPECT_EQ(picked.state().PresetName, QStringLiteral("Mems"));
    // The pick's recalculation carries the preset's SNR to the status line.
    EXPECT_NE(picked.statusLine(), loaded.statusLine());
}

} // namespace
