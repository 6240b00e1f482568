// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/helptext.h"

#include "cli/commands.h"
#include "cli/optionreaders.h"
#include "cli/options.h"
#include "presets/profilefile.h"

#include <QTextStream>

namespace cli {

#ifndef DECIBRIX_VERSION
#error "DECIBRIX_VERSION comes from the build (the project's version)"
#endif

QString versionText() {
    return QStringLiteral("Decibrix " DECIBRIX_VERSION);
}

namespace {

// The texts between the tables, as the help prints them.
constexpr const char *kUsage =
    "Usage: decibrix [INPUTS] [MATCHING] [--chain]\n"
    "                                    open the window\n"
    "       decibrix FILE.dat [--preset NAME] [INPUTS] [MATCHING] [--chain]\n"
    "                                    open the window with that preset file\n"
    "       decibrix --library [--preset NAME] [INPUTS] [MATCHING] [--chain]\n"
    "                                    open the window with the microphone library\n"
    "                                    (the window reads INPUTS and MATCHING as the\n"
    "                                    commands do; with MATCHING or --chain it is\n"
    "                                    in chain mode: Display > Preamp and\n"
    "                                    Converter... edits the chain live)\n"
    "       decibrix COMMAND [OPTIONS]   answer on the terminal, without a window\n"
    "       decibrix --help | --version\n\n"
    "Decibrix works out the level budget of a microphone chain: sensitivity,\n"
    "self-noise and maximum level of the microphone, the source level at the\n"
    "microphone and the gain of the amplifier after it.\n\n"
    "Commands:\n";
constexpr const char *kInputs =
    "\nInputs (%1): start from the window's start-up values\n"
    "(after the preset, if one is named) and apply the options in one fixed order,\n"
    "whatever their order on the command line: kind, sensitivity, self-noise,\n"
    "maximum level, source, gain (of two in one group, the last given). Each has\n"
    "the effect of typing its number into its field: the field's handler runs with\n"
    "it even where the field already shows that text, then the field is left and\n"
    "its text rewritten in its format. Numbers take a full stop or the decimal\n"
    "separator of the locale; each field takes the range given, so that no level\n"
    "turns into 0 or -200. A number too small for a double (1e-400) is 0 for a\n"
    "level, whose range holds 0, and out of range for a voltage or a pressure.\n";
constexpr const char *kMatching =
    "\nMatching (budget, chart): with the preamp's and the converter's figures below,\n"
    "the report answers whether the microphone suits them, from given values only;\n"
    "a figure whose inputs are not given is \"-\" (null, an empty cell). Give the\n"
    "source level as the peaks you plan for: headroom and clip points are judged\n"
    "against it. The gain used is --gain, or the gain needed to bring the source\n"
    "to the target, held within the preamp's gains, to 0.1 dB; with a chain it is\n"
    "put into the gain field, so every figure uses one gain. The self-noise stays\n"
    "in the unit it was given in; a passive microphone (dynamic, ribbon, typed in)\n"
    "without one has its thermal noise, any other none. The preamp, converter and\n"
    "impedance options are refused for a digital microphone (a comparison applies\n"
    "them to its analog rows). With s the sensitivity in dBu,\n"
    "g the gain used, M the max input, Mo the max output, R the converter-ref:\n"
    "  preamp_overload_spl = min(M, Mo - g) - s + 94\n"
    "  converter_clip_spl = R - g - s + 94   (digital: 94 - S - g, S in dBFS)\n"
    "  clip_spl = the lowest clip point, clips_first names its part\n"
    "  input_noise_dbu = mic (+) preamp's own (EIN less its source's thermal\n"
    "  noise) (+) converter (R - DR - g), all A-weighted, 20 Hz-20 kHz\n"
    "  noise_floor_spl = input_noise - s + 94, usable_range_db = clip - floor\n"
    "  chain_snr_db = min(source, clip_spl) - noise_floor_spl\n"
    "Problems are parts clipping below the source and gains the preamp cannot\n"
    "give. --sort by a matching column puts rows where nothing clips first, then\n"
    "rows where a part clips, then rows without a value (-COLUMN reverses each\n"
    "group); the man page has it all.\n"
    "chart, and the window started with them, draw these levels on the chart.\n";
constexpr const char *kNotes =
    "\nText output writes numbers with the locale's decimal separator, as the\n"
    "window does; --json and --csv always write numbers with a full stop. One\n"
    "thing in them depends on the locale all the same: in budget --json each\n"
    "field's text and the status_line are the texts the window shows, with the\n"
    "locale's separator. A preset file's values with a fraction (presets, and\n"
    "budget and chart with --preset-file) are read as the window reads them:\n"
    "with the locale's separator, else a full stop, else a comma, so a full stop\n"
    "or a comma reads in every locale, with a digit before it or not (,5 = 0.5).\n\n"
    "CSV keeps text from a preset file (names, descriptions) inert: a line break\n"
    "becomes \" / \", so each record is one line; control characters become\n"
    "U+FFFD, as in text output; a cell that begins with =, +, -, @, a tab or a\n"
    "carriage return gets a single quote (') in front, so a spreadsheet does not\n"
    "take it for a formula. Numbers the program writes stay numbers.\n\n"
    "chart: a PNG has at most %1 pixels (%2 Mi: width x height x scale x\n"
    "scale). OUT - writes the picture to standard output, and a device (such as\n"
    "/dev/null) is written in place: a PNG, or SVG with --svg.\n\n"
    "Exit status: 0 success, 1 a file that cannot be read or written, a preset\n"
    "name the file does not hold, or no display for the window, 2 a usage error\n"
    "(unknown option or command, missing or wrong value, a value out of range).\n\n"
    "The microphone library (--library) is installed as\n"
    "PREFIX/share/decibrix/microphones.dat beside PREFIX/bin/decibrix; a program\n"
    "run from its build tree reads the source tree's data/microphones.dat. When\n"
    "it is in neither place, one line says where it was looked for (status 1).\n\n"
    "presets FILE.dat --check lists what a load of the file loses, one line each:\n"
    "FILE:LINE: [SECTION] KEY=VALUE: what happens to it (keys that are not keys,\n"
    "values that do not read or are cut, values a key read first hides, names\n"
    "that stand twice, lines that are neither, the %3 MiB cut); with --json an\n"
    "array of objects, with --csv a table. Exit status 0 when it finds nothing,\n"
    "1 when it finds something.\n"
    "budget and chart, and the window, say on standard error when a preset they\n"
    "load has findings: 'Lav': 2 values not read; decibrix presets FILE --check\n"
    "lists them (a comparison: one such line per preset, after the table).\n\n"
    "Examples:\n"
    "  decibrix budget --sens-dbv -38 --noise-dbspl 14 --source-spl 94 --gain 30\n"
    "  decibrix budget --digital --sens-dbfs -26 --noise-dbfs -90 --json\n"
    "  decibrix presets mics.dat\n"
    "  decibrix presets mics.dat --csv > mics.csv\n"
    "  decibrix presets mics.dat --check\n"
    "  decibrix presets --library\n"
    "  decibrix budget --library --preset \"Audio-Technica AT4040\" --source-spl 94\n"
    "  decibrix budget --preset-file mics.dat --source-spl 94 --gain 30\n"
    "  decibrix budget --preset-file mics.dat --preset \"Studio condenser\" --json\n"
    "  decibrix budget --preset-file mics.dat --preamp-ein -128 --converter-ref 18\n"
    "                  --sort chain_snr_db\n"
    "  decibrix chart chain.png --sens-dbv -38 --max-spl 132 --scale 2\n"
    "  decibrix chart chain.svg --digital --sens-dbfs -26 --size 1200x600\n"
    "  decibrix chart - --svg --sens-dbv -38 | gzip > chain.svgz\n\n"
    "Qt's own window options (-platform, -style, -reverse, ...) alone still open\n"
    "the window.\n";

// Who takes an option, in one order: the commands as the command table
// lists them, then the window.
QString takerNames(unsigned takers) {
    QStringList names;
    for (const Command &c : commands())
        if (takers & c.taker)
            names << QLatin1String(c.name);
    if (takers & kWindow)
        names << QStringLiteral("the window");
    return names.join(QStringLiteral(", "));
}

// What every input option has in common: who takes them.
unsigned inputTakers() {
    unsigned takers = ~0u;
    for (const Option &o : options())
        if (o.input)
            takers &= o.takers;
    return takers;
}

// Two columns: the left indented, the right wrapped at word boundaries.
class HelpColumns {
public:
    explicit HelpColumns(QTextStream &s) : m_stream(s) {}

