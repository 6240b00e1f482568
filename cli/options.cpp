// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options.h"

#include "calc/numfmt.h"
#include "cli/atomicfile.h"
#include "cli/budgetcolumns.h"
#include "cli/commands.h"
#include "cli/inputrange.h"
#include "cli/picturesize.h"
#include "presets/namedfile.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <set>

namespace cli {
namespace {

QString dashed(const QString &name) {
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// The picture a chart export may ask for: a size at which the chart lays out
// (picturesize.h), and at most 64 million device pixels (256 MiB of image).
constexpr double kMaxDevicePixels = 64.0 * 1024 * 1024;
constexpr double kMaxScale = 8;

bool parseSize(const QString &text, QSize &out) {
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() != 2)
        return false;
    int side[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const QString &p = parts[i];
        if (p.isEmpty() || p.size() > 9)
            return false;
        for (const QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        side[i] = p.toInt();
    }
    out = QSize(side[0], side[1]);
    return true;
}

QString pictureSizes() {
    return QStringLiteral("width %1 to %2, height %3 to %4")
        .arg(kMinPictureSize.width())
        .arg(kMaxPictureSize.width())
        .arg(kMinPictureSize.height())
        .arg(kMaxPictureSize.height());
}

QString optionError(const Option &option, const QString &value, const QString &what) {
    return QStringLiteral("option %1: %2 %3").arg(quoted(dashed(option.name)), quoted(value), what);
}

// A number an option takes, within `range`; `taker` names who takes it in
// the message ("the field", "it"). A number below the smallest normal double
// has no digits a field could show but hundreds of zeros: where the range
// runs through 0 it reads as 0; where 0 stands alone for "none" (a voltage
// or pressure) it is refused.
QString readNumber(const Option &option, const QString &value, const InputRange &range,
                   const char *taker, double &out) {
    if (!numfmt::parse(value, out, numfmt::Source::Argument)) {
        const std::optional<double> far = beyondDouble(value);
        if (!far)
            return optionError(option, value, QStringLiteral("is not a number"));
        out = *far;
    }
    if (out != 0 && std::fabs(out) < std::numeric_limits<double>::min() && range.low <= 0 &&
        range.high >= 0)
        out = 0.0;
    if (!accepts(range, out))
        return optionError(option, value,
                           QStringLiteral("is out of range; %1 takes %2")
                               .arg(QLatin1String(taker), describe(range)));
    return {};
}

// A level field: its number, typed into the field; only a number whose
// results every field can show (the catalogue's range).
QString readField(const Option &option, const QString &value, Invocation &inv) {
    InputStep step;
    step.field = *option.field;
    if (QString error =
            readNumber(option, value, fieldDesign(step.field).range, "the field", step.value);
        !error.isEmpty())
        return error;
    inv.inputs.push_back(step);
    return {};
}

QString readKind(Invocation &inv, InputStep::Kind kind) {
    InputStep step;
    step.kind = kind;
    inv.inputs.push_back(step);
    return {};
}

QString readAnalog(const Option &, const QString &, Invocation &inv) {
    return readKind(inv, InputStep::Kind::Analog);
}

QString readDigital(const Option &, const QString &, Invocation &inv) {
    return readKind(inv, InputStep::Kind::Digital);
}

QString readFormat(Invocation &inv, OutputFormat format) {
    if (inv.format != OutputFormat::Text && inv.format != format)
        return QStringLiteral("options '--json' and '--csv' exclude each other");
    inv.format = format;
    return {};
}

QString readJson(const Option &, const QString &, Invocation &inv) {
    return readFormat(inv, OutputFormat::Json);
}

QString readCsv(const Option &, const QString &, Invocation &inv) {
    return readFormat(inv, OutputFormat::Csv);
}

QString readSize(const Option &option, const QString &value, Invocation &inv) {
    if (!parseSize(value, inv.size))
        return optionError(
            option, value,
            QStringLiteral("is not WIDTHxHEIGHT in pixels (%1)").arg(pictureSizes()));
    const QSize &size = inv.size;
    if (size.width() < kMinPictureSize.width() || size.height() < kMinPictureSize.height() ||
        size.width() > kMaxPictureSize.width() || size.height() > kMaxPictureSize.height())
        return optionError(option, value,
                           QStringLiteral("is not a size the chart lays out in without "
                                          "texts over each other or repeated labels (%1)")
                               .arg(pictureSizes()));
    return {};
}

QString sizeHelp() {
    return QStringLiteral("; ") + pictureSizes() +
           QStringLiteral(", the sizes the chart lays out in without texts over each "
                          "other or repeated labels");
}

QString readScale(const Option &option, const QString &value, Invocation &inv) {
    double scale = 0;
    if (!numfmt::parse(value, scale, numfmt::Source::Argument) || !(scale > 0) || scale > kMaxScale)
        return optionError(option, value,
                           QStringLiteral("is not a number above 0 and up to %1").arg(kMaxScale));
    inv.scale = scale;
    return {};
}

// The preamp and converter a microphone is to meet: each input's member and
// the numbers it takes.
struct ChainInput {
    const char *name;
    std::optional<double> ChainInputs::*member;
    InputRange range;
};
constexpr ChainInput kChainInputs[] = {
    {"preamp-ein", &ChainInputs::preampEin, {-160, 0}},
    {"preamp-max-input", &ChainInputs::preampMaxInput, {-60, 60}},
    {"preamp-max-gain", &ChainInputs::preampMaxGain, {0, 120}},
    {"converter-ref", &ChainInputs::converterRef, {-20, 40}},
    {"target", &ChainInputs::target, {-160, 40}},
};

const ChainInput &chainInput(const QString &name) {
    for (const ChainInput &c : kChainInputs)
        if (name == QLatin1String(c.name))
            return c;
    return kChainInputs[0];
}

QString readChainInput(const Option &option, const QString &value, Invocation &inv) {
    const ChainInput &input = chainInput(option.name);
    double v = 0;
    if (QString error = readNumber(option, value, input.range, "it", v); !error.isEmpty())
        return error;
    inv.chain.*input.member = v;
    inv.chainGiven = true;
    return {};
}

template <size_t I> QString chainRange() {
    return QStringLiteral("; ") + describe(kChainInputs[I].range);
}

QString readSort(const Option &option, const QString &value, Invocation &inv) {
    SortRequest sort;
    sort.reversed = value.startsWith(QLatin1Char('-'));
    sort.column = sort.reversed ? value.mid(1) : value;
    if (!budgetcolumns::findColumn(sort.column))
        return optionError(option, value,
                           QStringLiteral("is not a column; it takes one of %1, or one of them "
                                          "after '-' for the other way round")
                               .arg(budgetcolumns::columnNames()));
    inv.sort = sort;
    return {};
}

QString readPresetFile(const Option &, const QString &value, Invocation &inv) {
    inv.presetFile = value;
    return {};
}

QString readPresetName(const Option &, const QString &value, Invocation &inv) {
    inv.presetName = value;
    return {};
}

// A switch that only sets its flag of the invocation.
template <bool Invocation::*Flag>
QString setFlag(const Option &, const QString &, Invocation &inv) {
    inv.*Flag = true;
    return {};
}

// An option besides the level fields: its name and value in the help, who
// takes it and what it does.
struct OptionRow {
    const char *name;
    const char *valueName; // nullptr: a switch
    const char *help;      // nullptr: Qt's own, left out of the help
    unsigned groups;
    OptionHandler handle;
    QString (*helpDetail)() = nullptr; // appended to the help
    bool valueAfterEquals = false;
};

constexpr OptionRow kOptions[] = {
    {"preset-file", "FILE.dat",
     "a preset file (budget, chart); budget without --preset compares all its presets",
     kPresetOptions, readPresetFile},
    {"preset", "NAME",
     "load this preset of the file first, as picking it in the window does; the inputs follow",
     kPresetOptions | kWindowOptions, readPresetName, nullptr, true},
    {"library", nullptr,
     "the microphone library that ships with Decibrix, in place of a preset file (the window, "
     "budget, chart, presets)",
     kLibraryOption | kWindowOptions, setFlag<&Invocation::library>},
    {"check", nullptr,
     "list what the preset file loses, one line per finding (presets); exit status 1 when it "
     "finds something",
     kCheckOption, setFlag<&Invocation::check>},
    {"analog", nullptr, "an analog microphone (the radio button)", kInputOptions, readAnalog},
    {"digital", nullptr, "a digital microphone (the radio button)", kInputOptions, readDigital},
    {"json", nullptr, "JSON instead of text, numbers with a full stop (budget, presets)",
     kJsonOption, readJson},
    {"csv", nullptr,
     "CSV instead of text, numbers with a full stop (presets, budget; a single budget is one "
     "header line and one row, in the comparison's columns)",
     kCsvOption, readCsv},
    {"preamp-ein", "DBU",
     "the preamp's equivalent input noise in dBu, as its data sheet gives it (budget, chart)",
     kMatchingOptions | kWindowOptions, readChainInput, chainRange<0>},
    {"preamp-max-input", "DBU", "the preamp's maximum input level in dBu (budget, chart)",
     kMatchingOptions | kWindowOptions, readChainInput, chainRange<1>},
    {"preamp-max-gain", "DB", "the preamp's maximum gain in dB (budget, chart)",
     kMatchingOptions | kWindowOptions, readChainInput, chainRange<2>},
    {"converter-ref", "DBU",
     "the level in dBu that reads 0 dBFS on the converter, such as 18 or "
     "24 (budget, chart)",
     kMatchingOptions | kWindowOptions, readChainInput, chainRange<3>},
    {"target", "LEVEL",
     "the level the source should reach after the gain: dBFS with --converter-ref or a digital "
     "microphone, dBu otherwise (budget, chart; default -18 dBFS or +4 dBu)",
     kMatchingOptions | kWindowOptions, readChainInput, chainRange<4>},
    {"sort", "COLUMN",
     "order the comparison of a file's presets by a column of its CSV header, the better "
     "microphone first (higher SNR, lower noise, larger margins; name and kind A to Z); "
     "-COLUMN the other way round; rows without a value last (budget)",
     kSortOption, readSort},
    {"size", "WxH", "picture size in pixels (chart; default 980x448, the window's chart)",
     kPictureOptions, readSize, sizeHelp},
    {"scale", "N",
     "device pixel ratio of a PNG, above 0 and up to 8 (chart; default 1); an SVG has no pixels "
     "and takes no --scale",
     kPictureOptions, readScale},
    {"svg", nullptr,
     "SVG vectors instead of a PNG picture, for OUT '-' (standard output) or a device (chart)",
     kPictureOptions, setFlag<&Invocation::svg>},
    // What Qt's application object takes from the command line for the
    // window, with one dash or two: these alone still open the window.
    {"platform", "", nullptr, kWindowOptions, nullptr},
    {"platformpluginpath", "", nullptr, kWindowOptions, nullptr},
    {"platformtheme", "", nullptr, kWindowOptions, nullptr},
    {"plugin", "", nullptr, kWindowOptions, nullptr},
    {"qwindowgeometry", "", nullptr, kWindowOptions, nullptr},
    {"qwindowicon", "", nullptr, kWindowOptions, nullptr},
    {"qwindowtitle", "", nullptr, kWindowOptions, nullptr},
    {"geometry", "", nullptr, kWindowOptions, nullptr},
    {"title", "", nullptr, kWindowOptions, nullptr},
    {"icon", "", nullptr, kWindowOptions, nullptr},
    {"display", "", nullptr, kWindowOptions, nullptr},
    {"name", "", nullptr, kWindowOptions, nullptr},
    {"session", "", nullptr, kWindowOptions, nullptr},
    {"style", "", nullptr, kWindowOptions, nullptr, nullptr, true},
    {"stylesheet", "", nullptr, kWindowOptions, nullptr, nullptr, true},
    {"reverse", nullptr, nullptr, kWindowOptions, nullptr},
    {"widgetcount", nullptr, nullptr, kWindowOptions, nullptr},
    {"nograb", nullptr, nullptr, kWindowOptions, nullptr},
    {"dograb", nullptr, nullptr, kWindowOptions, nullptr},
    {"sync", nullptr, nullptr, kWindowOptions, nullptr},
};

Option optionOf(const FieldDesign &d) {
    return {QLatin1String(d.option),
            valueName(d),
            QLatin1String(d.help) + QStringLiteral("; ") + describe(d.range),
            kInputOptions,
            readField,
            d.field,
            false};
}

Option optionOf(const OptionRow &r) {
    // A Qt option's value has no name in the help; "-" stands for it.
    QString valueName = r.valueName ? QLatin1String(r.valueName) : QString();
    if (r.valueName && valueName.isEmpty())
        valueName = QStringLiteral("-");
    QString help = r.help ? QLatin1String(r.help) : QString();
    if (r.helpDetail)
        help += r.helpDetail();
    return {QLatin1String(r.name), valueName,         help, r.groups, r.handle,
            std::nullopt,          r.valueAfterEquals};
}

// The command line's options: those with a handler (Qt's own are not ours).
const Option *findCommandOption(const QString &name) {
    for (const Option &o : options())
        if (o.handle && o.name == name)
            return &o;
    return nullptr;
}

const Option *findWindowOption(const QString &name) {
    for (const Option &o : options())
        if ((o.groups & kWindowOptions) && o.name == name)
            return &o;
    return nullptr;
}

ParseResult usageError(const QString &message) {
    ParseResult r;
    r.action = ParseResult::Action::Error;
    r.error = message;
    return r;
}

// QCommandLineParser reports a missing value or a value given to a switch in
// its own words; these name the option and the value the way every other
// error here does.
QString parserError(const QCommandLineParser &parser, const QStringList &arguments) {
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        // As the user wrote it: -platform or --platform.
        const QString &name = unknown.constFirst();
        QString written = dashed(name);
        for (const QString &a : arguments)
            for (const QString &dashes : {QStringLiteral("-"), QStringLiteral("--")})
                if (a == dashes + name || a.startsWith(dashes + name + QLatin1Char('=')))
                    written = dashes + name;
        return QStringLiteral("unknown option %1 (see 'decibrix --help')").arg(quoted(written));
    }
    bool afterDashes = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (afterDashes || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-"))
            continue;
        if (a == QLatin1String("--")) {
            afterDashes = true;
            continue;
        }
        const QString body = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype eq = body.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? body : body.left(eq);
        const Option *option = findCommandOption(name);
        if (!option)
            continue;
        const bool takesValue = option->takesValue();
        if (takesValue && eq < 0 && i + 1 == arguments.size())
            return QStringLiteral("option %1 needs a value").arg(quoted(dashed(name)));
        if (!takesValue && eq >= 0)
            return QStringLiteral("option %1 takes no value, got %2")
                .arg(quoted(dashed(name)), quoted(body.mid(eq + 1)));
        if (takesValue && eq < 0)
            ++i; // its value, whatever it looks like
    }
    return parser.errorText();
}

void addOptions(QCommandLineParser &parser) {
    // "-json" is "--json", not "-j -s -o -n".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const Option &o : options())
        if (o.handle)
            parser.addOption(o.takesValue() ? QCommandLineOption(o.name, QString(), o.valueName)
                                            : QCommandLineOption(o.name));
}

// Edits (a letter added, dropped, changed, or two swapped) from a to b.
qsizetype editDistance(const QString &a, const QString &b) {
    std::vector<std::vector<qsizetype>> d(size_t(a.size() + 1),
                                          std::vector<qsizetype>(size_t(b.size() + 1)));
    for (qsizetype i = 0; i <= a.size(); ++i)
        d[size_t(i)][0] = i;
    for (qsizetype j = 0; j <= b.size(); ++j)
        d[0][size_t(j)] = j;
    for (qsizetype i = 1; i <= a.size(); ++i)
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const size_t x = size_t(i), y = size_t(j);
            const qsizetype change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[x][y] = std::min({d[x - 1][y] + 1, d[x][y - 1] + 1, d[x - 1][y - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[x][y] = std::min(d[x][y], d[x - 2][y - 2] + 1);
        }
    return d[size_t(a.size())][size_t(b.size())];
}

// The command a mistyped word stands for ("budgte"): within two edits of one,
// and no file of that name, which the window would open.
const Command *closeCommand(const QString &word) {
    if (word.size() > 12 || QFileInfo::exists(word))
        return nullptr;
    for (const Command &c : commands())
        if (editDistance(word.toLower(), QLatin1String(c.name)) <= 2)
            return &c;
    return nullptr;
}

QString seeHelp(const QString &message) {
    return message + QStringLiteral(" (see 'decibrix --help')");
}

// Arguments before any command: what the window would have taken, with the
// one thing that kept it from opening named.
QString notACommand(const QCommandLineParser &parser, const QString &word,
                    const QStringList &rest) {
    if (const Command *c = closeCommand(word))
        return seeHelp(QStringLiteral("unknown command %1; did you mean %2?")
                           .arg(quoted(word), quoted(QLatin1String(c->name))));
    // A bare word is a command nobody knows; a path is the window's file.
    const bool fileLike = word.contains(QLatin1Char('.')) || word.contains(QLatin1Char('/')) ||
                          QFileInfo::exists(word);
    if (!fileLike)
        return seeHelp(QStringLiteral("unknown command %1").arg(quoted(word)));
    if (!rest.isEmpty())
        return seeHelp(QStringLiteral("unexpected argument %1: the window opens one preset "
                                      "file (%2); a command comes first")
                           .arg(quoted(rest.constFirst()), quoted(word)));
    for (const QString &name : parser.optionNames())
        if (!(findCommandOption(name)->groups & kWindowOptions))
            return seeHelp(QStringLiteral("option %1 does not apply to the window, which would "
                                          "open %2; a command comes first")
                               .arg(quoted(dashed(name)), quoted(word)));
    if (parser.values(QStringLiteral("preset")).size() > 1)
        return seeHelp(QStringLiteral("option '--preset' is given more than once"));
    return seeHelp(QStringLiteral("unknown command %1").arg(quoted(word)));
}

// The command named first among the positional arguments, which it leaves
// without that name.
QString takeCommand(const QCommandLineParser &parser, QStringList &positional,
                    const Command *&command) {
    if (positional.isEmpty()) {
        const QStringList given = parser.optionNames();
        if (given.isEmpty())
            return seeHelp(QStringLiteral("no command given"));
        // --preset alone asks the window for a preset, which comes from a file.
        if (given.constFirst() == QLatin1String("preset") &&
            given.count(QStringLiteral("preset")) == given.size())
            return seeHelp(QStringLiteral("option '--preset' needs a preset file: decibrix "
                                          "FILE.dat --preset NAME, or '--library', or a "
                                          "command with '--preset-file'"));
        return seeHelp(
            QStringLiteral("option %1 needs a command").arg(quoted(dashed(given.constFirst()))));
    }
    const QString name = positional.takeFirst();
    command = findCommand(name);
    if (!command)
        return notACommand(parser, name, positional);
    return {};
}

// Each option, in the order given, once per time it was given.
QString readOptions(const QCommandLineParser &parser, Invocation &inv) {
    std::map<QString, qsizetype> seen;
    for (const QString &name : parser.optionNames()) {
        const qsizetype index = seen[name]++;
        const Option *option = findCommandOption(name);
        if (!(inv.command->options & option->groups))
            return QStringLiteral("option %1 does not apply to %2")
                .arg(quoted(dashed(name)), quoted(QLatin1String(inv.command->name)));
        const QString value = option->takesValue() ? parser.values(name).value(index) : QString();
        const QString error = option->handle(*option, value, inv);
        if (!error.isEmpty())
            return error;
    }
    return {};
}

// A preset is named in a file; only budget compares a whole file, and only
// that comparison is a table for CSV.
QString checkPreset(const Invocation &inv) {
    if (inv.library && inv.presetFile)
        return QStringLiteral("options '--library' and '--preset-file' exclude each other");
    // The library stands for --preset-file where a command takes one.
    const bool file =
        inv.presetFile.has_value() || (inv.library && (inv.command->options & kPresetOptions));
    const bool name = inv.presetName.has_value();
    if (name && !file)
        return QStringLiteral("option '--preset' needs '--preset-file'");
    const bool budget = inv.command == findCommand(QStringLiteral("budget"));
    if (file && !name && !budget)
        return QStringLiteral("option %1 needs '--preset' for %2")
            .arg(
                quoted(inv.library ? QStringLiteral("--library") : QStringLiteral("--preset-file")),
                quoted(QLatin1String(inv.command->name)));
    if (budget && inv.sort && !(file && !name))
        return QStringLiteral("option '--sort' applies to 'budget' only when it compares every "
                              "preset of a file ('--preset-file' without '--preset')");
    return {};
}

QString checkPicture(const Invocation &inv) {
    if (!(inv.command->options & kPictureOptions))
        return {};
    const double pixels = double(inv.size.width()) * inv.size.height() * inv.scale * inv.scale;
    if (pixels <= kMaxDevicePixels)
        return {};
    return QStringLiteral("a picture of %1x%2 at scale %3 has more than %4 million pixels")
        .arg(inv.size.width())
        .arg(inv.size.height())
        .arg(inv.scale)
        .arg(int(kMaxDevicePixels / 1024 / 1024));
}

QString chartFormat(Invocation &inv);

QString libraryAndFile(const QString &file) {
    return QStringLiteral("option '--library' and the preset file %1 exclude each other")
        .arg(quoted(file));
}

// The command's argument, and nothing after it. A command without
// --preset-file takes its preset file as its argument, or --library instead.
QString takeArguments(QStringList &positional, Invocation &inv) {
    const Command &command = *inv.command;
    if (inv.library && !(command.options & kPresetOptions)) {
        if (!positional.isEmpty())
            return libraryAndFile(positional.first());
    } else if (command.argument) {
        if (positional.isEmpty())
            return QStringLiteral("%1 needs an argument: %2")
                .arg(QLatin1String(command.name), QLatin1String(command.argument));
        inv.arguments << positional.takeFirst();
    }
    if (!positional.isEmpty())
        return QStringLiteral("unexpected argument %1").arg(quoted(positional.first()));
    if (&command == findCommand(QStringLiteral("chart")))
        return chartFormat(inv);
    return {};
}

// A file's name says its format; standard output ("-") and a device have no
// name to say it, so --svg does, a PNG otherwise.
QString chartFormat(Invocation &inv) {
    const QString &out = inv.arguments.constFirst();
    const bool png = out.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
    const bool svg = out.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
    if (png && inv.svg)
        return QStringLiteral("option '--svg' does not apply to %1, a PNG by its name")
            .arg(quoted(out));
    if (!png && !svg && out != QLatin1String("-") && !isDevice(out))
        return QStringLiteral("chart: %1 ends neither in .png nor in .svg, and is neither '-' "
                              "(standard output) nor a device")
            .arg(quoted(out));
    inv.svg = inv.svg || svg;
    return {};
}

// An SVG is vectors: a pixel ratio would change nothing in it.
QString checkSvgScale(const QCommandLineParser &parser, const Invocation &inv) {
    if (!parser.isSet(QStringLiteral("scale")) || !inv.svg)
        return {};
    return QStringLiteral("option '--scale' does not apply to an SVG %1: it has no pixels "
                          "(--size sets its size)")
        .arg(quoted(inv.arguments.constFirst()));
}

} // namespace

const std::vector<Option> &options() {
    static const std::vector<Option> all = [] {
        std::vector<Option> v;
        for (const FieldDesign &d : fieldCatalogue())
            v.push_back(optionOf(d));
        for (const OptionRow &r : kOptions)
            v.push_back(optionOf(r));
        return v;
    }();
    return all;
}

WindowRequest windowRequest(const QStringList &arguments) {
    WindowRequest request;
    Invocation given; // what our own window options read
    std::set<QString> seen;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (!a.startsWith(QLatin1Char('-'))) {
            // One argument that is not a command, nor a command mistyped: a
            // preset file.
            if (!request.presetFile.isEmpty() || findCommand(a) || closeCommand(a))
                return {};
            request.presetFile = a;
            continue;
        }
        const QString body = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype eq = body.indexOf(QLatin1Char('='));
        const Option *option = findWindowOption(eq < 0 ? body : body.left(eq));
        if (!option || (eq >= 0 && !option->valueAfterEquals))
            return {};
        QString value;
        if (eq >= 0)
            value = body.mid(eq + 1);
        else if (option->takesValue() && ++i < arguments.size())
            value = arguments[i];
        else if (option->takesValue())
            return {};
        // Ours (not Qt's) are given once.
        if (option->handle &&
            (!seen.insert(option->name).second || !option->handle(*option, value, given).isEmpty()))
            return {};
    }
    if (given.library && !request.presetFile.isEmpty())
        return {}; // the command line says why
    if (given.presetName)
        request.presetName = *given.presetName;
    request.library = given.library;
    if (given.chainGiven)
        request.chain = given.chain;
    // A preset is picked from a file.
    request.opensWindow =
        request.presetName.isNull() || !request.presetFile.isEmpty() || request.library;
    return request;
}

bool opensWindow(const QStringList &arguments) {
    return windowRequest(arguments).opensWindow;
}

ParseResult parseCommandLine(const QStringList &arguments) {
    if (opensWindow(arguments))
        return ParseResult{ParseResult::Action::Window, {}, {}};

    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    addOptions(parser);
    const bool parsed = parser.parse(arguments);
    // Asking for help or the version is answered even beside a mistake.
    if (parser.isSet(help))
        return ParseResult{ParseResult::Action::Help, {}, {}};
    if (parser.isSet(version))
        return ParseResult{ParseResult::Action::Version, {}, {}};
    if (!parsed)
        return usageError(parserError(parser, arguments));

    ParseResult r;
    r.action = ParseResult::Action::Run;
    QStringList positional = parser.positionalArguments();
    // "decibrix FILE.dat --library": the window takes one or the other.
    if (parser.isSet(QStringLiteral("library")) && !positional.isEmpty() &&
        !findCommand(positional.constFirst()))
        return usageError(libraryAndFile(positional.constFirst()));
    QString error = takeCommand(parser, positional, r.invocation.command);
    if (error.isEmpty())
        error = readOptions(parser, r.invocation);
    if (error.isEmpty())
        error = checkPreset(r.invocation);
    if (error.isEmpty())
        error = checkPicture(r.invocation);
    if (error.isEmpty())
        error = takeArguments(positional, r.invocation);
    if (error.isEmpty())
        error = checkSvgScale(parser, r.invocation);
    if (!error.isEmpty())
        return usageError(error);
    return r;
}

} // namespace cli
