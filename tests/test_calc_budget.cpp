// SPDX-License-Identifier: GPL-3.0-or-later
// The level budget without a window: start-up, every branch's sister writes,
// detaching, the kind switch, the readouts and preset loading, as a view
// would see them through the changes the budget reports.
#include "calc/levelbudget.h"
#include "locale_guard.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace calc;

// Readable failures.
void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Looks up the field's catalogue name, which labels the recorded writes and the failure messages.
QString name(Field f) {
    return QString::fromLatin1(fieldDesign(f).name);
}

// A budget after start-up that records what it reports.
class Budget : public ::testing::Test {
protected:
    // The C locale makes every expected text use a full stop. The listener is attached after
    // start(), so start-up writes go unrecorded and each test sees only what it triggers. For each
    // FieldText change it stores the field's name and its text at that moment.
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        budget.start();
        budget.setListener([this](const BudgetChange &c) {
            changes.push_back(c);
            if (c.what == BudgetChange::FieldText)
                writes.emplace_back(name(c.field), budget.text(c.field));
        });
    }

    // What a person sees in the status line.
    QString statusText() const {
        // Removes every tag, leaving the text a person reads.
        QString s = budget.statusLine();
        return s.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    }
    QString text(Field f) const { return budget.text(f); }
    // Counts the recorded changes of one kind; the tests use it to require exactly one chart
    // refresh and one status line per edit.
    int count(BudgetChange::What what) const {
        int n = 0;
        for (const BudgetChange &c : changes)
            n += c.what == what;
        return n;
    }
    // Empties both records so the next case in a loop counts only its own changes.
    void clear() {
        changes.clear();
        writes.clear();
    }

    // changes keeps every reported change in order; writes keeps only the field writes, as name
    // and text pairs.
    LevelBudget budget;
    std::vector<BudgetChange> changes;
    std::vector<std::pair<QString, QString>> writes;
};

} // namespace

// Start-up is analog, so only the two dBFS fields are disabled. The electric axis runs from 94
// below to 66 above the shown sensitivity: -39.8 - 94 = -133.8 and -39.8 + 66 = 26.2. The meter
// stands at the mic's -60 dBu output.
TEST_F(Budget, StartUpFigures) {
    const std::map<Field, QString> shows = {
        {Field::MicSens_mV, "7.9"},         {Field::MicSens_dBu, "-39.8"},
        {Field::MicSens_dBV, "-42.0"},      {Field::MicNoise_uV, "7.9"},
        {Field::MicNoise_dBu, "-99.8"},     {Field::MicNoise_dBV, "-102.0"},
        {Field::SourceLevel_Pa, "0.10024"}, {Field::MicNoise_dBSPL, "130.0"},
        {Field::MicMaxLevel_dBSPL, "130"},  {Field::SourceLevel_dBSPL, "74.0"},
        {Field::AmpGain_dB, "20"},          {Field::MicSens_dBFS, "-26.0"},
        {Field::MicNoise_dBFS, "-90.0"}};
    for (const auto &[f, want] : shows)
        EXPECT_EQ(text(f), want) << name(f).toStdString();
    for (Field f : allFields())
        EXPECT_EQ(budget.field(f).enabled, f != Field::MicSens_dBFS && f != Field::MicNoise_dBFS)
            << name(f).toStdString();
    const ElectricScale &e = budget.electricScale();
    EXPECT_NEAR(e.minimum, -133.8, 1e-9);
    EXPECT_NEAR(e.maximum, 26.2, 1e-9);
    EXPECT_TRUE(e.dbuLabels && e.milliVolts && e.dbv && !e.dbfs);
    EXPECT_EQ(statusText(), QStringLiteral("[Dyn : 0 dB ; SNR : 0 dB] - At 74 dBSPL (0.100237 Pa), "
                                           "Mic out = 793.052 uV / -60 dBu / -62 dBV ; Amp out = "
                                           "0.0 V / -40 dBu / -42 dBV"));
    EXPECT_EQ(budget.meterPosition(), -60);
    EXPECT_TRUE(budget.handlersAttached());
    EXPECT_EQ(budget.kind(), MicKind::Analog);
}

