// SPDX-License-Identifier: GPL-3.0-or-later
// The built program comparing microphones and matching them to a preamp and a
// converter: the comparison's columns in text, JSON and CSV, its order, and
// the matching figures of a single budget. The figures of the mixed file
// below are worked by hand in the comments.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "cli_process.h"

namespace {

// Two analog and two digital microphones. Dynamic: -51.8 dBu, noise
// -125.8 dBu, 4.2 dBu at 150 dBSPL. Condenser: -35.8 dBu, noise -115.8 dBu,
// 2.2 dBu at 132 dBSPL. MEMS: -26 dBFS, 0 dBFS at 120. MEMS loud: -46 dBFS,
// 0 dBFS at 140.
constexpr char kMixed[] =
    "[Dynamic]\nDigital=0\nMaxLevel_dBSPL=150\nSens_dBV=-54\nNoise_dBSPL=20\n"
    "[Condenser]\nDigital=0\nMaxLevel_dBSPL=132\nSens_dBV=-38\nNoise_dBSPL=14\n"
    "[MEMS]\nDigital=1\nMaxLevel_dBSPL=120\nSens_dBFS=-26\nNoise_dBFS=-90\n"
    "[MEMS loud]\nDigital=1\nMaxLevel_dBSPL=140\nSens_dBFS=-46\n"
    "Noise_dBFS=-110\n";

// Every matching input: the target is -20 dBFS, -2 dBu before an 18 dBu converter.
QStringList everyInput() {
    return QString::fromLatin1("--source-spl 94 --gain 30 --preamp-ein -128 --preamp-max-input 10 "
                               "--preamp-max-gain 60 --converter-ref 18 --target -20")
        .split(QLatin1Char(' '));
}

class MixedFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("mixed.dat"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kMixed);
    }
    Result compare(const QStringList &more) const {
        return run(QStringList{QStringLiteral("budget"), QStringLiteral("--preset-file"), path} +
                   everyInput() + more);
    }
    // The names in the order the CSV lists them.
    QStringList order(const QStringList &more) const {
        const Result r = compare(QStringList{QStringLiteral("--csv")} + more);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        QStringList names;
        for (const QString &line : r.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).mid(1))
            names << line.section(QLatin1Char(','), 0, 0);
        return names;
    }
    QTemporaryDir dir;
    QString path;
};

} // namespace

