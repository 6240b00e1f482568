// SPDX-License-Identifier: GPL-3.0-or-later
// Matching a microphone to a preamp and converter: the chain's noise from
// data-sheet figures, the figures against worked examples, the problems and
// notes, and the levels a budget gives them.
#include "calc/chainnoise.h"
#include "calc/levelbudget.h"
#include "calc/matching.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace calc;

namespace {

using Level = std::optional<double>;
constexpr Level none = std::nullopt;

// Renders a level for failure messages, printing "empty" for no value so that a missing figure is
// never read as a zero.
std::string shown(const Level &v) {
    return v ? std::to_string(*v) : std::string("empty");
}

// A linear search of kMatchingFigureInfo by key. On an unknown key it records a non-fatal failure
// and returns the first entry, so the caller still holds a valid reference and the test goes on to
// report every other key.
const MatchingFigureInfo &info(const char *key) {
    for (const MatchingFigureInfo &i : kMatchingFigureInfo)
        if (std::string(i.key) == key)
            return i;
    ADD_FAILURE() << "no figure " << key;
    return kMatchingFigureInfo[0];
}

// The figures named, as expected: the same value to `tol`, or empty.
using Expected = std::vector<std::pair<const char *, Level>>;
void expectFigures(const MatchingFigures &got, const Expected &want, const char *what,
                   double tol = 0.0005) {
    for (const auto &[key, w] : want) {
        // The table entry's figure is a pointer to a Level member of MatchingFigures, so each key
        // reads the very field it names.
        const Level &g = got.*info(key).figure;
        // Two values must agree within tol, and otherwise both must be empty; one set and one
        // empty is a mismatch. For example, a got of -119.2105 against a want of -119.210 differs
        // by 0.0005 and passes at the default tol.
        const bool same = g && w ? std::fabs(*g - *w) <= tol : g.has_value() == w.has_value();
        EXPECT_TRUE(same) << what << ": " << key << " is " << shown(g) << ", want " << shown(w);
    }
}

// Only the kind and these five levels are set. Every other MicLevels field, such as noiseSpl or
// impedance, keeps its default.
MicLevels analog(Level sens, Level source, Level noise, Level maxSpl = none, Level gain = none) {
    MicLevels m;
    m.kind = MicKind::Analog;
    m.sens = sens;
    m.sourceSpl = source;
    m.noise = noise;
    m.maxSpl = maxSpl;
    m.gain = gain;
    return m;
}

// Built through analog with no dBu self-noise, then switched in kind, so a digital microphone
// never carries a dBu noise here.
MicLevels digital(Level sens, Level source, Level maxSpl = none, Level gain = none) {
    MicLevels m = analog(sens, source, none, maxSpl, gain);
    m.kind = MicKind::Digital;
    return m;
}

// A fluent builder over ChainInputs. Each setter returns *this so calls can be chained, and the
// finished inputs are taken from c; anything not set keeps its ChainInputs default.
struct Chain {
    ChainInputs c;
    // Defaults to an A-weighted figure at 150 ohm, so Chain().ein(-128) means -128 dBu A-weighted
    // at 150 ohm.
    Chain &ein(double dbu, chainnoise::Weighting w = chainnoise::Weighting::A, double ohms = 150) {
        c.preampEin = dbu;
        c.einWeighting = w;
        c.einSourceOhms = ohms;
        return *this;
    }
    // The comma operator assigns first and then yields *this for the next call in the chain.
    Chain &maxInput(double v) { return c.preampMaxInput = v, *this; }
    Chain &maxOutput(double v) { return c.preampMaxOutput = v, *this; }
    // Either bound may be left empty, and the cases below rely on an unset minimum.
    Chain &gains(Level low, Level high) {
        c.preampMinGain = low;
        c.preampMaxGain = high;
        return *this;
    }
    Chain &converter(double ref, Level range = none) {
        c.converterRef = ref;
        c.converterDynamicRange = range;
        return *this;
    }
    Chain &target(double v) { return c.target = v, *this; }
};

constexpr auto kFlat = chainnoise::Weighting::Flat;

} // namespace

