// SPDX-License-Identifier: GPL-3.0-or-later
// The built program run the way a shell runs it: help, version, exit statuses
// and messages, and the presets listing of a fixture of our own. Every run has
// no display and a Qt platform that does not exist, so a command that opened
// a window, or only loaded the window system, would fail.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "cli_process.h"
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Joins the arguments with single spaces only to label a failing case in gtest's messages; nothing
// is quoted, so an argument that holds a space reads as two.
QString describe(const QStringList &args) {
    return args.join(QLatin1Char(' '));
}

// The man page as a reader sees its words: escapes and font changes dropped.
QString manPageText() {
    // The page is read from docs/decibrix.1 under sourceDir(). If it cannot be opened, the empty
    // string comes back, and the callers' isEmpty or contains checks then fail.
    QFile f(sourceDir() + QStringLiteral("/docs/decibrix.1"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString t = QString::fromUtf8(f.readAll());
    // roff writes a hyphen as "\-", so "--sens-mv" is stored as "\-\-sens\-mv". Replacing these
    // first makes option names searchable as a user types them.
    t.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    // The C++ literal is the regex \\f[BIRP], which matches a backslash followed by fB, fI, fR or
    // fP. For example "\fBbudget\fR " becomes "budget ", so the examples checked later match
    // across a font change.
    t.remove(QRegularExpression(QStringLiteral("\\\\f[BIRP]")));
    return t;
}

// A file of `content` in `dir`; its path.
QString fileIn(const QTemporaryDir &dir, const char *name, const QByteArray &content) {
    // The file lives inside the QTemporaryDir, which removes it with its contents when the
    // caller's dir goes out of scope.
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    // A failed open or short write is recorded with ADD_FAILURE, but the path is still returned.
    // The test goes on, and its later expectations show what the missing or short file caused.
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

} // namespace

TEST(CommandLineProgram, HelpNamesEveryCommandAndOptionAsTheManPageDoes) {
    // Help must succeed and write nothing to standard error; the ASSERT stops here so the text
    // checks below don't run on an error message.
    const Result r = run({QStringLiteral("--help")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty());
    const QString man = manPageText();
    ASSERT_FALSE(man.isEmpty());
    // Commands and options the help and the man page must both name. Together with the regex loop
    // below, this list must equal the set of long options the help lists.
    const QStringList names = {
        QStringLiteral("budget"),        QStringLiteral("presets"),
        QStringLiteral("chart"),         QStringLiteral("--sens-mv"),
        QStringLiteral("--sens-dbu"),    QStringLiteral("--sens-dbv"),
        QStringLiteral("--sens-dbfs"),   QStringLiteral("--noise-uv"),
        QStringLiteral("--noise-dbu"),   QStringLiteral("--noise-dbv"),
        QStringLiteral("--noise-dbfs"),  QStringLiteral("--noise-dbspl"),
        QStringLiteral("--max-spl"),     QStringLiteral("--source-spl"),
        QStringLiteral("--source-pa"),   QStringLiteral("--gain"),
        QStringLiteral("--analog"),      QStringLiteral("--digital"),
        QStringLiteral("--json"),        QStringLiteral("--csv"),
        QStringLiteral("--preset-file"), QStringLiteral("--preset"),
        QStringLiteral("--size"),        QStringLiteral("--scale"),
        QStringLiteral("--library"),     QStringLiteral("--check"),
        QStringLiteral("--svg"),         QStringLiteral("--help"),
        QStringLiteral("--version"),     QStringLiteral("--chain"),
    };
    // The preamp and converter a microphone is matched to, and the comparison's order.
    const QStringList matching = {QStringLiteral("--preamp-ein"),
                                  QStringLiteral("--preamp-ein-weighting"),
                                  QStringLiteral("--preamp-ein-source"),
                                  QStringLiteral("--preamp-max-input"),
                                  QStringLiteral("--preamp-max-output"),
                                  QStringLiteral("--preamp-min-gain"),
                                  QStringLiteral("--preamp-max-gain"),
                                  QStringLiteral("--converter-ref"),
                                  QStringLiteral("--converter-dynamic-range"),
                                  QStringLiteral("--mic-impedance"),
                                  QStringLiteral("--target"),
                                  QStringLiteral("--sort"),
                                  QStringLiteral("--columns")};
    // Each name is looked for in both texts. The two lists are joined so that a name added to
    // either one is checked the same way.
    for (const QString &name : names + matching) {
        EXPECT_TRUE(r.out.contains(name)) << name.toStdString();
        EXPECT_TRUE(man.contains(name)) << "man page lacks " << name.toStdString();
    }
    // Every option the help lists is one of those.
    const QRegularExpression option(QStringLiteral("^  (?:-\\w, )?(--[a-z-]+)"),
                                    QRegularExpression::MultilineOption);
    // Lines that begin with two spaces, an optional short option such as "-v, ", then a long
    // option. For "  -v, --version ..." capture 1 is "--version". A long option listed this way
    // but missing from the lists fails the test.
    for (auto it = option.globalMatch(r.out); it.hasNext();) {
        const QString listed = it.next().captured(1);
        EXPECT_TRUE((names + matching).contains(listed)) << listed.toStdString();
    }
    // The trailing space requires each command followed by its arguments, as in a usage example,
    // not just the bare word somewhere in the text.
    for (const char *example : {"decibrix budget ", "decibrix presets ", "decibrix chart "}) {
        EXPECT_TRUE(r.out.contains(QLatin1String(example))) << example;
        EXPECT_TRUE(man.contains(QLatin1String(example))) << example;
    }
}

TEST(CommandLineProgram, VersionAnswersWithoutAWindowSystem) {
    // Both spellings must give exactly the same line, including its newline, with status 0 and
    // nothing on standard error.
    for (const char *option : {"--version", "-v"}) {
        const Result r = run({QLatin1String(option)});
        EXPECT_EQ(r.status, 0) << option << ": " << r.err.toStdString();
        EXPECT_EQ(r.out, QStringLiteral("Decibrix 1.0.0\n")) << option;
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }
    // The manual page's header names the same version.
    EXPECT_TRUE(manPageText().contains(QStringLiteral("\"Decibrix 1.0.0\"")));
}

TEST(CommandLineProgram, TheWindowWithoutADisplaySaysSoInOneLine) {
    // The desktop's own platform with no display to reach, and one that does
    // not exist; Qt's window options ride along.
    for (const char *platform : {"xcb", "no-such-platform"}) {
        // With no arguments, and with Qt's "-reverse", the window path is taken. Both must end
        // with status 1 and the one line below, not with a usage error 2 for an unknown argument.
        for (const QStringList &args : {QStringList{}, QStringList{QStringLiteral("-reverse")}}) {
            // The fourth argument to run chooses the Qt platform. The third is where standard
            // output goes; a null QString appears to leave it as run's default.
            const Result r = run(args, "C.UTF-8", QString(), platform);
            const std::string what = std::string(platform) + " " + describe(args).toStdString();
            EXPECT_EQ(r.status, 1) << what << ": " << r.err.toStdString();
            EXPECT_TRUE(r.out.isEmpty()) << what;
            EXPECT_EQ(r.err, QStringLiteral("decibrix: the window needs a display, and none could "
                                            "be opened; the commands budget, presets and chart "
                                            "need none (see 'decibrix --help')\n"))
                << what;
        }
    }
}

TEST(CommandLineProgram, NoFieldTurnsIntoZeroOrMinus200AtTheEndsOfTheRanges) {
    // The far ends of the ranges, and the smallest voltage and pressure the
    // fields show: every field still shows a level, none the 0 or -200 that
    // stands for "none".
    const QStringList ends[] = {
        {QStringLiteral("--sens-mv"), QStringLiteral("1e50")},
        {QStringLiteral("--sens-mv"), QStringLiteral("0.05")},
        {QStringLiteral("--noise-uv"), QStringLiteral("1e50")},
        {QStringLiteral("--noise-uv"), QStringLiteral("0.05")},
        {QStringLiteral("--source-pa"), QStringLiteral("1e50")},
        {QStringLiteral("--source-pa"), QStringLiteral("0.000005")},
        {QStringLiteral("--sens-dbu"), QStringLiteral("1000"), QStringLiteral("--source-spl"),
         QStringLiteral("1000"), QStringLiteral("--gain"), QStringLiteral("1000")},
        {QStringLiteral("--sens-dbv"), QStringLiteral("1000"), QStringLiteral("--noise-dbspl"),
         QStringLiteral("1000")},
        {QStringLiteral("--digital"), QStringLiteral("--sens-dbfs"), QStringLiteral("1000"),
         QStringLiteral("--noise-dbfs"), QStringLiteral("1000"), QStringLiteral("--max-spl"),
         QStringLiteral("1000")},
    };
    // Every run must succeed with JSON output. The ASSERT stops at the first failing end, so the
    // field loop below never reads an error message.
    for (const QStringList &args : ends) {
        const Result r =
            run(QStringList{QStringLiteral("budget"), QStringLiteral("--json")} + args);
        ASSERT_EQ(r.status, 0) << describe(args).toStdString() << ": " << r.err.toStdString();
        // If the output is not JSON, object() is empty and fields has size 0. The size ASSERT then
        // catches a parse failure as well.
        const QJsonObject fields =
            QJsonDocument::fromJson(r.out.toUtf8()).object()[QStringLiteral("fields")].toObject();
        // The budget's JSON has 13 fields; a different count stops the test before values are
        // compared.
        ASSERT_EQ(fields.size(), 13);
        for (const QString &key : fields.keys()) {
            const double v = fields[key].toObject()[QStringLiteral("value")].toDouble();
            // Exact comparison: 0 and -200 are the values that stand for none, so a field that
            // overflowed or underflowed into them fails here.
            EXPECT_TRUE(v != 0 && v != -200)
                << describe(args).toStdString() << ": " << key.toStdString();
        }
    }

    // What used to turn into 0 or -200 silently, or was called no number.
    for (const QStringList &args :
         {QStringList{QStringLiteral("--sens-mv"), QStringLiteral("1.7976931348623157e308")},
          QStringList{QStringLiteral("--sens-dbfs"), QStringLiteral("1.7976931348623157e308")},
          QStringList{QStringLiteral("--source-pa"), QStringLiteral("1e304")},
          QStringList{QStringLiteral("--sens-mv"), QStringLiteral("1e309")},
          QStringList{QStringLiteral("--sens-mv"), QStringLiteral("0.01")}}) {
        // Values just past the ranges: the largest finite double, 1e304 Pa, 1e309 (beyond double
        // range), and 0.01, which is under the 0.05 lower end. Each must be a usage error with
        // status 2 and nothing on standard output.
        const Result r = run(QStringList{QStringLiteral("budget")} + args);
        EXPECT_EQ(r.status, 2) << describe(args).toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        // arg(args[0], args[1]) fills %1 and %2 in one pass, so text inside the option cannot be
        // read again as a placeholder.
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("decibrix: option '%1': '%2' is out of range; "
                                                    "the field takes ")
                                         .arg(args[0], args[1])))
            << r.err.toStdString();
        // Exactly one newline means one line of error, with no second line of help or detail.
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1);
    }
    // -0 is a number in range.
    EXPECT_EQ(
        run({QStringLiteral("budget"), QStringLiteral("--sens-mv"), QStringLiteral("-0")}).status,
        0);
}

