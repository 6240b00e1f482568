// SPDX-License-Identifier: GPL-3.0-or-later
// The command line inside the process: parsing (every mistake a usage error
// that names the option and the value), the input steps in their order, the
// output helpers, the atomic file writer and the chart picture sizes.
// tests/cli runs the built program and holds the tests that set it beside the
// window.
#include "calc/levelbudget.h"
#include "chart_layout_faults.h"
#include "cli/atomicfile.h"
#include "cli/budgetreport.h"
#include "cli/cliformat.h"
#include "cli/commandline.h"
#include "cli/helptext.h"
#include "cli/optionreaders.h"
#include "cli/picturesize.h"
#include "cli/presetlist.h"
#include "cli/table.h"
#include "locale_guard.h"
#include "presets/namedfile.h"
#include "presets/profilefile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace calc;
using namespace presets;
using namespace cli;

namespace {

// Prepends a program name because parseCommandLine reads a full argument vector whose first entry
// is the program, so each test writes only what follows it. The result carries the action, the
// error text and, when it runs, the invocation.
ParseResult parse(const QStringList &args) {
    return cli::parseCommandLine(QStringList{QStringLiteral("decibrix")} + args);
}

// Splits on single spaces and drops empty pieces. No test argument can hold a space, but a newline
// or an escape byte stays inside its word: "budget --gain 1\n" gives the three words budget,
// --gain and "1\n".
QStringList words(const char *line) {
    return QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// Each case names a substring that the error must contain, so a message can be given whole or only
// by a telling part. Two of the numbers are worked out: 16384x1328 at scale 2 is 32768x2656, which
// is 87,031,808 pixels and above the quoted 67,108,864. Scale 0.001 on 980x448 gives 0.98x0.448,
// which becomes 1x0.
TEST(CommandLineParse, EveryMistakeIsAUsageErrorNamingTheOptionAndTheValue) {
    struct Case {
        const char *args;
        const char *message;
    } cases[] = {
        {"--bogus", "unknown option '--bogus' (see 'decibrix --help')"},
        {"presets mics.dat -x", "unknown option '-x' (see"},
        // A mistyped option with what it most likely meant.
        {"budget --noise-dba 20",
         "unknown option '--noise-dba'; did you mean '--noise-dbspl'? (see 'decibrix --help')"},
        {"budget --max-gain 60", "unknown option '--max-gain'; did you mean '--preamp-max-gain'?"},
        {"budget --ein -128", "unknown option '--ein'; did you mean '--preamp-ein'?"},
        {"budget --sens-dvb -38", "unknown option '--sens-dvb'; did you mean '--sens-dbv'?"},
        {"budget -platfrom xcb", "unknown option '-platfrom' (see"},
        {"frobnicate --json", "unknown command 'frobnicate'"},
        {"budget --sens-dbu", "option '--sens-dbu' needs a value"},
        {"budget --sens-dbu abc", "option '--sens-dbu': 'abc' is not a number"},
        {"budget --gain=", "option '--gain': '' is not a number"},
        {"budget --gain 1,000.5", "option '--gain': '1,000.5' is not a number"},
        {"budget --gain 0x10", "option '--gain': '0x10' is not a number"},
        {"budget --gain 1e999", "option '--gain': '1e999' is out of range; the field takes -1000 "
                                "to 1000"},
        {"budget --gain nan", "option '--gain': 'nan' is not a number"},
        {"budget --gain inf", "option '--gain': 'inf' is not a number"},
        {"budget --gain 20dB", "option '--gain': '20dB' is not a number"},
        {"budget --sens-mv -5", "option '--sens-mv': '-5' is out of range; the field takes 0, or "
                                "0.05 to 1e50"},
        {"budget --json=yes", "option '--json' takes no value, got 'yes'"},
        {"budget --sort snr_db", "option '--sort' applies to 'budget' only when it compares"},
        {"budget --preset-file a.dat --preset A --sort name", "'--sort' applies to 'budget' only"},
        {"budget --preset-file a.dat --sort snr", "option '--sort': 'snr' is not a column"},
        {"budget --preset-file a.dat --sort --snr_db", "'--snr_db' is not a column"},
        // The comparison's text columns: names of its CSV header, suggested
        // where mistyped, among the ones shown.
        {"budget --columns snr_db", "option '--columns' applies to 'budget' only when it compares"},
        {"budget --preset-file a.dat --columns chain_snr",
         "option '--columns': 'chain_snr' is not a column; did you mean 'chain_snr_db'?"},
        {"budget --preset-file a.dat --columns name,SNR",
         "option '--columns': 'name,SNR' names 'SNR', which is not a column; did you mean "
         "'snr_db'"},
        {"budget --preset-file a.dat --columns xyzzy",
         "'xyzzy' is not a column; it takes names of the CSV header, name, kind,"},
        {"budget --preset-file a.dat --columns ,", "option '--columns': ',' names no column"},
        {"budget --preset-file a.dat --columns all,name", "'all' stands alone"},
        {"budget --library --columns snr_db --csv",
         "options '--columns' and '--csv' exclude each other"},
        {"budget --library --json --columns all",
         "options '--columns' and '--json' exclude each other"},
        {"budget --library --converter-ref 18 --columns name,noise_added_db",
         "option '--columns': the column 'noise_added_db' is not shown: it needs '--preamp-ein'"},
        {"presets m.dat --columns name", "option '--columns' does not apply to 'presets'"},
        {"presets m.dat --preamp-ein -128", "option '--preamp-ein' does not apply to 'presets'"},
        // The window takes the chain's options; one that does not read is named.
        {"--converter-ref abc", "option '--converter-ref': 'abc' is not a number"},
        {"--library --preamp-ein 128", "'128' is above 0 dBu"},
        {"budget --preamp-ein -201", "option '--preamp-ein': '-201' is out of range; it takes "
                                     "-200 to 0"},
        // Sheets print an EIN as "128 dB".
        {"budget --preamp-ein 0.5", "'0.5' is above 0 dBu; an EIN is a level far below it"},
        {"budget --preamp-ein-source -1", "it takes 0 to 1000000"},
        {"budget --mic-impedance 0", "it takes 1 to 1000000"},
        {"budget --converter-dynamic-range 201", "it takes 0 to 200"},
        {"budget --preamp-max-output 61", "it takes -60 to 60"},
        {"budget --preamp-max-input 60.1", "it takes -60 to 60"},
        {"budget --preamp-max-input -61", "it takes -60 to 60"},
        {"budget --preamp-max-gain -1", "it takes 0 to 120"},
        {"budget --preamp-max-gain 121", "it takes 0 to 120"},
        {"budget --converter-ref 41", "it takes -20 to 40"},
        {"budget --converter-ref -20.5", "it takes -20 to 40"},
        {"budget --target 1e999", "'1e999' is out of range; it takes -160 to 40"},
        {"budget --target -161", "it takes -160 to 40"},
        {"budget --target x", "option '--target': 'x' is not a number"},
        {"budget --preset A", "option '--preset' needs '--preset-file' or '--library'"},
        {"chart out.png --preset-file a.dat",
         "option '--preset-file' needs '--preset' for 'chart'"},
        {"presets a.dat --preset A", "option '--preset' does not apply to 'presets'"},
        {"budget --preset-file", "option '--preset-file' needs a value"},
        {"presets mics.dat --sens-dbu -40", "option '--sens-dbu' does not apply to 'presets'"},
        {"presets mics.dat --json --csv", "options '--json' and '--csv' exclude each other"},
        {"presets", "presets needs an argument: FILE.dat"},
        {"presets a.dat b.dat", "unexpected argument 'b.dat'"},
        {"--json", "option '--json' needs a command"},
        // What the window would have taken, but for one mistake.
        {"budgte", "unknown command 'budgte'; did you mean 'budget'?"},
        // The command is named first, whatever follows it.
        {"preset --library", "unknown command 'preset'; did you mean 'presets'?"},
        {"preset mics.dat --bogus", "unknown command 'preset'; did you mean 'presets'?"},
        {"budgte --preset-file a.dat --preset X --library",
         "unknown command 'budgte'; did you mean 'budget'?"},
        {"chrat out.png --sens-dbv", "unknown command 'chrat'; did you mean 'chart'?"},
        // Options and sort columns suggested alike.
        {"budget --preamp_ein -128", "unknown option '--preamp_ein'; did you mean '--preamp-ein'?"},
        {"budget --preamp-gain 40",
         "unknown option '--preamp-gain'; did you mean '--preamp-min-gain' or "
         "'--preamp-max-gain'?"},
        {"budget --preset-file a.dat --sort snr",
         "option '--sort': 'snr' is not a column; did you mean 'snr_db' or 'chain_snr_db'? "
         "(it takes one of name,"},
        {"budget --preset-file a.dat --sort -chain-snr",
         "'-chain-snr' is not a column; did you mean '-chain_snr_db'?"},
        {"budget --preset-file a.dat --sort SNR_DB", "did you mean 'snr_db'?"},
        {"Chrat x.png", "unknown command 'Chrat'; did you mean 'chart'?"},
        {"a.dat b.dat", "unexpected argument 'b.dat': the window opens one preset file ('a.dat')"},
        {"a.dat --json", "option '--json' does not apply to the window, which would open 'a.dat'"},
        {"--preset X", "option '--preset' needs a preset file"},
        {"budget --gain 1\n", "option '--gain': '1\\n' is not a number"},
        {"budget --sens-dbu \x1b[31m", "option '--sens-dbu': '\\x1b[31m' is not a number"},
        {"chart out.png --svg", "option '--svg' does not apply to 'out.png', a PNG by its name"},
        {"chart - --svg --scale 2", "option '--scale' does not apply to an SVG '-'"},
        {"chart ./no-such-device", "chart: './no-such-device' ends neither in .png nor in .svg, "
                                   "and is neither '-' (standard output) nor a device"},
        {"budget --svg", "option '--svg' does not apply to 'budget'"},
        {"chart out.jpg", "chart: 'out.jpg' ends neither in .png nor in .svg"},
        {"chart out.png --size 980", "option '--size': '980' is not WIDTHxHEIGHT"},
        {"chart out.png --size 0x448", "option '--size': '0x448' is not a size the chart lays out "
                                       "in without texts over each other or repeated labels "
                                       "(width 836 to 16384, height 122 to 1328)"},
        {"chart out.png --size 640x300", "'640x300' is not a size the chart lays out in"},
        {"chart out.png --size 3000x1400", "'3000x1400' is not a size the chart lays out in"},
        {"chart out.svg --scale 2", "option '--scale' does not apply to an SVG 'out.svg'"},
        {"chart out.png --size 980x-1", "option '--size': '980x-1' is not WIDTHxHEIGHT"},
        {"chart out.png --scale 0", "option '--scale': '0' is not a number above 0"},
        {"chart out.png --scale two", "option '--scale': 'two' is not a number above 0"},
        {"chart out.png --size 16384x1328 --scale 2", "more than 67,108,864 pixels (64 Mi)"},
        // Less than half a pixel on a side rounds to none.
        {"chart s.png --sens-dbv -38 --scale 0.001",
         "option '--scale': 0.001 makes the 980x448 picture 1x0 pixels; the smallest scale that "
         "gives a picture is 0.00112"},
        {"chart s.png --size 836x122 --scale 0.004",
         "option '--scale': 0.004 makes the 836x122 picture 3x0 pixels; the smallest scale that "
         "gives a picture is 0.0041"},
        {"chart s.png --scale 1e-300", "makes the 980x448 picture 0x0 pixels"},
        // The library stands for a preset file, never beside one.
        {"budget --library --preset-file a.dat",
         "options '--library' and '--preset-file' exclude each other"},
        {"presets a.dat --library", "option '--library' and the preset file 'a.dat' exclude"},
        {"mics.dat --library --preset A", "option '--library' and the preset file 'mics.dat'"},
        {"chart out.png --library", "option '--library' needs '--preset' for 'chart'"},
        {"budget --library --preset A --sort name", "'--sort' applies to 'budget' only"},
        {"budget --library --check", "option '--check' does not apply to 'budget'"},
        {"presets --check", "presets needs an argument: FILE.dat"},
    };
    // The action, the text and the line count are checked separately, so a case can fail on any
    // one alone. The 1e999 cases overflow a double and are named out of range with the field's
    // limits, while nan, inf, 0x10, 20dB and the grouped 1,000.5 are refused as not numbers at
    // all.
    for (const Case &c : cases) {
        const ParseResult r = parse(words(c.args));
        EXPECT_EQ(r.action, ParseResult::Action::Error) << c.args;
        // A control character in the given value is quoted escaped, as '1\\n' and '\\x1b[31m' in
        // the cases, which is what lets the one-line check below hold.
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.message)))
            << c.args << " -> " << r.error.toStdString();
        // Every usage error stays on one line, including the cases whose value held a newline.
        EXPECT_FALSE(r.error.contains(QLatin1Char('\n'))) << c.args;
    }
}