TEST(ChainNoise, ThermalNoiseAndWeightingFromFirstPrinciples) {
    // 4kTRB at 290 K over 20 Hz-20 kHz; the figures sheets quote.
    EXPECT_NEAR(*chainnoise::thermalNoiseDbu(150), -130.97, 0.005);
    // 200 ohm carries 10·log10(200/150), about 1.25 dB, more thermal power than 150 ohm: -130.97 +
    // 1.25 gives -129.72.
    EXPECT_NEAR(*chainnoise::thermalNoiseDbu(200), -129.72, 0.005);
    // Zero ohms has no thermal power, and its logarithm has no dB value, so the figure is empty
    // rather than minus infinity.
    EXPECT_FALSE(chainnoise::thermalNoiseDbu(0));
    // The A-weighting's effect on white noise over the band.
    EXPECT_NEAR(chainnoise::aWeightingOnWhiteNoise(), -2.048, 0.001);
    // The preamp's own noise: the EIN less its source's share, as power.
    EXPECT_NEAR(*chainnoise::preampOwnNoise({-127, chainnoise::Weighting::A, 0}), -127, 1e-12);
    // With no source resistance nothing is taken away, but a flat EIN is shifted by the
    // A-weighting's -2.048 dB, so -127 flat reads -129.048 in the same terms as the A-weighted
    // line above.
    EXPECT_NEAR(*chainnoise::preampOwnNoise({-127, kFlat, 0}), -129.048, 0.001);
    // The 150 ohm thermal noise, A-weighted to about -133.02 dBu, is removed from -128 dBu as
    // power: 10^-12.8 less 10^-13.302 leaves about 10^-12.964, which is -129.641 dBu.
    EXPECT_NEAR(*chainnoise::preampOwnNoise({-128, chainnoise::Weighting::A, 150}), -129.641,
                0.001);
    // A flat -131.0 lies below the flat thermal floor of -130.97, so no power is left for the
    // preamp and the figure is empty.
    EXPECT_FALSE(chainnoise::preampOwnNoise({-131.0, kFlat, 150}));
    // Here the comparison is made in A-weighted terms: -133.1 lies below the resistor's A-weighted
    // -133.02, so again the figure is empty.
    EXPECT_FALSE(chainnoise::preampOwnNoise({-133.1, chainnoise::Weighting::A, 150}));
    // Two equal powers sum to twice the power, which is 10·log10(2) or about 3.01 dB above either
    // one.
    EXPECT_NEAR(chainnoise::powerSum(-120, -120), -116.990, 0.001);
}