TEST(CommandLineProgram, MistakesGiveOneLineNamingTheOptionAndTheValue) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.dat"));
    // A named pipe with mode 0600: neither a directory nor a regular file. It covers the third
    // presets file error, after a missing file and a directory.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // status is 2 for usage mistakes and 1 for file troubles. mentions are pieces the error must
    // hold, mostly quoted, so that the option and the value are named in quotes.
    struct Case {
        QStringList args;
        int status;
        QStringList mentions;
    } cases[] = {
        {{QStringLiteral("--frequency")}, 2, {QStringLiteral("'--frequency'")}},
        // "mix" alone would be a preset file for the window.
        {{QStringLiteral("mix"), QStringLiteral("--json")}, 2, {QStringLiteral("'mix'")}},
        {{QStringLiteral("budget"), QStringLiteral("--sens-dbu"), QStringLiteral("abc")},
         2,
         {QStringLiteral("'--sens-dbu'"), QStringLiteral("'abc'")}},
        {{QStringLiteral("budget"), QStringLiteral("--gain")}, 2, {QStringLiteral("'--gain'")}},
        {{QStringLiteral("chart"), QStringLiteral("out.png"), QStringLiteral("--scale"),
          QStringLiteral("0")},
         2,
         {QStringLiteral("'--scale'"), QStringLiteral("'0'")}},
        {{QStringLiteral("presets"), dir.filePath(QStringLiteral("missing.dat"))},
         1,
         {QStringLiteral("missing.dat"), QStringLiteral("No such file")}},
        {{QStringLiteral("presets"), dir.path()}, 1, {QStringLiteral("is a directory")}},
        {{QStringLiteral("presets"), fifo}, 1, {QStringLiteral("not a regular file")}},
    };
    // All these mistakes share one shape: nothing on standard output, and a single line on
    // standard error that begins "decibrix: ".
    for (const Case &c : cases) {
        const Result r = run(c.args);
        const std::string what = describe(c.args).toStdString();
        EXPECT_EQ(r.status, c.status) << what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << what;
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("decibrix: "))) << what;
        // One newline and a trailing newline together mean the line break is the last character,
        // with no text after it.
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.endsWith(QLatin1Char('\n'))) << what;
        for (const QString &m : c.mentions)
            EXPECT_TRUE(r.err.contains(m)) << what << ": " << r.err.toStdString();
    }
}