// Qt's own window options (-platform, -style, -reverse, -session, -stylesheet) with their values
// leave the action at Window. --help and --version win over every other word, even an unknown
// option after them, as 'presets --help --bogus' shows.
TEST(CommandLineParse, HelpAndVersionWinAndQtWindowOptionsAloneOpenTheWindow) {
    using A = ParseResult::Action;
    struct Case {
        const char *args;
        A action;
    } cases[] = {
        {"", A::Window},
        {"-platform offscreen", A::Window},
        {"--platform offscreen -style=Fusion -reverse", A::Window},
        {"-style Fusion --stylesheet=a.qss -session 1a2b", A::Window},
        {"-platform", A::Error}, // its value is missing
        {"-platform offscreen presets a.dat", A::Error},
        {"--help", A::Help},
        {"-h", A::Help},
        {"presets --help --bogus", A::Help},
        {"--version", A::Version},
        {"-v", A::Version},
        {"-version", A::Version},
        {"presets a.dat --json", A::Run},
        // One argument that is not a command is a preset file for the window.
        {"mics.dat", A::Window},
        {"-platform offscreen mics.dat --preset Studio", A::Window},
        {"--preset=Studio mics.dat", A::Window},
        {"--preset Studio", A::Error},   // a preset, but no file to pick it from
        {"mics.dat --preset", A::Error}, // its value is missing
        {"a.dat b.dat", A::Error},
        {"mics.dat --json", A::Error},
        {"--library", A::Window},
        {"-platform offscreen --library --preset=Studio", A::Window},
        {"--library mics.dat", A::Error},
        // "--" ends the options; as --preset's value it is a name.
        {"-- mics.dat", A::Error},
        {"--preset -- mics.dat", A::Window},
        // Only Qt's style options take '=' for the window, as Qt reads them.
        {"-style=Fusion mics.dat", A::Window},
        {"-platform=offscreen mics.dat", A::Error},
        {"-reverse=1 mics.dat", A::Error},
        {"mics.dat -", A::Error},
        {"--library --library", A::Window}, // a repeated option: the last stands
        {"--library --json", A::Error},
        {"presets --library --check --json", A::Run},
        {"budget --library --csv", A::Run},
        {"budget --library --columns kind,snr_db --sort max_spl", A::Run},
        {"chart out.png --library --preset Studio", A::Run},
    };
    // Each case goes through both entry points. parse must give the listed action, and
    // windowRequest must open the window exactly when that action is Window, so the two readers of
    // the command line have to agree on every line here.
    for (const Case &c : cases) {
        EXPECT_EQ(parse(words(c.args)).action, c.action) << c.args;
        // windowRequest takes the whole vector including the program name, unlike the parse
        // helper, so the name is added by hand.
        EXPECT_EQ(
            cli::windowRequest(QStringList{QStringLiteral("decibrix")} + words(c.args)).opensWindow,
            c.action == A::Window)
            << c.args;
    }
    // The version text is compared whole, program name and number included.
    EXPECT_EQ(cli::versionText(), QStringLiteral("Decibrix 1.0.0"));

    // A Qt option with a separate value (-style Fusion) is skipped together with its value. That
    // leaves my.dat as the one preset file, and --preset=Studio has its value split at '='.
    const cli::WindowRequest request =
        cli::windowRequest(words("decibrix -style Fusion my.dat --preset=Studio"));
    EXPECT_TRUE(request.opensWindow);
    EXPECT_EQ(request.presetFile, QStringLiteral("my.dat"));
    EXPECT_EQ(request.presetName, QStringLiteral("Studio"));
    EXPECT_FALSE(request.library);
    // Without --preset the test asks for a null name, not merely an empty one.
    EXPECT_TRUE(cli::windowRequest(words("decibrix")).presetName.isNull());
    // With --library the request carries the library flag and the preset name but no file.
    const cli::WindowRequest library = cli::windowRequest(words("decibrix --library --preset A"));
    EXPECT_TRUE(library.opensWindow);
    EXPECT_TRUE(library.library);
    EXPECT_TRUE(library.presetFile.isEmpty());
    EXPECT_EQ(library.presetName, QStringLiteral("A"));
}

