// SPDX-License-Identifier: GPL-3.0-or-later
// The option table: one row for each option besides the level fields, whose
// rows come from the field catalogue.
#include "cli/optiontable.h"
#include "calc/matching.h"
#include "cli/inputrange.h"
#include "cli/optionreaders.h"

namespace cli {

namespace {

// The window takes every input the commands take.
constexpr unsigned kInputTakers = kBudget | kChart | kWindow;

// An option besides the level fields: its name and value in the help, who
// takes it, what it reads and what it needs.
struct OptionRow {
    const char *name;
    const char *valueName = nullptr; // nullptr: a switch; "": Qt's, unnamed in the help
    const char *help = nullptr;      // nullptr: Qt's own, left out of the help
    const char *aside = nullptr;     // in the help, beside who takes it
    const char *more = nullptr;      // in the help, after who takes it
    unsigned takers = 0;
    OptionReader read = nullptr;
    bool input = false;
    std::optional<calc::InputRange> range = std::nullopt;
    // A preamp or converter input: its range and what it sets are calc's.
    std::optional<calc::ChainInput> chainInput = std::nullopt;
    const char *excludes = nullptr; // names, separated by blanks
    OptionCheck check = nullptr;
    QString (*helpDetail)() = nullptr; // appended to the help, after the range
    bool valueAfterEquals = false;
};

constexpr OptionRow kOptions[] = {
    {.name = "preset-file",
     .valueName = "FILE.dat",
     .help = "a preset file",
     .more = "budget without --preset compares all its presets",
     .takers = kBudget | kChart,
     .read = readPresetFile,
     .check = checkPresetNamed},
    {.name = "preset",
     .valueName = "NAME",
     .help = "load this preset of the file first, as picking it in the window does",
     .more = "the inputs follow",
     .takers = kBudget | kChart | kWindow,
     .read = readPresetName,
     .check = checkPresetFileGiven,
     .valueAfterEquals = true},
    {.name = "library",
     .help = "the microphone library that ships with Decibrix, in place of a preset file",
     .takers = kBudget | kChart | kPresets | kWindow,
     .read = setFlag<&Invocation::library>,
     .excludes = "preset-file",
     .check = checkPresetNamed},
    {.name = "chain",
     .help = "open the window in chain mode, with its Preamp and Converter window, the chain "
             "remembered from the last time",
     .takers = kWindow,
     .read = setFlag<&Invocation::chainMode>},
    {.name = "check",
     .help = "list what the preset file loses, one line per finding",
     .more = "exit status 1 when it finds something",
     .takers = kPresets,
     .read = setFlag<&Invocation::check>},
    {.name = "analog",
     .help = "an analog microphone (the radio button)",
     .takers = kInputTakers,
     .read = setKind<InputStep::Kind::Analog>,
     .input = true},
    {.name = "digital",
     .help = "a digital microphone (the radio button)",
     .takers = kInputTakers,
     .read = setKind<InputStep::Kind::Digital>,
     .input = true},
    // The output formats (cli/table.h), one at a time: a new one excludes the others.
    {.name = "json",
     .help = "JSON instead of text, numbers with a full stop",
     .takers = kBudget | kPresets,
     .read = setFormat<OutputFormat::Json>,
     .excludes = "csv"},
    {.name = "csv",
     .help = "CSV instead of text, numbers with a full stop",
     .aside = "a single budget is one header line and one row, in the comparison's columns",
     .takers = kBudget | kPresets,
     .read = setFormat<OutputFormat::Csv>},
    {.name = "preamp-ein",
     .valueName = "DBU",
     .help = "the preamp's equivalent input noise in dBu, negative, as its data sheet gives it",
     .takers = kBudget | kChart | kWindow,
     .read = readChainInput,
     .chainInput = calc::ChainInput::PreampEin,
     .check = checkChain},
    {.name = "preamp-ein-weighting",
     .valueName = "a|flat",
     .help = "whether the EIN is A-weighted or flat",
     .aside = "default a",
     .more = "a flat figure is A-weighted by the weighting's effect on white noise",
     .takers = kBudget | kChart | kWindow,
     .read = readEinWeighting},
    {.name = "preamp-ein-source",
     .valueName = "OHMS",
     .help = "the source resistor the EIN was measured with, whose thermal noise it includes",
     .aside = "default 150; 0 for a shorted input",
     .takers = kBudget | kChart | kWindow,
     .read = readChainInput,
     .chainInput = calc::ChainInput::EinSource,
     .check = checkChain},
    {.name = "preamp-max-input",
     .valueName = "DBU",
     .help = "the preamp's maximum input level in dBu, its input stage's limit at minimum gain",
     .takers = kBudget | kChart | kWindow,
     .read = readChainInput,
     .chainInput = calc::ChainInput::PreampMaxInput,
     .check = checkChain},
    {.name = "preamp-max-output",
     .valueName = "DBU",
     .help = "the preamp's maximum output level in dBu; it overloads at this less the gain",
     .takers = kBudget | kChart | kWindow,
     .read = readChainInput,
     .chainInput = calc::ChainInput::PreampMaxOutput,
     .check = checkChain},
    {.name = "preamp-min-gain",
     .valueName = "DB",
     .help = "the preamp's minimum gain in dB",
     .aside = "default 0",
     .takers = kBudget | kChart | kWindow,
     .read = readChainInput,
     .chainInput = calc::ChainInput::PreampMinGain,
     .check = checkChain},
    {.name = "preamp-max-gain",
     .valueName = "DB",
     .help = "the preamp's maximum gain in dB",
     .takers = kBudget | kChart | kWindow,
     .read = readChainInput,
     .chainInput = calc::ChainInput::PreampMaxGain,
     .check = checkChain},
    {.name = "converter-ref",
     .valueName = "DBU",
     .help = "the level in dBu that reads 0 dBFS on the converter, such as 18 or 24",
     .takers = kBudget | kChart | kWindow,
     .read = readChainInput,
     .chainInput = calc::ChainInput::ConverterRef,
     .check = checkChain},
    {.name = "converter-dynamic-range",
     .valueName = "DB",
     .help = "the converter's dynamic range in dB, A-weighted, as interface sheets give it",
     .takers = kBudget | kChart | kWindow,
     .read = readChainInput,
     .chainInput = calc::ChainInput::ConverterDynamicRange,
     .check = checkChain},
    {.name = "mic-impedance",
     .valueName = "OHMS",
     .help = "the microphone's output impedance, whose thermal noise stands for a passive "
             "microphone's missing self-noise figure",
     .aside = "a preset's Zout otherwise",
     .takers = kBudget | kChart | kWindow,
     .read = readChainInput,
     .chainInput = calc::ChainInput::MicImpedance,
     .check = checkChain},
    {.name = "target",
     .valueName = "LEVEL",
     .help = "the level the source should reach after the gain: dBFS with --converter-ref or a "
             "digital microphone, dBu otherwise",
     .aside = "default -18 dBFS or +4 dBu",
     .takers = kBudget | kChart | kWindow,
     .read = readChainInput,
     .chainInput = calc::ChainInput::Target,
     .check = checkChain},
    {.name = "sort",
     .valueName = "COLUMN",
     .help = "order the comparison of a file's presets by a column of its CSV header, the better "
             "microphone first (higher SNR, lower noise, larger margins; name and kind A to Z); "
             "-COLUMN the other way round; rows without a value last; by a matching figure, "
             "rows where a part clips below the source after those where none does",
     .takers = kBudget,
     .read = readSort,
     .check = checkComparison},
    {.name = "columns",
     .valueName = "A,B,...",
     .help = "the columns of the comparison's text table, named as in its CSV header and "
             "separated by commas, the name first unless placed; 'all' for every one",
     .more = "by default the name and the columns that answer the question: kind, sensitivity, "
             "noise, maximum SPL, SNR and dynamic range; with a preamp or converter option the "
             "gain used, the first clip and its part, headroom, noise floor, usable range, chain "
             "SNR and the clip flag; a --sort column is always shown; CSV and JSON keep every "
             "column",
     .takers = kBudget,
     .read = readColumns,
     .excludes = "json csv",
     .check = checkColumns},
    {.name = "size",
     .valueName = "WxH",
     .help = "picture size in pixels",
     .aside = "default 980x448, the window's chart",
     .takers = kChart,
     .read = readSize,
     .check = checkPicture,
     .helpDetail = sizeHelp},
    {.name = "scale",
     .valueName = "N",
     .help = "device pixel ratio of a PNG",
     .aside = "default 1",
     .takers = kChart,
     .read = readScale,
     .check = checkPicture,
     .helpDetail = scaleHelp},
    {.name = "svg",
     .help = "SVG vectors instead of a PNG picture, for OUT '-' (standard output) or a device",
     .takers = kChart,
     .read = setFlag<&Invocation::svg>},
    // What Qt's application object takes from the command line for the
    // window, with one dash or two: these alone still open the window.
    {.name = "platform", .valueName = "", .takers = kWindow},
    {.name = "platformpluginpath", .valueName = "", .takers = kWindow},
    {.name = "platformtheme", .valueName = "", .takers = kWindow},
    {.name = "plugin", .valueName = "", .takers = kWindow},
    {.name = "qwindowgeometry", .valueName = "", .takers = kWindow},
    {.name = "qwindowicon", .valueName = "", .takers = kWindow},
    {.name = "qwindowtitle", .valueName = "", .takers = kWindow},
    {.name = "geometry", .valueName = "", .takers = kWindow},
    {.name = "title", .valueName = "", .takers = kWindow},
    {.name = "icon", .valueName = "", .takers = kWindow},
    {.name = "display", .valueName = "", .takers = kWindow},
    {.name = "name", .valueName = "", .takers = kWindow},
    {.name = "session", .valueName = "", .takers = kWindow},
    {.name = "style", .valueName = "", .takers = kWindow, .valueAfterEquals = true},
    {.name = "stylesheet", .valueName = "", .takers = kWindow, .valueAfterEquals = true},
    {.name = "reverse", .takers = kWindow},
    {.name = "widgetcount", .takers = kWindow},
    {.name = "nograb", .takers = kWindow},
    {.name = "dograb", .takers = kWindow},
    {.name = "sync", .takers = kWindow},
};

Option optionOf(const calc::FieldDesign &d) {
    Option o;
    o.name = QLatin1String(d.option);
    o.valueName = calc::valueName(d);
    o.help = QLatin1String(d.help);
    o.helpMore = describe(d.range);
    o.takers = kInputTakers;
    o.input = true;
    o.read = readField;
    o.field = d.field;
    o.range = d.range;
    return o;
}

Option optionOf(const OptionRow &r) {
    Option o;
    o.name = QLatin1String(r.name);
    // A Qt option's value has no name in the help; "-" stands for it.
    o.valueName = r.valueName ? QLatin1String(r.valueName) : QString();
    if (r.valueName && o.valueName.isEmpty())
        o.valueName = QStringLiteral("-");
    o.help = r.help ? QLatin1String(r.help) : QString();
    o.helpAside = r.aside ? QLatin1String(r.aside) : QString();
    o.range = r.range;
    if (r.chainInput)
        o.range = calc::chainInputDesign(*r.chainInput).range;
    QStringList more;
    if (r.more)
        more << QLatin1String(r.more);
    if (o.range)
        more << describe(*o.range);
    if (r.helpDetail)
        more << r.helpDetail();
    o.helpMore = more.join(QStringLiteral("; "));
    o.takers = r.takers;
    o.input = r.input;
    o.read = r.read;
    o.chainInput = r.chainInput;
    if (r.excludes)
        o.excludes = QString::fromLatin1(r.excludes).split(QLatin1Char(' '));
    o.check = r.check;
    o.valueAfterEquals = r.valueAfterEquals;
    return o;
}

} // namespace

const std::vector<Option> &options() {
    static const std::vector<Option> all = [] {
        std::vector<Option> v;
        for (const calc::FieldDesign &d : calc::fieldCatalogue())
            v.push_back(optionOf(d));
        for (const OptionRow &r : kOptions)
            v.push_back(optionOf(r));
        return v;
    }();
    return all;
}

const Option *findOption(const QString &name, unsigned taker) {
    for (const Option &o : options())
        if ((o.takers & taker) && o.name == name)
            return &o;
    return nullptr;
}

} // namespace cli