TEST(Matching, FiguresOfTheWorkedExamples) {
    struct Case {
        const char *what; // and where its numbers come from
        MicLevels mic;
        ChainInputs chain;
        Expected want;
    };
    // A sensitivity is the output at 94 dB SPL, and every level scales from it. In the -38 dBV
    // case, 106 dB SPL gives -35.8 + 12 = -23.8 dBu. A target of -18 dBFS on a +18 dBu converter
    // is 0 dBu, so the gain needed is 23.8 dB. Only the figures listed in want are checked, and an
    // empty want value requires an empty figure.
    const Case cases[] = {
        // RaneNote 148: a microphone noise of -120 dBu against a preamp of
        // -127 dBu of its own adds about 0.8 dB.
        {"RaneNote 148: preamp 7 dB quieter",
         analog(none, none, -120),
         Chain().ein(-127, chainnoise::Weighting::A, 0).c,
         {{"noise_added_db", 0.790}, {"input_noise_dbu", -119.210}, {"preamp_noise_dbu", -127}}},
        // An EIN a hair above its 150 ohm resistor's thermal noise leaves
        // almost nothing of the preamp's own.
        {
            "EIN -130.9 dBu flat at 150 ohm",
            analog(none, none, -120),
            Chain().ein(-130.9, kFlat).c,
            {{"noise_added_db", 0.004}, {"preamp_noise_dbu", -150.685}},
        },
        {"EIN -131.0 dBu flat at 150 ohm: below its thermal noise",
         analog(none, none, -120),
         Chain().ein(-131.0, kFlat).c,
         {{"preamp_noise_dbu", none}, {"noise_added_db", none}, {"input_noise_dbu", -120}}},
        // A digital microphone at -26 dBFS: full scale at 120 dB SPL, and 6 dB
        // of digital gain brings the clip down to 114.
        {"digital -26 dBFS with 6 dB of gain",
         digital(-26, 100, 130, 6),
         Chain().target(-12).c,
         {{"mic_full_scale_spl", 120},
          {"converter_clip_spl", 114},
          {"clip_spl", 114},
          {"headroom_db", 14},
          {"gain_needed_db", 8},
          {"gain_used_db", 6},
          {"on_target_spl", 102},
          {"preamp_overload_spl", none}}},
        // -38 dBV (-35.8 dBu) at 106 dB SPL needs 23.8 dB to reach -18 dBFS
        // on a +18 dBu converter; the converter's noise at the microphone's
        // output, 18 - 114 - 23.8 = -119.8 dBu, outweighs the preamp's own
        // (-129.6 dBu of an EIN of -128 dBu).
        {"converter noisier than the preamp at 23.8 dB",
         analog(-35.8, 106, -115.8, 132),
         Chain().ein(-128).gains(none, 60).converter(18, 114).c,
         {{"gain_needed_db", 23.8},
          {"gain_used_db", 23.8},
          {"converter_noise_dbu", -119.8},
          {"preamp_noise_dbu", -129.641},
          {"input_noise_dbu", -114.218},
          {"noise_added_db", 1.582},
          {"chain_snr_db", 90.418},
          {"converter_clip_spl", 124},
          {"clip_spl", 124},
          {"headroom_db", 18},
          {"noise_floor_spl", 15.582},
          {"usable_range_db", 108.418},
          {"on_target_spl", 106}}},
        // 30 dB given where 24 are needed: the target (-18 dBFS, 0 dBu on a
        // +18 dBu converter) is reached 6 dB below the source, at 104 dB
        // SPL; without the converter's reference it would read 86.
        {"on target at a given gain, through the converter's reference",
         analog(-40, 110, none, none, 30.0),
         Chain().converter(18).target(-18).c,
         {{"gain_needed_db", 24}, {"on_target_spl", 104}}},
        {"on target in dBu without a converter",
         analog(-40, 94, none, none, 30.0),
         Chain().target(4).c,
         {{"on_target_spl", 108}}},
        // The preamp's input limit, and its output limit less the gain.
        {"preamp limits in dB SPL",
         analog(-40, 120, none, 140, 30.0),
         Chain().maxInput(10).maxOutput(24).c,
         {{"preamp_overload_spl", 128},
          {"overload_margin_at_source_db", 8},
          {"clip_spl", 128},
          {"overload_margin_db", -12},
          {"headroom_db", 8}}},
        {"not enough gain: held at the preamp's maximum",
         analog(-54, 94, none),
         Chain().gains(none, 50).c,
         {{"gain_needed_db", 58}, {"gain_used_db", 50}, {"gain_margin_db", -8}}},
        {"a pad needed: held at the minimum gain",
         analog(-20, 120, none),
         Chain().target(4).gains(none, 60).c,
         {{"gain_needed_db", -2}, {"gain_used_db", 0}}},
        {"a microphone without self-noise: its impedance's thermal noise",
         [] {
             // The impedance alone supplies the noise. Its A-weighted thermal noise, about -133.02
             // dBu, sits under an EIN of -128 that already contains the same source, so the input
             // noise is the EIN and 5.022 dB is added.
             MicLevels m = analog(-54, 94, none);
             m.impedance = 150;
             return m;
         }(),
         Chain().ein(-128).c,
         {{"mic_noise_dbu", -133.022}, {"input_noise_dbu", -128}, {"noise_added_db", 5.022}}},
        {"no self-noise nor impedance: the microphone is the EIN's source",
         analog(-54, 94, none),
         Chain().ein(-128, kFlat).c,
         {{"mic_noise_dbu", -133.022}, {"input_noise_dbu", -130.048}}},
        {"a self-noise in dB SPL without a sensitivity is no missing self-noise",
         [] {
             // The noise is given only in dB SPL, and with no sensitivity it cannot be turned into
             // dBu. The 200 ohm impedance is not used in its place, so the microphone and input
             // noise stay empty while the preamp's own noise is still drawn from the EIN.
             MicLevels m = analog(none, 94, none);
             m.noiseSpl = 14;
             m.impedance = 200;
             return m;
         }(),
         Chain().ein(-128).c,
         {{"mic_noise_dbu", none}, {"input_noise_dbu", none}, {"preamp_noise_dbu", -129.641}}},
        {"a target above full scale gives no gain",
         analog(-40, 94, none),
         Chain().converter(18).target(3).c,
         {{"gain_needed_db", none},
          {"gain_used_db", none},
          {"converter_clip_spl", none},
          {"on_target_spl", none}}},
        {"nothing but the microphone: the default +4 dBu target",
         analog(-50, 94, none, 130),
         {},
         {{"gain_needed_db", 54}, {"clip_spl", 130}, {"headroom_db", 36}}},
        {"no kind checked",
         MicLevels{},
         Chain().ein(-128).converter(18).c,
         {{"gain_needed_db", none}, {"clip_spl", none}}},
    };
    // Each case goes through matchingFigures alone, at a tolerance of 0.001, which is looser than
    // the default.
    for (const Case &c : cases)
        expectFigures(matchingFigures(c.mic, c.chain), c.want, c.what, 0.001);
}