// The window reads every input and matching option as the commands do: the
// same values in the same order, the same message for the same mistake.
TEST(CommandLineParse, TheWindowTakesWhatTheCommandsTake) {
    using A = ParseResult::Action;
    // Each line is read twice, by the window and by 'budget'. Both readings must yield the same
    // input steps, field by field and value by value, and the same chain options. '--target=-20'
    // shows a negative value joined by '='.
    const char *taken[] = {
        "--library --preset Studio --source-spl 120",
        "--library --converter-ref=18",
        "--converter-ref 18 --converter-ref 24 --target=-20",
        "--gain 20 --digital --sens-dbfs=-26.5 --analog --gain +30 --source-pa .5 --max-spl 1e2",
        "--chain",
        "--library --chain --preamp-ein -128 --preamp-ein-weighting flat --mic-impedance 200",
    };
    for (const char *args : taken) {
        SCOPED_TRACE(args);
        const cli::WindowRequest w =
            cli::windowRequest(QStringList{QStringLiteral("decibrix")} + words(args));
        // If the window refuses, its error is printed so the failing case says why.
        ASSERT_TRUE(w.opensWindow) << w.error.toStdString();
        // --chain is dropped before the budget parse. The window reports it as chainMode, checked
        // below, and not as an input step, so the two step lists stay comparable.
        QStringList forBudget = words(args);
        forBudget.removeAll(QStringLiteral("--chain"));
        const ParseResult budget = parse(QStringList{QStringLiteral("budget")} + forBudget);
        ASSERT_EQ(budget.action, A::Run) << budget.error.toStdString();
        const std::vector<InputStep> &a = w.inputs;
        const std::vector<InputStep> &b = budget.invocation.inputs;
        // The lengths are compared first so the loop below never indexes past the shorter list.
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].kind, b[i].kind);
            EXPECT_EQ(a[i].field, b[i].field);
            EXPECT_EQ(a[i].value, b[i].value);
        }
        // The window's chain is optional. When no chain option was given, value_or compares a
        // default ChainInputs with budget's chain, which must then be the default too.
        EXPECT_EQ(w.chain.value_or(ChainInputs{}), budget.invocation.chain);
    }
    // A repeated option keeps its last value: 18 then 24 leaves converterRef at 24, just as
    // --preset X --preset Y leaves Y.
    const cli::WindowRequest twice =
        cli::windowRequest(words("decibrix --converter-ref 18 --converter-ref 24"));
    ASSERT_TRUE(twice.chain);
    EXPECT_EQ(twice.chain->converterRef, 24);
    EXPECT_EQ(cli::windowRequest(words("decibrix a.dat --preset X --preset Y")).presetName,
              QStringLiteral("Y"));
    // chainMode is set by --chain; --library alone leaves it false.
    EXPECT_TRUE(cli::windowRequest(words("decibrix --chain")).chainMode);
    EXPECT_FALSE(cli::windowRequest(words("decibrix --library")).chainMode);

    // Each line is refused by the window and by budget alike. The min/max gain pair fails in
    // either order. '--target 1' fails beside --digital, although 'budget --target 40' runs
    // without it.
    const char *refused[] = {
        "--library --preset Studio --converter-ref 18 --target 3",
        "--preamp-ein -140",
        "--preamp-ein 128",
        "--preamp-min-gain 50 --preamp-max-gain 40",
        "--preamp-max-gain 40 --preamp-min-gain=50",
        "--digital --target 1",
        "--converter-ref 50",
        "--converter-ref=x",
        "--sens-dbv abc",
        "--source-spl 2000 --chain",
        "--preamp-ein-weighting c",
    };
    for (const char *args : refused) {
        SCOPED_TRACE(args);
        // Without a command, parse reads these words as window options and must fail on them as
        // well.
        const ParseResult window = parse(words(args));
        EXPECT_EQ(window.action, A::Error);
        EXPECT_FALSE(
            cli::windowRequest(QStringList{QStringLiteral("decibrix")} + words(args)).opensWindow);
        QStringList forBudget = words(args);
        forBudget.removeAll(QStringLiteral("--chain"));
        const ParseResult budget = parse(QStringList{QStringLiteral("budget")} + forBudget);
        EXPECT_EQ(budget.action, A::Error);
        // The window's message equals budget's word for word, and it names the offending option.
        EXPECT_EQ(window.error, budget.error);
        EXPECT_TRUE(window.error.contains(QStringLiteral("option '--")))
            << window.error.toStdString();
    }
}