TEST(CommandLineProgram, PresetsAsTextInTheUsersLocale) {
    // fixture() is the presets file this file tests with. The test expects its three presets in
    // file order: an analog one, a digital one, and a flagged one without sensitivity.
    const Result c = run({QStringLiteral("presets"), fixture()});
    ASSERT_EQ(c.status, 0) << c.err.toStdString();
    // The columns are padded by characters, not bytes. The name column is 29 characters (the
    // "Bändchen" name, whose "ä" takes two UTF-8 bytes) plus 2 spaces. "Studio condenser"
    // therefore gets 15 spaces. Absent values show "-", and the description's line break shows as
    // " / ".
    EXPECT_TRUE(c.err.isEmpty());
    // clang-format off
    EXPECT_EQ(c.out, QString::fromUtf8(
"name                           kind     sens mV  sens dBu  sens dBV  sens dBFS  noise uV  noise dBu  noise dBV  noise dBFS  noise dBSPL  max dBSPL  SNR dB  dyn dB  description                           error\n"
"Studio condenser               analog      12.6     -35.8     -38.0          -       1.3     -115.8     -118.0           -         14.0        132    80.0   118.0  Condenser  -  Cardioid / 20-20000 Hz  no\n"
"Lab \"MEMS\", digital            digital        -         -         -      -26.0         -          -          -       -90.0         30.0        120    64.0    90.0  MEMS  -  Omni / 50-15000 Hz           no\n"
"Bändchen ohne Empfindlichkeit  analog         -         -         -          -         -          -          -           -         14.0          -    80.0       -  Bändchen  -  Acht / 30-18000 Hz       yes\n"));
    // clang-format on

    const Result de = run({QStringLiteral("presets"), fixture()}, "de_DE.UTF-8");
    ASSERT_EQ(de.status, 0) << de.err.toStdString();
    QString commas = c.out;
    // The German expectation is derived from the C output: each full stop between two digits
    // becomes a comma. For example "12.6" becomes "12,6" and "-35.8" becomes "-35,8". Everything
    // else, widths included, must match byte for byte.
    commas.replace(QRegularExpression(QStringLiteral("(\\d)\\.(\\d)")), QStringLiteral("\\1,\\2"));
    EXPECT_EQ(de.out, commas);
}

