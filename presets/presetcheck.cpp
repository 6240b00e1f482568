// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/presetcheck.h"

#include "calc/levelmodel.h"
#include "calc/presetderive.h"
#include "presets/micpreset.h"
#include "presets/presetkeys.h"
#include "presets/profilenumbers.h"
#include "presets/profilesyntax.h"

#include <QRegularExpression>

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

namespace presets {

namespace {

using profile::ProfileLine;
using Kind = ProfileLine::Kind;

std::string cat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (const std::string_view p : parts)
        out += p;
    return out;
}

bool isWholeDigits(std::string_view t) {
    if (!t.empty() && (t.front() == '+' || t.front() == '-'))
        t.remove_prefix(1);
    return !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos;
}

bool isFraction(std::string_view t) {
    double ignored = 0;
    return t.find_first_of(".,") != std::string_view::npos &&
           (profile::parseDecimalNumber(t, ".", ignored) ||
            profile::parseDecimalNumber(t, ",", ignored));
}

// Why a whole-number key does not read `text`.
std::string wholeProblem(const PresetKey &k, std::string_view text) {
    if (k.type == PresetKeyType::Boolean)
        return cat({k.name, " takes ", k.unit, ", so it reads as ", k.unread});
    if (isWholeDigits(text))
        return cat({k.name, " is beyond the range of a whole number, so it reads as ", k.unread});
    if (!isFraction(text))
        return cat({k.name, " takes ", k.unit, ", so it reads as ", k.unread});
    std::string how = cat({k.name, " takes ", k.unit, ", not a fraction, so it reads as ", k.unread,
                           ": round it to ", k.whole});
    if (!k.inVolts.empty())
        how += cat({" or give ", k.inVolts, " in volts"});
    return how;
}

const std::string kMaxValueText = std::to_string(ProfileFile::kMaxValueChars);

// The problem with the value a load reads for `k`, or nothing.
std::string valueProblem(const PresetKey &k, std::string_view raw, std::string_view separator) {
    const std::string_view text = profile::valueText(raw, ProfileFile::kMaxValueChars);
    if (k.type == PresetKeyType::Text) {
        const std::string_view whole = profile::valueText(raw, std::string_view::npos);
        if (profile::codePoints(whole, ProfileFile::kMaxValueChars) > ProfileFile::kMaxValueChars)
            return cat({k.name, " is longer than ", kMaxValueText,
                        " characters, so it is cut to the first ", kMaxValueText});
        return {};
    }
    if (text.empty())
        return cat({k.name, " is empty, so it reads as ", k.unread});
    if (k.type == PresetKeyType::Decimal) {
        double ignored = 0;
        if (profile::parsePresetDecimal(text, separator, ignored))
            return {};
        return cat(
            {k.name, " takes ", k.unit, " as a number such as 0.0126, so it reads as ", k.unread});
    }
    int32_t v = 0;
    if (!profile::parseWholeNumber(text, v))
        return wholeProblem(k, text);
    if (k.type == PresetKeyType::Band && (v < 0 || v > 0xFFFF))
        return cat({k.name, " is beyond 0 to 65535 Hz, so it reads as ",
                    std::to_string(profile::lowWord(v))});
    return {};
}

// Keys that give one quantity, in the order a load tries them: the first one
// present wins and hides the rest. Digital presets take other keys; the
// noise rows follow the load's own order (calc/presetderive.cpp).
struct Chain {
    bool digital;
    std::string_view quantity;
    std::array<std::string_view, 5> keys;
};
constexpr Chain kChains[] = {
    {false, "sensitivity", {"Sens_V", "Sens_dBu", "Sens_dBV"}},
    {false, "noise", {"Noise_dBu", "Noise_dBV", "Noise_V", "Noise_dBSPL", "SNR_dB"}},
    {true, "noise", {"Noise_dBFS", "Noise_dBSPL"}},
};

// Keys one kind of microphone never reads: a load of the other kind passes
// over them whatever they hold.
struct KindOnly {
    std::string_view key;
    bool digital;              // read only by a digital load
    std::string_view quantity; // what the other kind takes it from
};
constexpr KindOnly kKindOnly[] = {
    {"Sens_V", false, "sensitivity"},   {"Sens_dBu", false, "sensitivity"},
    {"Sens_dBV", false, "sensitivity"}, {"Noise_V", false, "noise"},
    {"Noise_dBu", false, "noise"},      {"Noise_dBV", false, "noise"},
    {"SNR_dB", false, "noise"},         {"Sens_dBFS", true, "sensitivity"},
    {"Noise_dBFS", true, "noise"},
};

// Whether a load of `section` takes a value from `key`: one that reads, and
// is not the default that stands for "not given".
bool givesValue(const ProfileFile &file, std::string_view section, const PresetKey &key,
                std::string_view separator) {
    if (key.type == PresetKeyType::Decimal)
        return file.readFloat(section, key.name, 0.0, separator) > 0;
    // Levels in dBu, dBV and dBFS may be 0 or below; "not given" is kMissingLevel.
    const bool level = key.name != "SNR_dB" && key.name != "Noise_dBSPL";
    const auto missing = static_cast<int32_t>(level ? calc::kMissingLevel : 0);
    return file.readInteger(section, key.name, missing) > missing;
}

// The value a load gives `key`'s field, once the preset is applied.
double loaded(const calc::TMicParams &m, std::string_view key) {
    const std::pair<std::string_view, double> fields[] = {
        {"Sens_V", m.MicSens_V},         {"Sens_dBu", m.MicSens_dBu},
        {"Sens_dBV", m.MicSens_dBV},     {"Noise_V", m.MicNoise_V},
        {"Noise_dBu", m.MicNoise_dBu},   {"Noise_dBV", m.MicNoise_dBV},
        {"Noise_dBFS", m.MicNoise_dBFS}, {"Noise_dBSPL", m.MicNoise_dBSPL},
        {"SNR_dB", m.MicSNR_dB},
    };
    for (const auto &[name, value] : fields)
        if (name == key)
            return value;
    return 0;
}

// Whether the value the file gives `key` is the one the load derives anyway,
// to within the whole dB the file's levels are written in.
bool agrees(const ProfileFile &file, std::string_view section, const PresetKey &key,
            std::string_view separator, const calc::TMicParams &m) {
    const double derived = loaded(m, key.name);
    if (key.type == PresetKeyType::Decimal) {
        const double given = file.readFloat(section, key.name, 0.0, separator);
        return given > 0 && derived > 0 && std::abs(20 * std::log10(given / derived)) < 0.5;
    }
    return std::abs(file.readInteger(section, key.name, 0) - derived) < 0.5;
}

// Walks a file once and reports each finding with the section whose load it
// touches (the first section of its name), so that counting needs no second walk.
class Checker {
public:
    using Sink = std::function<void(const PresetFinding &, std::size_t target)>;
    Checker(const ProfileFile &file, std::string_view separator, Sink sink)
        : m_file(file), m_separator(separator), m_sink(std::move(sink)) {}