// Applied in one order whatever the order given: kind, sensitivity, noise,
// maximum level, source, gain; within one of them as given.
TEST(CommandLineParse, InputsTakeOneOrderWithTheirValues) {
    // The options are given in the order gain, digital, sensitivity, analog, gain, source,
    // maximum. The steps come out as Digital, Analog, sensitivity, maximum, source, gain 20 and
    // gain 30. '+30', '.5' and '1e2' show that a sign, a bare fraction and an exponent are all
    // read, 1e2 as 100.
    const ParseResult r = parse(words("budget --gain 20 --digital --sens-dbfs=-26.5 --analog "
                                      "--gain +30 --source-pa .5 --max-spl 1e2"));
    ASSERT_EQ(r.action, ParseResult::Action::Run) << r.error.toStdString();
    const std::vector<InputStep> &s = r.invocation.inputs;
    // Seven steps: two kinds and five fields; the noise group was not given and adds none.
    ASSERT_EQ(s.size(), 7u);
    // A kind step has no field to check, so its expected field is null and its value 0.
    struct Expected {
        InputStep::Kind kind;
        const char *field;
        double value;
    } expected[] = {
        {InputStep::Kind::Digital, nullptr, 0},
        {InputStep::Kind::Analog, nullptr, 0},
        {InputStep::Kind::Field, "seMicSens_dBFS", -26.5},
        {InputStep::Kind::Field, "seMicMaxLevel_dBSPL", 100},
        {InputStep::Kind::Field, "seSourceLevel_Pa", 0.5},
        {InputStep::Kind::Field, "seAmpGain_dB", 20},
        {InputStep::Kind::Field, "seAmpGain_dB", 30},
    };
    for (size_t i = 0; i < s.size(); ++i) {
        EXPECT_EQ(s[i].kind, expected[i].kind) << i;
        if (expected[i].field) {
            // fieldDesign maps a step's field to its design, whose name is compared as a C string.
            EXPECT_STREQ(fieldDesign(s[i].field).name, expected[i].field) << i;
        }
        EXPECT_DOUBLE_EQ(s[i].value, expected[i].value) << i;
    }

    // A German user may type a comma; a script's full stop is read alike.
    LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    for (const char *args : {"budget --sens-mv 12,5", "budget --sens-mv 12.5"}) {
        const ParseResult g = parse(words(args));
        ASSERT_EQ(g.action, ParseResult::Action::Run) << args;
        EXPECT_DOUBLE_EQ(g.invocation.inputs.at(0).value, 12.5) << args;
    }
    EXPECT_EQ(parse(words("budget --sens-mv 1.000,5")).action, ParseResult::Action::Error);

    // The preset stands apart from the inputs, which follow it whatever their place.
    const ParseResult p =
        parse(words("budget --gain 20 --preset-file m.dat --preset=Studio --json"));
    ASSERT_EQ(p.action, ParseResult::Action::Run) << p.error.toStdString();
    EXPECT_EQ(p.invocation.presetFile, QStringLiteral("m.dat"));
    EXPECT_EQ(p.invocation.presetName, QStringLiteral("Studio"));
    EXPECT_EQ(p.invocation.inputs.size(), 1u);
    // Without --preset, the invocation's presetName tests false.
    EXPECT_FALSE(parse(words("budget --preset-file m.dat --csv")).invocation.presetName);
}

TEST(CommandLineParse, MatchingInputsTakeTheEndsOfTheirRangesAndSortTakesAColumnEitherWay) {
    // Every chain option is accepted at an end of its range: an EIN of -200, a maximum input of
    // 60, a maximum gain of 0, a converter reference of -20 and a target of 0.
    const ParseResult r =
        parse(words("budget --preset-file m.dat --preamp-ein -200 --preamp-ein-source 0 "
                    "--preamp-max-input 60 "
                    "--preamp-max-gain 0 --converter-ref -20 --target 0 --sort -gain_margin_db"));
    ASSERT_EQ(r.action, ParseResult::Action::Run) << r.error.toStdString();
    const ChainInputs &c = r.invocation.chain;
    EXPECT_EQ(c.preampEin, -200);
    EXPECT_EQ(c.preampMaxInput, 60);
    EXPECT_EQ(c.preampMaxGain, 0);
    EXPECT_EQ(c.converterRef, -20);
    EXPECT_EQ(c.target, 0);
    // A target in dBu may lie above 0.
    EXPECT_EQ(parse(words("budget --target 40")).invocation.chain.target, 40);
    // A leading '-' on the sort column reverses the order; the column itself is stored without the
    // minus, as 'gain_margin_db'.
    ASSERT_TRUE(r.invocation.sort);
    EXPECT_EQ(r.invocation.sort->column, QStringLiteral("gain_margin_db"));
    EXPECT_TRUE(r.invocation.sort->reversed);

    // A bare column sorts forward, and a target that was never given stays unset rather than
    // becoming 0.
    const ParseResult plain = parse(words("budget --preset-file m.dat --sort name --csv"));
    ASSERT_EQ(plain.action, ParseResult::Action::Run) << plain.error.toStdString();
    EXPECT_FALSE(plain.invocation.sort->reversed);
    EXPECT_FALSE(plain.invocation.chain.target);
    // A single budget is a CSV row too.
    EXPECT_EQ(parse(words("budget --csv")).action, ParseResult::Action::Run);
}

// Every taken value must run, and every refused one must fail with the out-of-range message.
// Values beyond a double, such as 1e309, -1e309 and 1.1e50 on a field capped at 1e50, count as out
// of range, not as non-numbers.
TEST(CommandLineParse, EachFieldTakesEveryNumberInItsRangeAndNoneBeyond) {
    struct Case {
        const char *option;
        std::vector<const char *> taken;
        std::vector<const char *> refused;
    } cases[] = {
        // A voltage or pressure that would show as 0 is refused; 0 itself is
        // the field's "none", -0 included.
        {"--sens-mv",
         {"0", "-0", "0.05", "12.5", "1e50"},
         {"0.049", "1e-400", "-1", "1.1e50", "1e309"}},
        {"--noise-uv", {"0", "0.05", "1e50"}, {"0.04", "1e51"}},
        {"--source-pa", {"0", "0.000005", "1e50"}, {"0.0000049", "1e304"}},
        {"--sens-dbu", {"-1000", "-0", "1e-400", "1000"}, {"-1000.1", "1000.1", "-1e309"}},
        {"--noise-dbfs", {"-1000", "1000"}, {"-1001", "1001"}},
        // A level too small for a double is 0, which a level's range holds.
        {"--noise-dbspl", {"0", "-0", "-1e-400", "1000"}, {"-0.1", "1000.01"}},
        {"--max-spl", {"0", "1000"}, {"-1", "1.7976931348623157e308"}},
        {"--gain", {"-1000", "1e-400", "4e-320", "1000"}, {"-1001", "1001"}},
    };
    for (const Case &c : cases) {
        for (const char *v : c.taken) {
            const ParseResult r =
                parse({QStringLiteral("budget"), QLatin1String(c.option), QLatin1String(v)});
            EXPECT_EQ(r.action, ParseResult::Action::Run)
                << c.option << " " << v << ": " << r.error.toStdString();
            // A taken value written with a negative exponent must be stored as exactly 0. 1e-400
            // underflows to 0 anyway, but 4e-320, which a double can hold as a subnormal, must
            // come out as 0 as well.
            if (r.action == ParseResult::Action::Run &&
                std::string(v).find("e-") != std::string::npos) {
                EXPECT_EQ(r.invocation.inputs.at(0).value, 0) << c.option << " " << v;
            }
        }
        for (const char *v : c.refused) {
            const ParseResult r =
                parse({QStringLiteral("budget"), QLatin1String(c.option), QLatin1String(v)});
            // The message prefix uses the value as typed. A refused '1e-400' on --sens-mv is
            // quoted as written, not as the 0 it reads as.
            EXPECT_TRUE(r.error.startsWith(QStringLiteral("option '%1': '%2' is out of range; the "
                                                          "field takes ")
                                               .arg(QLatin1String(c.option), QLatin1String(v))))
                << c.option << " " << v << ": " << r.error.toStdString();
        }
    }
}

