// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options.h"

#include "cli/commands.h"
#include "cli/optionreaders.h"
#include "cli/optionsuggest.h"
#include "cli/optiontable.h"
#include "presets/namedfile.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <algorithm>
#include <map>

namespace cli {

namespace {

// An argument written as an option: "-name", "--name", either with "=value".
struct WrittenOption {
    QString dashes;
    QString name;
    std::optional<QString> value; // after '='
};

std::optional<WrittenOption> writtenOption(const QString &argument) {
    if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-") ||
        argument == QLatin1String("--"))
        return std::nullopt;
    WrittenOption w;
    w.dashes =
        argument.startsWith(QLatin1String("--")) ? QStringLiteral("--") : QStringLiteral("-");
    const QString body = argument.mid(w.dashes.size());
    const qsizetype eq = body.indexOf(QLatin1Char('='));
    w.name = eq < 0 ? body : body.left(eq);
    if (eq >= 0)
        w.value = body.mid(eq + 1);
    return w;
}

// What the commands take: every option with a reader (Qt's own are not ours).
constexpr unsigned kCommandTakers = kBudget | kPresets | kChart;

const Option *findCommandOption(const QString &name) {
    const Option *o = findOption(name, kCommandTakers);
    return o && o->read ? o : nullptr;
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
            if (const std::optional<WrittenOption> w = writtenOption(a); w && w->name == name)
                written = w->dashes + name;
        // Suggested from the options the help lists, not Qt's own.
        QStringList listed;
        for (const Option &o : options())
            if (o.read && !o.help.isEmpty())
                listed << o.name;
        return QStringLiteral("unknown option %1%2 (see 'decibrix --help')")
            .arg(presets::quoted(written), suggestionText(suggestOptions(name, listed)));
    }
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--"))
            break;
        const std::optional<WrittenOption> w = writtenOption(arguments[i]);
        const Option *option = w ? findCommandOption(w->name) : nullptr;
        if (!option)
            continue;
        const bool takesValue = option->takesValue();
        if (takesValue && !w->value && i + 1 == arguments.size())
            return QStringLiteral("option %1 needs a value").arg(presets::quoted(dashed(w->name)));
        if (!takesValue && w->value)
            return QStringLiteral("option %1 takes no value, got %2")
                .arg(presets::quoted(dashed(w->name)), presets::quoted(*w->value));
        if (takesValue && !w->value)
            ++i; // its value, whatever it looks like
    }
    return parser.errorText();
}

// The options `taker` takes; for the commands, those with a reader.
void addOptions(QCommandLineParser &parser, unsigned taker) {
    // "-json" is "--json", not "-j -s -o -n".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const Option &o : options())
        if ((o.takers & taker) && (o.read || taker == kWindow))
            parser.addOption(o.takesValue() ? QCommandLineOption(o.name, QString(), o.valueName)
                                            : QCommandLineOption(o.name));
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

// The command a first word near one stands for, whatever follows it; empty
// for a word that is no command mistyped.
QString mistypedCommand(const QString &word) {
    if (findCommand(word))
        return {};
    if (const Command *c = closeCommand(word))
        return seeHelp(QStringLiteral("unknown command %1; did you mean %2?")
                           .arg(presets::quoted(word), presets::quoted(QLatin1String(c->name))));
    return {};
}

// Arguments before any command: what the window would have taken, with the
// one thing that kept it from opening named.
QString notACommand(const QCommandLineParser &parser, const QString &word,
                    const QStringList &rest) {
    if (const QString error = mistypedCommand(word); !error.isEmpty())
        return error;
    // A bare word is a command nobody knows; a path is the window's file.
    const bool fileLike = word.contains(QLatin1Char('.')) || word.contains(QLatin1Char('/')) ||
                          QFileInfo::exists(word);
    if (!fileLike)
        return seeHelp(QStringLiteral("unknown command %1").arg(presets::quoted(word)));
    if (!rest.isEmpty())
        return seeHelp(QStringLiteral("unexpected argument %1: the window opens one preset "
                                      "file (%2); a command comes first")
                           .arg(presets::quoted(rest.constFirst()), presets::quoted(word)));
    for (const QString &name : parser.optionNames())
        if (!(findCommandOption(name)->takers & kWindow))
            return seeHelp(QStringLiteral("option %1 does not apply to the window, which would "
                                          "open %2; a command comes first")
                               .arg(presets::quoted(dashed(name)), presets::quoted(word)));
    if (parser.values(QStringLiteral("preset")).size() > 1)
        return seeHelp(QStringLiteral("option '--preset' is given more than once"));
    return seeHelp(QStringLiteral("unknown command %1").arg(presets::quoted(word)));
}

QString readOptions(const QCommandLineParser &parser, unsigned taker, const QString &takerName,
                    Invocation &inv);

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
        // Options the window takes: the window did not open because one of
        // them does not read.
        const bool windowOnly = std::all_of(given.begin(), given.end(), [](const QString &name) {
            return findOption(name, kWindow) != nullptr;
        });
        Invocation window;
        if (windowOnly)
            if (const QString error = readOptions(parser, kWindow, QString(), window);
                !error.isEmpty())
                return seeHelp(error);
        return seeHelp(QStringLiteral("option %1 needs a command")
                           .arg(presets::quoted(dashed(given.constFirst()))));
    }
    const QString name = positional.takeFirst();
    command = findCommand(name);
    if (!command)
        return notACommand(parser, name, positional);
    return {};
}