// Each edit writes its sister fields, and only them, in their order.
TEST_F(Budget, EachBranchWritesItsSistersInOrder) {
    using Writes = std::vector<std::pair<QString, QString>>;
    struct Case {
        Field sender;
        const char *typed;
        Writes sisters;
    };
    // The rows run one after another on the same budget, so each starts from the state the rows
    // before left. A sister is written only if its text changes. The noise branch uses the
    // sensitivity and source level then in force: with -37.8 dBu and 20 dBSPL, the noise is -37.8
    // + 20 - 94 = -111.8 dBu.
    const Case cases[] = {
        // Whole millivolts; the dBu field already shows -39.8, so it is not written.
        {Field::MicSens_dBV, "-42", {{"seMicSens_mV", "8.0"}}},
        {Field::MicSens_dBV, "-40", {{"seMicSens_mV", "10.0"}, {"seMicSens_dBu", "-37.8"}}},
        {Field::MicSens_dBu, "-30", {{"seMicSens_mV", "24.5"}, {"seMicSens_dBV", "-32.2"}}},
        {Field::MicSens_mV, "10", {{"seMicSens_dBu", "-37.8"}, {"seMicSens_dBV", "-40.0"}}},
        {Field::MicSens_dBFS, "-30", {}},
        {Field::MicNoise_uV,
         "0",
         {{"seMicNoise_dBu", "-200.0"}, {"seMicNoise_dBV", "-200.0"}}}, // dBSPL already 130.0
        {Field::MicNoise_dBu, "-100", {{"seMicNoise_uV", "7.8"}, {"seMicNoise_dBV", "-102.2"}}},
        {Field::MicNoise_dBV, "-110", {{"seMicNoise_uV", "3.2"}, {"seMicNoise_dBu", "-107.8"}}},
        {Field::MicNoise_dBFS, "-95", {}},
        // Sensitivity -37.8 dBu and -30 dBFS by now: SNR 74 dB.
        {Field::MicNoise_dBSPL,
         "20",
         {{"seMicNoise_uV", "2.0"},
          {"seMicNoise_dBu", "-111.8"},
          {"seMicNoise_dBV", "-114.0"},
          {"seMicNoise_dBFS", "-104.0"}}},
        {Field::SourceLevel_Pa, "0", {{"seSourceLevel_dBSPL", "0.0"}}},
        {Field::SourceLevel_Pa, "1", {{"seSourceLevel_dBSPL", "94.0"}}},
        {Field::SourceLevel_dBSPL, "94", {{"seSourceLevel_Pa", "1.00237"}}},
        {Field::MicMaxLevel_dBSPL, "120", {}},
        {Field::AmpGain_dB, "30", {}},
        // The new maximum level reaches the noise at the next noise edit.
        {Field::MicNoise_dBFS, "-90", {{"seMicNoise_dBSPL", "120.0"}}},
    };
    // The expected writes begin with the typed text in the sender itself, followed by its sisters.
    for (const Case &c : cases) {
        clear();
        budget.setText(c.sender, QString::fromLatin1(c.typed));
        Writes want = {{name(c.sender), QString::fromLatin1(c.typed)}};
        want.insert(want.end(), c.sisters.begin(), c.sisters.end());
        EXPECT_EQ(writes, want) << name(c.sender).toStdString() << " <- " << c.typed;
        // One run: one repaint request, one meter, one status line.
        EXPECT_EQ(count(BudgetChange::ChartRefresh), 1) << name(c.sender).toStdString();
        EXPECT_EQ(count(BudgetChange::StatusLine), 1) << name(c.sender).toStdString();
        EXPECT_TRUE(budget.handlersAttached());
    }
    // By the end SNR is 94 - 20 = 74 dB. At 94 dBSPL a -37.8 dBu sensitivity plus 30 dB of gain
    // puts the amplifier at -7.8 dBu, shown rounded as -8.
    EXPECT_EQ(budget.state().MicParams.MicSNR_dB, 74);
    EXPECT_EQ(budget.state().MicParams.MicMaxLevel_dBSPL, 120);
    EXPECT_TRUE(statusText().endsWith(QStringLiteral("Amp out = 0.3 V / -8 dBu / -10 dBV")))
        << statusText().toStdString();
}