    void item(const QString &left, const QString &right) {
        if (left.size() + 2 > kColumn - 2)
            m_stream << "  " << left << "\n" << margin() << wrapped(right) << "\n";
        else
            m_stream << "  " << left.leftJustified(kColumn - 2) << wrapped(right) << "\n";
    }

    // An input's line leaves who takes it to its section's heading.
    void option(const Option &o) {
        QString text = o.help;
        if (!o.input)
            text += QStringLiteral(" (") + takerNames(o.takers) +
                    (o.helpAside.isEmpty() ? QString() : QStringLiteral("; ") + o.helpAside) +
                    QLatin1Char(')');
        if (!o.helpMore.isEmpty())
            text += QStringLiteral("; ") + o.helpMore;
        item(o.takesValue() ? QStringLiteral("--%1 %2").arg(o.name, o.valueName)
                            : QStringLiteral("--%1").arg(o.name),
             text);
    }

private:
    static constexpr int kColumn = 26;
    static constexpr int kWidth = 79;

    static QString margin() { return QString(kColumn, QLatin1Char(' ')); }

    static QString wrapped(const QString &text) {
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
        return lines.join(QLatin1Char('\n') + margin());
    }

    QTextStream &m_stream;
};

} // namespace

QString helpText() {
    QString out;
    QTextStream s(&out);
    HelpColumns columns(s);
    s << kUsage;
    for (const Command &c : commands())
        columns.item(QLatin1String(c.synopsis), QLatin1String(c.summary));
    s << QString::fromLatin1(kInputs).arg(takerNames(inputTakers()));
    for (const Option &o : options())
        if (o.input)
            columns.option(o);
    s << kMatching << "\nOptions:\n";
    for (const Option &o : options())
        if (!o.input && !o.help.isEmpty())
            columns.option(o);
    columns.item(QStringLiteral("-h, --help"), QStringLiteral("this help"));
    columns.item(QStringLiteral("-v, --version"), QStringLiteral("the version"));
    s << QString::fromLatin1(kNotes)
             .arg(groupedPixels(kMaxDevicePixels))
             .arg(kMaxDevicePixelsMi)
             .arg(presets::ProfileFile::kMaxFileMiB);
    return out;
}

} // namespace cli