TEST_F(MixedFile, CsvHasOneUnitPerColumnAndEveryMatchingFigure) {
    const Result r = compare({QStringLiteral("--csv")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Dynamic: gain needed -2 - -51.8 = 49.8, margin 60 - 49.8, used 30 as
    // given; overload 10 - 4.2 and 10 - -51.8; the preamp clips at 10 + 51.8
    // + 94 = 155.8 dBSPL, the converter at 18 - 30 + 51.8 + 94 = 133.8. The EIN
    // less its 150 ohm source's -133.0 dBu leaves -129.6 dBu of the preamp's
    // own, 3.8 dB under the -125.8 dBu of the microphone: input noise -124.3,
    // 1.5 dB added, chain SNR 72.5, floor 21.5 dBSPL, range 112.3 dB.
    // MEMS: 30 dB of gain on -26 dBFS clips at 94 + 26 - 30 = 90 dBSPL, 4 dB
    // below the 94 dBSPL source; its chain SNR is taken there, 90 - 30. MEMS
    // loud: its own noise, 30 dBSPL, 64 dB under the source.
    // On target: -2 - 30 + 51.8 + 94 = 113.8 dBSPL.
    EXPECT_EQ(
        r.out,
        QStringLiteral(
            "name,kind,sens_dbu,sens_dbfs,noise_dbspl,max_spl,dynamic_db,snr_db,mic_out_dbu,"
            "mic_out_dbfs,amp_out_dbu,amp_out_dbfs,target,target_unit,gain_needed_db,"
            "gain_used_db,gain_margin_db,overload_margin_db,overload_margin_at_source_db,"
            "mic_full_scale_spl,preamp_overload_spl,converter_clip_spl,clip_spl,headroom_db,"
            "converter_headroom_db,converter_headroom_at_max_db,on_target_spl,mic_noise_dbu,"
            "preamp_noise_dbu,input_noise_dbu,noise_added_db,chain_snr_db,noise_floor_spl,"
            "usable_range_db,gain_used_from,clips_first,noise_added_by,noise_from,clip,error\r\n"
            "Dynamic,analog,-51.8,,20,150,130,74,-51.8,,-21.8,,-20,dBFS,49.8,30,10.2,5.8,61.8,,"
            "155.8,133.8,133.8,39.8,39.8,-16.2,113.8,-125.8,-129.6,-124.3,1.5,72.5,21.5,112.3,"
            "given,converter,preamp,given,false,false\r\n"
            "Condenser,analog,-35.8,,14,132,118,80,-35.8,,-5.8,,-20,dBFS,33.8,30,26.2,7.8,45.8,,"
            "139.8,117.8,117.8,23.8,23.8,-14.2,97.8,-115.8,-129.6,-115.6,0.2,79.8,14.2,103.6,"
            "given,converter,preamp,given,false,false\r\n"
            "MEMS,digital,,-26,30,120,90,64,,-26,,4,-20,dBFS,6,30,,,,120,,90,90,-4,-4,-30,70,,,,,"
            "60,30,60,given,digital_gain,,given,true,false\r\n"
            "MEMS loud,digital,,-46,30,140,110,64,,-46,,-16,-20,dBFS,26,30,,,,140,,110,110,16,16,"
            "-30,90,,,,,64,30,80,given,digital_gain,,given,false,false\r\n"));
}

TEST_F(MixedFile, TextAndJsonSortedByChainSnrEitherWay) {
    const Result text = compare({QStringLiteral("--sort"), QStringLiteral("chain_snr_db"),
                                 QStringLiteral("--columns"), QStringLiteral("all")});
    ASSERT_EQ(text.status, 0) << text.err.toStdString();
    const QStringList lines = text.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5) << text.out.toStdString();
    for (const char *header : {"sens dBu", "sens dBFS", "chain SNR", "converter headroom", "clip"})
        EXPECT_TRUE(lines[0].contains(QLatin1String(header))) << header;
    // A digital row has its own chain SNR; the one that clips comes after
    // every row that does not.
    const QStringList expected = {"Condenser", "Dynamic", "MEMS loud", "MEMS "};
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(lines[i + 1].startsWith(expected[i])) << lines[i + 1].toStdString();
    // A digital row has no dBu cells and no preamp figures; it clips.
    const QStringList mems = lines[4].simplified().split(QLatin1Char(' '));
    EXPECT_EQ(mems.mid(1, 3), (QStringList{"digital", "-", "-26.0"}));
    EXPECT_EQ(mems.mid(mems.size() - 6),
              (QStringList{"given", "digital_gain", "-", "given", "yes", "no"}));

    const Result json = compare(
        {QStringLiteral("--sort"), QStringLiteral("-chain_snr_db"), QStringLiteral("--json")});
    ASSERT_EQ(json.status, 0) << json.err.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(json.out.toUtf8()).array();
    ASSERT_EQ(rows.size(), 4);
    QStringList names;
    for (const QJsonValue &row : rows)
        names << row[QStringLiteral("preset")][QStringLiteral("name")].toString();
    // Reversed within each group: the clean rows, then the one that clips.
    EXPECT_EQ(names, (QStringList{"MEMS loud", "Dynamic", "Condenser", "MEMS"}));
    const QJsonObject dynamic = rows[1][QStringLiteral("matching")].toObject();
    EXPECT_EQ(dynamic[QStringLiteral("target")].toDouble(), -20);
    EXPECT_EQ(dynamic[QStringLiteral("target_unit")].toString(), QStringLiteral("dBFS"));
    EXPECT_EQ(dynamic[QStringLiteral("noise_added_db")].toDouble(), 1.5);
    EXPECT_EQ(dynamic[QStringLiteral("chain_snr_db")].toDouble(), 72.5);
    // The converter would clip at the maximum level, far above the source: no problem.
    EXPECT_EQ(dynamic[QStringLiteral("converter_headroom_at_max_db")].toDouble(), -16.2);
    EXPECT_TRUE(dynamic[QStringLiteral("problems")].toArray().isEmpty());
    EXPECT_TRUE(dynamic[QStringLiteral("checked")].toBool());
    const QJsonObject mem = rows[3].toObject();
    EXPECT_TRUE(mem[QStringLiteral("matching")][QStringLiteral("gain_margin_db")].isNull());
    EXPECT_EQ(mem[QStringLiteral("matching")][QStringLiteral("converter_headroom_db")].toDouble(),
              -4);
    EXPECT_TRUE(mem[QStringLiteral("columns")][QStringLiteral("sens_dbu")].isNull());
    EXPECT_EQ(mem[QStringLiteral("columns")][QStringLiteral("sens_dbfs")].toDouble(), -26);
    EXPECT_TRUE(mem[QStringLiteral("columns")][QStringLiteral("clip")].toBool());
}

TEST_F(MixedFile, EachColumnSortsTheBetterMicrophoneFirstAndEmptyCellsLast) {
    const struct {
        const char *sort;
        QStringList names;
    } cases[] = {
        // MEMS needs the least gain, but it clips: after every clean row.
        {"gain_needed_db", {"MEMS loud", "Condenser", "Dynamic", "MEMS"}},
        {"-gain_needed_db", {"Dynamic", "Condenser", "MEMS loud", "MEMS"}},
        {"noise_added_db", {"Condenser", "Dynamic", "MEMS", "MEMS loud"}},
        {"-noise_added_db", {"Dynamic", "Condenser", "MEMS", "MEMS loud"}},
        {"sens_dbfs", {"MEMS", "MEMS loud", "Dynamic", "Condenser"}},
        {"noise_dbspl", {"Condenser", "Dynamic", "MEMS", "MEMS loud"}},
        {"max_spl", {"Dynamic", "MEMS loud", "Condenser", "MEMS"}},
        {"clip", {"Dynamic", "Condenser", "MEMS loud", "MEMS"}},
        {"-clip", {"MEMS", "Dynamic", "Condenser", "MEMS loud"}},
        {"name", {"Condenser", "Dynamic", "MEMS", "MEMS loud"}},
        {"-name", {"MEMS loud", "MEMS", "Dynamic", "Condenser"}},
        {"kind", {"Dynamic", "Condenser", "MEMS", "MEMS loud"}},
        {"-kind", {"MEMS", "MEMS loud", "Dynamic", "Condenser"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(order({QStringLiteral("--sort"), QLatin1String(c.sort)}), c.names) << c.sort;
}

// The text table holds the columns that answer the question asked, or the
// ones named, and the one it is sorted by; the name leads unless placed.
TEST_F(MixedFile, TheTextTableHoldsTheColumnsAskedAndTheSortColumn) {
    const struct {
        bool chain;
        const char *more;
        const char *header;
    } cases[] = {
        {false, "", "name kind sens dBu sens dBFS noise dBSPL max dBSPL SNR dB dyn dB"},
        {false, "--sort mic_out_dbu",
         "name kind sens dBu sens dBFS noise dBSPL max dBSPL SNR dB dyn dB mic out dBu"},
        {true, "",
         "name gain used clip SPL clips first headroom noise floor SPL usable range chain SNR "
         "clip"},
        {true, "--sort headroom_db",
         "name gain used clip SPL clips first headroom noise floor SPL usable range chain SNR "
         "clip"},
        {true, "--sort -noise_added_db",
         "name gain used clip SPL clips first headroom noise floor SPL usable range chain SNR "
         "clip noise added"},
        {true, "--columns kind,snr_db", "name kind SNR dB"},
        {true, "--columns snr_db,name,snr_db --sort gain_needed_db", "SNR dB name gain needed"},
    };
    for (const auto &c : cases) {
        const QStringList more = QString::fromLatin1(c.more).split(' ', Qt::SkipEmptyParts);
        const Result r =
            c.chain
                ? compare(more)
                : run(QStringList{QStringLiteral("budget"), QStringLiteral("--preset-file"), path} +
                      more);
        ASSERT_EQ(r.status, 0) << c.more << ": " << r.err.toStdString();
        EXPECT_EQ(r.out.section(QLatin1Char('\n'), 0, 0).simplified(), QLatin1String(c.header))
            << c.more;
    }
    // Every column the CSV has, in its order.
    const Result all = compare({QStringLiteral("--columns"), QStringLiteral("all")});
    const Result csv = compare({QStringLiteral("--csv")});
    EXPECT_EQ(all.out.section(QLatin1Char('\n'), 0, 0).count(QStringLiteral("  ")) > 30, true);
    const qsizetype csvColumns = csv.out.section(QStringLiteral("\r\n"), 0, 0).count(',') + 1;
    const QStringList dynamic =
        all.out.section(QLatin1Char('\n'), 1, 1).split(QRegularExpression(QStringLiteral(" {2,}")));
    EXPECT_EQ(dynamic.size(), csvColumns) << all.out.toStdString();

    // The rows sorted, each made again as it is written, under the widths
    // their cells were measured at.
    const Result sorted = compare({QStringLiteral("--columns"), QStringLiteral("kind,clips_first"),
                                   QStringLiteral("--sort"), QStringLiteral("-snr_db")});
    EXPECT_EQ(sorted.out, QStringLiteral("name       kind     clips first   SNR dB\n"
                                         "MEMS       digital  digital_gain    64.0\n"
                                         "MEMS loud  digital  digital_gain    64.0\n"
                                         "Dynamic    analog   converter       74.0\n"
                                         "Condenser  analog   converter       80.0\n"));
}

// Every line of the library's comparison fits a wide terminal by default,
// with the microphones alone or against a whole chain, sorted by the widest
// column besides.
TEST(CommandLineComparison, TheLibraryFitsATerminal) {
    const QString chain = QStringLiteral(
        " --source-spl 110 --preamp-ein -128 --preamp-max-input 10 --preamp-max-gain 60 "
        "--converter-ref 18 --converter-dynamic-range 114");
    for (const QString &args : {QString(), QStringLiteral(" --sort -kind"), chain,
                                chain + QStringLiteral(" --sort overload_margin_at_source_db")}) {
        const Result r = run(QString(QStringLiteral("budget --library") + args).split(' '));
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_GT(lines.size(), 60) << args.toStdString();
        for (const QString &line : lines)
            EXPECT_LE(line.size(), 160) << args.toStdString() << '\n' << line.toStdString();
    }
}

TEST_F(MixedFile, ABadSortOrAnInputOutOfRangeIsAUsageError) {
    for (const QStringList &bad :
         {QStringList{QStringLiteral("--sort"), QStringLiteral("snr")},
          QStringList{QStringLiteral("--sort"), QStringLiteral("-")},
          QStringList{QStringLiteral("--preamp-max-gain"), QStringLiteral("130")}}) {
        const Result r = compare(bad);
        EXPECT_EQ(r.status, 2) << bad.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(
            r.err.startsWith(QStringLiteral("decibrix: option '%1': '%2'").arg(bad[0], bad[1])))
            << r.err.toStdString();
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1);
    }
}

TEST(CommandLineComparison, APresetsMissingValuesAreEmptyNotTheStartUpValues) {
    const QStringList args = {QStringLiteral("budget"), QStringLiteral("--preset-file"), fixture(),
                              QStringLiteral("--source-spl"), QStringLiteral("94")};
    const Result text = run(args);
    ASSERT_EQ(text.status, 0) << text.err.toStdString();
    const QString ribbon = text.out.split(QLatin1Char('\n')).value(3);
    ASSERT_TRUE(ribbon.startsWith(QStringLiteral("Bändchen"))) << text.out.toStdString();
    EXPECT_FALSE(ribbon.contains(QStringLiteral("39.8"))) << ribbon.toStdString();
    // Sensitivity and the maximum level in both units, and the dynamic range
    // made from it; noise and SNR it gives.
    const QStringList cells = ribbon.section(QStringLiteral("  analog"), 1).simplified().split(' ');
    EXPECT_EQ(cells, (QStringList{"-", "-", "14.0", "-", "80.0", "-"}));
    // Every column: both outputs too, and the preset's error flag.
    const Result all = run(args + QStringList{QStringLiteral("--columns"), QStringLiteral("all")});
    const QString every = all.out.split(QLatin1Char('\n')).value(3);
    EXPECT_EQ(every.section(QStringLiteral("  analog"), 1).simplified().split(' '),
              (QStringList{"-", "-", "14.0", "-", "-", "80.0", "-", "-", "-", "-", "yes"}));

    const Result csv = run(args + QStringList{QStringLiteral("--csv")});
    EXPECT_TRUE(csv.out.endsWith(
        QStringLiteral("Bändchen ohne Empfindlichkeit,analog,,,14,,,80,,,,,true\r\n")))
        << csv.out.toStdString();

    const Result json = run(args + QStringList{QStringLiteral("--json")});
    const QJsonObject columns =
        QJsonDocument::fromJson(json.out.toUtf8()).array()[2][QStringLiteral("columns")].toObject();
    for (const char *key : {"sens_dbu", "sens_dbfs", "mic_out_dbu", "amp_out_dbu", "max_spl"})
        EXPECT_TRUE(columns[QLatin1String(key)].isNull()) << key;
    EXPECT_EQ(columns[QStringLiteral("snr_db")].toDouble(), 80);
}

TEST(CommandLineComparison, ASingleBudgetAsCsvAndItsMatchingBlock) {
    const QStringList digital = {QStringLiteral("budget"),       QStringLiteral("--digital"),
                                 QStringLiteral("--sens-dbfs"),  QStringLiteral("-26"),
                                 QStringLiteral("--max-spl"),    QStringLiteral("120"),
                                 QStringLiteral("--source-spl"), QStringLiteral("94"),
                                 QStringLiteral("--gain"),       QStringLiteral("30")};
    const Result csv = run(digital + QStringList{QStringLiteral("--csv")});
    ASSERT_EQ(csv.status, 0) << csv.err.toStdString();
    // No chain input: no matching column, and no noise, dynamic range or SNR
    // made from the start-up's noise.
    EXPECT_EQ(csv.out, QStringLiteral("kind,sens_dbu,sens_dbfs,noise_dbspl,max_spl,dynamic_db,"
                                      "snr_db,mic_out_dbu,mic_out_dbfs,amp_out_dbu,amp_out_dbfs"
                                      "\r\n"
                                      "digital,,-26,,120,,,,-26,,4\r\n"));

    const Result text = run(digital);
    ASSERT_EQ(text.status, 0) << text.err.toStdString();
    const QString block = text.out.section(QStringLiteral("\nMatching\n"), 1);
    ASSERT_FALSE(block.isEmpty()) << text.out.toStdString();
    EXPECT_TRUE(block.contains(QRegularExpression(QStringLiteral("\n  Gain margin +-\n"))))
        << block.toStdString();
    EXPECT_TRUE(block.contains(QRegularExpression(QStringLiteral("  Gain needed +8.0 dB\n"))));
    EXPECT_TRUE(block.contains(
        QRegularExpression(QStringLiteral("  Digital gain clips at +90.0 dB SPL\n"))));
    // No chain input, but 30 dB of digital gain clip below the 94 dB SPL
    // source: the negative headroom shown is said as a problem.
    EXPECT_TRUE(block.endsWith(QStringLiteral("the digital gain clips at 90.0 dB SPL, 4.0 dB below "
                                              "the source\n")))
        << block.toStdString();

    // Analog, without a converter: the target is +4 dBu, 39.8 dB above -35.8
    // dBu, 19.8 dB more than the preamp has; its -10 dBu input overloads at
    // 119.8 dBSPL, above the 94 dBSPL source.
    const Result analog = run(QString::fromLatin1("budget --sens-dbv -38 --noise-dbspl 14 "
                                                  "--max-spl 132 --source-spl 94 "
                                                  "--preamp-max-gain 20 --preamp-max-input -10")
                                  .split(QLatin1Char(' ')));
    const QString words = analog.out.section(QStringLiteral("\nMatching\n"), 1);
    EXPECT_TRUE(words.contains(QRegularExpression(QStringLiteral("  Target +4.0 dBu\n"))));
    EXPECT_TRUE(words.contains(QRegularExpression(QStringLiteral("  Gain margin +-19.8 dB\n"))));
    EXPECT_TRUE(words.contains(
        QRegularExpression(QStringLiteral("  Preamp overloads at +119.8 dB SPL\n"))));
    EXPECT_TRUE(words.endsWith(QStringLiteral("  Problems  none found\n"
                                              "  Notes     the preamp's 20 dB leave the target "
                                              "19.8 dB short\n")) ||
                words.contains(QRegularExpression(QStringLiteral(
                    "  Notes +the preamp's 20 dB leave the target 19.8 dB short; not checked, "
                    "as not given: the preamp's maximum output, the converter\n$"))))
        << words.toStdString();
}

namespace {

QStringList words(const char *line) {
    return QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// The level options are applied in one order whatever their order given: a
// noise in dBSPL before the sensitivity no longer keeps the start-up's dBu.
TEST(CommandLineMatching, TheOptionsOrderChangesNothing) {
    const char *const orders[] = {
        "--analog --sens-dbv -30 --noise-dbspl 14 --max-spl 130 --source-spl 94 --gain 20",
        "--gain 20 --source-spl 94 --max-spl 130 --noise-dbspl 14 --sens-dbv -30 --analog",
        "--noise-dbspl 14 --sens-dbv -30 --gain 20 --analog --source-spl 94 --max-spl 130",
        "--source-spl 94 --noise-dbspl 14 --analog --max-spl 130 --gain 20 --sens-dbv -30",
        "--max-spl 130 --gain 20 --sens-dbv -30 --source-spl 94 --analog --noise-dbspl 14",
    };
    const QStringList chain = words("--preamp-ein -128 --converter-ref 18 "
                                    "--converter-dynamic-range 114 --preamp-max-gain 60");
    for (const char *format : {"", "--csv", "--json"}) {
        QString first;
        for (const char *order : orders) {
            const Result r = run(words("budget") + words(order) + chain + words(format));
            ASSERT_EQ(r.status, 0) << r.err.toStdString();
            if (first.isEmpty())
                first = r.out;
            EXPECT_EQ(r.out, first) << order << ' ' << format;
        }
    }
    // The chain cannot be quieter than its microphone: SNR 80, chain SNR below.
    const Result csv = run(words("budget --noise-dbspl 14 --sens-dbv -30 --source-spl 94 "
                                 "--preamp-ein -128 --csv"));
    const QStringList lines = csv.out.split(QStringLiteral("\r\n"));
    const QStringList keys = lines[0].split(','), cells = lines[1].split(',');
    EXPECT_EQ(cells[keys.indexOf("snr_db")], "80");
    EXPECT_LE(cells[keys.indexOf("chain_snr_db")].toDouble(), 80);
}

TEST(CommandLineMatching, TheGainUsedAndWhereItCameFrom) {
    struct Case {
        const char *args;
        const char *from;
        double gain;
        const char *text;
    };
    // -38 dBV is -35.8 dBu: at 106 dBSPL -23.8 dBu, 23.8 dB under the
    // 0 dBu that reads -18 dBFS on a +18 dBu converter.
    const Case cases[] = {
        {"--source-spl 106 --preamp-max-gain 60", "needed", 23.8, "at the gain needed, 23.8 dB"},
        {"--source-spl 106 --gain 30", "given", 30, "as given, 30 dB"},
        {"--source-spl 70 --preamp-max-gain 55", "preamp_max", 55,
         "at the preamp's maximum, 55 dB: 4.8 dB short of the target"},
        {"--source-spl 130.6 --preamp-max-gain 60", "preamp_min", 0,
         "at the preamp's minimum, 0 dB: 0.8 dB too hot for the target"},
    };
    const QStringList mic = words("budget --sens-dbv -38 --converter-ref 18");
    for (const Case &c : cases) {
        const Result json = run(mic + words(c.args) + words("--json"));
        ASSERT_EQ(json.status, 0) << json.err.toStdString();
        const QJsonObject m =
            QJsonDocument::fromJson(json.out.toUtf8())[QStringLiteral("matching")].toObject();
        EXPECT_EQ(m[QStringLiteral("gain_used_from")].toString(), c.from) << c.args;
        EXPECT_EQ(m[QStringLiteral("gain_used_db")].toDouble(), c.gain) << c.args;
        const Result text = run(mic + words(c.args));
        EXPECT_TRUE(text.out.contains(QRegularExpression(
            QStringLiteral("\n  Gain used +%1\n").arg(QRegularExpression::escape(c.text)))))
            << text.out.toStdString();
    }
    // Without a source level nothing says what gain is needed, and the
    // start-up's gain is nobody's.
    const Result bare = run(mic + words("--json"));
    const QJsonObject m =
        QJsonDocument::fromJson(bare.out.toUtf8())[QStringLiteral("matching")].toObject();
    EXPECT_TRUE(m[QStringLiteral("gain_used_db")].isNull());
    EXPECT_TRUE(m[QStringLiteral("converter_clip_spl")].isNull());
}

TEST(CommandLineMatching, ProblemsAndNotesInTheReport) {
    struct Case {
        const char *args;
        const char *problems;
    };
    const Case cases[] = {
        {"--sens-dbv -38 --max-spl 132 --source-spl 94", "nothing to check"},
        {"--digital --sens-dbfs -26 --max-spl 120", "nothing to check"},
        {"--sens-dbv -38 --max-spl 132 --source-spl 94 --converter-ref 18", "none found"},
        // 24 dB of gain put 124 dB SPL at +12.2 dBu, over a +12 dBu converter.
        {"--sens-dbv -38 --max-spl 140 --source-spl 124 --gain 24 --converter-ref 12",
         "the converter clips at 117.8 dB SPL, 6.2 dB below the source"},
        {"--sens-dbv -38 --max-spl 120 --source-spl 124 --converter-ref 24",
         "the microphone reaches its maximum SPL (a distortion limit) at 120.0 dB SPL, 4.0 dB "
         "below the source"},
        {"--sens-dbv -38 --source-spl 94 --preamp-max-gain 60 --converter-ref 18 --target -70",
         "none found"},
    };
    for (const Case &c : cases) {
        const Result r = run(words("budget") + words(c.args));
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QRegularExpression(
            QStringLiteral("\n  Problems +%1\n").arg(QRegularExpression::escape(c.problems)))))
            << c.args << '\n'
            << r.out.toStdString();
    }
    // Only the target asks for a pad: nothing clips, and the note says so.
    const Result pad = run(words("budget --sens-dbv -38 --source-spl 130.6 --converter-ref 18"));
    EXPECT_TRUE(pad.out.contains(QRegularExpression(
        "\n  Notes +0.8 dB of pad would bring the source to -18 dBFS; nothing clips; ")))
        << pad.out.toStdString();
    // A gain beyond the preamp's range is a problem; the default minimum is no bound.
    const Result high = run(words("budget --gain 80 --preamp-max-gain 60 --sens-mv 10"));
    EXPECT_TRUE(high.out.contains(QRegularExpression(QStringLiteral(
        "\n  Problems +the gain, 80.0 dB, is above the preamp's 60.0 dB maximum\n"))))
        << high.out.toStdString();
    const Result low = run(words("budget --gain -10 --preamp-max-gain 60 --sens-mv 10"));
    EXPECT_TRUE(low.out.contains(QRegularExpression(QStringLiteral("\n  Problems +none found\n"))))
        << low.out.toStdString();
    // JSON's problems and notes carry a full stop in every locale; the text the locale's.
    const QStringList bounded = words("budget --gain 80 --preamp-max-gain 60 --sens-mv 10");
    const Result de = run(bounded + words("--json"), "de_DE.UTF-8");
    EXPECT_EQ(QJsonDocument::fromJson(
                  de.out.toUtf8())[QStringLiteral("matching")][QStringLiteral("problems")][0]
                  .toString(),
              QStringLiteral("the gain, 80.0 dB, is above the preamp's 60.0 dB maximum"));
    EXPECT_TRUE(run(bounded, "de_DE.UTF-8").out.contains(QStringLiteral("the gain, 80,0 dB")));
}

TEST(CommandLineMatching, ChainInputsThatCannotBeAreUsageErrors) {
    struct Case {
        const char *args;
        const char *says;
    };
    const Case cases[] = {
        {"--preamp-ein 128", "a sheet's \"128 dB\" is -128"},
        {"--preamp-ein -131 --preamp-ein-weighting flat",
         "less than 0.01 dB above the thermal noise of its 150 ohm source resistor, -130.974 dBu "
         "flat"},
        // The thermal floor itself, to the sheet's two decimals.
        {"--preamp-ein -130.97 --preamp-ein-weighting flat", "-130.974 dBu flat"},
        {"--preamp-ein -133.1", "-133.022 dBu A-weighted"},
        {"--preamp-ein -127 --preamp-ein-weighting c", "is neither 'a' nor 'flat'"},
        {"--preamp-min-gain 20 --preamp-max-gain 10", "is above the maximum gain"},
        {"--converter-ref 18 --target 3", "above full scale"},
        {"--digital --sens-dbfs -26 --preamp-ein -128", "do not apply to a digital microphone"},
        {"--digital --converter-ref 18", "do not apply to a digital microphone"},
        {"--digital --converter-dynamic-range 100", "do not apply to a digital microphone"},
        {"--digital --mic-impedance 200", "do not apply to a digital microphone"},
        {"--digital --preamp-ein-weighting flat", "do not apply to a digital microphone"},
        {"--digital --target 1", "above full scale"},
    };
    for (const Case &c : cases) {
        const Result r = run(words("budget") + words(c.args));
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
    }
    // Just above its source's noise: taken, with a warning.
    const Result close =
        run(words("budget --noise-dbu -120 --preamp-ein -130.9 --preamp-ein-weighting flat"));
    EXPECT_EQ(close.status, 0);
    EXPECT_TRUE(close.err.contains("warning: the EIN, -130.9 dBu, is within 1 dB"))
        << close.err.toStdString();
    EXPECT_TRUE(close.out.contains(QRegularExpression("\n  Noise added +0.0 dB\n")))
        << close.out.toStdString();
}

TEST_F(MixedFile, SortingByAColumnNotShownSaysWhy) {
    const Result r =
        run(QStringList{QStringLiteral("budget"), QStringLiteral("--preset-file"), path,
                        QStringLiteral("--sort"), QStringLiteral("preamp_noise_dbu")});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(
        r.err.contains("the column 'preamp_noise_dbu' is not shown: it needs '--preamp-ein'"))
        << r.err.toStdString();
    const Result none =
        run(QStringList{QStringLiteral("budget"), QStringLiteral("--preset-file"), path,
                        QStringLiteral("--sort"), QStringLiteral("chain_snr_db")});
    EXPECT_EQ(none.status, 2);
    EXPECT_TRUE(none.err.contains("the column 'chain_snr_db' is not shown: it needs an option of "
                                  "the preamp, the converter or the target"))
        << none.err.toStdString();
    // A converter's reference alone gives the chain SNR from the microphone's noise.
    const Result ref = run(QStringList{QStringLiteral("budget"), QStringLiteral("--preset-file"),
                                       path, QStringLiteral("--converter-ref"),
                                       QStringLiteral("18"), QStringLiteral("--sort"),
                                       QStringLiteral("chain_snr_db"), QStringLiteral("--csv")});
    EXPECT_EQ(ref.status, 0) << ref.err.toStdString();
}

// Whatever chain input is given alone, each figure the text and JSON show
// has its column in the CSV.
TEST(CommandLineComparison, EveryFigureShownHasItsCsvColumn) {
    const QStringList mic =
        QString::fromLatin1("budget --sens-dbv -38 --noise-dbspl 14 --max-spl 132 --source-spl 94")
            .split(QLatin1Char(' '));
    const char *chains[] = {
        "--converter-ref 18",    "--target -20",
        "--preamp-max-gain 60",  "--preamp-ein -128",
        "--preamp-max-input 10", "--converter-ref 18 --converter-dynamic-range 114",
        "--preamp-min-gain 10"};
    for (const char *chain : chains) {
        const QStringList args = mic + QString::fromLatin1(chain).split(QLatin1Char(' '));
        const Result json = run(args + QStringList{QStringLiteral("--json")});
        const Result csv = run(args + QStringList{QStringLiteral("--csv")});
        ASSERT_EQ(json.status, 0) << chain << ": " << json.err.toStdString();
        ASSERT_EQ(csv.status, 0) << chain << ": " << csv.err.toStdString();
        const QStringList header =
            csv.out.section(QStringLiteral("\r\n"), 0, 0).split(QLatin1Char(','));
        const QJsonObject matching = QJsonDocument::fromJson(json.out.toUtf8())
                                         .object()[QStringLiteral("matching")]
                                         .toObject();
        ASSERT_FALSE(matching.isEmpty()) << chain;
        // Two figures stand in the microphone's own columns.
        for (const QString &key : matching.keys()) {
            const bool shown =
                !matching[key].isNull() && !matching[key].isBool() && !matching[key].isArray();
            if (shown && key != QLatin1String("mic_max_spl") &&
                key != QLatin1String("dynamic_range_db")) {
                EXPECT_TRUE(header.contains(key)) << chain << ": " << key.toStdString();
            }
        }
        EXPECT_TRUE(header.contains(QStringLiteral("chain_snr_db"))) << chain;
    }
}

// The library against a real chain, by the range left between the noise floor
// and the first clip: the better first, the microphones without one last.
TEST(CommandLineMatching, TheLibraryByUsableRange) {
    const QStringList args =
        words("budget --library --source-spl 110 --preamp-ein -128.5 --preamp-max-gain 60 "
              "--converter-ref 18 --converter-dynamic-range 114 --sort usable_range_db --csv");
    const Result r = run(args);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const qsizetype column = lines[0].split(',').indexOf("usable_range_db");
    ASSERT_GE(column, 0);
    EXPECT_GT(lines.size(), 10);
    double last = 1e9;
    bool empty = false;
    // Read with JSON, which has no quoting to mind.
    const Result json = run(args.mid(0, args.size() - 1) + words("--json"));
    for (const QJsonValue &row : QJsonDocument::fromJson(json.out.toUtf8()).array()) {
        const QJsonValue v = row[QStringLiteral("matching")][QStringLiteral("usable_range_db")];
        if (v.isNull()) {
            empty = true;
            continue;
        }
        EXPECT_FALSE(empty) << "a row with a figure after one without";
        EXPECT_LE(v.toDouble(), last);
        last = v.toDouble();
        // Every microphone at its own gain, none short: the chain clips
        // above the 110 dB SPL source or says where.
        EXPECT_FALSE(row[QStringLiteral("matching")][QStringLiteral("gain_used_db")].isNull());
    }
    EXPECT_LT(last, 1e9);
}

// Five ways a new user meets the gain staging, each figure worked by hand.
// Every noise figure derives from the one self-noise as it was given, through
// a sensitivity that was given, at the one gain the report shows.
TEST(GainStaging, WorkedExamplesAgreeFigureByFigure) {
    const QStringList chain =
        QString::fromLatin1("--preamp-ein -128 --preamp-max-gain 60 --converter-ref 18 "
                            "--converter-dynamic-range 114 --target -18")
            .split(QLatin1Char(' '));
    using Figures = std::vector<std::pair<const char *, double>>;
    struct Case {
        const char *what;
        QStringList args;
        Figures matching; // keys of the `matching` object
        Figures columns;  // keys of the `columns` object
    };
    const QString base = QStringLiteral("--digital --sens-dbfs -26 --noise-dbfs -90 --max-spl 120");
    const Case cases[] = {
        // out -26 + 110 - 94 = -10 dBFS, -8 dB to -18; full scale 94 + 26 =
        // 120 comes before the digital gain's 128; noise -90 + 26 + 94 = 30.
        {"the help's digital example with a source",
         base.split(QLatin1Char(' ')) + QStringList{"--source-spl", "110"},
         {{"gain_used_db", -8},
          {"clip_spl", 120},
          {"noise_floor_spl", 30},
          {"chain_snr_db", 80},
          {"usable_range_db", 90},
          {"dynamic_range_db", 90}},
         {{"noise_dbspl", 30}, {"snr_db", 64}, {"dynamic_db", 90}}},
        // out -20 dBFS, +2 dB; the digital gain clips at 120 - 2 = 118.
        {"the same, 10 dB quieter, with a target",
         base.split(QLatin1Char(' ')) + QStringList{"--source-spl", "100", "--target", "-18"},
         {{"gain_used_db", 2}, {"clip_spl", 118}, {"chain_snr_db", 70}, {"usable_range_db", 88}},
         {{"amp_out_dbfs", -18}}},
        // -38 dBV = -35.8 dBu, noise 14 dB SPL, out -29.8 dBu, gain 29.8; the
        // preamp's own -129.64 and the converter's 18 - 114 - 29.8 power-sum
        // with -115.8 to -115.23 dBu: floor 14.6, clip 18 - 29.8 + 35.8 + 94.
        {"an analog condenser through the chain",
         QString::fromLatin1("--sens-dbv -38 --noise-dbu -115.8 --max-spl 132 --source-spl 100")
                 .split(QLatin1Char(' ')) +
             chain,
         {{"gain_used_db", 29.8},
          {"clip_spl", 118},
          {"dynamic_range_db", 118},
          {"noise_floor_spl", 14.6},
          {"chain_snr_db", 85.4},
          {"usable_range_db", 103.4}},
         {{"noise_dbspl", 14}, {"snr_db", 80}, {"dynamic_db", 118}, {"amp_out_dbu", 0}}},
        // The noise typed in dBFS wins over the preset's: -80 + 26 + 94 = 40;
        // the digital gain of 2 dB clips at 118.
        {"a digital preset with its noise typed",
         {"--library", "--preset", "InvenSense ICS-43434", "--noise-dbfs", "-80", "--source-spl",
          "100", "--target", "-18"},
         {{"noise_floor_spl", 40}, {"usable_range_db", 78}, {"dynamic_range_db", 80}},
         {{"noise_dbspl", 40}, {"snr_db", 54}}},
        // The preset gives 12 dB SPL, so the noise follows the sensitivity
        // typed: -37.8 + 12 - 94 = -119.8 dBu; gain 31.8, converter noise
        // -127.8, input noise -118.79: floor 13.0, clip 118.
        {"a preset's noise in dB SPL with a sensitivity typed",
         QStringList{"--library", "--preset", "Audio-Technica AT4040", "--sens-dbv", "-40",
                     "--source-spl", "100"} +
             chain,
         {{"mic_noise_dbu", -119.8},
          {"noise_floor_spl", 13},
          {"chain_snr_db", 87},
          {"usable_range_db", 105}},
         {{"noise_dbspl", 12}, {"dynamic_db", 133}}},
        // A dynamic microphone without a noise figure: the thermal noise of
        // the EIN's own 200 ohm source, -129.72 flat, -131.77 A. With the
        // preamp's own, that is the flat EIN of -128 (-130.05 A) itself; the
        // converter adds 18 - 114 - 43.3: -129.56 dBu. 1.5 mV is -54.26 dBu:
        // floor 18.7, the converter clips at 18 - 43.3 + 54.26 + 94 = 123.0.
        {"a dynamic preset without a noise figure",
         QStringList{"--library", "--preset", "SOYUZ V1", "--source-spl", "105"} + chain +
             QStringList{"--preamp-ein-weighting", "flat", "--preamp-ein-source", "200"},
         {{"mic_noise_dbu", -131.8},
          {"gain_used_db", 43.3},
          {"clip_spl", 123},
          {"noise_floor_spl", 18.7},
          {"chain_snr_db", 86.3},
          {"usable_range_db", 104.3}},
         {{"noise_dbspl", 16.5}}},
    };
    for (const Case &c : cases) {
        const Result r =
            run(QStringList{QStringLiteral("budget"), QStringLiteral("--json")} + c.args);
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err.toStdString();
        const QJsonObject report = QJsonDocument::fromJson(r.out.toUtf8()).object();
        for (const auto &[part, figures] :
             {std::pair{"matching", &c.matching}, std::pair{"columns", &c.columns}}) {
            const QJsonObject o = report[QLatin1String(part)].toObject();
            for (const auto &[key, want] : *figures)
                EXPECT_NEAR(o[QLatin1String(key)].toDouble(1e9), want, 1e-9)
                    << c.what << ": " << part << "." << key;
        }
        // The fields and the status line run at the gain the figures use.
        const double gain =
            report[QStringLiteral("matching")][QStringLiteral("gain_used_db")].toDouble();
        if (report[QStringLiteral("matching")][QStringLiteral("checked")].toBool()) {
            EXPECT_NEAR(
                report[QStringLiteral("fields")][QStringLiteral("gain")][QStringLiteral("value")]
                    .toDouble(),
                gain, 1e-9)
                << c.what;
        }
    }
}

// The library through a chain at a source loud enough for some to clip,
// sorted by a matching figure both ways: clean rows, then rows that clip, then
// rows without a value; no microphone gets a noise its sheet does not give.
TEST(GainStaging, LibraryRanksCleanRowsFirstAndInventsNoNoise) {
    const QStringList args =
        QString::fromLatin1("budget --library --json --source-spl 125 --preamp-ein -128 "
                            "--preamp-max-gain 60 --converter-ref 18 --converter-dynamic-range 114")
            .split(QLatin1Char(' '));
    for (const bool reversed : {false, true}) {
        const Result r = run(args + QStringList{QStringLiteral("--sort"),
                                                reversed ? QStringLiteral("-chain_snr_db")
                                                         : QStringLiteral("chain_snr_db")});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const QJsonArray rows = QJsonDocument::fromJson(r.out.toUtf8()).array();
        ASSERT_GT(rows.size(), 50);
        int lastGroup = 0, lct = -1, withValue = 0;
        double last = 0;
        int counts[3] = {0, 0, 0};
        for (int i = 0; i < rows.size(); ++i) {
            const QJsonObject columns = rows[i][QStringLiteral("columns")].toObject();
            const QJsonObject matching = rows[i][QStringLiteral("matching")].toObject();
            const QJsonValue snr = matching[QStringLiteral("chain_snr_db")];
            const int group = snr.isNull() ? 2 : columns[QStringLiteral("clip")].toBool() ? 1 : 0;
            ++counts[group];
            ASSERT_GE(group, lastGroup) << "row " << i;
            if (group == lastGroup && group < 2 && i > 0) {
                EXPECT_TRUE(reversed ? snr.toDouble() >= last : snr.toDouble() <= last)
                    << "row " << i;
            }
            lastGroup = group;
            last = snr.toDouble();
            withValue += group < 2;
            const QString name =
                rows[i][QStringLiteral("preset")][QStringLiteral("name")].toString();
            if (name == QLatin1String("LEWITT LCT 240 PRO")) {
                lct = i;
                for (const char *key : {"noise_dbspl", "snr_db", "dynamic_db"})
                    EXPECT_TRUE(columns[QLatin1String(key)].isNull()) << key;
                for (const char *key : {"mic_noise_dbu", "noise_floor_spl", "chain_snr_db"})
                    EXPECT_TRUE(matching[QLatin1String(key)].isNull()) << key;
                EXPECT_EQ(matching[QStringLiteral("noise_from")].toString(), "none");
                EXPECT_TRUE(matching[QStringLiteral("notes")].toArray().contains(
                    QStringLiteral("no self-noise figure")));
            }
            // One self-noise: its dBSPL and dBu agree through the sensitivity.
            const QJsonValue spl = columns[QStringLiteral("noise_dbspl")];
            const QJsonValue dbu = matching[QStringLiteral("mic_noise_dbu")];
            const QJsonValue sens = columns[QStringLiteral("sens_dbu")];
            if (!spl.isNull() && !dbu.isNull() && !sens.isNull()) {
                EXPECT_NEAR(spl.toDouble(), 94 + dbu.toDouble() - sens.toDouble(), 0.151)
                    << name.toStdString();
            }
        }
        EXPECT_GE(lct, withValue) << "a microphone without a noise figure ranks among those with";
        EXPECT_GT(counts[0], 0);
        EXPECT_GT(counts[1], 0);
        EXPECT_GT(counts[2], 0);
    }
}