// Extensions match in any case, as out.PNG and out.SVG show. --size and --scale are stored in the
// invocation, and an input option such as --digital may stand beside them.
TEST(CommandLineParse, PictureOptionsAndFormats) {
    ParseResult r = parse(words("chart out.PNG --size 1200x600 --scale 1.5 --digital"));
    ASSERT_EQ(r.action, ParseResult::Action::Run) << r.error.toStdString();
    // command points to the command's entry; its name is compared as a std::string.
    EXPECT_EQ(r.invocation.command->name, std::string("chart"));
    EXPECT_EQ(r.invocation.arguments, QStringList{QStringLiteral("out.PNG")});
    EXPECT_EQ(parse(words("chart out.SVG --size 1200x600")).action, ParseResult::Action::Run);
    EXPECT_EQ(r.invocation.size, QSize(1200, 600));
    EXPECT_DOUBLE_EQ(r.invocation.scale, 1.5);

    // The name says the format; standard output and a device take --svg.
    const std::pair<const char *, bool> formats[] = {
        {"chart out.png", false},        {"chart out.SVG", true}, {"chart out.svg --svg", true},
        {"chart - --scale 2", false},    {"chart - --svg", true}, {"chart /dev/null", false},
        {"chart /dev/null --svg", true},
    };
    for (const auto &[args, svg] : formats) {
        const ParseResult f = parse(words(args));
        ASSERT_EQ(f.action, ParseResult::Action::Run) << args << ": " << f.error.toStdString();
        EXPECT_EQ(f.invocation.svg, svg) << args;
    }

    // The smallest scale a too small one names gives a picture.
    for (const char *args :
         {"chart s.png --scale 0.00112", "chart s.png --size 836x122 --scale 0.0041"})
        EXPECT_EQ(parse(words(args)).action, ParseResult::Action::Run) << args;

    // With neither option the picture is 980x448 at scale 1.
    r = parse(words("chart out.png"));
    EXPECT_EQ(r.invocation.size, QSize(980, 448));
    EXPECT_DOUBLE_EQ(r.invocation.scale, 1);

    // A repeated --json is no conflict. '--' ends the options, so '--odd-name.dat' is taken as the
    // file argument.
    EXPECT_EQ(parse(words("presets a.dat --csv")).invocation.format, cli::OutputFormat::Csv);
    EXPECT_EQ(parse(words("presets a.dat --json --json")).invocation.format,
              cli::OutputFormat::Json);
    EXPECT_EQ(parse(words("presets -- --odd-name.dat")).invocation.arguments,
              QStringList{QStringLiteral("--odd-name.dat")});
}

// Every level field's option, given last group first, is applied in the
// groups' order (kind, sensitivity, self-noise, maximum level, source, gain),
// each group's options in the order given, each into its own field; and no
// option besides these types into a field.
TEST(CommandLineOptions, EachLevelOptionTypesIntoItsFieldInItsGroupsOrder) {
    // The thirteen field options in group order (sensitivity, noise, maximum, source, gain), each
    // paired with the name of the field it sets. An option's index here is the expected position
    // of its step after the kind step.
    const std::pair<const char *, const char *> applied[] = {
        {"--sens-mv", "seMicSens_mV"},
        {"--sens-dbu", "seMicSens_dBu"},
        {"--sens-dbv", "seMicSens_dBV"},
        {"--sens-dbfs", "seMicSens_dBFS"},
        {"--noise-uv", "seMicNoise_uV"},
        {"--noise-dbu", "seMicNoise_dBu"},
        {"--noise-dbv", "seMicNoise_dBV"},
        {"--noise-dbfs", "seMicNoise_dBFS"},
        {"--noise-dbspl", "seMicNoise_dBSPL"},
        {"--max-spl", "seMicMaxLevel_dBSPL"},
        {"--source-spl", "seSourceLevel_dBSPL"},
        {"--source-pa", "seSourceLevel_Pa"},
        {"--gain", "seAmpGain_dB"},
    };
    // The groups, last first, each in its own order.
    const std::vector<std::vector<int>> given = {
        {12}, {10, 11}, {9}, {4, 5, 6, 7, 8}, {0, 1, 2, 3}};
    // Every option gets the value 1, which each of these fields accepts. --digital comes last so
    // the kind group is also given out of its order.
    QStringList args = {QStringLiteral("budget")};
    for (const std::vector<int> &group : given)
        for (const int i : group)
            args << QLatin1String(applied[i].first) << QStringLiteral("1");
    args << QStringLiteral("--digital");
    const ParseResult r = parse(args);
    ASSERT_EQ(r.action, ParseResult::Action::Run) << r.error.toStdString();
    const std::vector<InputStep> &steps = r.invocation.inputs;
    // The count is one step per option plus the kind step, fourteen in all, and --digital must
    // still come first.
    ASSERT_EQ(steps.size(), std::size(applied) + 1);
    EXPECT_EQ(steps[0].kind, InputStep::Kind::Digital);
    for (size_t i = 0; i < std::size(applied); ++i) {
        const InputStep &step = steps[i + 1];
        ASSERT_EQ(step.kind, InputStep::Kind::Field) << applied[i].first;
        EXPECT_STREQ(fieldDesign(step.field).name, applied[i].second) << applied[i].first;
    }

    // Counts the options that set a field and that budget takes; takers is a bit mask. The count
    // must equal the thirteen above, so a field option absent from the list fails here.
    int fieldOptions = 0;
    for (const cli::Option &o : cli::options())
        fieldOptions += (o.field && (o.takers & cli::kBudget)) ? 1 : 0;
    EXPECT_EQ(fieldOptions, int(std::size(applied)));
}

// The noise a budget was given stands in the unit it was last typed in: given
// in dB SPL without a sensitivity, it is no electric noise, which would come
// through the start-up's sensitivity that nobody gave; with a sensitivity it
// is both. Whatever the order on the command line.
TEST(CommandLineBudget, ANoiseInDbSplMeetsOnlyASensitivityGiven) {
    // For each line the budget is started, the parsed steps are applied, and the microphone levels
    // are read back. The SPL noise is 14 in all four cases, while an electric noise, and with it
    // mic_noise_dbu, exists only in the case given --sens-dbv. In the second case --noise-dbu
    // precedes --noise-dbspl, so the SPL unit is the last one typed and no electric noise remains.
    struct Case {
        const char *args;
        bool electric;
    } cases[] = {
        {"budget --noise-dbspl 14 --preamp-ein -128", false},
        {"budget --preamp-ein -128 --noise-dbu -120 --noise-dbspl 14", false},
        {"budget --noise-dbspl 14 --sens-dbv -38 --preamp-ein -128", true},
        // A digital microphone has no preamp to give an EIN for.
        {"budget --digital --noise-dbspl 14 --target -20", false},
    };
    for (const Case &c : cases) {
        const ParseResult r = parse(words(c.args));
        ASSERT_EQ(r.action, ParseResult::Action::Run) << c.args << ": " << r.error.toStdString();
        LevelBudget budget;
        budget.start();
        applyInputs(budget, r.invocation.inputs);
        const Given given = givenBy(nullptr, r.invocation.inputs, budget);
        const MicLevels mic = micLevels(budget, given);
        // The noise in dB SPL is compared as an optional holding 14, so a missing value fails as
        // well as a wrong one.
        EXPECT_EQ(mic.noiseSpl, std::optional<double>(14)) << c.args;
        EXPECT_EQ(mic.noise.has_value(), c.electric) << c.args;
        const MatchingFigures f = matchingFigures(mic, r.invocation.chain);
        EXPECT_EQ(f.mic_noise_dbu.has_value(), c.electric) << c.args;
    }
}