TEST(CommandLineProgram, PresetsAsJsonAndCsvReadTheSameInEveryLocale) {
    const Result json = run({QStringLiteral("presets"), fixture(), QStringLiteral("--json")});
    ASSERT_EQ(json.status, 0) << json.err.toStdString();
    QJsonParseError error;
    // The parse error is passed in so a failure reports why the output is not JSON, instead of
    // just showing an empty array.
    const QJsonDocument doc = QJsonDocument::fromJson(json.out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonArray rows = doc.array();
    // One JSON object per preset, in the same order as the text table.
    ASSERT_EQ(rows.size(), 3);

    const QJsonObject analog = rows[0].toObject();
    EXPECT_EQ(analog[QStringLiteral("name")].toString(), QStringLiteral("Studio condenser"));
    EXPECT_EQ(analog[QStringLiteral("kind")].toString(), QStringLiteral("analog"));
    // Doubles are compared exactly, so the JSON must carry the shown figure, 12.6, which parses to
    // the same double as the literal 12.6.
    EXPECT_EQ(analog[QStringLiteral("sens_mv")].toDouble(), 12.6);
    EXPECT_EQ(analog[QStringLiteral("sens_dbu")].toDouble(), -35.8);
    EXPECT_EQ(analog[QStringLiteral("sens_dbv")].toDouble(), -38);
    // isNull needs the key to be present with JSON null. A missing key gives an undefined
    // QJsonValue and fails this check.
    EXPECT_TRUE(analog[QStringLiteral("sens_dbfs")].isNull());
    EXPECT_EQ(analog[QStringLiteral("noise_uv")].toDouble(), 1.3);
    EXPECT_EQ(analog[QStringLiteral("noise_dbu")].toDouble(), -115.8);
    EXPECT_EQ(analog[QStringLiteral("noise_dbspl")].toDouble(), 14);
    EXPECT_EQ(analog[QStringLiteral("max_spl")].toDouble(), 132);
    EXPECT_EQ(analog[QStringLiteral("snr_db")].toDouble(), 80);
    EXPECT_EQ(analog[QStringLiteral("dynamic_db")].toDouble(), 118);
    // Unlike the table and CSV, JSON keeps the description's real line break.
    EXPECT_EQ(analog[QStringLiteral("description")].toString(),
              QStringLiteral("Condenser  -  Cardioid\n20-20000 Hz"));
    // Comparing with QJsonValue(false) requires a JSON boolean; the string "false" or the number 0
    // would not be equal.
    EXPECT_EQ(analog[QStringLiteral("error")], QJsonValue(false));

    const QJsonObject digital = rows[1].toObject();
    EXPECT_EQ(digital[QStringLiteral("name")].toString(), QStringLiteral("Lab \"MEMS\", digital"));
    EXPECT_EQ(digital[QStringLiteral("kind")].toString(), QStringLiteral("digital"));
    EXPECT_TRUE(digital[QStringLiteral("sens_mv")].isNull());
    EXPECT_EQ(digital[QStringLiteral("sens_dbfs")].toDouble(), -26);
    EXPECT_EQ(digital[QStringLiteral("noise_dbfs")].toDouble(), -90);
    EXPECT_EQ(digital[QStringLiteral("noise_dbspl")].toDouble(), 30);
    EXPECT_EQ(digital[QStringLiteral("snr_db")].toDouble(), 64);
    EXPECT_EQ(digital[QStringLiteral("dynamic_db")].toDouble(), 90);
    EXPECT_EQ(digital[QStringLiteral("error")], QJsonValue(false));

    const QJsonObject flagged = rows[2].toObject();
    EXPECT_EQ(flagged[QStringLiteral("name")].toString(),
              QStringLiteral("B\u00e4ndchen ohne Empfindlichkeit"));
    EXPECT_TRUE(flagged[QStringLiteral("sens_dbu")].isNull());
    // Without a sensitivity its noise holds in dBSPL only, and a maximum
    // level of 0 is none: absent, as budget has them.
    for (const char *key : {"noise_dbu", "noise_dbv", "noise_uv", "max_spl", "dynamic_db"})
        EXPECT_TRUE(flagged[QLatin1String(key)].isNull()) << key;
    EXPECT_EQ(flagged[QStringLiteral("noise_dbspl")].toDouble(), 14);
    EXPECT_EQ(flagged[QStringLiteral("snr_db")].toDouble(), 80);
    // This flag marks the third preset as one with an error, matching "yes" in the text table.
    EXPECT_EQ(flagged[QStringLiteral("error")], QJsonValue(true));

    const Result csv = run({QStringLiteral("presets"), fixture(), QStringLiteral("--csv")});
    ASSERT_EQ(csv.status, 0) << csv.err.toStdString();
    // CSV ends records with CRLF and leaves absent values as empty fields. Whole numbers are
    // written without ".0": "-38" here, "-38.0" in the table. A name with a comma and quotes is
    // enclosed in quotes with its inner quotes doubled.
    EXPECT_TRUE(csv.out.startsWith(
        QStringLiteral("name,kind,sens_mv,sens_dbu,sens_dbv,sens_dbfs,noise_uv,noise_dbu,noise_dbv,"
                       "noise_dbfs,noise_dbspl,max_spl,snr_db,dynamic_db,description,error\r\n"
                       "Studio condenser,analog,12.6,-35.8,-38,,1.3,-115.8,-118,,14,132,80,118,"
                       "Condenser  -  Cardioid / 20-20000 Hz,false\r\n"
                       "\"Lab \"\"MEMS\"\", digital\",digital,,,,-26,")))
        << csv.out.toStdString();

    // Numbers for scripts keep their full stop whatever the locale.
    for (const QString &format : {QStringLiteral("--json"), QStringLiteral("--csv")}) {
        // Output for scripts must be byte-identical in the German locale, compared with the runs
        // in the default locale above.
        const Result de = run({QStringLiteral("presets"), fixture(), format}, "de_DE.UTF-8");
        EXPECT_EQ(de.out, format == QStringLiteral("--json") ? json.out : csv.out)
            << format.toStdString();
    }
}

TEST(CommandLineProgram, PresetsOfAFileWithoutSectionsIsAnEmptyTable) {
    QTemporaryDir dir;
    // A comment, and a key that belongs to no section, give no preset. The file reads as valid but
    // empty.
    const QString empty =
        fileIn(dir, "empty.dat", "; a comment, and a key before any section\nType=none\n");
    const Result text = run({QStringLiteral("presets"), empty});
    EXPECT_EQ(text.status, 0);
    // Only the header line appears. With no rows each column is as wide as its title plus two
    // spaces, so "name" is followed by 2 spaces here against 27 with the fixture.
    EXPECT_EQ(text.out.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(text.out.startsWith(QStringLiteral("name  kind  sens mV")))
        << text.out.toStdString();
    // An empty JSON array, still ended by a newline.
    EXPECT_EQ(run({QStringLiteral("presets"), empty, QStringLiteral("--json")}).out,
              QStringLiteral("[]\n"));
    const Result csv = run({QStringLiteral("presets"), empty, QStringLiteral("--csv")});
    EXPECT_EQ(csv.out.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(csv.out.startsWith(QStringLiteral("name,kind,"))) << csv.out.toStdString();
}

TEST(CommandLineProgram, OutputThatCannotBeWrittenIsAFileError) {
    // /dev/full is the Linux device on which every write fails with "No space left on device".
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    // Standard output goes to /dev/full, so the presets table cannot be written. This is a file
    // error with status 1 and one line.
    const Result r =
        run({QStringLiteral("presets"), fixture()}, "C.UTF-8", QStringLiteral("/dev/full"));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("decibrix: cannot write the output")))
        << r.err.toStdString();
    EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1);

    // A picture on a full disk: one line with the reason, whatever the
    // encoder; and the device stays a device (no file renamed over it).
    QTemporaryDir dir;
    // A link named .png or .svg that points at /dev/full. The name picks the encoder, the target
    // makes the write fail, and the message names the link as given.
    for (const char *name : {"chart.png", "chart.svg"}) {
        const QString link = dir.filePath(QLatin1String(name));
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), link));
        const Result chart = run({QStringLiteral("chart"), link});
        EXPECT_EQ(chart.status, 1) << name;
        EXPECT_EQ(chart.err, QStringLiteral("decibrix: '%1': No space left on device\n").arg(link))
            << chart.err.toStdString();
    }
    // stat follows /dev/full itself. After both chart runs it must still be a character device.
    struct stat st {};
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// A picture is never written to a terminal, whatever names it: "-", the
// terminal's own path, /dev/stdout on it. The terminal is a pseudo-terminal
// the run's standard output goes to.
TEST(CommandLineProgram, APictureIsNeverWrittenToATerminal) {
    // O_NOCTTY keeps the test from taking the terminal as its controlling terminal. O_NONBLOCK
    // lets the read at the end return at once. grantpt and unlockpt must succeed before the slave
    // side named by ptsname can be used.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        GTEST_SKIP() << "no pseudo-terminal";
    const QString terminal = QString::fromLocal8Bit(::ptsname(master));
    // Builds the refusal for a named path, quoted. Standard output named as "-" uses the unquoted
    // words "standard output" instead.
    const auto refused = [](const QString &what) {
        return QStringLiteral("decibrix: chart: %1 is a terminal; send the picture to a file or a "
                              "pipe\n")
            .arg(what);
    };
    const struct {
        QStringList args;
        QString err;
    } cases[] = {
        {{QStringLiteral("chart"), QStringLiteral("-")},
         QStringLiteral("decibrix: chart: standard output is a terminal; send the picture to a "
                        "file or a pipe\n")},
        {{QStringLiteral("chart"), QStringLiteral("/dev/stdout")},
         refused(QStringLiteral("'/dev/stdout'"))},
        {{QStringLiteral("chart"), terminal, QStringLiteral("--svg")},
         refused(QLatin1Char('\'') + terminal + QLatin1Char('\''))},
    };
    // The pseudo-terminal is each run's standard output. So "-", "/dev/stdout" and the terminal's
    // own path all lead to a terminal, and all three must be refused with status 1.
    for (const auto &c : cases) {
        const Result r = run(c.args, "C.UTF-8", terminal);
        EXPECT_EQ(r.status, 1) << describe(c.args).toStdString();
        EXPECT_EQ(r.err, c.err) << describe(c.args).toStdString();
    }
    // Any byte the program wrote to the terminal would be readable on the master. A nonblocking
    // read with nothing there returns -1 or 0.
    char bytes[64];
    EXPECT_LE(::read(master, bytes, sizeof bytes), 0) << "the terminal was written";
    ::close(master);
}