    void run() {
        profile::ProfileLines lines(m_file.text());
        ProfileLine line;
        while (lines.next(line)) {
            if (line.kind == Kind::Section)
                section(line);
            else if (line.kind == Kind::Entry)
                entry(line);
        }
        if (m_file.truncated()) {
            ProfileLine cut;
            cut.number = lines.nextNumber();
            // A load loses something only when the cut took a line of its section.
            const std::size_t loses = m_file.cutDropsLine() && m_read ? m_target : kNone;
            const PresetFinding f{m_name,
                                  cut.number,
                                  {},
                                  {},
                                  "the file goes on past " +
                                      std::to_string(ProfileFile::kMaxFileMiB) +
                                      " MiB; nothing from this line on is read"};
            m_sink(f, loses);
        }
    }

private:
    static constexpr std::size_t kNone = ProfileFile::npos;
    static constexpr const char *kNeither =
        "neither a section nor key=value, so the line is ignored";

    void report(const ProfileLine &line, std::string_view key, std::string_view value,
                std::string message) {
        const PresetFinding f{m_name, line.number, key, value, std::move(message)};
        m_sink(f, m_target);
    }

    void section(const ProfileLine &line) {
        const std::size_t index = m_sectionLines.size();
        m_sectionLines.push_back(static_cast<uint32_t>(line.number));
        m_name = line.name;
        m_target = m_file.sectionIndex(line.name);
        m_read = !line.name.empty() && m_target == index;
        m_keyLines.fill(0);
        m_hiddenKnown = false;
        if (line.name.empty())
            report(line, {}, {}, "a section without a name is not listed, so nothing in it loads");
        else if (m_target != index)
            report(line, {}, {},
                   cat({"a section of this name stands already on line ",
                        std::to_string(m_sectionLines[m_target]), "; only the first loads"}));
        if (!line.closed)
            report(line, {}, {},
                   "no ']' closes the section name, so it runs to the end of the line");
        else if (!line.rest.empty())
            report(line, {}, line.rest, "the text after ']' is ignored");
    }