TEST(Matching, NamedFiguresSayWhereTheyComeFrom) {
    // This is the chain of the worked example. The converter's -119.8 dBu of noise outweighs the
    // preamp's -129.6, it clips at 124 below the microphone's 132, and the 23.8 dB needed fit
    // within the 60 dB maximum.
    const MatchingFigures converter = matchingFigures(
        analog(-35.8, 106, -115.8, 132), Chain().ein(-128).gains(none, 60).converter(18, 114).c);
    EXPECT_EQ(namedFigure(converter, NamedFigure::GainUsedFrom), "needed");
    EXPECT_EQ(namedFigure(converter, NamedFigure::ClipsFirst), "converter");
    EXPECT_EQ(namedFigure(converter, NamedFigure::NoiseAddedBy), "converter");
    const MatchingFigures preamp =
        matchingFigures(analog(-35.8, 106, -115.8, 118, 10.0), Chain().ein(-120).maxInput(0).c);
    EXPECT_EQ(namedFigure(preamp, NamedFigure::GainUsedFrom), "given");
    EXPECT_EQ(namedFigure(preamp, NamedFigure::ClipsFirst), "microphone");
    EXPECT_EQ(namedFigure(preamp, NamedFigure::NoiseAddedBy), "preamp");
    // A digital microphone's converter is its digital gain, in every word.
    const MatchingFigures digitalGain = matchingFigures(digital(-26, 100, 130, 6), Chain().c);
    EXPECT_EQ(namedFigure(digitalGain, NamedFigure::ClipsFirst), "digital_gain");
    const MatchingFigures shortOf =
        matchingFigures(analog(-54, 94, none), Chain().gains(none, 50).c);
    EXPECT_EQ(namedFigure(shortOf, NamedFigure::GainUsedFrom), "preamp_max");
    const MatchingFigures pad =
        matchingFigures(analog(-20, 120, none), Chain().gains(2, 60).target(4).c);
    EXPECT_EQ(namedFigure(pad, NamedFigure::GainUsedFrom), "preamp_min");
    EXPECT_EQ(*pad.gain_used_db, 2);
    // Figures with nothing in them name no part.
    EXPECT_FALSE(namedFigure(MatchingFigures{}, NamedFigure::ClipsFirst));
}

TEST(Matching, ProblemsNameThePartAndTheLevel) {
    struct Case {
        const char *what;
        MicLevels mic;
        ChainInputs chain;
        QStringList problems;
        QStringList notes;
    };
    // Messages give levels to one decimal. In the first case a gain of 34 dB puts the converter's
    // +12 dBu at -22 dBu from the microphone, which is 94 + 18 = 112 dB SPL, 12 below the 124
    // source. Parts of the chain that are left unset are listed in one note.
    const Case cases[] = {
        {"the converter clips 12 dB below the source",
         analog(-40, 124, none, none, 34.0),
         Chain().converter(12).c,
         {"the converter clips at 112.0 dB SPL, 12.0 dB below the source"},
         {"not checked, as not given: the preamp's maximum input, the preamp's maximum output"}},
        {"a source above the microphone's maximum SPL",
         analog(-40, 124, none, 120, 0.0),
         Chain().converter(24).c,
         {"the microphone reaches its maximum SPL (a distortion limit) at 120.0 dB SPL, 4.0 dB "
          "below the source"},
         {"not checked, as not given: the preamp's maximum input, the preamp's maximum output"}},
        {"the preamp overloads",
         analog(-40, 118, none, none, 50.0),
         Chain().maxInput(10).maxOutput(30).c,
         {"the preamp overloads at 114.0 dB SPL, 4.0 dB below the source"},
         {"not checked, as not given: the converter"}},
        {"a digital microphone past full scale and its gain",
         digital(-26, 122, none, 6.0),
         Chain().target(-12).c,
         {"the microphone reaches its full scale at 120.0 dB SPL, 2.0 dB below the source",
          "the digital gain clips at 114.0 dB SPL, 8.0 dB below the source"},
         {}},
        {"the target short at the preamp's maximum",
         analog(-64.2, 94, none, 130),
         Chain().gains(none, 60).converter(18).c,
         {},
         {"the preamp's 60 dB leave the target 4.2 dB short",
          "not checked, as not given: the preamp's maximum input, the preamp's maximum output"}},
        {"a pad needed",
         analog(-20, 114.8, none, 140),
         Chain().converter(18).gains(none, 60).c,
         {},
         // Only the target asks for the pad: a note in its terms, nothing clips.
         {"0.8 dB of pad would bring the source to -18 dBFS; nothing clips",
          "not checked, as not given: the preamp's maximum input, the preamp's maximum output"}},
        {"every clip point above the source: headroom, no problem",
         analog(-40, 100, none, 130, 20.0),
         Chain().maxInput(10).converter(24).c,
         {},
         {"not checked, as not given: the preamp's maximum output"}},
        {"a clip 0.04 dB below the source shows 0.0 dB of headroom: no problem",
         analog(-40, 112.04, none, none, 30.0),
         Chain().converter(12).c,
         {},
         {"not checked, as not given: the preamp's maximum input, the preamp's maximum output"}},
    };
    for (const Case &c : cases) {
        // Findings read the figures together with the same microphone and chain that made them.
        // Each case expects them checked, with the problems and notes in exactly this order.
        const MatchingFindings found =
            matchingFindings(matchingFigures(c.mic, c.chain), c.mic, c.chain);
        EXPECT_TRUE(found.checked) << c.what;
        EXPECT_EQ(found.problems.join(" | ").toStdString(), c.problems.join(" | ").toStdString())
            << c.what;
        EXPECT_EQ(found.notes.join(" | ").toStdString(), c.notes.join(" | ").toStdString())
            << c.what;
    }
    // Nothing of the chain given: nothing checked, unless the microphone
    // alone clips below the source (its shown headroom is negative).
    const MicLevels quiet = analog(-40, 100, none, 120);
    EXPECT_FALSE(matchingFindings(matchingFigures(quiet, {}), quiet, {}).checked);
    // Here the source stands 30 dB above the microphone's 120, which is enough to be checked with
    // no chain at all.
    const MicLevels loud = analog(-40, 150, none, 120);
    const MatchingFindings alone = matchingFindings(matchingFigures(loud, {}), loud, {});
    EXPECT_TRUE(alone.checked);
    EXPECT_EQ(alone.problems.join(" | ").toStdString(),
              "the microphone reaches its maximum SPL (a distortion limit) at 120.0 dB SPL, "
              "30.0 dB below the source");
}