// With standard output closed, a command that writes there says so; one that
// writes a file writes it whole, though the first file it opens gets the
// descriptor standard output had.
TEST(CommandLineProgram, AClosedStandardOutputIsSaidAsSuch) {
    QTemporaryDir dir;
    // Its own QProcess rather than run, because it needs a child modifier. setChildProcessModifier
    // runs in the child after fork and before exec, so the program starts with descriptor 1
    // closed. The locale and the missing platform are set as elsewhere.
    const auto runClosed = [](const QStringList &args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
        p.setProcessEnvironment(env);
        p.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
        p.start(qEnvironmentVariable("DECIBRIX_EXE"), args);
        Result r;
        // Only a normal exit within 60 s fills r. A timeout or a crash leaves r as
        // default-constructed.
        if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit) {
            r.status = p.exitCode();
            r.err = QString::fromUtf8(p.readAllStandardError());
        }
        return r;
    };
    const QString closed = QStringLiteral("decibrix: cannot write the output: standard output is "
                                          "closed\n");
    // Three commands whose output goes to standard output: a chart sent to "-", the presets table,
    // and budget's JSON. Each must give status 1 and exactly the line above.
    for (const QStringList &args :
         {QStringList{QStringLiteral("chart"), QStringLiteral("-")},
          QStringList{QStringLiteral("presets"), fixture()},
          QStringList{QStringLiteral("budget"), QStringLiteral("--json")}}) {
        const Result r = runClosed(args);
        EXPECT_EQ(r.status, 1) << describe(args).toStdString();
        EXPECT_EQ(r.err, closed) << describe(args).toStdString();
    }
    // Writing to a named file must not be taken for standard output, although that file may get
    // descriptor 1. It must be written, with status 0 and no error, and start with the PNG
    // signature.
    const QString png = dir.filePath(QStringLiteral("chart.png"));
    const Result r =
        runClosed({QStringLiteral("chart"), png, QStringLiteral("--preset-file"), fixture(),
                   QStringLiteral("--preset"), QStringLiteral("Studio condenser")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    QFile written(png);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("\x89PNG\r\n"));
}

TEST(CommandLineProgram, APresetFileCutAt16MiBIsReadWithAOneLineWarning) {
    QTemporaryDir dir;
    // Each comment line is 2 + 1022 + 1 = 1025 bytes, and 16384 of them make 16,793,600 bytes.
    // After the first section's 32 bytes that passes 16 MiB (16,777,216) inside the comments, so
    // the cut falls before "[After the cut]".
    const QByteArray comments = ("; " + QByteArray(1022, 'x') + "\n").repeated(16 * 1024);
    const QString path =
        fileIn(dir, "long.dat",
               "[Before the cut]\nType=condenser\n" + comments + "[After the cut]\nType=dynamic\n");
    const Result r = run({QStringLiteral("presets"), path, QStringLiteral("--csv")});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Before the cut")));
    EXPECT_FALSE(r.out.contains(QStringLiteral("After the cut")));
    // The warning names the file in quotes and the 16 MiB limit, all in one line, while reading
    // still succeeds with status 0.
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("decibrix: warning: '%1'").arg(path)))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("16 MiB")));
    EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1);

    // Within the limit nothing is said.
    EXPECT_TRUE(run({QStringLiteral("presets"), fixture()}).err.isEmpty());
}

namespace {

// Two presets, one of which loses two values: a key that is not a key and a
// fraction in a whole-number key.
const QByteArray kLosing = "[Lav]\nSens_mV=12\nSens_dBV=-44.5\nNoise_dBSPL=20\n"
                           "[Good]\nSens_dBV=-40\nNoise_dBSPL=14\n";

// A preset name the library must hold. Its model part alone is used below to test lookup by part
// of a name.
const QString kLibraryMic = QStringLiteral("Audio-Technica AT4040");

} // namespace

TEST(CommandLineProgram, TheLibraryStandsForAPresetFileInEveryCommand) {
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("chart.png"));
    const QStringList library = {QStringLiteral("--library")};
    const QStringList preset = {QStringLiteral("--preset"), kLibraryMic};
    // minLines is a lower bound on the newlines in standard output. An empty says passes contains
    // for any output, so those cases check only status, lines and error.
    struct Case {
        QStringList args;
        qsizetype minLines; // of standard output
        QString says;       // a text standard output holds
    } cases[] = {
        {QStringList{QStringLiteral("presets")} + library, 61, kLibraryMic},
        {QStringList{QStringLiteral("presets"), QStringLiteral("--check")} + library, 0, {}},
        {QStringList{QStringLiteral("budget")} + library, 61, kLibraryMic},
        {QStringList{QStringLiteral("budget"), QStringLiteral("--csv")} + library, 61, kLibraryMic},
        {QStringList{QStringLiteral("budget"), QStringLiteral("--json")} + library + preset, 1,
         QStringLiteral("\"name\": \"%1\"").arg(kLibraryMic)},
        {QStringList{QStringLiteral("chart"), png} + library + preset, 0, {}},
    };
    for (const Case &c : cases) {
        const Result r = run(c.args);
        const std::string what = describe(c.args).toStdString();
        EXPECT_EQ(r.status, 0) << what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << what << ": " << r.err.toStdString();
        EXPECT_GE(r.out.count(QLatin1Char('\n')), c.minLines) << what;
        EXPECT_TRUE(r.out.contains(c.says)) << what;
    }
    QFile picture(png);
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    // The chart with the library's preset is a real PNG; all 8 bytes of the signature are checked.
    EXPECT_EQ(picture.read(8), QByteArray("\x89PNG\r\n\x1a\n"));

    // The library's own check finds nothing.
    EXPECT_EQ(
        run({QStringLiteral("presets"), QStringLiteral("--library"), QStringLiteral("--check")})
            .out,
        QString());

    // A preset named by part of its name: the names that hold it.
    const Result part = run({QStringLiteral("budget"), QStringLiteral("--library"),
                             QStringLiteral("--preset"), QStringLiteral("AT4040")});
    EXPECT_EQ(part.status, 1);
    EXPECT_TRUE(part.err.startsWith(QStringLiteral("decibrix: no preset 'AT4040' in '")));
    EXPECT_TRUE(part.err.endsWith(QStringLiteral("; did you mean '%1'?\n").arg(kLibraryMic)))
        << part.err.toStdString();

    // The library is the file the source tree holds: the same listing.
    const Result named =
        run({QStringLiteral("presets"), sourceDir() + QStringLiteral("/data/microphones.dat")});
    EXPECT_EQ(run({QStringLiteral("presets"), QStringLiteral("--library")}).out, named.out);
}

