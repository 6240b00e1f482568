// SPDX-License-Identifier: GPL-3.0-or-later
// What a mistyped option is taken for.
#include "cli/optionsuggest.h"
#include "cli/optiontable.h"

#include <gtest/gtest.h>

using namespace cli;

namespace {

// The options the help lists.
QStringList listedOptions() {
    QStringList names;
    for (const cli::Option &o : cli::options())
        if (o.read && !o.help.isEmpty())
            names << o.name;
    return names;
}

TEST(OptionSuggestions, ByDataSheetWordByWholePartAndBySpelling) {
    const struct {
        const char *typed;
        QStringList expected;
    } cases[] = {
        // A data sheet's word for the quantity wins over a near spelling
        // (noise-dbu and noise-dbv are one letter off).
        {"--noise-dba", {"noise-dbspl"}},
        {"--NOISE_DBA", {"noise-dbspl"}},
        {"--max-level", {"max-spl"}},
        // A whole part of a longer name.
        {"--ein", {"preamp-ein"}},
        {"--max-gain", {"preamp-max-gain"}},
        {"--ref", {"converter-ref"}},
        {"--dbfs", {"sens-dbfs", "noise-dbfs"}},
        {"--max", {"max-spl"}},
        {"--ein-source", {"preamp-ein-source"}},
        // Only "_" or letter case keeps it from being the option.
        {"--preamp_ein", {"preamp-ein"}},
        {"--Preamp-EIN", {"preamp-ein"}},
        // Every part given stands in it, in any order.
        {"--preamp-gain", {"preamp-min-gain", "preamp-max-gain"}},
        {"--gain-max", {"preamp-max-gain"}},
        {"--preamp-ein-weight", {}},
        // Spelling: the nearest, all of them when they tie.
        {"--sens-dvb", {"sens-dbv"}},
        {"--gian", {"gain"}},
        {"--gai", {"gain"}},
        {"--presetfile", {"preset-file"}},
        {"--jsno", {"json"}},
        {"--sens-db", {"sens-dbu", "sens-dbv"}},
        // Too far from anything, or too short to tell.
        {"--verbose", {}},
        {"--x", {}},
        {"--ga", {}},
        {"--in", {}},
        {"--", {}},
    };
    const QStringList listed = listedOptions();
    for (const auto &c : cases) {
        const QStringList got = cli::suggestOptions(QString::fromLatin1(c.typed), listed);
        EXPECT_EQ(got, c.expected) << c.typed << " gave " << got.join(' ').toStdString();
    }
}

TEST(OptionSuggestions, SortColumnsAsOptionsWithEveryColumnHoldingThePartsGiven) {
    const QStringList columns = {"name",
                                 "kind",
                                 "snr_db",
                                 "noise_dbspl",
                                 "chain_snr_db",
                                 "mic_noise_dbu",
                                 "input_noise_dbu",
                                 "preamp_noise_dbu",
                                 "converter_noise_dbu"};
    const struct {
        const char *typed;
        QStringList expected;
    } cases[] = {
        {"snr", {"snr_db", "chain_snr_db"}},
        {"SNR-DB", {"snr_db"}},
        {"chain-snr", {"chain_snr_db"}},
        // The fewest parts besides first, at most three.
        {"noise", {"noise_dbspl", "mic_noise_dbu", "input_noise_dbu"}},
        {"knid", {"kind"}},
        {"xyz", {}},
    };
    for (const auto &c : cases) {
        const QStringList got = cli::suggestColumns(QString::fromLatin1(c.typed), columns);
        EXPECT_EQ(got, c.expected) << c.typed << " gave " << got.join(' ').toStdString();
    }
    EXPECT_EQ(cli::suggestionText({"snr_db", "chain_snr_db"}, ""),
              QStringLiteral("; did you mean 'snr_db' or 'chain_snr_db'?"));
}

TEST(OptionSuggestions, TheTextNamesOneTwoOrThree) {
    EXPECT_EQ(cli::suggestionText({}), QString());
    EXPECT_EQ(cli::suggestionText({"gain"}), QStringLiteral("; did you mean '--gain'?"));
    EXPECT_EQ(cli::suggestionText({"sens-dbu", "sens-dbv"}),
              QStringLiteral("; did you mean '--sens-dbu' or '--sens-dbv'?"));
    EXPECT_EQ(cli::suggestionText({"a", "b", "c"}),
              QStringLiteral("; did you mean '--a', '--b' or '--c'?"));
}

} // namespace