// The manual is written by hand; the limits it states are the code's, and the
// help, which is made from the code, says the same.
TEST(CommandLineOptions, TheManualAndTheHelpStateTheLimitsTheCodeHas) {
    // The manual's path comes from a source-directory environment variable; if that is unset, the
    // open fails and the test stops. roff writes a minus as '\-', so it is turned back before
    // searching.
    QFile f(qEnvironmentVariable("DECIBRIX_SOURCE_DIR") + QStringLiteral("/docs/decibrix.1"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString man = QString::fromUtf8(f.readAll())
                            .replace(QStringLiteral("\\-"), QStringLiteral("-"))
                            .simplified();
    // Wrapped lines joined.
    const QString help = cli::helpText().simplified();
    // Each limit is rebuilt from the constant it comes from, so changing a constant without the
    // texts fails here. The pixel limit uses grouped digits, as in '67,108,864 pixels (64 Mi'.
    const QString mib = QString::number(ProfileFile::kMaxFileMiB) + QStringLiteral(" MiB");
    const QString pixels = cli::groupedPixels(cli::kMaxDevicePixels) + QStringLiteral(" pixels (") +
                           QString::number(cli::kMaxDevicePixelsMi) + QStringLiteral(" Mi");
    const QString scale = QStringLiteral("up to ") + QString::number(cli::kMaxScale);
    const QString chars =
        QString::number(ProfileFile::kMaxValueChars) + QStringLiteral(" characters");
    for (const QString &limit : {mib, pixels, scale, chars})
        EXPECT_TRUE(man.contains(limit)) << limit.toStdString();
    // The help is not held to the value-length limit; only the manual must state all four.
    for (const QString &limit : {mib, pixels, scale})
        EXPECT_TRUE(help.contains(limit)) << limit.toStdString();
}

// Each option's help line names who takes it, budget, presets, chart, the
// window in that order, an input's in its section's heading; the names are
// what the parser takes, tried with each command and with the window.
TEST(CommandLineOptions, EachHelpLineNamesWhereTheParserTakesTheOption) {
    // A value each option reads, by the name of its value in the help.
    const std::map<QString, QString> values = {
        {"DBU", "-10"},
        {"DB", "10"},
        {"OHMS", "150"},
        {"LEVEL", "-18"},
        {"a|flat", "a"},
        {"NAME", "x"},
        {"FILE.dat", "a.dat"},
        {"COLUMN", "snr_db"},
        {"WxH", "980x448"},
        {"N", "1"},
        {"MV", "10"},
        {"UV", "10"},
        {"A,B,...", "kind,snr_db"},
        {"DBV", "-40"},
        {"DBFS", "-26"},
        {"DBSPL", "94"},
        {"PA", "1"},
    };
    // The takers of every input option are compared with the list in the heading 'Inputs (...):',
    // captured here.
    const QString help = cli::helpText().simplified();
    const QRegularExpression inputsHeading(QStringLiteral("Inputs \\(([^)]*)\\):"));
    const QString inputTakers = inputsHeading.match(help).captured(1);
    ASSERT_FALSE(inputTakers.isEmpty());
    // An option with empty help text is skipped.
    for (const cli::Option &o : cli::options()) {
        if (o.help.isEmpty())
            continue;
        const std::string name = o.name.toStdString();
        QStringList given = {QStringLiteral("--") + o.name};
        // A value-taking option gets the sample for its value name from the map; a value name
        // missing from the map stops the test.
        if (o.takesValue()) {
            ASSERT_TRUE(values.count(o.valueName)) << name;
            given << values.at(o.valueName);
        }
        QStringList takenBy;
        const std::pair<const char *, QStringList> commands[] = {
            {"budget", {QStringLiteral("budget")}},
            {"presets", {QStringLiteral("presets"), QStringLiteral("a.dat")}},
            {"chart", {QStringLiteral("chart"), QStringLiteral("-")}}};
        // A command takes the option unless the parse says exactly that the option does not apply,
        // or calls it unknown. Any other error, such as a missing preset file, still shows that
        // the command read it.
        for (const auto &[command, args] : commands) {
            // Any other mistake (a value, a need) is the command reading it.
            const ParseResult r = parse(args + given);
            const QString notTaken = QStringLiteral("option '--%1' does not apply to '%2'")
                                         .arg(o.name, QLatin1String(command));
            if (r.error != notTaken && !r.error.startsWith(QStringLiteral("unknown option")))
                takenBy << QLatin1String(command);
        }
        const QString program = QStringLiteral("decibrix");
        // The window is tried bare and after a preset file, since options such as --preset are
        // refused without one.
        if (cli::windowRequest(QStringList{program} + given).opensWindow ||
            cli::windowRequest(QStringList{program, QStringLiteral("a.dat")} + given).opensWindow)
            takenBy << QStringLiteral("the window");
        const QString names = takenBy.join(QStringLiteral(", "));
        // Input options are held to the heading's list, not to a line of their own.
        if (o.input) {
            EXPECT_EQ(inputTakers.toStdString(), names.toStdString()) << name;
            continue;
        }
        // "--name VALUE what it does (budget, chart; default 0); ..."
        const QString line = QStringLiteral("--%1 ").arg(o.name) +
                             (o.takesValue() ? o.valueName + QLatin1Char(' ') : QString()) +
                             o.help + QStringLiteral(" (");
        const qsizetype at = help.indexOf(line);
        ASSERT_GE(at, 0) << name;
        const QString listed =
            help.mid(at + line.size()).section(QRegularExpression(QStringLiteral("[;)]")), 0, 0);
        // Order matters: takers are collected as budget, presets, chart and then the window, and
        // the help must list them the same way.
        EXPECT_EQ(listed.toStdString(), names.toStdString()) << name;
    }
}

// The rows are read by one validation: a name a row excludes must be an
// option, or the exclusion is never checked.
TEST(CommandLineOptions, EveryExclusionNamesAnOptionAndEachIsAUsageError) {
    // Every name in an option's excludes must be found among all options; the mask ~0u matches any
    // taker. A name that is not an option would make the exclusion impossible to trigger.
    for (const cli::Option &o : cli::options())
        for (const QString &other : o.excludes) {
            const cli::Option *excluded = cli::findOption(other, ~0u);
            ASSERT_TRUE(excluded) << o.name.toStdString() << " excludes " << other.toStdString();
            // A command that takes both, with both given, either way round.
            const unsigned both = o.takers & excluded->takers & (cli::kBudget | cli::kPresets);
            ASSERT_NE(both, 0u) << o.name.toStdString();
            const QString command =
                both & cli::kBudget ? QStringLiteral("budget") : QStringLiteral("presets a.dat");
            // A value-taking option gets the placeholder 'x'. The exclusion must therefore be
            // reported even where 'x' is no valid value.
            const auto given = [](const cli::Option &option) {
                return QStringLiteral(" --") + option.name +
                       (option.takesValue() ? QStringLiteral(" x") : QString());
            };
            for (const QString &line :
                 {command + given(o) + given(*excluded), command + given(*excluded) + given(o)}) {
                // Splitting keeps empty pieces, which works because each piece after the command
                // begins with exactly one space.
                const ParseResult r = parse(line.split(QLatin1Char(' ')));
                EXPECT_EQ(r.action, ParseResult::Action::Error) << line.toStdString();
                // Both orders give the same text, with the option whose row holds the exclusion
                // named first.
                EXPECT_EQ(r.error, QStringLiteral("options '--%1' and '--%2' exclude each other")
                                       .arg(o.name, other))
                    << line.toStdString();
            }
        }
}

// The second column's cell carries both a text '-3,5' and a number -3.5; the text table prints the
// text, while CSV and JSON write the number. An empty cell is '-' in text, an empty field in CSV
// and null in JSON.
TEST(CommandLineTable, EachFormatFramesRowsAndEmptyCellsItsOwnWay) {
    cli::Table table;
    table.columns = {{QStringLiteral("name"), QStringLiteral("name"), cli::CellKind::Text},
                     {QStringLiteral("level"), QStringLiteral("level dB"), cli::CellKind::Number},
                     {QStringLiteral("clip"), QStringLiteral("clip"), cli::CellKind::Flag}};
    // The first name holds a newline and quotes, and the second looks like a spreadsheet formula;
    // each format handles them its own way below.
    const std::vector<cli::TableRow> rows = {
        {{cli::textCell(QStringLiteral("Two\nlines, \"quoted\"")),
          {true, "-3,5", -3.5},
          cli::flagCell(true)},
         {}},
        {{cli::textCell(QStringLiteral("=SUM(A1)")), {}, {}}, {}}};
    // Collects all output through a sink that accepts every piece, and requires writeTable to
    // report success.
    const auto written = [&](cli::OutputFormat format, const std::vector<cli::TableRow> &given) {
        QString out;
        const auto writer = cli::tableWriter(format, table, [&](const QString &text) {
            out += text;
            return true;
        });
        EXPECT_TRUE(cli::writeTable(*writer, given));
        return out.toStdString();
    };
    // Widths come from the widest cell. 'Two / lines, "quoted"' is 21 characters, so the name
    // column is 21 wide plus a two-space gap. The number column is right-aligned to the width of
    // 'level dB', and the last column gets no trailing padding.
    EXPECT_EQ(written(cli::OutputFormat::Text, rows),
              std::string("name                   level dB  clip\n"
                          "Two / lines, \"quoted\"      -3,5  yes\n"
                          "=SUM(A1)                      -  -\n"));
    // CSV uses the column keys as its header, CRLF line ends and doubled quotes. It writes a flag
    // as true, puts an apostrophe before a formula-like text, and writes nothing for an empty
    // cell.
    EXPECT_EQ(written(cli::OutputFormat::Csv, rows),
              std::string("name,level,clip\r\n\"Two / lines, \"\"quoted\"\"\",-3.5,true\r\n"
                          "'=SUM(A1),,\r\n"));
    // JSON keeps the newline escaped rather than replaced and writes empty cells as null.
    EXPECT_EQ(written(cli::OutputFormat::Json, rows),
              std::string("[\n  {\n    \"name\": \"Two\\nlines, \\\"quoted\\\"\",\n"
                          "    \"level\": -3.5,\n    \"clip\": true\n  },\n  {\n"
                          "    \"name\": \"=SUM(A1)\",\n    \"level\": null,\n"
                          "    \"clip\": null\n  }\n]\n"));
    // No rows: a header alone, and an empty array.
    EXPECT_EQ(written(cli::OutputFormat::Text, {}), "name  level dB  clip\n");
    // With no rows, JSON gives an empty array, while the text table above still prints its header
    // at the headers' own widths.
    EXPECT_EQ(written(cli::OutputFormat::Json, {}), "[]\n");
    // Every format has a writer.
    for (const cli::OutputFormatInfo &f : cli::outputFormats())
        EXPECT_TRUE(f.writer(table, [](const QString &) { return true; }));
}

TEST(CommandLineFormat, NumbersAndTextsForScriptsAndTerminals) {
    // 0.1 + 0.2 keeps every digit needed to tell it apart from 0.3, while -35.8 and 132 stay
    // short. Negative zero is written 0.
    EXPECT_EQ(plainNumber(-35.8), QStringLiteral("-35.8"));
    EXPECT_EQ(plainNumber(132), QStringLiteral("132"));
    EXPECT_EQ(plainNumber(-0.0), QStringLiteral("0"));
    EXPECT_EQ(plainNumber(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
    {
        // Under a German locale a full stop is still written, so the output does not follow the
        // user's locale.
        LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(plainNumber(2.5), QStringLiteral("2.5"));
    }
    EXPECT_EQ(jsonString(QStringLiteral("a\"b\\c\nd\x01\xE4")),
              QStringLiteral("\"a\\\"b\\\\c\\nd\\u0001\xE4\""));
    // Text from a preset file in a CSV cell: never a formula when a
    // spreadsheet opens it, never a second line, no control characters.
    const std::pair<QString, QString> csvCases[] = {
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("a, \"b\""), QStringLiteral("\"a, \"\"b\"\"\"")},
        {QStringLiteral(" padded"), QStringLiteral("\" padded\"")},
        {QStringLiteral("two\nlines"), QStringLiteral("two / lines")},
        {QStringLiteral("crlf\r\nand\rcr"), QStringLiteral("crlf / and / cr")},
        {QStringLiteral("=HYPERLINK(\"http://x\")"),
         QStringLiteral("\"'=HYPERLINK(\"\"http://x\"\")\"")},
        {QStringLiteral("+1"), QStringLiteral("'+1")},
        {QStringLiteral("-3 dB pad"), QStringLiteral("'-3 dB pad")},
        {QStringLiteral("@SUM(A1)"), QStringLiteral("'@SUM(A1)")},
        {QStringLiteral("\t=1"), QStringLiteral("'\uFFFD=1")},
        {QStringLiteral("\r=1"), QStringLiteral("' / =1")},
        {QStringLiteral("a=b-c"), QStringLiteral("a=b-c")},
        {QStringLiteral("bell\x07 esc\x1B[31m"), QStringLiteral("bell\uFFFD esc\uFFFD[31m")},
        {QString(), QString()},
    };
    // Some cases traced: '-3 dB pad' gets an apostrophe because it starts with '-'. 'a=b-c' does
    // not, because its signs are inside. A leading tab becomes U+FFFD and still draws the
    // apostrophe. Text with quotes is quoted after the prefix is added.
    for (const auto &[text, cell] : csvCases)
        EXPECT_EQ(csvField(text), cell) << text.toStdString();
    // printableText replaces the escape and the tab alike with U+FFFD and keeps the printable
    // characters.
    EXPECT_EQ(printableText(QStringLiteral("red\x1B[31m\tx")),
              QStringLiteral("red\uFFFD[31m\uFFFDx"));

    // Keys come out in the order written, not sorted, so b comes before a. Nesting indents by two
    // spaces, an empty object or array stays on one line, and the text ends with a newline.
    JsonWriter json;
    json.beginObject();
    json.key(QStringLiteral("b"));
    json.value(1.5);
    json.key(QStringLiteral("a"));
    json.beginArray();
    json.value(true);
    json.null();
    json.beginObject();
    json.endObject();
    json.endArray();
    json.key(QStringLiteral("e"));
    json.beginArray();
    json.endArray();
    json.endObject();
    EXPECT_EQ(json.text(), QStringLiteral("{\n  \"b\": 1.5,\n  \"a\": [\n    true,\n    null,\n"
                                          "    {}\n  ],\n  \"e\": []\n}\n"));

    // Column widths come from measure(), so every row is measured before header() or line() is
    // called. Here 'long name' sets the first width to 9 and '-35.8' sets the second to 5.
    TextTable table({{QStringLiteral("name"), TextTable::Align::Left},
                     {QStringLiteral("dB"), TextTable::Align::Right},
                     {QStringLiteral("note"), TextTable::Align::Left}});
    const QStringList rows[] = {{QStringLiteral("long name"), QStringLiteral("-35.8")},
                                {QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("ok")}};
    for (const QStringList &row : rows)
        table.measure(row);
    // A row shorter than the columns ends after its last cell with no padding. The right-aligned
    // 'dB' header is padded like its numbers, sitting under the end of '-35.8'.
    EXPECT_EQ(table.header() + table.line(rows[0]) + table.line(rows[1]),
              QStringLiteral("name          dB  note\n"
                             "long name  -35.8\n"
                             "x              1  ok\n"));
}

// writeFileAtomically returns an empty string on success and the reason otherwise. The writer gets
// the device and an error string to fill, and returns whether it succeeded.
TEST(AtomicFile, WritesWholeOrLeavesTheOldFileAndNoLeftovers) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.png"));
    // Makes a writer that succeeds only if every byte was written.
    auto writeText = [](const QByteArray &bytes) {
        return [bytes](QIODevice &out, QString &) { return out.write(bytes) == bytes.size(); };
    };
    auto contents = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    };
    // Hidden files are listed too, so a leftover temporary file shows even if it is hidden.
    auto entries = [&] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); };

    EXPECT_EQ(writeFileAtomically(path, writeText("first")), QString());
    EXPECT_EQ(contents(), QByteArray("first"));
    // A second write replaces the first one whole.
    EXPECT_EQ(writeFileAtomically(path, writeText("second")), QString());
    EXPECT_EQ(contents(), QByteArray("second"));

    // A writer that fails half-way: the old file stays, nothing else appears.
    const QString failed = writeFileAtomically(path, [](QIODevice &out, QString &error) {
        out.write("half");
        error = QStringLiteral("the picture could not be drawn");
        return false;
    });
    // The writer's own error text is returned unchanged, and its half-written bytes never reach
    // out.png.
    EXPECT_EQ(failed, QStringLiteral("the picture could not be drawn"));
    EXPECT_EQ(contents(), QByteArray("second"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("out.png")});

    // Unwritable places give a reason and create nothing (root writes
    // anywhere it may, so these are places nobody can write).
    for (const QString &bad : {dir.filePath(QStringLiteral("missing/out.png")),
                               dir.filePath(QStringLiteral("out.png/inner.png")), dir.path()}) {
        const QString error = writeFileAtomically(bad, writeText("x"));
        EXPECT_FALSE(error.isEmpty()) << bad.toStdString();
        EXPECT_FALSE(error.contains(QLatin1Char('\n'))) << bad.toStdString();
    }
    EXPECT_EQ(entries(), QStringList{QStringLiteral("out.png")});
    EXPECT_EQ(contents(), QByteArray("second"));
}