TEST(CommandLineProgram, CheckListsWhatAFileLosesAndExitsOneForFindings) {
    QTemporaryDir dir;
    const QString losing = fileIn(dir, "losing.dat", kLosing);
    const QString first =
        QStringLiteral("%1:2: [Lav] Sens_mV=12: 'Sens_mV' is not a key; Sens_V takes volts")
            .arg(losing);

    const Result text = run({QStringLiteral("presets"), losing, QStringLiteral("--check")});
    EXPECT_EQ(text.status, 1) << text.err.toStdString();
    EXPECT_TRUE(text.err.isEmpty()) << text.err.toStdString();
    // Two findings, both from Lav; Good has none. SkipEmptyParts drops the empty piece after the
    // final newline.
    const QStringList lines = text.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << text.out.toStdString();
    EXPECT_EQ(lines[0], first);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("%1:3: [Lav] Sens_dBV=-44.5: ").arg(losing)))
        << lines[1].toStdString();

    // The same findings for scripts; the exit status says there are some.
    const Result json = run(
        {QStringLiteral("presets"), losing, QStringLiteral("--check"), QStringLiteral("--json")});
    EXPECT_EQ(json.status, 1);
    // For scripts the findings are an array of objects with section, line, key, value and message.
    const QJsonArray findings = QJsonDocument::fromJson(json.out.toUtf8()).array();
    ASSERT_EQ(findings.size(), 2) << json.out.toStdString();
    const QJsonObject f = findings[0].toObject();
    EXPECT_EQ(f[QStringLiteral("section")].toString(), QStringLiteral("Lav"));
    // The line is a JSON number and the value stays a string, "12", as written in the file.
    EXPECT_EQ(f[QStringLiteral("line")].toInt(), 2);
    EXPECT_EQ(f[QStringLiteral("key")].toString(), QStringLiteral("Sens_mV"));
    EXPECT_EQ(f[QStringLiteral("value")].toString(), QStringLiteral("12"));
    EXPECT_EQ(f[QStringLiteral("message")].toString(),
              QStringLiteral("'Sens_mV' is not a key; Sens_V takes volts"));
    const Result csv = run(
        {QStringLiteral("presets"), losing, QStringLiteral("--check"), QStringLiteral("--csv")});
    EXPECT_EQ(csv.status, 1);
    EXPECT_TRUE(csv.out.startsWith(QStringLiteral("section,line,key,value,message\r\n"
                                                  "Lav,2,Sens_mV,12,'Sens_mV' is not a key; "
                                                  "Sens_V takes volts\r\n")))
        << csv.out.toStdString();
    // Three CRLFs: the header and two findings, so no finding spans more than one record.
    EXPECT_EQ(csv.out.count(QStringLiteral("\r\n")), 3);

    // A file that loses nothing: nothing listed, status 0, in every format.
    for (const QString &format : {QString(), QStringLiteral("--json"), QStringLiteral("--csv")}) {
        QStringList args = {QStringLiteral("presets"), fixture(), QStringLiteral("--check")};
        if (!format.isEmpty())
            args << format;
        const Result clean = run(args, "de_DE.UTF-8");
        EXPECT_EQ(clean.status, 0) << format.toStdString() << clean.out.toStdString();
        EXPECT_TRUE(clean.err.isEmpty());
        EXPECT_EQ(clean.out, format.isEmpty() ? QString()
                             : format == QLatin1String("--json")
                                 ? QStringLiteral("[]\n")
                                 : QStringLiteral("section,line,key,value,message\r\n"));
    }

    // A stray line's control characters do not reach the terminal.
    const QString stray = fileIn(dir, "stray.dat", "[A]\n\x1b[31mred\n");
    const Result escaped = run({QStringLiteral("presets"), stray, QStringLiteral("--check")});
    EXPECT_EQ(escaped.status, 1);
    EXPECT_FALSE(escaped.out.contains(QChar(0x1b))) << escaped.out.toStdString();
    EXPECT_TRUE(escaped.out.startsWith(QStringLiteral("%1:2: [A] ").arg(stray)));
}

TEST(CommandLineProgram, APresetThatLosesValuesIsToldInOneLineOnStandardError) {
    QTemporaryDir dir;
    const QString losing = fileIn(dir, "losing.dat", kLosing);
    // The count ("2 values") and the command that lists them name the preset as the file spells it
    // and the file's path.
    const QString said =
        QStringLiteral(
            "decibrix: 'Lav': 2 values not read; decibrix presets %1 --check lists them\n")
            .arg(losing);
    const QString png = dir.filePath(QStringLiteral("chart.png"));
    const QStringList file = {QStringLiteral("--preset-file"), losing};
    const struct {
        QStringList args;
        QString err;
    } cases[] = {
        {QStringList{QStringLiteral("budget"), QStringLiteral("--preset"), QStringLiteral("lav")} +
             file,
         said},
        {QStringList{QStringLiteral("budget"), QStringLiteral("--preset"), QStringLiteral("Good"),
                     QStringLiteral("--json")} +
             file,
         QString()},
        {QStringList{QStringLiteral("chart"), png, QStringLiteral("--preset"),
                     QStringLiteral("Lav")} +
             file,
         said},
        // The comparison: one line for the one preset that loses values.
        {QStringList{QStringLiteral("budget")} + file, said},
        {QStringList{QStringLiteral("budget"), QStringLiteral("--csv")} + file, said},
    };
    // Losing values is not an error: status 0, with exactly the expected error text, which is
    // empty for Good.
    for (const auto &c : cases) {
        const Result r = run(c.args);
        const std::string what = describe(c.args).toStdString();
        EXPECT_EQ(r.status, 0) << what << ": " << r.err.toStdString();
        EXPECT_EQ(r.err, c.err) << what;
        // Budget runs must still print their result; chart writes to the PNG, so its standard
        // output is not checked.
        EXPECT_FALSE(r.out.isEmpty() && c.args.first() == QLatin1String("budget")) << what;
    }
    // What the load gives does not change: the fraction is still not read.
    const Result loaded =
        run({QStringLiteral("budget"), QStringLiteral("--json"), QStringLiteral("--preset"),
             QStringLiteral("Lav"), QStringLiteral("--preset-file"), losing});
    // The loaded preset keeps its error flag, although the two lost values are reported only on
    // standard error.
    const QJsonObject preset =
        QJsonDocument::fromJson(loaded.out.toUtf8()).object()[QStringLiteral("preset")].toObject();
    EXPECT_TRUE(preset[QStringLiteral("error")].toBool()) << loaded.out.toStdString();
}