// 10 mV is -37.786 dBu, shown as -37.8. The range becomes -37.8 - 94 = -131.8 to -37.8 + 66 =
// 28.2, so it is built from the rounded figure the state keeps.
TEST_F(Budget, ElectricRangeFollowsTheShownSensitivity) {
    budget.setText(Field::MicSens_mV, QStringLiteral("10"));
    EXPECT_NEAR(budget.electricScale().minimum, -131.8, 1e-9);
    EXPECT_NEAR(budget.electricScale().maximum, 28.2, 1e-9);
    EXPECT_EQ(budget.state().MicParams.MicSens_dBu, -37.8); // as shown, not as computed
}

// -39.86 dBu is -42.06 dBV, shown as -42.1. Had writing that text run the dBV branch, the state
// would hold the value read back from -42.1 and a second refresh would be counted.
TEST_F(Budget, SisterWritesNeverRunTheRecalculationAgain) {
    budget.setText(Field::MicSens_dBu, QStringLiteral("-39.86"));
    EXPECT_EQ(text(Field::MicSens_dBV), QStringLiteral("-42.1"));
    // The dBV value the dBu branch computed, not what its rounded text reads.
    EXPECT_EQ(budget.state().MicParams.MicSens_dBV, conv::dbuToDbv(-39.86));
    EXPECT_EQ(count(BudgetChange::ChartRefresh), 1);
}

