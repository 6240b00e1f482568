#include "cli/commandline.h"

#include "calc/numfmt.h"
#include "cli/budgetcommand.h"
#include "cli/inputrange.h"
#include "cli/picturesize.h"
#include "cli/presetlist.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <vector>

#ifndef DECIBRIX_VERSION
#error "DECIBRIX_VERSION comes from the build (the project's version)"
#endif

namespace cli {
namespace {

constexpr LevelFieldOption kLevelFields[] = {
    {"sens-mv", Field::MicSens_mV, "MV", "sensitivity in mV (output at 94 dBSPL)"},
    {"sens-dbu", Field::MicSens_dBu, "DBU", "sensitivity in dBu"},
    {"sens-dbv", Field::MicSens_dBV, "DBV", "sensitivity in dBV"},
    {"sens-dbfs", Field::MicSens_dBFS, "DBFS", "sensitivity in dBFS (digital)"},
    {"noise-uv", Field::MicNoise_uV, "UV", "self-noise in uV"},
    {"noise-dbu", Field::MicNoise_dBu, "DBU", "self-noise in dBu"},
    {"noise-dbv", Field::MicNoise_dBV, "DBV", "self-noise in dBV"},
    {"noise-dbfs", Field::MicNoise_dBFS, "DBFS", "self-noise in dBFS (digital)"},
    {"noise-dbspl", Field::MicNoise_dBSPL, "DBSPL", "self-noise in dBSPL"},
    {"max-spl", Field::MicMaxLevel_dBSPL, "DBSPL", "maximum sound pressure level in dBSPL"},
    {"source-spl", Field::SourceLevel_dBSPL, "DBSPL", "source level at the microphone in dBSPL"},
    {"source-pa", Field::SourceLevel_Pa, "PA", "source level at the microphone in Pa"},
    {"gain", Field::AmpGain_dB, "DB", "amplifier gain in dB"},
};

QString dashed(const QString &name) {
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// The picture a chart export may ask for: a size at which the chart lays out
// (picturesize.h), and at most 64 million device pixels (256 MiB of image).
constexpr double kMaxDevicePixels = 64.0 * 1024 * 1024;
constexpr double kMaxScale = 8;

int runPresets(const Invocation &invocation) {
    return presetlist::run(invocation.arguments.at(0), invocation.format);
}

constexpr Command kCommands[] = {
    {"budget", "budget [--preset-file FILE.dat [--preset NAME]] [INPUTS] [--json | --csv]",
     "the level budget for the inputs: every field as the window shows it, the electric range, "
     "the meter position and the status line; with --preset-file and no --preset, every preset "
     "of the file compared, one row each",
     kInputOptions | kPresetOptions | kJsonOption | kCsvOption, nullptr, Runtime::Core,
     budgetcommand::runBudget},
    {"presets", "presets FILE.dat [--json | --csv]",
     "one row per preset of FILE.dat, in file order, with what loading it puts into the window",
     kJsonOption | kCsvOption, "FILE.dat", Runtime::Core, runPresets},
    {"chart",
     "chart OUT.png|OUT.svg [--preset-file FILE.dat --preset NAME] [INPUTS] [--size WxH] "
     "[--scale N]",
     "the chart as the window draws it for the inputs, as a PNG picture or SVG vectors",
     kInputOptions | kPresetOptions | kPictureOptions, "OUT.png|OUT.svg", Runtime::OffscreenWidgets,
     budgetcommand::runChart},
};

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

// One use of an option on the command line: its name and, for an option that
// takes one, its value as given.
struct OptionUse {
    QString name;
    QString value;
};

// Reads one use of its option into the invocation; returns the error (one
// line, without the program's name), or an empty text.
using OptionHandler = QString (*)(const OptionUse &use, Invocation &invocation);

// An option: its name and value in the help, the commands that take it and
// what it does. A new option is one row in kOptions (or kLevelFields) and, if
// it reads something new, one handler.
struct OptionSpec {
    const char *name;
    const char *valueName; // nullptr: a switch
    const char *help;
    unsigned group; // OptionGroup: the commands that take it
    OptionHandler handle;
};

QString optionError(const OptionUse &use, const QString &what) {
    return QStringLiteral("option %1: %2 %3")
        .arg(quoted(dashed(use.name)), quoted(use.value), what);
}

const LevelFieldOption *findLevelField(const QString &name) {
    for (const LevelFieldOption &f : kLevelFields)
        if (name == QLatin1String(f.option))
            return &f;
    return nullptr;
}

// A level field: its number, typed into the field; only a number whose
// results every field can show (inputrange.h).
QString readField(const OptionUse &use, Invocation &inv) {
    InputStep step;
    step.field = findLevelField(use.name);
    if (!numfmt::parse(use.value, step.value, numfmt::Source::Argument)) {
        const std::optional<double> far = beyondDouble(use.value);
        if (!far)
            return optionError(use, QStringLiteral("is not a number"));
        step.value = *far;
    }
    const InputRange range = inputRange(step.field->field);
    if (!accepts(range, step.value))
        return optionError(
            use, QStringLiteral("is out of range; the field takes %1").arg(describe(range)));
    inv.inputs.push_back(step);
    return {};
}

QString readKind(const OptionUse &use, Invocation &inv) {
    InputStep step;
    step.kind =
        use.name == QLatin1String("analog") ? InputStep::Kind::Analog : InputStep::Kind::Digital;
    inv.inputs.push_back(step);
    return {};
}

QString readFormat(const OptionUse &use, Invocation &inv) {
    const OutputFormat format =
        use.name == QLatin1String("json") ? OutputFormat::Json : OutputFormat::Csv;
    if (inv.format != OutputFormat::Text && inv.format != format)
        return QStringLiteral("options '--json' and '--csv' exclude each other");
    inv.format = format;
    return {};
}

QString readSize(const OptionUse &use, Invocation &inv) {
    if (!parseSize(use.value, inv.size))
        return optionError(
            use, QStringLiteral("is not WIDTHxHEIGHT in pixels (%1)").arg(pictureSizes()));
    const QSize &size = inv.size;
    if (size.width() < kMinPictureSize.width() || size.height() < kMinPictureSize.height() ||
        size.width() > kMaxPictureSize.width() || size.height() > kMaxPictureSize.height())
        return optionError(use, QStringLiteral("is not a size the chart lays out in without "
                                               "texts over each other or repeated labels (%1)")
                                    .arg(pictureSizes()));
    return {};
}

QString readScale(const OptionUse &use, Invocation &inv) {
    double scale = 0;
    if (!numfmt::parse(use.value, scale, numfmt::Source::Argument) || !(scale > 0) ||
        scale > kMaxScale)
        return optionError(use,
                           QStringLiteral("is not a number above 0 and up to %1").arg(kMaxScale));
    inv.scale = scale;
    return {};
}

QString readPreset(const OptionUse &use, Invocation &inv) {
    (use.name == QLatin1String("preset") ? inv.presetName : inv.presetFile) = use.value;
    return {};
}

// The options besides the level fields, in the help's order.
constexpr OptionSpec kOptions[] = {
    {"preset-file", "FILE.dat",
     "a preset file (budget, chart); budget without --preset compares all its presets",
     kPresetOptions, readPreset},
    {"preset", "NAME",
     "load this preset of the file first, as picking it in the window does; the inputs follow",
     kPresetOptions, readPreset},
    {"analog", nullptr, "an analog microphone (the radio button)", kInputOptions, readKind},
    {"digital", nullptr, "a digital microphone (the radio button)", kInputOptions, readKind},
    {"json", nullptr, "JSON instead of text, numbers with a full stop (budget, presets)",
     kJsonOption, readFormat},
    {"csv", nullptr,
     "CSV instead of text, numbers with a full stop (presets; budget comparing a file's presets)",
     kCsvOption, readFormat},
    {"size", "WxH", "picture size in pixels (chart; default 980x448, the window's chart)",
     kPictureOptions, readSize},
    {"scale", "N",
     "device pixel ratio of a PNG, above 0 and up to 8 (chart; default 1); an SVG has no pixels "
     "and takes no --scale",
     kPictureOptions, readScale},
};

// Every option: the level fields, then kOptions.
const std::vector<OptionSpec> &allOptions() {
    static const std::vector<OptionSpec> all = [] {
        std::vector<OptionSpec> v;
        for (const LevelFieldOption &f : kLevelFields)
            v.push_back({f.option, f.valueName, f.help, kInputOptions, readField});
        v.insert(v.end(), std::begin(kOptions), std::end(kOptions));
        return v;
    }();
    return all;
}

const OptionSpec *findOption(const QString &name) {
    for (const OptionSpec &o : allOptions())
        if (name == QLatin1String(o.name))
            return &o;
    return nullptr;
}

// What Qt's application object takes from the command line for the window,
// with one dash or two: these alone still open the window.
struct QtWindowOption {
    const char *name;
    bool takesValue;
    bool valueAfterEquals; // also -name=value
};
constexpr QtWindowOption kQtWindowOptions[] = {
    {"platform", true, false},        {"platformpluginpath", true, false},
    {"platformtheme", true, false},   {"plugin", true, false},
    {"qwindowgeometry", true, false}, {"qwindowicon", true, false},
    {"qwindowtitle", true, false},    {"geometry", true, false},
    {"title", true, false},           {"icon", true, false},
    {"display", true, false},         {"name", true, false},
    {"session", true, false},         {"style", true, true},
    {"stylesheet", true, true},       {"reverse", false, false},
    {"widgetcount", false, false},    {"nograb", false, false},
    {"dograb", false, false},         {"sync", false, false},
};

const Command *findCommand(const QString &name) {
    for (const Command &c : kCommands)
        if (name == QLatin1String(c.name))
            return &c;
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
        const OptionSpec *option = findOption(name);
        if (!option)
            continue;
        const bool takesValue = option->valueName != nullptr;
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

} // namespace

std::span<const LevelFieldOption> levelFieldOptions() {
    return kLevelFields;
}

const LevelFieldOption &levelFieldOption(Field field) {
    for (const LevelFieldOption &f : kLevelFields)
        if (f.field == field)
            return f;
    // Every field has an option; kLevelFields lists all thirteen.
    Q_UNREACHABLE();
}

std::span<const Command> commands() {
    return kCommands;
}

QString quoted(const QString &text) {
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

WindowRequest windowRequest(const QStringList &arguments) {
    WindowRequest request;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (!a.startsWith(QLatin1Char('-'))) {
            // One argument that is not a command: a preset file.
            if (!request.presetFile.isEmpty() || findCommand(a))
                return {};
            request.presetFile = a;
            continue;
        }
        const QString body = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1);
        if (body == QLatin1String("preset") || body.startsWith(QLatin1String("preset="))) {
            const bool withEquals = body.size() > 6;
            if (!request.presetName.isNull() || (!withEquals && i + 1 >= arguments.size()))
                return {};
            request.presetName = withEquals ? body.mid(7) : arguments[++i];
            continue;
        }
        bool matched = false;
        for (const QtWindowOption &o : kQtWindowOptions) {
            const QLatin1String name(o.name);
            if (body == name) {
                if (o.takesValue && ++i >= arguments.size())
                    return {};
                matched = true;
                break;
            }
            if (o.valueAfterEquals && body.startsWith(name + QLatin1Char('='))) {
                matched = true;
                break;
            }
        }
        if (!matched)
            return {};
    }
    // A preset is picked from a file.
    request.opensWindow = request.presetName.isNull() || !request.presetFile.isEmpty();
    return request;
}

WindowRequest windowRequest(int argc, char **argv) {
    if (argc <= 1) {
        WindowRequest request;
        request.opensWindow = true;
        return request;
    }
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return windowRequest(arguments);
}

bool opensWindow(const QStringList &arguments) {
    return windowRequest(arguments).opensWindow;
}

bool opensWindow(int argc, char **argv) {
    return windowRequest(argc, argv).opensWindow;
}

namespace {

void addOptions(QCommandLineParser &parser) {
    // "-json" is "--json", not "-j -s -o -n".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionSpec &o : allOptions())
        parser.addOption(o.valueName ? QCommandLineOption(QLatin1String(o.name), QString(),
                                                          QLatin1String(o.valueName))
                                     : QCommandLineOption(QLatin1String(o.name)));
}

// The command named first among the positional arguments, which it leaves
// without that name.
QString takeCommand(const QCommandLineParser &parser, QStringList &positional,
                    const Command *&command) {
    if (positional.isEmpty()) {
        const QStringList given = parser.optionNames();
        if (given.isEmpty())
            return QStringLiteral("no command given (see 'decibrix --help')");
        return QStringLiteral("option %1 needs a command (see 'decibrix --help')")
            .arg(quoted(dashed(given.constFirst())));
    }
    const QString name = positional.takeFirst();
    command = findCommand(name);
    if (!command)
        return QStringLiteral("unknown command %1 (see 'decibrix --help')").arg(quoted(name));
    return {};
}

// Each option, in the order given, once per time it was given.
QString readOptions(const QCommandLineParser &parser, Invocation &inv) {
    std::map<QString, qsizetype> seen;
    for (const QString &name : parser.optionNames()) {
        const qsizetype index = seen[name]++;
        const OptionSpec *option = findOption(name);
        if (!(inv.command->options & option->group))
            return QStringLiteral("option %1 does not apply to %2")
                .arg(quoted(dashed(name)), quoted(QLatin1String(inv.command->name)));
        const OptionUse use{name, option->valueName ? parser.values(name).value(index) : QString()};
        const QString error = option->handle(use, inv);
        if (!error.isEmpty())
            return error;
    }
    return {};
}

// A preset is named in a file; only budget compares a whole file, and only
// that comparison is a table for CSV.
QString checkPreset(const Invocation &inv) {
    const bool file = inv.presetFile.has_value();
    const bool name = inv.presetName.has_value();
    if (name && !file)
        return QStringLiteral("option '--preset' needs '--preset-file'");
    const bool budget = inv.command == findCommand(QStringLiteral("budget"));
    if (file && !name && !budget)
        return QStringLiteral("option '--preset-file' needs '--preset' for %1")
            .arg(quoted(QLatin1String(inv.command->name)));
    if (budget && inv.format == OutputFormat::Csv && !(file && !name))
        return QStringLiteral("option '--csv' applies to 'budget' only when it compares every "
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

// The command's argument, and nothing after it.
QString takeArguments(QStringList &positional, Invocation &inv) {
    const Command &command = *inv.command;
    if (command.argument) {
        if (positional.isEmpty())
            return QStringLiteral("%1 needs an argument: %2")
                .arg(QLatin1String(command.name), QLatin1String(command.argument));
        inv.arguments << positional.takeFirst();
    }
    if (!positional.isEmpty())
        return QStringLiteral("unexpected argument %1").arg(quoted(positional.first()));
    if (&command == findCommand(QStringLiteral("chart"))) {
        const QString out = inv.arguments.constFirst().toLower();
        if (!out.endsWith(QLatin1String(".png")) && !out.endsWith(QLatin1String(".svg")))
            return QStringLiteral("chart: %1 ends neither in .png nor in .svg")
                .arg(quoted(inv.arguments.constFirst()));
    }
    return {};
}

// An SVG is vectors: a pixel ratio would change nothing in it.
QString checkSvgScale(const QCommandLineParser &parser, const Invocation &inv) {
    if (!parser.isSet(QStringLiteral("scale")) || inv.arguments.isEmpty() ||
        !inv.arguments.constFirst().endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
        return {};
    return QStringLiteral("option '--scale' does not apply to an SVG %1: it has no pixels "
                          "(--size sets its size)")
        .arg(quoted(inv.arguments.constFirst()));
}

} // namespace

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

QString versionText() {
    return QStringLiteral("Decibrix " DECIBRIX_VERSION);
}

QString helpText() {
    QString out;
    QTextStream s(&out);
    constexpr int kColumn = 26;
    constexpr int kWidth = 79;
    const QString margin(kColumn, QLatin1Char(' '));
    // The right column, wrapped at word boundaries.
    auto wrapped = [&](const QString &text) {
        QString line;
        QStringList lines;
        for (const QString &word : text.split(QLatin1Char(' '))) {
            if (!line.isEmpty() && kColumn + line.size() + 1 + word.size() > kWidth) {
                lines << line;
                line.clear();
            }
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        lines << line;
        return lines.join(QLatin1Char('\n') + margin);
    };
    auto item = [&](const QString &left, const QString &right) {
        if (left.size() + 2 > kColumn - 2)
            s << "  " << left << "\n" << margin << wrapped(right) << "\n";
        else
            s << "  " << left.leftJustified(kColumn - 2) << wrapped(right) << "\n";
    };

    s << "Usage: decibrix                     open the window\n"
         "       decibrix FILE.dat [--preset NAME]\n"
         "                                    open the window with that preset file\n"
         "       decibrix COMMAND [OPTIONS]   answer on the terminal, without a window\n"
         "       decibrix --help | --version\n\n"
         "Decibrix works out the level budget of a microphone chain: sensitivity,\n"
         "self-noise and maximum level of the microphone, the source level at the\n"
         "microphone and the gain of the amplifier after it.\n\n"
         "Commands:\n";
    for (const Command &c : kCommands)
        item(QLatin1String(c.synopsis), QLatin1String(c.summary));
    s << "\nInputs (budget, chart): start from the window's start-up values (after the\n"
         "preset, if one is named) and apply each option in the order given, with the\n"
         "effect of typing its number into its field: the field's handler runs with it\n"
         "even where the field already shows that text, then the field is left and its\n"
         "text rewritten in its format. Numbers take a full stop or the decimal\n"
         "separator of the locale; each field takes the range given, so that no level\n"
         "turns into 0 or -200.\n";
    auto optionItem = [&](const OptionSpec &o) {
        QString help = QLatin1String(o.help);
        if (const LevelFieldOption *f = findLevelField(QLatin1String(o.name)))
            help += QStringLiteral("; ") + describe(inputRange(f->field));
        if (o.handle == readSize)
            help += QStringLiteral("; ") + pictureSizes() +
                    QStringLiteral(", the sizes the chart lays out in without texts over each "
                                   "other or repeated labels");
        item(o.valueName
                 ? QStringLiteral("--%1 %2").arg(QLatin1String(o.name), QLatin1String(o.valueName))
                 : QStringLiteral("--%1").arg(QLatin1String(o.name)),
             help);
    };
    for (const OptionSpec &o : allOptions())
        if (o.group == kInputOptions)
            optionItem(o);
    s << "\nOptions:\n";
    for (const OptionSpec &o : allOptions())
        if (o.group != kInputOptions)
            optionItem(o);
    item(QStringLiteral("-h, --help"), QStringLiteral("this help"));
    item(QStringLiteral("-v, --version"), QStringLiteral("the version"));
    s << "\nText output writes numbers with the locale's decimal separator, as the\n"
         "window does; --json and --csv always write numbers with a full stop. Two\n"
         "things in them depend on the locale all the same: in budget --json each\n"
         "field's text and the status_line are the texts the window shows, with the\n"
         "locale's separator; in presets, a preset file's values with a fraction are\n"
         "read with the locale's separator, as the window reads them.\n\n"
         "Exit status: 0 success, 1 a file that cannot be read or written, or no\n"
         "display for the window, 2 a usage error (unknown option or command, missing\n"
         "or wrong value, a value out of range).\n\n"
         "Examples:\n"
         "  decibrix budget --sens-dbv -38 --noise-dbspl 14 --source-spl 94 --gain 30\n"
         "  decibrix budget --digital --sens-dbfs -26 --noise-dbfs -90 --json\n"
         "  decibrix presets mics.dat\n"
         "  decibrix presets mics.dat --csv > mics.csv\n"
         "  decibrix budget --preset-file mics.dat --source-spl 94 --gain 30\n"
         "  decibrix budget --preset-file mics.dat --preset \"Studio condenser\" --json\n"
         "  decibrix chart chain.png --sens-dbv -38 --max-spl 132 --scale 2\n"
         "  decibrix chart chain.svg --digital --sens-dbfs -26 --size 1200x600\n\n"
         "Qt's own window options (-platform, -style, -reverse, ...) alone still open\n"
         "the window.\n";
    return out;
}

namespace {
bool g_outputFailed = false;

bool outputWritten(bool ok) {
    if (!ok && !g_outputFailed) {
        g_outputFailed = true;
        reportError(QStringLiteral("cannot write the output: %1")
                        .arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    return !g_outputFailed;
}
} // namespace

bool writeOutput(const QString &text) {
    if (g_outputFailed)
        return false;
    const QByteArray bytes = text.toUtf8();
    return outputWritten(std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) ==
                         size_t(bytes.size()));
}

bool finishOutput() {
    if (g_outputFailed)
        return false;
    return outputWritten(std::fflush(stdout) == 0);
}

void reportError(const QString &message) {
    const QByteArray line = (QStringLiteral("decibrix: ") + message + QLatin1Char('\n')).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

int runCommandLine(int argc, char **argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const ParseResult parsed = parseCommandLine(arguments);
    switch (parsed.action) {
    case ParseResult::Action::Help:
        return writeOutput(helpText()) && finishOutput() ? kExitSuccess : kExitFileError;
    case ParseResult::Action::Version:
        return writeOutput(versionText() + QLatin1Char('\n')) && finishOutput() ? kExitSuccess
                                                                                : kExitFileError;
    case ParseResult::Action::Error:
    case ParseResult::Action::Window: // main() opens the window itself
        reportError(parsed.error);
        return kExitUsageError;
    case ParseResult::Action::Run:
        break;
    }

    // Qt sees only the program's name: no argument of ours may be taken for
    // one of its own options.
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (parsed.invocation.command->runtime == Runtime::OffscreenWidgets) {
        // Drawing for a file needs no display, whatever the session has.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Without a session (root in a plain shell, say) Qt says it chose a
        // runtime folder; a command that writes one file has no use for it,
        // and its error output stays one line.
        static QtMessageHandler previous = nullptr;
        previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
                if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
                    return;
                if (previous)
                    previous(type, context, message);
                else
                    std::fprintf(stderr, "%s\n", qPrintable(message));
            });
        app = std::make_unique<QApplication>(qtArgc, qtArgv);
        qInstallMessageHandler(previous);
    } else {
        app = std::make_unique<QCoreApplication>(qtArgc, qtArgv);
    }
    // Nothing a user types or a file holds should throw; if something does
    // (memory, say), it ends the command with a message, not an abort.
    try {
        return parsed.invocation.command->run(parsed.invocation);
    } catch (const std::exception &e) {
        reportError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        reportError(QStringLiteral("unexpected error"));
    }
    return kExitFileError;
}

} // namespace cli
