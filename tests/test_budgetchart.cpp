// SPDX-License-Identifier: GPL-3.0-or-later
// A budget with a preamp and converter on the chart: which levels are drawn,
// with which words, which part's zone marks the clipping, and the answers.
#include "budgetchart/budgetchart.h"
#include "budgetchart/chainchart.h"
#include "calc/levelbudget.h"
#include "chart/chartcanvas.h"
#include "chart/chartfonts.h"
#include "chart/levelchart.h"
#include "locale_guard.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace calc;
using namespace chart;
using namespace budgetchart;

using overlays::ChainRole;

namespace {

ChainFigures analogChain() {
    ChainFigures c;
    c.sensitivity = -30;
    MatchingFigures &f = c.figures;
    f.mic_max_spl = 140;
    f.preamp_overload_spl = 134;
    f.converter_clip_spl = 112;
    f.on_target_spl = 94;
    f.noise_floor_spl = 20;
    f.noise_added_db = 0.8;
    f.gain_needed_db = 23.8;
    f.clip_spl = 112;
    f.clips_first = Part::Converter;
    f.usable_range_db = 92;
    return c;
}

const overlays::ChainLevel *find(const overlays::Chain &chain, const QString &start) {
    for (const overlays::ChainLevel &l : chain.levels)
        if (l.acousticText.startsWith(start))
            return &l;
    return nullptr;
}

} // namespace

TEST(ChainOnChart, AnalogLevelsCarryTheirPartLevelAndOutput) {
    LocaleGuard locale(QLocale::c());
    const overlays::Chain chain = chainOverlay(analogChain());
    ASSERT_EQ(chain.levels.size(), 4u);
    struct Expect {
        const char *acoustic;
        const char *electric;
        ChainRole role;
    };
    const Expect expected[] = {
        {"Preamp overloads: 134.0 dBSPL", "10.0 dBu", ChainRole::ClipPoint},
        {"Converter clips first: 112.0 dBSPL", "-12.0 dBu", ChainRole::ClipPoint},
        {"On target: 94.0 dBSPL", "mic out -30.0 dBu", ChainRole::Target},
        {"Chain noise floor: 20.0 dBSPL", "-104.0 dBu", ChainRole::NoiseFloor},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(chain.levels[i].acousticText, QLatin1String(expected[i].acoustic));
        EXPECT_EQ(chain.levels[i].electricText, QLatin1String(expected[i].electric));
        EXPECT_EQ(chain.levels[i].role, expected[i].role);
    }
    EXPECT_EQ(chain.clipZoneFrom, 112);
    EXPECT_EQ(chain.answer, QStringLiteral("Gain needed 23.8 dB \u00b7 the converter clips first "
                                           "at 112.0 dBSPL \u00b7 noise added 0.8 dB \u00b7 "
                                           "usable range 92.0 dB"));
}