// While a DetachedHandlers guard lives, edits and kind checks change only the text. The
// sensitivity state, its sisters and the enabled flags stay as they were, and no refresh is
// reported.
TEST_F(Budget, DetachedFieldsRunNothingAndTheGuardReattaches) {
    {
        DetachedHandlers detached(budget);
        EXPECT_FALSE(budget.handlersAttached());
        budget.setText(Field::MicSens_dBu, QStringLiteral("-20"));
        budget.checkKind(MicKind::Digital);
    }
    EXPECT_TRUE(budget.handlersAttached());
    EXPECT_EQ(text(Field::MicSens_dBV), QStringLiteral("-42.0"));
    EXPECT_EQ(budget.state().MicParams.MicSens_dBu, -39.8);
    EXPECT_TRUE(budget.field(Field::MicSens_dBu).enabled); // no kind switch ran
    EXPECT_EQ(count(BudgetChange::ChartRefresh), 0);

    // The gain keeps its handler.
    {
        DetachedHandlers detached(budget);
        budget.setText(Field::AmpGain_dB, QStringLiteral("0"));
    }
    EXPECT_EQ(count(BudgetChange::ChartRefresh), 1);

    // The guard also reattaches when stack unwinding destroys it, so an exception thrown while
    // detached still leaves the handlers attached.
    try {
        DetachedHandlers detached(budget);
        throw std::runtime_error("a write failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_TRUE(budget.handlersAttached());
}

// An empty text is recorded as the sender's only write and goes no further: no refresh, and the
// status line is unchanged.
TEST_F(Budget, EmptyTextChangesNothingElse) {
    const QString status = budget.statusLine();
    budget.setText(Field::MicSens_dBu, QString());
    EXPECT_EQ(writes.size(), 1u);
    EXPECT_EQ(count(BudgetChange::ChartRefresh), 0);
    EXPECT_EQ(budget.statusLine(), status);
    // Leaving the field keeps it empty; it then reads 0.
    budget.leaveField(Field::MicSens_dBu);
    EXPECT_EQ(text(Field::MicSens_dBu), QString());
    EXPECT_EQ(budget.value(Field::MicSens_dBu), 0);
    // Leaving a field that holds a number rewrites it with the field's decimals, one here, so 5
    // becomes 5.0.
    budget.setText(Field::MicSens_dBu, QStringLiteral("5"));
    budget.leaveField(Field::MicSens_dBu);
    EXPECT_EQ(text(Field::MicSens_dBu), QStringLiteral("5.0"));
}

// The rows switch to digital, back to analog and to digital again. Each switch must reset the
// enabled flags, the axis units and the range. The digital range follows the same rule from the
// -26 dBFS sensitivity: -26 - 94 = -120 and -26 + 66 = 40.
TEST_F(Budget, KindSwitch) {
    struct Case {
        MicKind kind;
        double min, max;
        const char *statusEnd;
    };
    const Case cases[] = {
        {MicKind::Digital, -120, 40, "Mic out = -46 dBFS ; Amp out = -26 dBFS"},
        {MicKind::Analog, -133.8, 26.2, "Amp out = 0.0 V / -40 dBu / -42 dBV"},
        {MicKind::Digital, -120, 40, "Mic out = -46 dBFS ; Amp out = -26 dBFS"},
    };
    for (const Case &c : cases) {
        budget.checkKind(c.kind);
        const bool analog = c.kind == MicKind::Analog;
        for (Field f : {Field::MicSens_mV, Field::MicSens_dBu, Field::MicSens_dBV,
                        Field::MicNoise_uV, Field::MicNoise_dBu, Field::MicNoise_dBV})
            EXPECT_EQ(budget.field(f).enabled, analog) << name(f).toStdString();
        EXPECT_EQ(budget.field(Field::MicSens_dBFS).enabled, !analog);
        EXPECT_EQ(budget.field(Field::MicNoise_dBFS).enabled, !analog);
        EXPECT_TRUE(budget.field(Field::MicNoise_dBSPL).enabled);
        const ElectricScale &e = budget.electricScale();
        EXPECT_EQ(e.dbuLabels, analog);
        EXPECT_EQ(e.milliVolts, analog);
        EXPECT_EQ(e.dbv, analog);
        EXPECT_EQ(e.dbfs, !analog);
        EXPECT_NEAR(e.minimum, c.min, 1e-9);
        EXPECT_NEAR(e.maximum, c.max, 1e-9);
        EXPECT_TRUE(statusText().endsWith(QLatin1String(c.statusEnd)))
            << statusText().toStdString();
        // The meter follows the analog output in both kinds.
        EXPECT_EQ(budget.meterPosition(), -60);
    }

    // Neither checked: the switch still recalculates, leaves the range alone
    // and empties the status line.
    budget.checkKind(MicKind::None);
    const ElectricScale before = budget.electricScale();
    clear();
    // clear() first, so the single refresh counted belongs to this switch alone.
    budget.switchKind();
    EXPECT_EQ(budget.electricScale().maximum, before.maximum);
    EXPECT_TRUE(budget.statusLine().isEmpty());
    EXPECT_EQ(budget.meterPosition(), -60);
    EXPECT_EQ(count(BudgetChange::ChartRefresh), 1);
}

// The sentinel shows as -200.0, and the range follows it by the same rule: -200 + 66 = -134 and
// -200 - 94 = -294.
TEST_F(Budget, LevelsOutsideADoubleStayFinite) {
    // No voltage: the sensitivity levels take the missing-value sentinel.
    budget.setText(Field::MicSens_mV, QStringLiteral("0"));
    EXPECT_EQ(text(Field::MicSens_dBu), QStringLiteral("-200.0"));
    EXPECT_EQ(text(Field::MicSens_dBV), QStringLiteral("-200.0"));
    EXPECT_DOUBLE_EQ(budget.electricScale().maximum, -134);
    EXPECT_DOUBLE_EQ(budget.electricScale().minimum, -294);
    // Far below the provisional axis minimum: the range is still set.
    budget.setText(Field::MicSens_dBu, QStringLiteral("-300"));
    // -300 gives -300 + 66 = -234 and -300 - 94 = -394.
    EXPECT_DOUBLE_EQ(budget.electricScale().maximum, -234);
    EXPECT_DOUBLE_EQ(budget.electricScale().minimum, -394);
    // Levels beyond a double's range give sentinels, never nan or inf.
    budget.setText(Field::MicSens_dBu, QString(300, QLatin1Char('9')));
    // Three hundred nines as dBu overflow the conversion to volts, whose zero sentinel shows as
    // 0.0 mV. The same digits as a source level give 0 Pa.
    EXPECT_EQ(text(Field::MicSens_mV), QStringLiteral("0.0"));
    budget.setText(Field::SourceLevel_dBSPL, QString(300, QLatin1Char('9')));
    EXPECT_EQ(text(Field::SourceLevel_Pa), QStringLiteral("0.00000"));
    const QString status = statusText();
    EXPECT_FALSE(status.contains(QStringLiteral("nan"), Qt::CaseInsensitive))
        << status.toStdString();
    EXPECT_FALSE(status.contains(QStringLiteral("inf"), Qt::CaseInsensitive))
        << status.toStdString();
    EXPECT_TRUE(std::isfinite(budget.electricScale().minimum));
    EXPECT_TRUE(std::isfinite(budget.electricScale().maximum));
}

// Without the fixture's C locale, this budget starts under German rules. Its start-up texts carry
// the comma, and a typed 12,5 mV reads as 12.5, which is -35.8 dBu.
TEST(BudgetLocale, CommaSeparatorInFieldsAndStatusLine) {
    LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    LevelBudget budget;
    budget.start();
    EXPECT_EQ(budget.text(Field::MicSens_dBu), QStringLiteral("-39,8"));
    EXPECT_EQ(budget.text(Field::SourceLevel_Pa), QStringLiteral("0,10024"));
    EXPECT_TRUE(budget.statusLine().contains(QStringLiteral("74 dBSPL (0,100237 Pa)")));
    budget.setText(Field::MicSens_mV, QStringLiteral("12,5"));
    EXPECT_EQ(budget.text(Field::MicSens_dBu), QStringLiteral("-35,8"));
}

// The status line shows the last recalculation's values, however late it is
// read: a load or a cleared kind button after it changes nothing there.
TEST_F(Budget, StatusLineKeepsTheLastRecalculation) {
    // The reference budget only gets 30 dB of gain. Its status line is what the tested budget's
    // last recalculation must keep showing after the preset load and the cleared kind.
    LevelBudget reference;
    reference.start();
    reference.setValue(Field::AmpGain_dB, 30);
    budget.setValue(Field::AmpGain_dB, 30);
    TMicParams digital;
    digital.MicDigital = true;
    digital.MicMaxLevel_dBSPL = 120;
    digital.MicSens_dBFS = -26;
    digital.MicNoise_dBFS = -90;
    budget.applyPreset(digital);
    budget.checkKind(MicKind::None);
    EXPECT_FALSE(budget.statusLine().isEmpty());
    EXPECT_EQ(budget.statusLine(), reference.statusLine());
}

TEST_F(Budget, PresetsWriteFieldsWithoutRecalculating) {
    struct Case {
        const char *what;
        TMicParams preset;
        MicKind kind;
        std::map<Field, QString> shows;
        bool error;
    };
    // The analog preset marks its dBu sensitivity and its dBu and dBV noise as missing, so the
    // budget derives them. The -38 dBV sensitivity becomes -35.8 dBu or 12.6 mV, and 14 dBSPL of
    // noise gives -35.8 + 14 - 94 = -115.8 dBu. The digital preset's missing dBFS noise comes the
    // same way: -26 + 29 - 94 = -91.
    TMicParams analog;
    analog.MicMaxLevel_dBSPL = 132;
    analog.MicSens_dBu = kMissingLevel;
    analog.MicSens_dBV = -38;
    analog.MicNoise_dBu = analog.MicNoise_dBV = kMissingLevel;
    analog.MicNoise_dBSPL = 14;
    TMicParams digital;
    digital.MicDigital = true;
    digital.MicMaxLevel_dBSPL = 120;
    digital.MicSens_dBFS = -26;
    digital.MicNoise_dBFS = kMissingLevel;
    digital.MicNoise_dBSPL = 29;
    const Case cases[] = {
        {"analog, sensitivity in dBV, noise in dBSPL",
         analog,
         MicKind::Analog,
         {{Field::MicMaxLevel_dBSPL, "132"},
          {Field::MicSens_mV, "12.6"},
          {Field::MicSens_dBu, "-35.8"},
          {Field::MicSens_dBV, "-38.0"},
          {Field::MicNoise_uV, "1.3"},
          {Field::MicNoise_dBu, "-115.8"},
          {Field::MicNoise_dBV, "-118.0"},
          {Field::MicNoise_dBSPL, "14.0"}},
         false},
        {"digital, noise in dBSPL",
         digital,
         MicKind::Digital,
         {{Field::MicMaxLevel_dBSPL, "120"},
          {Field::MicSens_dBFS, "-26.0"},
          {Field::MicNoise_dBFS, "-91.0"},
          {Field::MicNoise_dBSPL, "29.0"},
          // The other kind's fields keep what they showed.
          {Field::MicSens_dBu, "-35.8"}},
         false},
    };
    // The mic output is captured before loading, so the loop can show that no load recalculates
    // it.
    const double output = budget.state().MicParams.MicOut_dBu;
    for (const Case &c : cases) {
        clear();
        // Each load sets the kind from the preset, yet reports no refresh and no enabled change.
        const MicPresetView view = budget.applyPreset(c.preset).view;
        EXPECT_EQ(budget.kind(), c.kind) << c.what;
        for (const auto &[f, want] : c.shows)
            EXPECT_EQ(text(f), want) << c.what << ": " << name(f).toStdString();
        EXPECT_EQ(view.error, c.error) << c.what;
        EXPECT_EQ(count(BudgetChange::ChartRefresh), 0) << c.what;
        EXPECT_EQ(count(BudgetChange::FieldEnabled), 0) << c.what; // no kind switch ran
        EXPECT_TRUE(budget.handlersAttached()) << c.what;
        EXPECT_EQ(budget.state().MicParams.MicOut_dBu, output) << c.what;
    }
    // A digital load leaves the analog record at its reset values.
    EXPECT_EQ(budget.state().MicParams.MicSens_dBu, kMissingLevel);
}

// Every level field has one row in the catalogue, and what scripts and the
// window tell fields apart by (control, option, key) is never shared.
TEST(FieldCatalogue, DescribesEveryFieldOnceWithDistinctNames) {
    // Every catalogue row is gathered into sets; a set smaller than kFieldCount would mean a
    // repeated field, name, option or key.
    std::set<Field> fields;
    std::set<std::string> names, options, keys;
    for (const FieldDesign &d : fieldCatalogue()) {
        fields.insert(d.field);
        names.insert(d.name);
        options.insert(d.option);
        keys.insert(d.key);
        // fieldDesign must return the catalogue's own row, at the same address, and each row's
        // first value must pass its own range.
        EXPECT_EQ(&fieldDesign(d.field), &d) << d.name;
        EXPECT_TRUE(accepts(d.range, d.value)) << d.name << " refuses its own first value";
    }
    for (const std::set<std::string> *distinct : {&names, &options, &keys})
        EXPECT_EQ(distinct->size(), size_t(kFieldCount));
    EXPECT_EQ(fields.size(), size_t(kFieldCount));
    // allFields lists the fields in enum order, with index i holding Field i.
    for (int i = 0; i < kFieldCount; ++i)
        EXPECT_EQ(allFields()[size_t(i)], static_cast<Field>(i));
    // columnHeader and valueName derive display texts from a row; these two cases pin their form.
    EXPECT_EQ(columnHeader(fieldDesign(Field::MicNoise_uV)), QStringLiteral("noise uV"));
    EXPECT_EQ(valueName(fieldDesign(Field::SourceLevel_Pa)), QStringLiteral("PA"));
}