    void entry(const ProfileLine &line) {
        if (m_sectionLines.empty()) {
            if (line.hasEquals)
                report(line, line.name, line.value,
                       cat({"'", line.name,
                            "' stands before the first section, so no preset reads it"}));
            else
                report(line, {}, line.text, kNeither);
            return;
        }
        if (!m_read)
            return; // a section that never loads: its one finding said so
        const PresetKey *key = findPresetKey(line.name);
        if (!line.hasEquals && !key)
            return report(line, {}, line.text, kNeither);
        if (line.name.empty())
            return report(line, {}, line.value, "no key before '=', so the line is ignored");
        if (!key)
            return unknownKey(line);
        std::size_t &first = m_keyLines[indexOf(*key)];
        if (first != 0)
            return report(line, line.name, line.value,
                          cat({key->name, " stands already on line ", std::to_string(first),
                               " of this section; only the first counts"}));
        first = line.number;
        if (!line.hasEquals)
            return report(line, line.name, {},
                          cat({"no '=' after ", key->name, ", so it reads as ",
                               key->type == PresetKeyType::Text ? "empty text" : key->unread}));
        std::string problem = valueProblem(*key, line.value, m_separator);
        if (!problem.empty())
            return report(line, line.name, line.value, std::move(problem));
        // Worked out once per section, and only for one that gives a value
        // at all: most sections of a large file hold none.
        if (!m_hiddenKnown) {
            findHidden(m_name);
            m_hiddenKnown = true;
        }
        if (const Hidden *by = m_hiddenBy[indexOf(*key)])
            return report(line, line.name, line.value,
                          cat({key->name, " is ignored: ", by->winner, " wins over it for the ",
                               by->quantity}));
        std::string unused = unusedProblem(*key, line.value);
        if (!unused.empty())
            report(line, line.name, line.value, std::move(unused));
    }

    // A value that reads but that a load of this section does not use.
    std::string unusedProblem(const PresetKey &key, std::string_view raw) const {
        if (key.name == "Digital") {
            int32_t v = 0;
            profile::parseWholeNumber(profile::valueText(raw, ProfileFile::kMaxValueChars), v);
            if (v != 0 && v != 1)
                return cat(
                    {"Digital takes 1 or 0, so ", std::to_string(v), " reads as 1 (digital)"});
            return {};
        }
        if (key.name == "Dynamic_dB")
            return "Dynamic_dB is never used: a load works the dynamic range out from the noise";
        for (const KindOnly &only : kKindOnly) {
            if (only.key != key.name || only.digital == m_digital ||
                !givesValue(m_file, m_name, key, m_separator))
                continue;
            if (!m_digital)
                return cat({key.name, " is ignored: the preset is analog (no Digital=1), and an "
                                      "analog load takes no dBFS level"});
            // A digital preset's SNR agrees with its dBFS levels, or is lost.
            if (key.name == "SNR_dB" && agrees(m_file, m_name, key, m_separator, m_loaded))
                return {};
            const bool sens = only.quantity == "sensitivity";
            const bool lost = sens ? !(m_loaded.MicSens_dBFS > calc::kMissingLevel)
                                   : !(m_loaded.MicNoise_dBSPL > 0);
            return cat({key.name, " is ignored: a digital preset takes its ", only.quantity,
                        sens ? " from Sens_dBFS" : " from Noise_dBFS or Noise_dBSPL",
                        lost ? cat({", so it loads with no ", only.quantity}) : ""});
        }
        return {};
    }

    static std::size_t indexOf(const PresetKey &key) {
        return static_cast<std::size_t>(&key - presetKeys().data());
    }