TEST(ChainOnChart, TheFirstClipDecidesWordsAndZone) {
    LocaleGuard locale(QLocale::c());
    struct Case {
        const char *what;
        Part first;
        double clip;
        const char *firstText; // the label that says "first", or nullptr
        bool zone;
        const char *answer;
    };
    const Case cases[] = {
        {"preamp first", Part::Preamp, 105, "Preamp overloads first", true,
         "the preamp overloads first at 105.0 dBSPL"},
        {"converter first", Part::Converter, 112, "Converter clips first", true,
         "the converter clips first at 112.0 dBSPL"},
        // The microphone's own zone is the mark; no chain label says first.
        {"microphone first", Part::Microphone, 100, nullptr, false,
         "the microphone's maximum comes first at 100.0 dBSPL"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ChainFigures l = analogChain();
        l.figures.clips_first = c.first;
        l.figures.clip_spl = c.clip;
        const overlays::Chain chain = chainOverlay(l);
        int saysFirst = 0;
        for (const overlays::ChainLevel &level : chain.levels)
            saysFirst += level.acousticText.contains(QLatin1String("first"));
        EXPECT_EQ(saysFirst, c.firstText ? 1 : 0);
        if (c.firstText) {
            EXPECT_NE(find(chain, QLatin1String(c.firstText)), nullptr);
        }
        EXPECT_EQ(chain.clipZoneFrom.has_value(), c.zone);
        EXPECT_TRUE(chain.answer.contains(QLatin1String(c.answer))) << chain.answer.toStdString();
    }
}

TEST(ChainOnChart, NoiseFloorShowsOnlyWhereTheChainRaisesIt) {
    // As the answer line shows the noise added: to a tenth of a decibel.
    const std::pair<double, bool> cases[] = {
        {0.0, false}, {0.049, false}, {0.05, true}, {0.1, true}, {3.0, true}};
    for (const auto &[added, drawn] : cases) {
        SCOPED_TRACE(added);
        ChainFigures l = analogChain();
        l.figures.noise_added_db = added;
        EXPECT_EQ(find(chainOverlay(l), QStringLiteral("Chain noise floor")) != nullptr, drawn);
    }
}

TEST(ChainOnChart, DigitalDrawsTheDigitalGainsClipPointAndTheTargetInDbfs) {
    LocaleGuard locale(QLocale::c());
    ChainFigures l;
    l.sensitivity = -26;
    MatchingFigures &f = l.figures;
    f.digital = true;
    f.mic_max_spl = 120;
    f.mic_full_scale_spl = 120;
    f.converter_clip_spl = 114;
    f.on_target_spl = 102;
    f.clip_spl = 114;
    f.clips_first = Part::Converter;
    l.target = -18;
    l.targetUnit = QStringLiteral("dBFS");
    overlays::Chain chain = chainOverlay(l);
    ASSERT_EQ(chain.levels.size(), 2u);
    EXPECT_EQ(chain.levels[0].acousticText,
              QStringLiteral("Digital gain clips first: 114.0 dBSPL"));
    EXPECT_EQ(chain.levels[0].electricText, QStringLiteral("-6.0 dBFS"));
    // The target named, and the microphone's own output beside it.
    EXPECT_EQ(chain.levels[1].acousticText, QStringLiteral("On target (-18 dBFS): 102.0 dBSPL"));
    EXPECT_EQ(chain.levels[1].electricText, QStringLiteral("mic out -18.0 dBFS"));
    EXPECT_EQ(chain.clipZoneFrom, 114);
    EXPECT_TRUE(
        chain.answer.startsWith(QStringLiteral("The digital gain clips first at 114.0 dBSPL")))
        << chain.answer.toStdString();
    // A source above the first clip point: the answer names it first.
    l.source = 116.2;
    chain = chainOverlay(l);
    EXPECT_TRUE(chain.answer.startsWith(QStringLiteral("The source clips the digital gain by "
                                                       "2.2 dB \u00b7 ")))
        << chain.answer.toStdString();
}

TEST(ChainOnChart, AMicrophoneWithoutASensitivityDrawsNoChain) {
    LevelBudget budget;
    budget.start();
    ChainInputs inputs;
    inputs.converterRef = 18;
    ASSERT_TRUE(chainFigures(budget, inputs, everyFieldGiven()).has_value());
    budget.setText(Field::MicSens_mV, QStringLiteral("0"));
    EXPECT_FALSE(chainFigures(budget, inputs, everyFieldGiven()).has_value());

    // Its chart is then the microphone's alone, pixel for pixel.
    LevelChart with;
    LevelChart without;
    QImage pictures[2];
    int i = 0;
    for (LevelChart *chart : {&with, &without}) {
        chart->resize(980, 448);
        showBudget(*chart, budget,
                   chart == &with ? std::optional(ChainShown{inputs, everyFieldGiven()})
                                  : std::nullopt);
        pictures[i] = QImage(chart->size(), QImage::Format_RGB32);
        QPainter p(&pictures[i++]);
        chart->paintChart(p);
    }
    EXPECT_EQ(pictures[0], pictures[1]);
}

TEST(ChainOnChart, AtEverySizeTheLabelsStayApartInsideThePlotAndTheAnswerAboveIt) {
    LocaleGuard locale(QLocale::c());
    LevelBudget budget;
    budget.start();
    budget.setValue(Field::AmpGain_dB, 40);
    // The preamp's overload at 90.8 dBSPL and the level on target at 92.8, a
    // label's height apart; the converter at 113.8 and the noise floor, which
    // an EIN level with the microphone's noise raises by 3 dB.
    ChainInputs inputs;
    inputs.preampMaxInput = -43;
    inputs.converterRef = 20;
    inputs.target = -21;
    inputs.preampEin = -100;
    const std::optional<ChainFigures> levels = chainFigures(budget, inputs, everyFieldGiven());
    ASSERT_TRUE(levels.has_value());
    const overlays::Chain chain = chainOverlay(*levels);
    ASSERT_GE(chain.levels.size(), 3u);
    QImage device(1, 1, QImage::Format_RGB32);
    QPainter painter(&device);
    painter.setFont(chart::installedFont(QStringLiteral("Arial")));
    ChartCanvas canvas(painter);
    for (const QSize size : {QSize(836, 122), QSize(980, 448), QSize(836, 1328), QSize(16384, 122),
                             QSize(16384, 1328)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        LevelChart chart;
        chart.resize(size);
        showBudget(chart, budget, ChainShown{inputs, everyFieldGiven()});
        const overlays::Input in = overlayInput(budget, chart);
        const overlays::ChainLayout l = overlays::chainLayout(
            in, chain, overlays::canvasWidth(canvas), overlays::canvasHeight(canvas));
        std::vector<QRect> boxes;
        for (const overlays::ChainLevelLayout &level : l.levels)
            for (const QRect &box : {level.acousticBox, level.electricBox})
                if (box.isValid()) {
                    EXPECT_TRUE(in.chartRect.contains(box)) << box.y();
                    for (const QRect &other : boxes)
                        EXPECT_FALSE(other.intersects(box));
                    boxes.push_back(box);
                }
        // The tall charts have room for every label.
        if (size.height() >= 448) {
            EXPECT_EQ(boxes.size(), 2 * chain.levels.size());
        }
        ASSERT_TRUE(l.answerDrawn);
        EXPECT_LT(l.answerBox.bottom(), in.chartRect.top());
        const overlays::SideCaptions captions =
            overlays::sideCaptions(in, overlays::canvasWidth(canvas));
        EXPECT_GT(l.answerBox.left(), captions.acoustic.pos.x() + 60);
        EXPECT_LT(l.answerBox.right(), captions.electric.pos.x());
    }
}

// No text stands on another or under the answer's box: the side captions
// over the top labels of the scales, for any sensitivity (a 0.04 V
// microphone put "77.500 V" under "Electric"), and the answer's box over the
// maximum level's caption near the top (155 dB SPL and more).
TEST(ChainOnChart, NoTextStandsOnAnotherOrUnderTheAnswersBox) {
    LocaleGuard locale(QLocale::c());
    QImage device(1, 1, QImage::Format_RGB32);
    QPainter painter(&device);
    painter.setFont(chart::installedFont(QStringLiteral("Arial")));
    ChartCanvas canvas(painter);
    const overlays::TextWidth width = overlays::canvasWidth(canvas);
    const overlays::TextHeight height = overlays::canvasHeight(canvas);
    const auto box = [&](const overlays::Text &t) {
        return QRect(t.pos, QSize(width(t.text, t.font), height(t.font)));
    };
    struct Case {
        bool digital;
        double sens;
        double maxLevel;
        double source;
    };
    std::vector<Case> cases;
    for (double sens = -80; sens <= 10; sens += 0.25)
        cases.push_back({false, sens, 140, 94});
    for (double sens = -70; sens <= 0; sens += 0.25)
        cases.push_back({true, sens, 120, 94});
    for (double max = 140; max <= 175; max += 0.5)
        cases.push_back({max > 160, -38, max, max > 165 ? 168.0 : 94.0});
    int covered = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2, max %3")
                         .arg(c.digital ? "digital" : "analog")
                         .arg(c.sens)
                         .arg(c.maxLevel)
                         .toStdString());
        LevelBudget budget;
        budget.start();
        if (c.digital) {
            budget.checkKind(MicKind::Digital);
            budget.setValue(Field::MicSens_dBFS, c.sens);
        } else {
            budget.setValue(Field::MicSens_dBV, c.sens);
        }
        budget.setValue(Field::MicMaxLevel_dBSPL, c.maxLevel);
        budget.setValue(Field::SourceLevel_dBSPL, c.source);
        ChainInputs inputs;
        inputs.converterRef = 18;
        const std::optional<ChainFigures> levels = chainFigures(budget, inputs, everyFieldGiven());
        ASSERT_TRUE(levels.has_value());
        LevelChart chart;
        chart.resize(980, 448);
        showBudget(chart, budget, ChainShown{inputs, everyFieldGiven()});
        const overlays::Input in = overlayInput(budget, chart);
        const std::vector<QRect> captions = overlays::sideCaptionBoxes(in, device);
        const ChartFrame frame = chart.computeFrame();
        for (const ChartColumn &column : frame.columns) {
            const int h = QFontMetrics(column.axis->labelFont, &device).height();
            for (const ChartLabel &l : column.labels) {
                const QRect labelBox(LevelChart::labelCorner(column, l, h), QSize(l.width, h));
                const bool meets =
                    std::any_of(captions.begin(), captions.end(),
                                [&](const QRect &r) { return r.intersects(labelBox); });
                EXPECT_EQ(l.covered, meets) << l.text.toStdString();
                covered += l.covered;
            }
        }
        const overlays::SourceMarkers markers = overlays::sourceMarkers(in, width);
        std::vector<QRect> texts = {box(markers.sourceText), box(markers.outputText),
                                    box(overlays::maxLevelZone(in).caption),
                                    box(overlays::noiseZone(in).caption),
                                    box(overlays::referenceLines(in).label94)};
        if (const overlays::Zone clipping = overlays::clippingZone(in); clipping.drawn)
            texts.push_back(box(clipping.caption));
        texts.insert(texts.end(), captions.begin(), captions.end());
        const overlays::ChainLayout l =
            overlays::chainLayout(in, chainOverlay(*levels), width, height);
        ASSERT_TRUE(l.answerDrawn);
        for (const QRect &t : texts)
            EXPECT_FALSE(l.answerBox.intersects(t)) << t.x() << "," << t.y();
    }
    // Some sensitivities did put a label under a caption.
    EXPECT_GT(covered, 0);
}