// However the chain is drawn, a source below every clip point is no problem.
TEST(Matching, NoClipProblemWhereEveryClipPointLiesAboveTheSource) {
    // A fixed seed, so every run draws the same 5000 chains.
    std::mt19937 random(29);
    const auto uniform = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    // Each optional input is present about 70% of the time, so chains with and without each part
    // are drawn.
    const auto maybe = [&](double low, double high) -> Level {
        return uniform(0, 1) < 0.7 ? Level(uniform(low, high)) : none;
    };
    int above = 0, reported = 0, clipping = 0, found = 0;
    for (int i = 0; i < 5000; ++i) {
        const bool isDigital = uniform(0, 1) < 0.25;
        MicLevels mic = isDigital ? digital(uniform(-50, -10), uniform(60, 140), maybe(100, 140),
                                            maybe(-20, 30))
                                  : analog(uniform(-70, -20), uniform(60, 140), maybe(-130, -95),
                                           maybe(100, 150), maybe(0, 70));
        ChainInputs chain;
        // The preamp inputs are drawn only for an analog microphone; checkChain refuses them for a
        // digital one, as ChainCheck shows.
        if (!isDigital) {
            chain.preampEin = maybe(-130, -115);
            chain.preampMaxInput = maybe(-10, 30);
            chain.preampMaxOutput = maybe(10, 30);
            chain.preampMaxGain = maybe(40, 75);
        }
        chain.converterRef = maybe(0, 24);
        chain.converterDynamicRange = maybe(90, 125);
        chain.target = uniform(0, 1) < 0.5 ? Level(uniform(-30, -6)) : none;
        const MatchingFigures f = matchingFigures(mic, chain);
        const MatchingFindings findings = matchingFindings(f, mic, chain);
        // The flag and the headroom shown (one decimal) agree.
        if (findings.checked && f.headroom_db) {
            // Headroom is judged as shown, to a tenth. -0.04 gives round(-0.4), which is -0 and
            // not negative, so there is no clip; -0.05 gives round(-0.5), which is -1, so it
            // clips.
            const bool negative = std::round(*f.headroom_db * 10) < 0;
            EXPECT_EQ(findings.clips, negative) << *f.headroom_db;
        }
        // A chain with no clip point at all counts as clipping nowhere below. The source is always
        // drawn, so it can be dereferenced.
        const bool allAbove = !f.clip_spl || *f.clip_spl > *mic.sourceSpl;
        if (allAbove) {
            ++above;
            reported += findings.clips;
        } else if (findings.checked && *mic.sourceSpl - *f.clip_spl >= 0.05) {
            ++clipping;
            found += findings.clips;
        }
    }
    // The counts are recorded as test properties so that a run shows how many chains fell on each
    // side.
    RecordProperty("chains_clipping_nowhere_below_the_source", above);
    RecordProperty("chains_clipping_below_the_source", clipping);
    // The floors make sure the seed exercises both branches, so neither of the equalities below
    // can pass on an empty count.
    EXPECT_GT(above, 1000);
    EXPECT_EQ(reported, 0) << "of " << above << " chains clipping nowhere below the source";
    EXPECT_GT(clipping, 100);
    EXPECT_EQ(found, clipping) << "chains clipping below the source without a problem";
}