TEST(CommandLineProgram, TheLibraryBesideAFileIsAUsageErrorAndAMissingOneAFileError) {
    // Three forms that give both --library and a preset file. Each must be a usage error, status
    // 2, in one line naming '--library'.
    for (const QStringList &args :
         {QStringList{QStringLiteral("budget"), QStringLiteral("--library"),
                      QStringLiteral("--preset-file"), fixture()},
          QStringList{QStringLiteral("presets"), fixture(), QStringLiteral("--library")},
          QStringList{fixture(), QStringLiteral("--library")}}) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 2) << describe(args).toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("'--library'"))) << r.err.toStdString();
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1);
    }

    // A copy of the program with no share/ beside it: one line naming where
    // the library was looked for.
    QTemporaryDir dir;
    // canonicalFilePath resolves links in the temporary path, so the path in the expected message
    // matches the one the copied program reaches.
    const QString prefix = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(prefix).mkdir(QStringLiteral("bin")));
    const QString copy = prefix + QStringLiteral("/bin/decibrix");
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("DECIBRIX_EXE"), copy));
    const QByteArray built = qgetenv("DECIBRIX_EXE");
    // The runs below start the copy. The expected path shows the library is looked for in
    // share/decibrix beside the bin directory that holds the program. Only EXPECTs come before the
    // restore, so it is always reached.
    qputenv("DECIBRIX_EXE", QFile::encodeName(copy));
    const QString said = QStringLiteral("decibrix: no microphone library at %1\n")
                             .arg(prefix + QStringLiteral("/share/decibrix/microphones.dat"));
    for (const QStringList &args :
         {QStringList{QStringLiteral("presets"), QStringLiteral("--library")},
          QStringList{QStringLiteral("budget"), QStringLiteral("--library")},
          QStringList{QStringLiteral("chart"), dir.filePath(QStringLiteral("a.png")),
                      QStringLiteral("--library"), QStringLiteral("--preset"), kLibraryMic}}) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 1) << describe(args).toStdString();
        EXPECT_EQ(r.err, said) << describe(args).toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    qputenv("DECIBRIX_EXE", built);
    // A chart that fails for want of the library must leave no a.png behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a.png"))));
}

// What a new user met: each mistake or trouble, with its exit status and the
// exact lines on standard error.
TEST(CommandLineProgram, EachTroubleIsSaidInTheLineThatNamesIt) {
    QTemporaryDir dir;
    // One comment line is 1025 bytes. Repeated 16384 times it pushes past 16 MiB, as in the
    // earlier cut test.
    const QString comments = QString::fromLatin1(("; " + QByteArray(1022, 'x') + "\n"));
    const QString longFile =
        fileIn(dir, "long.dat",
               "[Before the cut]\nSens_dBV=-38\n" + comments.toLatin1().repeated(16 * 1024) +
                   "[After the cut]\nSens_dBV=-40\n");
    // Zout=150 comes after the comments, still in the first section's text, so the cut drops one
    // key of "Before the cut". That is why "1 value not read" follows the warning.
    const QString keyCut = fileIn(dir, "keycut.dat",
                                  "[Before the cut]\nSens_dBV=-38\n" +
                                      comments.toLatin1().repeated(16 * 1024) + "Zout=150\n");
    // The explicit length of 26 keeps the NUL and the bytes after it; a const char* alone would
    // stop at the NUL, after 20 bytes.
    const QString binary =
        fileIn(dir, "logo.dat", QByteArray("[Logo]\nSens_dBV=-38\n\0\x01\x02PNG", 26));
    const QString cut = QStringLiteral("decibrix: warning: '%1' is longer than 16 MiB; only its "
                                       "first 16 MiB are read, up to the last whole line\n")
                            .arg(longFile);
    const QString notText = QStringLiteral("decibrix: warning: '%1': not a text file (NUL bytes); "
                                           "its presets may be garbage\n")
                                .arg(binary);
    // The line a load with findings adds (the cut, the line of bytes).
    const auto lost = [](const char *name, const QString &path) {
        // One value lost, in the singular: the key past the cut, or the line of bytes in the
        // binary file.
        return QStringLiteral("decibrix: '%1': 1 value not read; decibrix presets %2 --check "
                              "lists them\n")
            .arg(QLatin1String(name), path);
    };
    const QString png = dir.filePath(QStringLiteral("c.png"));
    // status 2 for usage errors, 1 for file troubles and 0 for warnings only. err is the exact
    // text, with several lines joined in the order they are written.
    struct Case {
        QStringList args;
        int status;
        QString err;
    } cases[] = {
        {{QStringLiteral("chart"), QStringLiteral("/dev/full")},
         1,
         QStringLiteral("decibrix: '/dev/full': No space left on device\n")},
        {{QStringLiteral("budget"), QStringLiteral("--preset-file"), longFile,
          QStringLiteral("--preset"), QStringLiteral("After the cut")},
         1,
         cut + QStringLiteral("decibrix: no preset 'After the cut' in the first 16 MiB of '%1'; "
                              "reading stops there, and a preset past it is not read\n")
                   .arg(longFile)},
        // The cut took only comments from the preset: it lost nothing.
        {{QStringLiteral("budget"), QStringLiteral("--preset-file"), longFile,
          QStringLiteral("--preset"), QStringLiteral("Before the cut")},
         0,
         cut},
        {{QStringLiteral("budget"), QStringLiteral("--preset-file"), longFile}, 0, cut},
        {{QStringLiteral("chart"), png, QStringLiteral("--preset-file"), keyCut,
          QStringLiteral("--preset"), QStringLiteral("before the cut")},
         0,
         QString(cut).replace(longFile, keyCut) + lost("Before the cut", keyCut)},
        {{QStringLiteral("presets"), binary}, 0, notText},
        {{QStringLiteral("budget"), QStringLiteral("--preset-file"), binary},
         0,
         notText + lost("Logo", binary)},
        {{QStringLiteral("budget"), QStringLiteral("--preset-file"), binary,
          QStringLiteral("--preset"), QStringLiteral("Logo")},
         0,
         notText + lost("Logo", binary)},
        {{QStringLiteral("chart"), png, QStringLiteral("--preset-file"), binary,
          QStringLiteral("--preset"), QStringLiteral("Logo")},
         0,
         notText + lost("Logo", binary)},
        {{QStringLiteral("chart"), QStringLiteral("chain.jpg")},
         2,
         QStringLiteral("decibrix: chart: 'chain.jpg' ends neither in .png nor in .svg, and is "
                        "neither '-' (standard output) nor a device\n")},
        {{QStringLiteral("budget"), QStringLiteral("--gain"), QStringLiteral("1e-400")}, 0, {}},
        {{QStringLiteral("budget"), QStringLiteral("--sens-mv"), QStringLiteral("1e-400")},
         2,
         QStringLiteral("decibrix: option '--sens-mv': '1e-400' is out of range; the field takes "
                        "0, or 0.05 to 1e50\n")},
        {{QStringLiteral("budget"), QStringLiteral("--gain"), QStringLiteral("1\n")},
         2,
         QStringLiteral("decibrix: option '--gain': '1\\n' is not a number\n")},
        {{QStringLiteral("budget"), QStringLiteral("--preset-file"),
          QStringLiteral("a\tb\x1b.dat")},
         1,
         QStringLiteral("decibrix: 'a\\tb\\x1b.dat': No such file or directory\n")},
        {{QStringLiteral("budgte")},
         2,
         QStringLiteral("decibrix: unknown command 'budgte'; did you mean 'budget'? (see "
                        "'decibrix --help')\n")},
        {{QStringLiteral("a.dat"), QStringLiteral("b.dat")},
         2,
         QStringLiteral("decibrix: unexpected argument 'b.dat': the window opens one preset file "
                        "('a.dat'); a command comes first (see 'decibrix --help')\n")},
        {{QStringLiteral("a.dat"), QStringLiteral("--json")},
         2,
         QStringLiteral("decibrix: option '--json' does not apply to the window, which would open "
                        "'a.dat'; a command comes first (see 'decibrix --help')\n")},
        {{QStringLiteral("--preset"), QStringLiteral("X")},
         2,
         QStringLiteral("decibrix: option '--preset' needs a preset file: decibrix FILE.dat "
                        "--preset NAME, or '--library', or a command with '--preset-file' (see "
                        "'decibrix --help')\n")},
    };
    // Among the cases, 1e-400 is accepted for --gain but refused for --sens-mv, whose field takes
    // 0 or 0.05 to 1e50. A newline, tab or escape in a value or a path is shown escaped, as "1\n"
    // or "a\tb\x1b.dat".
    for (const Case &c : cases) {
        const Result r = run(c.args);
        const std::string what = describe(c.args).toStdString();
        EXPECT_EQ(r.status, c.status) << what;
        // Compared as std::string so that gtest prints both texts in full when they differ.
        EXPECT_EQ(r.err.toStdString(), c.err.toStdString()) << what;
    }

    // A picture to standard output, for a pipe; its format from --svg.
    const QString out = dir.filePath(QStringLiteral("stdout"));
    // The third argument sends standard output to a file, as a pipe would receive it. Without
    // --svg, "-" gives a PNG.
    ASSERT_EQ(run({QStringLiteral("chart"), QStringLiteral("-")}, "C.UTF-8", out).status, 0);
    QFile picture(out);
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    EXPECT_TRUE(picture.readAll().startsWith("\x89PNG\r\n"));
    // Closed before the SVG run so the second open reads the new contents from the start.
    picture.close();
    ASSERT_EQ(
        run({QStringLiteral("chart"), QStringLiteral("-"), QStringLiteral("--svg")}, "C.UTF-8", out)
            .status,
        0);
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    EXPECT_TRUE(picture.readAll().contains("<svg"));
    // The man page's device, a PNG by default.
    EXPECT_EQ(run({QStringLiteral("chart"), QStringLiteral("/dev/null")}).status, 0);
    // A chart sent to "-" on a full device says "cannot write the output", not the path message
    // given for a named file.
    const Result full =
        run({QStringLiteral("chart"), QStringLiteral("-")}, "C.UTF-8", QStringLiteral("/dev/full"));
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, QStringLiteral("decibrix: cannot write the output: No space left on "
                                       "device\n"));
}