// A directory that takes no new file, around a file that may be written: the
// temporary file is what fails, and the reason says so. Root makes files
// anywhere, so as root the write runs in a child that is nobody.
TEST(AtomicFile, ADirectoryThatTakesNoNewFileIsNamed) {
    // The file stays writable (0666) while its directory refuses new entries (0555), so only the
    // temporary file beside it can fail; the parent stays 0755.
    QTemporaryDir dir;
    const QString ro = dir.filePath(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkdir(ro));
    const QString path = ro + QStringLiteral("/exist.png");
    // This overload takes the bytes to write directly instead of a writer.
    ASSERT_EQ(writeFileAtomically(path, QByteArray("old")), QString());
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(ro).constData(), 0555), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    // Runs the write as an unprivileged user: directly when not root, otherwise in a forked child
    // that changes its group and user before writing and sends the result back through a pipe.
    const auto writeAsUser = [&](const QString &target) -> QString {
        if (::geteuid() != 0)
            return writeFileAtomically(target, QByteArray("new"));
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return QStringLiteral("<no pipe>");
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            // The group is changed before the user because, after setuid, the process could no
            // longer change its group. Exit code 3 marks a failed change.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
            // Exit code 4 marks a message that could not be sent whole. _exit skips the atexit
            // handlers and static destructors the child inherited from the test process.
            const QByteArray said = writeFileAtomically(target, QByteArray("new")).toUtf8();
            const bool sent =
                ::write(pipeFds[1], said.constData(), size_t(said.size())) == ssize_t(said.size());
            ::_exit(sent ? 0 : 4);
        }
        ::close(pipeFds[1]);
        QByteArray said;
        char buffer[512];
        // Reads until end of file, which comes once the exiting child closes its end. The parent
        // closed its own write end first, without which read would never see end of file.
        for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, n);
        ::close(pipeFds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The child's text counts only after a clean exit with status 0; any other ending gives a
        // marker that cannot match the expected message.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? QString::fromUtf8(said)
                                                             : QStringLiteral("<child failed>");
    };
    const QString said = QStringLiteral("the directory '%1' does not allow a new file to be made "
                                        "there, which the safe write needs: a temporary file "
                                        "beside it, renamed into place")
                             .arg(ro);
    // The same reason comes whether the target exists or not, since both need a new temporary file
    // in ro.
    EXPECT_EQ(writeAsUser(path), said);
    EXPECT_EQ(writeAsUser(ro + QStringLiteral("/new.png")), said);
    ::chmod(QFile::encodeName(ro).constData(), 0755);
    // The directory was made writable again just before, so the temporary directory's removal can
    // delete inside it. The old bytes are still there and no temporary file was left.
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
    EXPECT_EQ(QDir(ro).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("exist.png")});
}