TEST(Matching, TargetUnitAndDefault) {
    // An analog microphone with no converter aims at +4 dBu.
    EXPECT_EQ(targetUnit(MicKind::Analog, {}), LevelUnit::dBu);
    EXPECT_EQ(targetLevel(MicKind::Analog, {}), 4);
    const ChainInputs converter = Chain().converter(18).c;
    // With a converter reference the target moves to dBFS, at -18.
    EXPECT_EQ(targetUnit(MicKind::Analog, converter), LevelUnit::dBFS);
    EXPECT_EQ(targetLevel(MicKind::Analog, converter), -18);
    EXPECT_EQ(targetUnit(MicKind::Digital, {}), LevelUnit::dBFS);
    EXPECT_EQ(targetLevel(MicKind::Digital, {}), -18);
    EXPECT_EQ(targetLevel(MicKind::Digital, Chain().target(-12).c), -12);
    // A dBu target of +4 is no dBFS one.
    EXPECT_EQ(targetLevel(MicKind::Analog, Chain().target(4).c), 4);
    // A positive target cannot be a dBFS level, so the digital microphone is given none rather
    // than +4.
    EXPECT_FALSE(targetLevel(MicKind::Digital, Chain().target(4).c));
}

TEST(Matching, ExtremeLevelsGiveFiniteFiguresOrNone) {
    const double huge = std::numeric_limits<double>::max();
    // The largest double, together with its negative and -1000, is put wherever a level goes. No
    // figure may become infinite or NaN, though it may be empty.
    MicLevels mic = analog(-huge, huge, -1000, huge, huge);
    ChainInputs chain = Chain()
                            .ein(-1000, kFlat)
                            .maxInput(-huge)
                            .maxOutput(huge)
                            .converter(huge, huge)
                            .target(-1000)
                            .c;
    // The digital microphone takes the opposite signs: the largest sensitivity and the most
    // negative source and gain.
    for (const MicLevels &m : {mic, digital(huge, -huge, huge, -huge)}) {
        const MatchingFigures f = matchingFigures(m, chain);
        for (const MatchingFigureInfo &i : kMatchingFigureInfo) {
            const Level &v = f.*i.figure;
            EXPECT_TRUE(!v || std::isfinite(*v)) << i.key;
        }
        // The findings are built and then discarded. What is exercised is only that the call
        // returns for these figures.
        matchingFindings(f, m, chain);
    }
}

namespace {

class BudgetMatching : public ::testing::Test {
protected:
    void SetUp() override {
        // The C locale makes numbers format and parse with a point as the decimal mark, whatever
        // the machine's own locale is.
        QLocale::setDefault(QLocale::c());
        // The budget is started before every test, and the start-up leaves a gain and a source in
        // it, as the tests below rely on.
        budget.start();
    }
    // As a person types a value and leaves the field.
    void type(Field f, double v) {
        budget.setText(f, QString());
        budget.setValue(f, v);
        budget.leaveField(f);
    }
    // The preset is applied first and the kind switched after it.
    void load(const TMicParams &preset) {
        budget.applyPreset(preset);
        budget.switchKind();
    }
    // A preset with every value cleared, so each test sets only the fields it means to give.
    static TMicParams cleared() {
        TMicParams p;
        ClearMicParams(p);
        return p;
    }
    LevelBudget budget;
    // As the tests below use them, the first flag governs the sensitivity and the last two the
    // source and gain.
    static constexpr Given all{true, true, true, true, true};
};

} // namespace