    // Which keys of `section` a load passes over for one that comes first,
    // where they say other than what the load derives.
    void findHidden(std::string_view section) {
        m_hiddenBy.fill(nullptr);
        calc::TMicParams preset;
        calc::TMicParams &m = m_loaded;
        m = calc::TMicParams{};
        ReadMicPreset(m_file, section, m_separator, preset);
        calc::ApplyMicPreset(preset, m);
        const bool digital = preset.MicDigital;
        m_digital = digital;
        std::size_t at = 0;
        for (const Chain &chain : kChains) {
            if (chain.digital != digital)
                continue;
            std::string_view winner;
            for (const std::string_view name : chain.keys) {
                const PresetKey *key = name.empty() ? nullptr : findPresetKey(name);
                if (!key || !givesValue(m_file, section, *key, m_separator))
                    continue;
                if (winner.empty()) {
                    winner = key->name;
                } else if (!agrees(m_file, section, *key, m_separator, m)) {
                    m_hidden[at] = Hidden{winner, chain.quantity};
                    m_hiddenBy[indexOf(*key)] = &m_hidden[at++];
                }
            }
        }
    }

    void unknownKey(const ProfileLine &line) {
        const PresetKey *near = nearestPresetKey(line.name);
        report(line, line.name, line.value,
               near ? cat({"'", line.name, "' is not a key; ", near->name, " takes ", near->unit})
                    : cat({"'", line.name, "' is not a key, so it is ignored"}));
    }

    const ProfileFile &m_file;
    std::string_view m_separator;
    Sink m_sink;
    std::vector<uint32_t> m_sectionLines; // the line of every section line so far
    std::string_view m_name;              // the current section's
    std::size_t m_target = kNone;         // the section a load of m_name reads
    bool m_read = false;                  // a load reads the current section's lines
    std::array<std::size_t, kPresetKeyCount> m_keyLines{}; // where each key first stands
    struct Hidden {
        std::string_view winner;
        std::string_view quantity;
    };
    std::array<Hidden, kPresetKeyCount> m_hidden{};
    std::array<const Hidden *, kPresetKeyCount> m_hiddenBy{}; // for each key, what hides it
    bool m_hiddenKnown = false; // m_hiddenBy holds the current section's
    bool m_digital = false;     // the current section loads as digital
    calc::TMicParams m_loaded;  // and what its load gives
};

std::string foldedName(std::string_view name) {
    std::string out(profile::trimmed(name));
    for (char &c : out)
        c = profile::foldCase(c);
    return out;
}

QString shellWord(const QString &text) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+,:@%=-]+$"));
    if (plain.match(text).hasMatch())
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString findingsLine(const QString &preset, std::size_t count, const QString &command) {
    if (count == 0)
        return {};
    return QStringLiteral("'%1': %2 %3 not read; decibrix presets %4 --check lists them")
        .arg(preset, QString::number(count),
             count == 1 ? QStringLiteral("value") : QStringLiteral("values"), command);
}

} // namespace

void checkPresetFile(const ProfileFile &file, std::string_view decimalSeparator,
                     const std::function<void(const PresetFinding &)> &report) {
    Checker(file, decimalSeparator, [&](const PresetFinding &f, std::size_t) { report(f); }).run();
}

std::vector<PresetFinding> checkPresetFile(const ProfileFile &file,
                                           std::string_view decimalSeparator) {
    std::vector<PresetFinding> findings;
    checkPresetFile(file, decimalSeparator, [&](const PresetFinding &f) { findings.push_back(f); });
    return findings;
}

PresetFindingCounts countPresetFindings(const ProfileFile &file,
                                        std::string_view decimalSeparator) {
    // Counted by section index first: folding a name for every finding would
    // cost a long name's length many times over.
    std::unordered_map<std::size_t, std::pair<std::string_view, std::size_t>> byIndex;
    PresetFindingCounts counts;
    Checker(file, decimalSeparator, [&](const PresetFinding &f, std::size_t target) {
        ++counts.m_total;
        if (target != ProfileFile::npos) {
            auto &slot = byIndex[target];
            if (slot.second++ == 0)
                slot.first = f.section;
        }
    }).run();
    for (const auto &[index, named] : byIndex)
        counts.m_bySection[foldedName(named.first)] += named.second;
    return counts;
}

std::size_t PresetFindingCounts::of(std::string_view preset) const {
    const auto it = m_bySection.find(foldedName(preset));
    return it == m_bySection.end() ? 0 : it->second;
}

QString presetFindingsLine(const QString &preset, std::size_t count, const QString &file) {
    return findingsLine(preset, count, shellWord(file));
}

QString libraryFindingsLine(const QString &preset, std::size_t count) {
    return findingsLine(preset, count, QStringLiteral("--library"));
}

} // namespace presets
