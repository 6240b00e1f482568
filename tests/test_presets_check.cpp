// SPDX-License-Identifier: GPL-3.0-or-later
// The check of a preset file: what a load loses, line by line, found with the
// reader's own rules; the count per preset and the line a load prints.
#include "presets/presetcheck.h"
#include "presets/presetkeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace presets;

namespace {

struct Expected {
    std::string section;
    std::size_t line;
    std::string key;
    std::string value;
    std::string message;
};

bool operator==(const Expected &e, const PresetFinding &f) {
    return e.section == f.section && e.line == f.line && e.key == f.key && e.value == f.value &&
           e.message == f.message;
}

std::string describe(const std::vector<PresetFinding> &findings) {
    std::string out;
    for (const PresetFinding &f : findings)
        out += "  [" + std::string(f.section) + "] " + std::to_string(f.line) + " " +
               std::string(f.key) + "=" + std::string(f.value).substr(0, 40) + ": " + f.message +
               "\n";
    return out;
}

std::string utf16le(const std::string &ascii) {
    std::string out = "\xFF\xFE";
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// Every key as the format spells it, in another letter case and with blanks,
// quotes, comments, hexadecimal and each kind of line end: nothing to say.
const std::string kClean = "; a comment\r\n"
                           "[Studio]\r\n"
                           "Digital=0\r\nType=Condenser\r\nPolarPattern=\"Cardioid\"\r\n"
                           "Zout=200\r\nMaxLevel_dBSPL=132\r\nBandWidth_L=20\r\n"
                           "BandWidth_H=65535\r\n\r\n"
                           "  Sens_V = 0.0126\r\n"
                           "Sens_dBFS=-200\rNoise_V='0,0000012'\r"
                           "Noise_dBFS=-200\n"
                           // one way each to give the sensitivity and the noise
                           "[dBu]\r\nsens_dbu=-36\r\nNoise_dBu=-116\r\n"
                           "[dBV]\rSENS_DBV=$FFFFFFDA\rNoise_dBV=-118\r"
                           "[dBSPL]\nNoise_dBSPL=14\n[SNR]\nSNR_dB=80\n"
                           "[Second]\nDigital=1\nSens_dBFS=-26\nNoise_dBSPL=29\nSNR_dB=65\n"
                           "Sens_dBV=-200\nType=" +
                           std::string(2047, 'x') + "\nPolarPattern='" + std::string(2047, 'y') +
                           "'\n";

struct CheckCase {
    const char *what;
    std::string file;
    std::vector<Expected> expected;
    const char *separator = ".";
    bool truncated = false;
};

TEST(PresetCheck, FindsWhatALoadLoses) {
    const std::string longType(2048, 't');
    const std::vector<CheckCase> cases = {
        {"nothing to say, point locale", kClean, {}},
        {"nothing to say, comma locale", kClean, {}, ","},
        {"a key a user would guess, with the key that holds it",
         "[Lav]\nSens_mV=7.9\n",
         {{"Lav", 2, "Sens_mV", "7.9", "'Sens_mV' is not a key; Sens_V takes volts"}}},
        {"A-weighted noise",
         "[Lav]\nNoise_dBA=26\n",
         {{"Lav", 2, "Noise_dBA", "26",
           "'Noise_dBA' is not a key; Noise_dBSPL takes whole dBSPL"}}},
        {"maximum SPL",
         "[Lav]\nmaxspl=120\n",
         {{"Lav", 2, "maxspl", "120", "'maxspl' is not a key; MaxLevel_dBSPL takes whole dBSPL"}}},
        {"a slip of one letter",
         "[Lav]\nBandwith_H=20000\n",
         {{"Lav", 2, "Bandwith_H", "20000",
           "'Bandwith_H' is not a key; BandWidth_H takes whole Hz from 0 to 65535"}}},
        {"a key near none",
         "[Lav]\nManufacturer=Acme\n",
         {{"Lav", 2, "Manufacturer", "Acme", "'Manufacturer' is not a key, so it is ignored"}}},
        {"a fraction in a level with a volts key",
         "[Lav]\nSens_dBV=-44.5\n",
         {{"Lav", 2, "Sens_dBV", "-44.5",
           "Sens_dBV takes whole dBV, not a fraction, so it reads as -200 (not given): round it "
           "to a whole dB or give Sens_V in volts"}}},
        {"a comma fraction in the noise",
         "[Lav]\nNoise_dBSPL=26,5\n",
         {{"Lav", 2, "Noise_dBSPL", "26,5",
           "Noise_dBSPL takes whole dBSPL, not a fraction, so it reads as 0 (not given): round "
           "it to a whole dB or give Noise_V in volts"}}},
        {"a fraction where no volts key states the same",
         "[Lav]\nMaxLevel_dBSPL=120.5\n",
         {{"Lav", 2, "MaxLevel_dBSPL", "120.5",
           "MaxLevel_dBSPL takes whole dBSPL, not a fraction, so it reads as 0: round it to a "
           "whole dB"}}},
        {"words in a whole-number key",
         "[Lav]\nSens_dBu=-38 dBu\n",
         {{"Lav", 2, "Sens_dBu", "-38 dBu",
           "Sens_dBu takes whole dBu, so it reads as -200 (not given)"}}},
        {"beyond 32 bits",
         "[Lav]\nZout=99999999999\n",
         {{"Lav", 2, "Zout", "99999999999",
           "Zout is beyond the range of a whole number, so it reads as 0"}}},
        {"an empty value",
         "[Lav]\nNoise_dBu=\n",
         {{"Lav", 2, "Noise_dBu", "", "Noise_dBu is empty, so it reads as -200 (not given)"}}},
        {"a word for the kind",
         "[Lav]\nDigital=true\n",
         {{"Lav", 2, "Digital", "true",
           "Digital takes 1 (digital) or 0 (analog), so it reads as 0 (analog)"}}},
        {"volts with a unit",
         "[Lav]\nSens_V=0.0079 V\n",
         {{"Lav", 2, "Sens_V", "0.0079 V",
           "Sens_V takes volts as a number such as 0.0126, so it reads as 0 (not given)"}}},
        {"a separator without digits",
         "[Lav]\nNoise_V=,\n",
         {{"Lav", 2, "Noise_V", ",",
           "Noise_V takes volts as a number such as 0.0126, so it reads as 0 (not given)"}}},
        {"a leading comma reads in a point locale", "[Lav]\nNoise_V=,5\n", {}},
        {"and in a comma locale", "[Lav]\nNoise_V=,5\n", {}, ","},
        {"text over 2047 characters",
         "[Lav]\nType=" + longType + "\n",
         {{"Lav", 2, "Type", longType,
           "Type is longer than 2047 characters, so it is cut to the first 2047"}}},
        {"a band over 16 bits and one below 0",
         "[Lav]\nBandWidth_L=-1\nBandWidth_H=70000\n",
         {{"Lav", 2, "BandWidth_L", "-1",
           "BandWidth_L is beyond 0 to 65535 Hz, so it reads as 65535"},
          {"Lav", 3, "BandWidth_H", "70000",
           "BandWidth_H is beyond 0 to 65535 Hz, so it reads as 4464"}}},
        {"a section name twice: the second, in another case, never loads",
         "[Lav]\nSens_dBV=-44\n\n[ LAV ]\nSens_mV=7\nSens_dBV=-40\n[Next]\nSens_mV=1\n",
         {{"LAV", 4, "", "",
           "a section of this name stands already on line 1; only the first loads"},
          {"Next", 8, "Sens_mV", "1", "'Sens_mV' is not a key; Sens_V takes volts"}}},
        {"a key twice: the first counts",
         "[Lav]\nSens_dBu=-40\nMaxLevel_dBSPL=120\n sens_DBU = -30\n",
         {{"Lav", 4, "sens_DBU", "-30",
           "Sens_dBu stands already on line 2 of this section; only the first counts"}}},
        {"a key without '=' hides the one after it",
         "[Lav]\nSens_V\nSens_V=0.0079\n",
         {{"Lav", 2, "Sens_V", "", "no '=' after Sens_V, so it reads as 0 (not given)"},
          {"Lav", 3, "Sens_V", "0.0079",
           "Sens_V stands already on line 2 of this section; only the first counts"}}},
        {"a line that is neither",
         "[Lav]\nSensitivity -44 dBV\n",
         {{"Lav", 2, "", "Sensitivity -44 dBV",
           "neither a section nor key=value, so the line is ignored"}}},
        {"no key before '='",
         "[Lav]\n=-44\n",
         {{"Lav", 2, "", "-44", "no key before '=', so the line is ignored"}}},
        {"lines before the first section",
         "Type=Condenser\nmicrophones\n[Lav]\n",
         {{"", 1, "Type", "Condenser",
           "'Type' stands before the first section, so no preset "
           "reads it"},
          {"", 2, "", "microphones", "neither a section nor key=value, so the line is ignored"}}},
        {"a section without a name, and what stands in it",
         "[]\nSens_mV=1\n[Lav]\nSens_dBV=-44\n",
         {{"", 1, "", "", "a section without a name is not listed, so nothing in it loads"}}},
        {"a section name without ']'",
         "[Lav\nSens_dBV=-44\n",
         {{"Lav", 1, "", "", "no ']' closes the section name, so it runs to the end of the line"}}},
        {"text after ']'",
         "[Lav] ; lavalier\nSens_dBV=-44\n",
         {{"Lav", 1, "", "; lavalier", "the text after ']' is ignored"}}},
        {"line numbers count CR LF, CR and LF as one line end each",
         "[Lav]\r\nA=1\r\n\r\nB=2\rC=3\n\nD=4",
         {{"Lav", 2, "A", "1", "'A' is not a key, so it is ignored"},
          {"Lav", 4, "B", "2", "'B' is not a key, so it is ignored"},
          {"Lav", 5, "C", "3", "'C' is not a key, so it is ignored"},
          {"Lav", 7, "D", "4", "'D' is not a key, so it is ignored"}}},
        {"a UTF-16 file",
         utf16le("[Lav]\r\nZout=1.5\r\n"),
         {{"Lav", 2, "Zout", "1.5",
           "Zout takes whole ohms, not a fraction, so it reads as 0: round it to whole ohms"}}},
        {"a Windows-1252 file",
         "[B\xE4ndchen]\nTyp\xE9=Ribbon\n",
         {{"B\xC3\xA4ndchen", 2, "Typ\xC3\xA9", "Ribbon",
           "'Typ\xC3\xA9' is not a key; Type takes free text"}}},
        {"values that a key coming first hides",
         "[B]\nSens_dBV=-30\nSens_V=0.0167\nSens_dBu=-40\n"
         "Noise_dBSPL=12\nSNR_dB=80\nNoise_V=0\nNoise_dBV=-200\n"
         "[D]\nDigital=1\nNoise_dBSPL=12\nNoise_dBFS=-90\nSens_V=0.01\n",
         {{"B", 2, "Sens_dBV", "-30",
           "Sens_dBV is ignored: Sens_V wins over it for the sensitivity"},
          {"B", 4, "Sens_dBu", "-40",
           "Sens_dBu is ignored: Sens_V wins over it for the sensitivity"},
          {"B", 6, "SNR_dB", "80", "SNR_dB is ignored: Noise_dBSPL wins over it for the noise"},
          {"D", 11, "Noise_dBSPL", "12",
           "Noise_dBSPL is ignored: Noise_dBFS wins over it for the noise"},
          {"D", 13, "Sens_V", "0.01",
           "Sens_V is ignored: a digital preset takes its sensitivity from Sens_dBFS, so it "
           "loads with no sensitivity"}}},
        {"a kind other than 1 or 0 loads as digital",
         "[A]\nDigital=2\nSens_dBFS=-26\n[B]\nDigital=-1\nSens_dBFS=-26\n",
         {{"A", 2, "Digital", "2", "Digital takes 1 or 0, so 2 reads as 1 (digital)"},
          {"B", 5, "Digital", "-1", "Digital takes 1 or 0, so -1 reads as 1 (digital)"}}},
        {"a digital preset's only sensitivity in analog keys",
         "[D]\nDigital=1\nSens_dBV=-38\nSens_dBu=-36\nNoise_dBSPL=29\n",
         {{"D", 3, "Sens_dBV", "-38",
           "Sens_dBV is ignored: a digital preset takes its sensitivity from Sens_dBFS, so it "
           "loads with no sensitivity"},
          {"D", 4, "Sens_dBu", "-36",
           "Sens_dBu is ignored: a digital preset takes its sensitivity from Sens_dBFS, so it "
           "loads with no sensitivity"}}},
        {"analog keys beside a digital preset's own, and an SNR that disagrees",
         "[D]\nDigital=1\nSens_dBFS=-26\nNoise_dBFS=-90\nNoise_dBu=-120\nSens_dBV=-38\n"
         "SNR_dB=70\n",
         {{"D", 5, "Noise_dBu", "-120",
           "Noise_dBu is ignored: a digital preset takes its noise from Noise_dBFS or "
           "Noise_dBSPL"},
          {"D", 6, "Sens_dBV", "-38",
           "Sens_dBV is ignored: a digital preset takes its sensitivity from Sens_dBFS"},
          {"D", 7, "SNR_dB", "70",
           "SNR_dB is ignored: a digital preset takes its noise from Noise_dBFS or "
           "Noise_dBSPL"}}},
        {"a digital preset's SNR alone is lost",
         "[D]\nDigital=1\nSens_dBFS=-26\nSNR_dB=64\n",
         {{"D", 4, "SNR_dB", "64",
           "SNR_dB is ignored: a digital preset takes its noise from Noise_dBFS or Noise_dBSPL, "
           "so it loads with no noise"}}},
        {"dBFS keys in an analog preset, the kind written or not",
         "[A]\nDigital=0\nSens_dBFS=-26\nSens_dBV=-38\n[B]\nNoise_dBFS=-90\n",
         {{"A", 3, "Sens_dBFS", "-26",
           "Sens_dBFS is ignored: the preset is analog (no Digital=1), and an analog load takes "
           "no dBFS level"},
          {"B", 6, "Noise_dBFS", "-90",
           "Noise_dBFS is ignored: the preset is analog (no Digital=1), and an analog load takes "
           "no dBFS level"}}},
        {"a dynamic range, which no load uses",
         "[A]\nDynamic_dB=118\n",
         {{"A", 2, "Dynamic_dB", "118",
           "Dynamic_dB is never used: a load works the dynamic range out from the noise"}}},
        {"a value hidden only in the locale that reads it",
         "[B]\nSens_V=0,0167\nSens_dBV=-30\n",
         {{"B", 3, "Sens_dBV", "-30",
           "Sens_dBV is ignored: Sens_V wins over it for the sensitivity"}},
         ","},
        {"a file cut at 16 MiB",
         "[Lav]\nSens_dBV=-44\nNoise_dB",
         {{"Lav", 3, "", "", "the file goes on past 16 MiB; nothing from this line on is read"}},
         ".",
         true},
    };
    for (const CheckCase &c : cases) {
        const ProfileFile file = ProfileFile::fromBytes(c.file, c.truncated);
        const std::vector<PresetFinding> got = checkPresetFile(file, c.separator);
        const bool same = got.size() == c.expected.size() &&
                          std::equal(c.expected.begin(), c.expected.end(), got.begin());
        EXPECT_TRUE(same) << c.what << "; found:\n" << describe(got);
    }
}

TEST(PresetCheck, KnowsEveryKeyTheReaderReads) {
    std::vector<std::string_view> names;
    for (const PresetKey &k : presetKeys())
        names.push_back(k.name);
    EXPECT_EQ(names,
              (std::vector<std::string_view>{
                  "Digital", "Type", "PolarPattern", "Zout", "MaxLevel_dBSPL", "BandWidth_L",
                  "BandWidth_H", "Sens_V", "Sens_dBu", "Sens_dBV", "Sens_dBFS", "Noise_V",
                  "Noise_dBu", "Noise_dBV", "Noise_dBFS", "Noise_dBSPL", "SNR_dB", "Dynamic_dB"}));
    EXPECT_EQ(findPresetKey(" noise_dbspl "), &presetKeys()[15]);
    EXPECT_EQ(findPresetKey("Noise"), nullptr);
    EXPECT_EQ(nearestPresetKey(std::string(65, 'S')), nullptr);
}

TEST(PresetCheck, CountsTheFindingsThatTouchEachPreset) {
    const ProfileFile file = ProfileFile::fromBytes("Type=loose\n"
                                                    "[Lav]\nSens_dBV=-44.5\nNoise_dBA=26\n"
                                                    "[Clean]\nSens_dBV=-40\n"
                                                    "[lav]\nSens_dBV=-40\n"
                                                    "[Last]\nMaxSPL=120\n");
    const PresetFindingCounts counts = countPresetFindings(file, ".");
    EXPECT_EQ(counts.total(), 5u);
    EXPECT_EQ(counts.of("Lav"), 3u); // two values and the second [lav]
    EXPECT_EQ(counts.of(" LAV "), 3u);
    EXPECT_EQ(counts.of("Clean"), 0u);
    EXPECT_EQ(counts.of("Last"), 1u);
    EXPECT_EQ(counts.of("Nowhere"), 0u);
    EXPECT_EQ(counts.of(""), 0u);
}

// The cut is listed whatever it takes, but counts for a preset only when it
// took a line of that preset's section.
TEST(PresetCheck, TheCutCountsForAPresetOnlyWhenItTookALineOfIt) {
    std::string commentsOnly = "[Lav]\nSens_dBV=-44\n";
    while (commentsOnly.size() < ProfileFile::kMaxFileBytes + 100)
        commentsOnly += "; " + std::string(60, '-') + "\n";
    const ProfileFile spared = ProfileFile::fromBytes(commentsOnly + "[Next]\nZout=1\n");
    const ProfileFile taken = ProfileFile::fromBytes(commentsOnly + "Zout=1\n");
    for (const ProfileFile *file : {&spared, &taken}) {
        const std::vector<PresetFinding> findings = checkPresetFile(*file, ".");
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_EQ(findings[0].message,
                  "the file goes on past 16 MiB; nothing from this line on is read");
        EXPECT_EQ(countPresetFindings(*file, ".").total(), 1u);
    }
    EXPECT_EQ(countPresetFindings(spared, ".").of("Lav"), 0u);
    EXPECT_EQ(countPresetFindings(taken, ".").of("Lav"), 1u);
}

// A name of a megabyte over a million findings: each finding must not cost
// the name's length, or the check of such a file never ends.
TEST(PresetCheck, AFileOfManyFindingsUnderALongNameIsCheckedOnce) {
    const std::string name(1 << 20, 'n');
    std::string bytes = "[" + name + "]\n";
    const std::size_t strays = (ProfileFile::kMaxFileBytes - bytes.size()) / 4;
    bytes.reserve(ProfileFile::kMaxFileBytes);
    for (std::size_t i = 0; i < strays; ++i)
        bytes += "x=\n\n";
    const ProfileFile file = ProfileFile::fromBytes(bytes);
    const PresetFindingCounts counts = countPresetFindings(file, ".");
    EXPECT_EQ(counts.total(), strays);
    EXPECT_EQ(counts.of(name), strays);
    std::size_t reported = 0, lastLine = 0;
    checkPresetFile(file, ".", [&](const PresetFinding &f) {
        reported += f.section.size() == name.size() && f.line == lastLine + 2;
        lastLine = f.line;
    });
    EXPECT_EQ(reported, strays);
}

TEST(PresetCheck, TheLineALoadPrints) {
    EXPECT_EQ(presetFindingsLine(QStringLiteral("Lav"), 2, QStringLiteral("mics.dat")),
              QStringLiteral("'Lav': 2 values not read; decibrix presets mics.dat --check lists "
                             "them"));
    EXPECT_EQ(presetFindingsLine(QStringLiteral("Lav"), 1, QStringLiteral("../my mics/it's.dat")),
              QStringLiteral("'Lav': 1 value not read; decibrix presets '../my mics/it'\\''s.dat' "
                             "--check lists them"));
    EXPECT_EQ(libraryFindingsLine(QStringLiteral("Lav"), 3),
              QStringLiteral("'Lav': 3 values not read; decibrix presets --library --check "
                             "lists them"));
    EXPECT_TRUE(presetFindingsLine(QStringLiteral("Lav"), 0, QStringLiteral("mics.dat")).isEmpty());
}

} // namespace