// Digits shown are right, and JSON numbers read back as the figure shown.
TEST(CommandLineProgram, NumbersShowTheDigitsOfTheNumberGiven) {
    // 17 significant digits are given, and the text shows 16: 11 before the point and 5 after. So
    // .724619 is rounded to .72462.
    const Result pa = run({QStringLiteral("budget"), QStringLiteral("--source-pa"),
                           QStringLiteral("10713522623.724619")});
    ASSERT_EQ(pa.status, 0);
    EXPECT_TRUE(pa.out.contains(QStringLiteral("Source Level in Pa       10713522623.72462\n")))
        << pa.out.toStdString();
    // 1e-400 for the gain is shown as 0 and accepted.
    const Result gain =
        run({QStringLiteral("budget"), QStringLiteral("--gain"), QStringLiteral("1e-400")});
    EXPECT_TRUE(gain.out.contains(QStringLiteral("Amplifier Gain (dB)      0\n")));
    // The JSON number must be written as 30.2, the shown figure, and not as a long expansion of
    // the nearest double.
    const Result json = run({QStringLiteral("budget"), QStringLiteral("--sens-dbv"),
                             QStringLiteral("-38"), QStringLiteral("--json")});
    EXPECT_TRUE(json.out.contains(QStringLiteral("\"maximum\": 30.2,"))) << json.out.toStdString();
}

// Text from a preset file cannot become a spreadsheet formula or a second
// record; the numbers the program writes stay numbers.
TEST(CommandLineProgram, CsvKeepsOutsideTextInertAndOnOneLine) {
    QTemporaryDir dir;
    // Section names beginning with = and +, a Type beginning with @, a pattern beginning with -,
    // and a tab inside a value. Each field start could be taken as a formula by a spreadsheet.
    const QString path = fileIn(dir, "formula.dat",
                                "[=HYPERLINK(\"http://x\",\"click\")]\nType=@SUM(A1)\n"
                                "PolarPattern=-cardioid\nSens_dBV=-38\n"
                                "[+Plus]\nType=\tTabbed\nSens_dBV=-38\n");
    // The same text must come out inert in both the presets listing and budget's comparison.
    for (const QStringList &args :
         {QStringList{QStringLiteral("presets"), path, QStringLiteral("--csv")},
          QStringList{QStringLiteral("budget"), QStringLiteral("--preset-file"), path,
                      QStringLiteral("--csv")}}) {
        const Result r = run(args);
        ASSERT_EQ(r.status, 0) << describe(args).toStdString();
        const QStringList records = r.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // The header plus one record per preset. A newline inside a field would add records and
        // fail here.
        ASSERT_EQ(records.size(), 3) << r.out.toStdString();
        EXPECT_FALSE(r.out.contains(QStringLiteral("\n=")));
        // A leading = gets an apostrophe in front. Because the name holds quotes and a comma, the
        // field is quoted and its quotes are doubled.
        EXPECT_TRUE(records[1].startsWith(
            QStringLiteral("\"'=HYPERLINK(\"\"http://x\"\",\"\"click\"\")\",")))
            << records[1].toStdString();
        // The + name gets the same apostrophe but no quotes, having no comma or quote in it.
        EXPECT_TRUE(records[2].startsWith(QStringLiteral("'+Plus,"))) << records[2].toStdString();
        // The program's own numbers keep their minus sign unprefixed. -38 dBV gives -35.8 dBu,
        // since 0 dBV is about +2.2 dBu.
        EXPECT_TRUE(records[1].contains(QStringLiteral(",-35.8,"))) << records[1].toStdString();
        // The tab in Type and any line break must be gone from every record.
        for (const QString &record : records)
            EXPECT_FALSE(record.contains(QLatin1Char('\n')) || record.contains(QLatin1Char('\t')))
                << record.toStdString();
    }
    const Result presets = run({QStringLiteral("presets"), path, QStringLiteral("--csv")});
    // The description is built as "Type  -  Pattern / low-high Hz", with 0-0 Hz when no range is
    // given. Only its first character, @, is prefixed; the "-cardioid" inside it is left as it is.
    EXPECT_TRUE(presets.out.contains(QStringLiteral(",'@SUM(A1)  -  -cardioid / 0-0 Hz,")))
        << presets.out.toStdString();
}