// Each option, in the order given, once per time it was given, read by its
// row's reader.
QString readOptions(const QCommandLineParser &parser, unsigned taker, const QString &takerName,
                    Invocation &inv) {
    std::map<QString, qsizetype> seen;
    for (const QString &name : parser.optionNames()) {
        const qsizetype index = seen[name]++;
        const Option *option = findOption(name, ~0u);
        if (!(option->takers & taker))
            return QStringLiteral("option %1 does not apply to %2")
                .arg(presets::quoted(dashed(name)), presets::quoted(takerName));
        inv.given << name;
        if (!option->read)
            continue;
        const QString value = option->takesValue() ? parser.values(name).value(index) : QString();
        const QString error = option->read(*option, value, inv);
        if (!error.isEmpty())
            return error;
    }
    // Inputs apply in one order whatever their order given; within one group
    // (two sensitivities, say) the last given still wins.
    std::stable_sort(
        inv.inputs.begin(), inv.inputs.end(),
        [](const InputStep &a, const InputStep &b) { return inputOrder(a) < inputOrder(b); });
    return {};
}

// What the rows say each option given excludes and needs, in their order:
// first every exclusion, then every need.
QString checkOptions(const Invocation &inv) {
    for (const Option &o : options())
        if (inv.given.contains(o.name))
            for (const QString &other : o.excludes)
                if (inv.given.contains(other))
                    return QStringLiteral("options %1 and %2 exclude each other")
                        .arg(presets::quoted(dashed(o.name)), presets::quoted(dashed(other)));
    for (const Option &o : options())
        if (o.check && inv.given.contains(o.name))
            if (QString error = o.check(o, inv); !error.isEmpty())
                return error;
    return {};
}

QString libraryAndFile(const QString &file) {
    return QStringLiteral("option '--library' and the preset file %1 exclude each other")
        .arg(presets::quoted(file));
}

// The command's argument, and nothing after it. A command that takes its
// preset file as its argument takes --library instead.
QString takeArguments(QStringList &positional, Invocation &inv) {
    const Command &command = *inv.command;
    if (libraryStandsFor(inv) == PresetFileFrom::Argument) {
        if (!positional.isEmpty())
            return libraryAndFile(positional.first());
    } else if (command.argument) {
        if (positional.isEmpty())
            return QStringLiteral("%1 needs an argument: %2")
                .arg(QLatin1String(command.name), QLatin1String(command.argument));
        inv.arguments << positional.takeFirst();
    }
    if (!positional.isEmpty())
        return QStringLiteral("unexpected argument %1").arg(presets::quoted(positional.first()));
    return command.checkArgument ? command.checkArgument(inv) : QString();
}