// A disk that fills up mid-way takes part of a write and refuses the rest;
// the reason comes only with the refusal. A limit on file sizes fails the
// same way without needing a small disk (and gives "File too large").
TEST(AtomicFile, AWriteCutShortByTheSystemGivesTheSystemsReason) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.png"));
    ASSERT_EQ(writeFileAtomically(path, QByteArray("old")), QString());

    // By default SIGXFSZ ends the process when the size limit is passed. With it ignored, the
    // write instead fails with EFBIG, which is the reason expected below.
    struct sigaction ignore {
    }, previousAction{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previousAction), 0);
    rlimit previousLimit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
    rlimit small = previousLimit;
    // Only the soft limit is lowered, to 8192 bytes, well under the 100000 bytes written, so the
    // write is cut partway.
    small.rlim_cur = 8192;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit and the handler are restored right after the write, before any assertion, so a
    // failing expectation does not leave the process limited.
    const QString error = writeFileAtomically(path, QByteArray(100000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &previousLimit);
    ::sigaction(SIGXFSZ, &previousAction, nullptr);

    // The reason is the system's own text for EFBIG, unaltered.
    EXPECT_EQ(error.toStdString(), std::strerror(EFBIG));
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
    // The cut-short temporary file is gone and the old file keeps its bytes.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("keep.png")});
}

// Every corner of the accepted range, the default size and 1600x900 lay out without faults for
// both the analog and the digital chart. The --size message quotes this range as width 836 to
// 16384 and height 122 to 1328.
TEST(ChartPictureSize, TheAcceptedSizesLayOutCleanlyAndTheNextOnesDoNot) {
    const QSize lo = cli::kMinPictureSize;
    const QSize hi = cli::kMaxPictureSize;
    for (bool digital : {false, true}) {
        for (const QSize &size :
             {lo, QSize(lo.width(), hi.height()), QSize(hi.width(), lo.height()), hi,
              QSize(980, 448), QSize(1600, 900)})
            EXPECT_EQ(chartLayoutFaults(size, digital), QStringList())
                << (digital ? "digital " : "analog ") << size.width() << "x" << size.height();
    }
    // One pixel beyond each bound something meets or repeats.
    EXPECT_NE(chartLayoutFaults(QSize(lo.width() - 1, 448), true), QStringList());
    // One pixel under the minimum width is checked on the digital chart only; one pixel outside
    // either height bound must fail for both charts.
    for (bool digital : {false, true}) {
        EXPECT_NE(chartLayoutFaults(QSize(980, lo.height() - 1), digital), QStringList());
        EXPECT_NE(chartLayoutFaults(QSize(980, hi.height() + 1), digital), QStringList());
    }
}