TEST_F(BudgetMatching, LevelsAsTheBudgetHoldsThem) {
    type(Field::MicMaxLevel_dBSPL, 132);
    // A sensitivity of -38 dBV reads as -35.8 dBu, since dBu is dBV plus 2.2.
    type(Field::MicSens_dBV, -38);
    type(Field::MicNoise_dBSPL, 14);
    type(Field::SourceLevel_dBSPL, 106);
    type(Field::AmpGain_dB, 30);
    MicLevels mic = micLevels(budget, all);
    EXPECT_EQ(mic.kind, MicKind::Analog);
    EXPECT_NEAR(*mic.sens, -35.8, 1e-9);
    // 14 dB SPL of noise lies 80 dB below 94, so at -35.8 dBu of sensitivity it becomes -115.8
    // dBu. The tolerance is looser because the value passes through the field.
    EXPECT_NEAR(*mic.noise, -115.8, 0.05);
    EXPECT_NEAR(*mic.noiseSpl, 14, 1e-9);
    EXPECT_EQ(mic.maxSpl, 132);
    EXPECT_EQ(mic.sourceSpl, 106);
    EXPECT_EQ(mic.gain, 30);
    // The range is 132 - 14 = 118 dB. The converter's +18 dBu, less 30 dB of gain, is -12 dBu at
    // the microphone, which is 94 + (-12 + 35.8) = 117.8 dB SPL.
    expectFigures(matchingFigures(mic, Chain().converter(18).c),
                  {{"dynamic_range_db", 118}, {"gain_used_db", 30}, {"converter_clip_spl", 117.8}},
                  "the condenser through the budget");

    // What was not given is not used: the start-up's gain and source stay out.
    mic = micLevels(budget, {true, true, true, false, false});
    EXPECT_FALSE(mic.sourceSpl || mic.gain);
    // A noise given in dB SPL without a sensitivity holds in dB SPL only.
    mic = micLevels(budget, {false, true, true, true, true});
    EXPECT_FALSE(mic.sens || mic.noise);
    EXPECT_TRUE(mic.noiseSpl);
    // The noise typed last in dBu holds in dBu.
    type(Field::MicNoise_dBu, -115.8);
    mic = micLevels(budget, {false, true, true, true, true});
    EXPECT_TRUE(mic.noise && !mic.noiseSpl);

    // Checking the digital kind switches the sensitivity to its dBFS field.
    budget.checkKind(MicKind::Digital);
    type(Field::MicSens_dBFS, -26);
    mic = micLevels(budget, all);
    EXPECT_EQ(mic.kind, MicKind::Digital);
    EXPECT_EQ(mic.sens, -26);
    // With no kind checked there is no sensitivity to read.
    budget.checkKind(MicKind::None);
    EXPECT_FALSE(micLevels(budget, all).sens);
}

// What the budget marks as missing gives empty figures, never ones made from
// the -200 sentinel or from a field's text left over from before a load.
TEST_F(BudgetMatching, MissingValuesGiveNoFigures) {
    TMicParams noSensitivityNoNoise = cleared();
    noSensitivityNoNoise.MicMaxLevel_dBSPL = 130;
    // Cleared fields hold the missing sentinel, and none of them may turn into a sensitivity or
    // noise.
    load(noSensitivityNoNoise);
    MicLevels mic = micLevels(budget, all);
    EXPECT_FALSE(mic.sens || mic.noise || mic.noiseSpl);
    EXPECT_EQ(mic.maxSpl, 130);

    TMicParams withZout = noSensitivityNoNoise;
    withZout.MicZout = 200;
    load(withZout);
    EXPECT_EQ(micLevels(budget, all).impedance, 200);

    // A sensitivity typed after the load counts.
    type(Field::MicSens_dBu, -36);
    EXPECT_EQ(micLevels(budget, all).sens, -36);

    TMicParams noMaxLevel = cleared();
    noMaxLevel.MicSens_dBu = -40;
    noMaxLevel.MicNoise_dBu = -120;
    load(noMaxLevel);
    mic = micLevels(budget, all);
    EXPECT_TRUE(mic.sens && mic.noise);
    EXPECT_FALSE(mic.maxSpl);

    TMicParams digitalNoSensitivity = cleared();
    digitalNoSensitivity.MicDigital = true;
    digitalNoSensitivity.MicMaxLevel_dBSPL = 120;
    load(digitalNoSensitivity);
    // For a digital preset, the dBFS field holds the missing sentinel itself, and micLevels reads
    // it as empty.
    EXPECT_EQ(budget.value(Field::MicSens_dBFS), kMissingLevel);
    EXPECT_FALSE(micLevels(budget, all).sens);

    // A sensitivity of no voltage reads the sentinel in dBu.
    budget.checkKind(MicKind::Analog);
    // Zero volts has no dB value, so the field reads the sentinel and the level stays empty. The
    // same holds for the noise in microvolts.
    type(Field::MicSens_mV, 0);
    EXPECT_FALSE(micLevels(budget, all).sens);
    type(Field::MicNoise_uV, 0);
    EXPECT_FALSE(micLevels(budget, all).noise);
}