// "--" ends the options of a command; the window takes none after it, but
// may take it as an option's value.
bool endsOptions(const QCommandLineParser &parser, const QStringList &arguments) {
    const QString dashes = QStringLiteral("--");
    qsizetype values = 0;
    QStringList names = parser.optionNames();
    names.removeDuplicates();
    // Only an option with a value may be asked for its values: newer Qt warns
    // on standard error about a switch.
    for (const QString &name : names)
        if (const Option *option = findOption(name, kWindow); option && option->takesValue())
            values += parser.values(name).count(dashes);
    return arguments.count(dashes) > values;
}

// Options written "-name=value" that Qt's application object would not
// read so: only some of its own take a value after '='. Ours are read here,
// in either form, and Qt leaves them alone.
bool equalsTheWindowTakes(const QStringList &arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const std::optional<WrittenOption> w = writtenOption(arguments[i]);
        const Option *option = w ? findOption(w->name, kWindow) : nullptr;
        if (option && !option->read && w->value && !option->valueAfterEquals)
            return false;
    }
    return true;
}

} // namespace

WindowRequest windowRequest(const QStringList &arguments) {
    QCommandLineParser parser;
    addOptions(parser, kWindow);
    if (!parser.parse(arguments) || endsOptions(parser, arguments) ||
        !equalsTheWindowTakes(arguments))
        return {};
    WindowRequest request;
    // One argument that is not a command, nor a command mistyped: a preset
    // file.
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        return {};
    if (!positional.isEmpty()) {
        const QString &file = positional.constFirst();
        if (file.startsWith(QLatin1Char('-')) || findCommand(file) || closeCommand(file))
            return {};
        request.presetFile = file;
    }
    // Each read as the commands read it, a repeated one the last standing.
    Invocation given;
    if (QString error = readOptions(parser, kWindow, QString(), given); !error.isEmpty()) {
        request.error = error;
        return request;
    }
    if (given.library && !request.presetFile.isEmpty())
        return {}; // the command line says why
    if (given.presetName)
        request.presetName = *given.presetName;
    // A preset is picked from a file.
    if (!request.presetName.isNull() && request.presetFile.isEmpty() && !given.library)
        return {};
    if (QString error = chainProblem(given); !error.isEmpty()) {
        request.error = error;
        return request;
    }
    request.library = given.library;
    request.inputs = given.inputs;
    request.given = given.given;
    request.chainMode = given.chainMode;
    if (given.chain.anyGiven() || given.chain.micImpedance)
        request.chain = given.chain;
    request.opensWindow = true;
    return request;
}

ParseResult parseCommandLine(const QStringList &arguments) {
    const WindowRequest window = windowRequest(arguments);
    if (window.opensWindow)
        return ParseResult{ParseResult::Action::Window, {}, {}};
    // The window's arguments, with a value the commands would refuse.
    if (!window.error.isEmpty())
        return usageError(window.error);

    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    addOptions(parser, kCommandTakers);
    const bool parsed = parser.parse(arguments);
    // Asking for help or the version is answered even beside a mistake.
    if (parser.isSet(help))
        return ParseResult{ParseResult::Action::Help, {}, {}};
    if (parser.isSet(version))
        return ParseResult{ParseResult::Action::Version, {}, {}};
    // "preset --library" is "presets" mistyped before it is anything else.
    if (arguments.size() > 1 && !arguments[1].startsWith(QLatin1Char('-')))
        if (const QString error = mistypedCommand(arguments[1]); !error.isEmpty())
            return usageError(error);
    if (!parsed)
        return usageError(parserError(parser, arguments));

    ParseResult r;
    r.action = ParseResult::Action::Run;
    Invocation &inv = r.invocation;
    QStringList positional = parser.positionalArguments();
    // "decibrix FILE.dat --library": the window takes one or the other.
    if (parser.isSet(QStringLiteral("library")) && !positional.isEmpty() &&
        !findCommand(positional.constFirst()))
        return usageError(libraryAndFile(positional.constFirst()));
    QString error = takeCommand(parser, positional, inv.command);
    if (error.isEmpty())
        error = readOptions(parser, inv.command->taker, QLatin1String(inv.command->name), inv);
    if (error.isEmpty())
        error = checkOptions(inv);
    if (error.isEmpty())
        error = takeArguments(positional, inv);
    if (!error.isEmpty())
        return usageError(error);
    return r;
}

} // namespace cli