TEST(ChainCheck, TheFirstProblemNamesItsInputAndOption) {
    struct Case {
        const char *what;
        ChainInputs chain;
        MicKind kind;
        std::optional<ChainInput> at; // none: no problem
        const char *message;          // the whole line, or its start
    };
    const Case cases[] = {
        {"a minimum gain above the maximum", Chain().gains(50, 40).c, MicKind::Analog,
         ChainInput::PreampMinGain,
         "option '--preamp-min-gain': 50 dB is above the maximum gain, 40 dB"},
        {"equal gains", Chain().gains(40, 40).c, MicKind::Analog, std::nullopt, ""},
        {"an EIN below its source's thermal noise", Chain().ein(-140).c, MicKind::None,
         ChainInput::PreampEin,
         "option '--preamp-ein': -140 dBu is less than 0.01 dB above the thermal noise"},
        {"an EIN on its source's thermal floor", Chain().ein(-130.97, kFlat).c, MicKind::None,
         ChainInput::PreampEin, "option '--preamp-ein': -130.97 dBu is less than 0.01 dB above"},
        {"an EIN 0.01 dB above it", Chain().ein(-130.96, kFlat).c, MicKind::None, std::nullopt, ""},
        {"a sheet's positive EIN", Chain().ein(128).c, MicKind::None, ChainInput::PreampEin,
         "option '--preamp-ein': '128' is above 0 dBu"},
        {"a target above full scale with a converter", Chain().converter(18).target(3).c,
         MicKind::None, ChainInput::Target,
         "option '--target': 3 dBFS is above full scale; a target in dBFS is 0 or below"},
        {"a target in dBu may stand above 0", Chain().target(3).c, MicKind::Analog, std::nullopt,
         ""},
        {"a digital microphone's target above full scale", Chain().target(1).c, MicKind::Digital,
         ChainInput::Target, "option '--target': 1 dBFS is above full scale"},
        {"a preamp for a digital microphone", Chain().gains(none, 60).c, MicKind::Digital,
         ChainInput::PreampMaxGain,
         "the preamp, converter and impedance options do not apply to a digital microphone"},
        {"a converter for a digital microphone", Chain().converter(18, 110).c, MicKind::Digital,
         ChainInput::ConverterRef, "the preamp, converter and impedance options do not apply"},
        {"an impedance for a digital microphone",
         [] {
             // An impedance alone is enough for the chain to be refused for a digital microphone.
             ChainInputs c;
             c.micImpedance = 200;
             return c;
         }(),
         MicKind::Digital, ChainInput::MicImpedance, "the preamp, converter and impedance"},
        {"a flat EIN weighting alone for a digital microphone",
         [] {
             // A flat weighting set on its own, away from the default, counts as a given EIN
             // source.
             ChainInputs c;
             c.einWeighting = kFlat;
             return c;
         }(),
         MicKind::Digital, ChainInput::EinSource, "the preamp, converter and impedance"},
        {"a target alone for a digital microphone stands", Chain().target(-12).c, MicKind::Digital,
         std::nullopt, ""},
        {"a reference out of its range", Chain().converter(50).c, MicKind::None,
         ChainInput::ConverterRef,
         "option '--converter-ref': '50' is out of range; it takes -20 to 40"},
        {"the first problem stands: the range before the gains", Chain().gains(50, 130).c,
         MicKind::Analog, ChainInput::PreampMaxGain, "option '--preamp-max-gain': '130'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<ChainProblem> p = checkChain(c.chain, c.kind);
        // An ASSERT here ends the whole test at the first case whose presence of a problem
        // differs, and it prints any message that came back.
        ASSERT_EQ(p.has_value(), c.at.has_value()) << (p ? p->message.toStdString() : "");
        if (!p)
            continue;
        EXPECT_EQ(p->input, *c.at);
        // Only the start of the message is compared, so a case may give the whole line or just its
        // beginning.
        EXPECT_TRUE(p->message.startsWith(QLatin1String(c.message))) << p->message.toStdString();
    }
}

TEST(ChainCheck, ValuesSetAndReadBackByTheirRows) {
    ChainInputs chain;
    for (const ChainInputDesign &d : chainInputDesigns()) {
        SCOPED_TRACE(d.option);
        // Each design row is driven to its upper bound, read back, and found acceptable by
        // checkChainValue, then cleared again. Afterwards the whole struct must equal a default
        // one.
        setChainValue(chain, d.input, d.range.high);
        EXPECT_EQ(chainValue(chain, d.input), d.range.high);
        EXPECT_FALSE(checkChainValue(d.input, d.range.high, QStringLiteral("x")));
        setChainValue(chain, d.input, std::nullopt);
    }
    EXPECT_EQ(chain, ChainInputs{}); // cleared, the EIN's source back to 150 ohms
}
