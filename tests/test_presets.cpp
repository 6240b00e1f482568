// SPDX-License-Identifier: GPL-3.0-or-later
// The preset file reader: line and name rules, encodings, typed reads, and
// files that are not what they should be.
#include "presets/namedfile.h"
#include "presets/profilefile.h"
#include "presets/profilenumbers.h"
#include "presets/textdecode.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace presets;

namespace {

// The default passed to every string read; getting it back means the key was not found.
const std::string kDefault = "<default>";

// Writes the byte-order mark first, FF FE for little-endian or FE FF for big-endian, then each
// 16-bit unit in that byte order: "[" is 5B 00 little-endian. A character beyond 16 bits is
// already two units in the string.
std::string utf16(const std::u16string &text, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t u : text) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

// Files live in a temporary directory that goes away with the object. An empty name gives the
// directory itself, which tests use as a path that is not a regular file.
class TempFiles {
public:
    std::string write(const std::string &name, const std::string &bytes) {
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        // The unnamed stream is closed at the end of the statement, so the bytes are on disk
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string path(const std::string &name) const {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }

private:
    QTemporaryDir dir;
};

std::vector<std::string> sectionsOf(const ProfileFile &f) {
    // The list starts with "stale", so a result without it shows that readSections clears the list
    // before filling it.
    std::vector<std::string> names{"stale"};
    f.readSections(names);
    return names;
}

struct ReaderCase {
    const char *what;
    std::string file;
    const char *section;
    const char *key;
    std::string expected; // kDefault when the key must not be found
};

TEST(ProfileReader, FollowsTheClassicProfileRules) {
    // Each case is one file and one lookup. The last one shows the encoding is chosen for the
    // whole file: one byte that is not valid UTF-8 makes every line Windows-1252, so an earlier
    // valid UTF-8 pair comes back as two characters.
    const std::vector<ReaderCase> cases = {
        {"plain value", "[Mic]\nType=Condenser\n", "Mic", "Type", "Condenser"},
        {"comment line skipped", "[Mic]\n;Type=Dynamic\nType=Condenser", "Mic", "Type",
         "Condenser"},
        {"indented comment", "[Mic]\n \t;Type=Dynamic\n", "Mic", "Type", kDefault},
        {"no inline comments", "[Mic]\nType=Condenser ; large", "Mic", "Type", "Condenser ; large"},
        {"semicolon inside a key", "[Mic]\nTy;pe=x", "Mic", "Ty;pe", "x"},
        {"hash is no comment", "[Mic]\n#Type=x\nType=y", "Mic", "#Type", "x"},
        {"semicolon in a section name", "[;Mic]\nType=x", ";Mic", "Type", "x"},
        {"double quotes dropped", "[Mic]\nType=\"Condenser\"", "Mic", "Type", "Condenser"},
        {"single quotes dropped", "[Mic]\nType='Cardioid'", "Mic", "Type", "Cardioid"},
        {"blanks inside quotes kept", "[Mic]\nType=  \" wide \"  ", "Mic", "Type", " wide "},
        {"only one pair dropped", "[Mic]\nType=\"\"x\"\"", "Mic", "Type", "\"x\""},
        {"mismatched quotes kept", "[Mic]\nType=\"x'", "Mic", "Type", "\"x'"},
        {"a lone quote kept", "[Mic]\nType=\"", "Mic", "Type", "\""},
        {"names without case", "[STUDIO Condenser]\nTYPE=x", "studio condenser", "type", "x"},
        {"only ASCII letters fold", "[\xC3\x84]\nType=x", "\xC3\xA4", "Type", kDefault},
        {"blanks around everything", "  [ \tMic\v ]  \n  Type \t=\t Condenser \t\n", " Mic ",
         " Type ", "Condenser"},
        {"empty value is a value", "[Mic]\nType=", "Mic", "Type", ""},
        {"split at the first equals", "[Mic]\nType=a=b", "Mic", "Type", "a=b"},
        {"line without equals is an empty key", "[Mic]\nType\nType=x", "Mic", "Type", ""},
        {"first key wins", "[Mic]\nType=A\ntype=B", "Mic", "Type", "A"},
        {"first section wins", "[Mic]\nType=A\n[Other]\n[mic]\nType=B", "Mic", "Type", "A"},
        {"later duplicate section never read", "[Mic]\nType=A\n[MIC]\nPolarPattern=C", "Mic",
         "PolarPattern", kDefault},
        {"[ without ]", "[Mic\nType=x", "Mic", "Type", "x"},
        {"text after ] ignored", "[Mic] trailing\nType=x", "Mic", "Type", "x"},
        {"name ends at the first ]", "[a]b]\nType=x", "a", "Type", "x"},
        {"[ inside a name", "[[Mic]\nType=x", "[Mic", "Type", "x"},
        {"keys before any section", "Type=x\n[Mic]\n", "Mic", "Type", kDefault},
        {"missing section", "[Mic]\nType=x", "Other", "Type", kDefault},
        {"missing key", "[Mic]\nType=x", "Mic", "Zout", kDefault},
        {"CR-only lines", "[Mic]\rType=x\rPolarPattern=y\r", "Mic", "PolarPattern", "y"},
        {"CRLF lines", "[Mic]\r\nType=x\r\nZout=1\r\n", "Mic", "Type", "x"},
        {"mixed line ends", "[A]\r\n[Mic]\rType=x\nZout=1", "Mic", "Type", "x"},
        {"UTF-8 mark", "\xEF\xBB\xBF[Mic]\nType=\xC3\x9C", "Mic", "Type", "\xC3\x9C"},
        {"UTF-8 mark, broken bytes replaced", "\xEF\xBB\xBF[Mic]\nType=a\xFF", "Mic", "Type",
         "a\xEF\xBF\xBD"},
        {"UTF-16 LE", utf16(u"[Mic]\r\nType=\u00DC\u20AC\r\n", false), "Mic", "Type",
         "\xC3\x9C\xE2\x82\xAC"},
        {"UTF-16 BE", utf16(u"[Mic]\r\nType=\u00DC\u20AC\r\n", true), "Mic", "Type",
         "\xC3\x9C\xE2\x82\xAC"},
        {"UTF-16 pair", utf16(u"[Mic]\nType=\U0001D11E", false), "Mic", "Type", "\xF0\x9D\x84\x9E"},
        {"UTF-8 without mark", "[Mic]\nType=K\xC3\xB6nig", "Mic", "Type", "K\xC3\xB6nig"},
        {"Windows-1252", "[Mic]\nType=K\xF6nig \x80", "Mic", "Type", "K\xC3\xB6nig \xE2\x82\xAC"},
        {"one invalid byte makes the whole file 1252", "[Mic]\nA=\xC3\xB6\nB=\xF6", "Mic", "A",
         "\xC3\x83\xC2\xB6"},
    };
    // Every file is read from memory; no case touches the disk.
    for (const ReaderCase &c : cases) {
        const ProfileFile f = ProfileFile::fromBytes(c.file);
        EXPECT_EQ(f.readString(c.section, c.key, kDefault), c.expected) << c.what;
    }
}

TEST(ProfileReader, UnpairedUtf16SurrogateBecomesReplacement) {
    // "[M]\nT=" then a lone high surrogate and "x".
    const std::string bytes = utf16(u"[M]\nT=", false) + std::string("\x00\xD8x\x00", 4);
    EXPECT_EQ(ProfileFile::fromBytes(bytes).readString("M", "T", kDefault), "\xEF\xBF\xBDx");
    // An odd last byte is dropped, not read as half a character.
    EXPECT_EQ(ProfileFile::fromBytes(utf16(u"[M]\nT=ab", false) + "c").readString("M", "T", ""),
              "ab");
}

// Each value is cut to 2047 characters. The 3000 two-byte umlauts keep 2047 of them, 4094 bytes.
// The quoted value is 2049 characters with its quotes; dropping them first leaves 2047, so nothing
// is cut.
TEST(ProfileReader, TextIsCutAt2047Characters) {
    std::string umlauts;
    for (int i = 0; i < 3000; ++i)
        umlauts += "\xC3\xA4";
    const ProfileFile f =
        ProfileFile::fromBytes("[Mic]\nLong=" + std::string(5000, 'x') + "\nWide=" + umlauts +
                               "\nQuoted=\"" + std::string(2047, 'q') + "\"\n");
    EXPECT_EQ(f.readString("Mic", "Long", ""), std::string(2047, 'x'));
    // Cut by characters, never inside one.
    EXPECT_EQ(f.readString("Mic", "Wide", ""), umlauts.substr(0, 2 * 2047));
    // The quotes go first, then the cut.
    EXPECT_EQ(f.readString("Mic", "Quoted", ""), std::string(2047, 'q'));
}

TEST(ProfileReader, ListsSectionsInFileOrderIntoAClearedList) {
    // The empty name "[]" is not listed and " Mid " is trimmed. "zeta" is listed apart from
    // "Zeta", and names stay in file order, not sorted.
    const ProfileFile f = ProfileFile::fromBytes("[Zeta]\n[Alpha]\nType=x\n[]\n[ Mid ]\n[zeta]\n");
    EXPECT_EQ(sectionsOf(f), (std::vector<std::string>{"Zeta", "Alpha", "Mid", "zeta"}));
    EXPECT_TRUE(sectionsOf(ProfileFile::fromBytes("Type=x\n")).empty());
    EXPECT_TRUE(sectionsOf(ProfileFile()).empty());
}

TEST(ProfileReader, ThousandsOfSectionsEachResolveToTheirFirstOccurrence) {
    // Two passes of the same 5000 names; the second pass stores -i-1, so a read of -i proves the
    // first occurrence won.
    std::string file;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 5000; ++i)
            file +=
                "[Preset " + std::to_string(i) + "]\nSens_dBV=" + std::to_string(-i - pass) + "\n";
    const ProfileFile f = ProfileFile::fromBytes(file);
    EXPECT_EQ(sectionsOf(f).size(), 10000u);
    // Steps of 499 sample names from 0 to 4990, read in other letter case than written.
    for (int i = 0; i < 5000; i += 499)
        EXPECT_EQ(f.readInteger("PRESET " + std::to_string(i), "sens_dbv", 1), -i) << i;
}

struct IntegerCase {
    const char *value;
    int32_t expected; // kIntDefault when unreadable
};
// 999 is no case's expected value, so getting it means the text was refused.
constexpr int32_t kIntDefault = 999;

TEST(ProfileReader, ReadsWholeNumbers) {
    // A sign goes only with decimal digits; hex is written with 0x or $. Eight hex digits wrap to
    // a signed value ($FFFFFFFF gives -1), while nine, or a decimal beyond 32 bits, give the
    // default. Quotes go first, and blanks inside the number refuse it.
    const std::vector<IntegerCase> cases = {
        {"42", 42},
        {"-38", -38},
        {"+5", 5},
        {"007", 7},
        {"0x1F", 31},
        {"0X1f", 31},
        {"$FF", 255},
        {"-$28", kIntDefault}, // a sign goes with decimal digits only
        {"-0x78", kIntDefault},
        {"+$28", kIntDefault},
        {"+0x78", kIntDefault},
        {"-0X78", kIntDefault},
        {"$FFFFFFFF", -1},
        {"$80000000", INT32_MIN},
        {"$100000000", kIntDefault},
        {"2147483647", INT32_MAX},
        {"2147483648", kIntDefault},
        {"-2147483648", INT32_MIN},
        {"-2147483649", kIntDefault},
        {"99999999999999999999999", kIntDefault},
        {"\"-38\"", -38},
        {"-38.5", kIntDefault},
        {"", kIntDefault},
        {"12abc", kIntDefault},
        {"1e3", kIntDefault},
        {"true", kIntDefault},
        {"$", kIntDefault},
        {"0x", kIntDefault},
        {"--1", kIntDefault},
        {"0x-1", kIntDefault},
        {"$ 1", kIntDefault},
        {"' 5'", kIntDefault},
        {"1 000", kIntDefault},
        {"\xD9\xA3", kIntDefault}, // an Arabic-Indic digit
    };
    for (const IntegerCase &c : cases) {
        const ProfileFile f = ProfileFile::fromBytes(std::string("[P]\nK=") + c.value + "\n");
        EXPECT_EQ(f.readInteger("P", "K", kIntDefault), c.expected) << '"' << c.value << '"';
    }
    // A missing key gives the default passed, here -200.
    EXPECT_EQ(ProfileFile::fromBytes("[P]\n").readInteger("P", "K", -200), -200);
}

TEST(ProfileReader, SixteenBitFieldsKeepTheLowBits) {
    // lowWord keeps the low 16 bits: 70000 is 65536 + 4464, and -1 is all ones, so 65535. "20.5"
    // cannot be read, so the read's default 0 passes through.
    const std::vector<std::pair<const char *, uint16_t>> cases = {
        {"20000", 20000}, {"65535", 65535}, {"65536", 0},
        {"70000", 4464},  {"-1", 65535},    {"20.5", 0}, // unreadable: the default 0
    };
    for (const auto &[value, expected] : cases) {
        const ProfileFile f = ProfileFile::fromBytes(std::string("[P]\nBandWidth_H=") + value);
        EXPECT_EQ(profile::lowWord(f.readInteger("P", "BandWidth_H", 0)), expected) << value;
    }
}

TEST(ProfileReader, ReadsBooleansAsWholeNumbers) {
    struct Case {
        const char *line;
        bool def;
        bool expected;
    };
    // Any readable non-zero whole number is true and 0 is false in any notation. Words, decimals,
    // an empty value or a missing key give the default.
    const std::vector<Case> cases = {
        {"Digital=1", false, true},     {"Digital=2", false, true},
        {"Digital=-1", false, true},    {"Digital=$10", false, true},
        {"Digital=0", true, false},     {"Digital=0x0", true, false},
        {"Digital=true", false, false}, {"Digital=true", true, true},
        {"Digital=yes", false, false},  {"Digital=", false, false},
        {"Digital=1.0", false, false},  {"Zout=1", false, false},
        {"Zout=1", true, true},
    };
    for (const Case &c : cases) {
        const ProfileFile f = ProfileFile::fromBytes(std::string("[P]\n") + c.line);
        EXPECT_EQ(f.readBool("P", "Digital", c.def), c.expected) << c.line << " def " << c.def;
    }
}

// The user's separator first; then a full stop; then a comma.
TEST(ProfileReader, ReadsDecimalNumbersWithTheGivenSeparatorOrAFullStop) {
    struct Case {
        std::string value;
        const char *separator;
        std::optional<double> expected; // nullopt: the default
    };
    // "1,5e3" with "." falls back to the comma and gives 1500, while mixing both, as in "1,2.3",
    // is refused. An underflow reads as 0 but an overflow gives the default; inf, nan and hex
    // floats are refused. A multi-byte separator works only when given, and an empty one still
    // takes "." and ",".
    const std::vector<Case> cases = {
        {"0.0126", ".", 0.0126},
        {"0.02", ",", 0.02},
        {"0,02", ",", 0.02},
        {"0,02", ".", 0.02},
        {",5", ".", 0.5},
        {"5,", ".", 5.0},
        {"-,5", ".", -0.5},
        {",", ".", std::nullopt},
        {",5", ",", 0.5},
        {"1,2,3", ".", std::nullopt},
        {"1,2.3", ".", std::nullopt},
        {"1,5e3", ".", 1500.0},
        {"1\xC2\xB7"
         "5",
         ".", std::nullopt},
        {"1.5", "\xC2\xB7", 1.5},
        {",5", "\xC2\xB7", 0.5},
        {"12", ",", 12.0},
        {"-1.5e-3", ".", -0.0015},
        {"-1,5E3", ",", -1500.0},
        {"+2.5", ".", 2.5},
        {".5", ".", 0.5},
        {"5.", ".", 5.0},
        {"'0.5'", ".", 0.5},
        {"", ".", std::nullopt},
        {".", ".", std::nullopt},
        {"-", ".", std::nullopt},
        {"e5", ".", std::nullopt},
        {"1e", ".", std::nullopt},
        {"1e+", ".", std::nullopt},
        {"1..2", ".", std::nullopt},
        {"1,000.5", ".", std::nullopt},
        {"1.000,5", ",", std::nullopt},
        {"1.5 V", ".", std::nullopt},
        {"' 1.5'", ".", std::nullopt},
        {"1e400", ".", std::nullopt},
        {"-1e400", ".", std::nullopt},
        {"1" + std::string(400, '0'), ".", std::nullopt},
        {"1e-400", ".", 0.0},
        {"0.000001e-99999999999999999999", ".", 0.0},
        {"inf", ".", std::nullopt},
        {"nan", ".", std::nullopt},
        {"infinity", ".", std::nullopt},
        {"0x1p3", ".", std::nullopt},
        {"1.5", "", 1.5},
        {"1,5", "", 1.5},
        {"1\xC2\xB7"
         "5",
         "\xC2\xB7", 1.5}, // a separator of more than one byte
    };
    // A default no case produces. Values are compared within a few units in the last place, but
    // the default must come back exactly.
    constexpr double kDef = -7.25;
    for (const Case &c : cases) {
        const ProfileFile f = ProfileFile::fromBytes("[P]\nSens_V=" + c.value);
        const double got = f.readFloat("P", "Sens_V", kDef, c.separator);
        if (c.expected)
            EXPECT_DOUBLE_EQ(got, *c.expected) << '"' << c.value << "\" sep " << c.separator;
        else
            EXPECT_EQ(got, kDef) << '"' << c.value << "\" sep " << c.separator;
    }
}

TEST(ProfileFileOpen, ReadsARealFile) {
    TempFiles tmp;
    // CRLF lines, with the section and key looked up in other letter case.
    const ProfileFile f = ProfileFile::open(tmp.write("mics.dat", "[Zeta]\r\n[Alpha]\r\nZout=200"));
    EXPECT_EQ(sectionsOf(f), (std::vector<std::string>{"Zeta", "Alpha"}));
    EXPECT_EQ(f.readInteger("alpha", "zout", 0), 200);
}

TEST(ProfileFileOpen, AnythingButAReadableFileGivesAnEmptyReader) {
    TempFiles tmp;
    tmp.write("empty.dat", "");
    ASSERT_EQ(::mkfifo(tmp.path("fifo.dat").c_str(), 0600), 0);
    std::string garbage;
    uint32_t x = 12345;
    // 64 KiB from a linear congruential generator's top byte, the same bytes on every run.
    for (int i = 0; i < 65536; ++i) {
        x = x * 1103515245u + 12345u;
        garbage += static_cast<char>(x >> 24);
    }
    tmp.write("garbage.dat", garbage);

    // And why, for a caller that reports it: an empty file is no error.
    struct Case {
        std::string path;
        bool notRegular;
        int code;
    };
    // Missing paths give ENOENT; a directory, a FIFO or a device is not regular and has no code;
    // an empty file is no error at all.
    const std::vector<Case> cases = {
        {tmp.path("missing.dat"), false, ENOENT},
        {tmp.path(""), true, 0},
        {tmp.path("empty.dat"), false, 0},
        {tmp.path("fifo.dat"), true, 0},
        {"/dev/zero", true, 0},
        {"", false, ENOENT},
    };
    for (const Case &c : cases) {
        ProfileFile::OpenError error;
        // A FIFO or a device must not block.
        for (const ProfileFile &f : {ProfileFile::open(c.path), ProfileFile::open(c.path, error)}) {
            EXPECT_TRUE(sectionsOf(f).empty()) << c.path;
            EXPECT_EQ(f.readInteger("Mic", "Sens_dBu", -200), -200) << c.path;
            EXPECT_EQ(f.readString("Mic", "Type", kDefault), kDefault) << c.path;
        }
        EXPECT_EQ(error.notRegular, c.notRegular) << c.path;
        EXPECT_EQ(error.code, c.code) << c.path;
    }
    // Garbage reads without harm; whatever it holds, every read answers.
    ProfileFile::OpenError error;
    const ProfileFile g = ProfileFile::open(tmp.path("garbage.dat"), error);
    // OpenError converts to false when opening went without error.
    EXPECT_FALSE(error);
    std::vector<std::string> names;
    g.readSections(names);
    // Every section found is read, so parsing runs over the garbage; the test only needs each read
    // to return.
    for (const std::string &name : names)
        (void)g.readFloat(name, "Sens_V", 0, ".");
}

TEST(ProfileFileOpen, ExistsMeansAnythingButADirectory) {
    TempFiles tmp;
    tmp.write("empty.dat", "");
    ASSERT_EQ(::mkfifo(tmp.path("fifo.dat").c_str(), 0600), 0);
    // A FIFO counts as existing; only a directory, a missing path or an empty path does not.
    EXPECT_TRUE(ProfileFile::exists(tmp.path("empty.dat")));
    EXPECT_TRUE(ProfileFile::exists(tmp.path("fifo.dat")));
    EXPECT_FALSE(ProfileFile::exists(tmp.path("")));
    EXPECT_FALSE(ProfileFile::exists(tmp.path("missing.dat")));
    EXPECT_FALSE(ProfileFile::exists(""));
}

TEST(ProfileFileOpen, AnUnreadableFileGivesAnEmptyReader) {
    // A user who bypasses file modes would read the file and fail the test for a reason not its
    // own.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads files regardless of their mode";
    TempFiles tmp;
    const std::string path = tmp.write("locked.dat", "[Mic]\nZout=1\n");
    // Mode 0 takes every permission away, so the open must fail with EACCES.
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    ProfileFile::OpenError error;
    EXPECT_TRUE(sectionsOf(ProfileFile::open(path, error)).empty());
    EXPECT_EQ(error.code, EACCES);
}

TEST(ProfileFileOpen, ReadsOnlyTheFirst16MiB) {
    // Three lines straddle the cut; the one cut in two, here in the middle of
    // a two-byte character, must count as absent, and the cut character must
    // not turn the UTF-8 file into a Windows-1252 one.
    const std::size_t cap = ProfileFile::kMaxFileBytes;
    std::string file = "[First]\nName=\xC3\xA4\n";
    const std::string cutLine = "Cut=12345\xC3\xA4\n";
    const std::size_t cutLineStart = cap - 10; // the cut falls between the bytes of "ä"
    // 100-byte comment lines fill the file until fewer than 200 bytes remain before the cut line.
    while (file.size() + 200 < cutLineStart)
        file += ";" + std::string(98, '-') + "\n";
    // "Before=1" (8 bytes), spaces and a line break fill exactly up to cap-10. "Cut=12345" then
    // takes cap-10..cap-2, the first byte of "ä" is the last byte read, and its second lies past
    // the cut.
    file += "Before=1" + std::string(cutLineStart - file.size() - 9, ' ') + "\n";
    ASSERT_EQ(file.size(), cutLineStart);
    file += cutLine + "[Late]\nName=b\n";
    ASSERT_EQ(static_cast<unsigned char>(file[cap - 1]), 0xC3);

    TempFiles tmp;
    const ProfileFile f = ProfileFile::open(tmp.write("huge.dat", file));
    EXPECT_EQ(f.readString("First", "Name", kDefault), "\xC3\xA4");
    EXPECT_EQ(f.readInteger("First", "Before", 0), 1);
    EXPECT_EQ(f.readString("First", "Cut", kDefault), kDefault);
    // [Late] lies past the cut, so only the first section is listed.
    EXPECT_EQ(sectionsOf(f), std::vector<std::string>{"First"});
}

// Whether a cut takes anything from the section it falls in is told by what
// follows it: comment and blank lines up to the next section or the end take
// nothing, a key (or a stray line) does. The file is read past the cut for
// this and through fromBytes() alike.
TEST(ProfileFileOpen, TheCutTakesALineOnlyWhenAKeyOfItsSectionFollows) {
    const std::size_t cap = ProfileFile::kMaxFileBytes;
    // Adds 100-byte comment lines until the text, counted in bytes per unit, passes the cap by 50
    // units. The cut then falls inside a comment, and the tail comes after it.
    const auto cutFile = [&](std::size_t unit, const std::function<std::string(std::string)> &enc,
                             const std::string &tail) {
        std::string text = "[First]\nSens_dBV=-38\n";
        const std::string comment = "; " + std::string(97, 'c') + "\n";
        while (text.size() * unit < cap + 50 * unit)
            text += comment; // the cut falls in a comment

        return enc(text + tail);
    };
    const auto utf8 = [](std::string t) { return t; };
    const auto utf16le = [](std::string t) {
        // Widens each byte to a 16-bit unit, which is right for the ASCII text built here.
        return utf16(std::u16string(t.begin(), t.end()), false);
    };
    const auto utf16be = [](std::string t) {
        return utf16(std::u16string(t.begin(), t.end()), true);
    };
    // takes is what cutDropsLine() must report.
    const struct Case {
        const char *what;
        std::string bytes;
        bool takes;
    } cases[] = {
        {"comments, then a section", cutFile(1, utf8, "\n; more\n  \n[Next]\nZout=1\n"), false},
        {"comments to the end", cutFile(1, utf8, "; last\n\n"), false},
        {"comments to an end without a line break", cutFile(1, utf8, "; last"), false},
        {"comments, then a key", cutFile(1, utf8, "; more\n\n  Noise_dBu=-120\n"), true},
        {"comments, then a stray line", cutFile(1, utf8, "\nstray\n[Next]\n"), true},
        {"a key cut in two", cutFile(1, utf8, "Noise_dBu=") + std::string(cap, '0'), true},
        {"UTF-16 LE: comments, then a section", cutFile(2, utf16le, "; x\r\n[Next]\r\n"), false},
        {"UTF-16 BE: comments, then a key", cutFile(2, utf16be, "; x\r\nZout=1\r\n"), true},
        {"past the look-ahead nothing is known",
         cutFile(1, utf8, std::string(ProfileFile::kCutLookAheadBytes, '\n') + "[Next]\n"), true},
    };
    TempFiles tmp;
    for (const Case &c : cases) {
        // Each file must pass the cap, or nothing would be cut.
        ASSERT_GT(c.bytes.size(), cap) << c.what;
        const ProfileFile opened = ProfileFile::open(tmp.write("cut.dat", c.bytes));
        const ProfileFile inMemory = ProfileFile::fromBytes(c.bytes);
        EXPECT_TRUE(opened.truncated()) << c.what;
        EXPECT_EQ(opened.cutDropsLine(), c.takes) << c.what;
        EXPECT_EQ(inMemory.cutDropsLine(), c.takes) << c.what;
        // The key written before the cut is read whatever the cut does.
        EXPECT_EQ(opened.readInteger("First", "Sens_dBV", 0), -38) << c.what;
    }
    // Bytes said to be cut from a longer file, with no more of it at hand.
    EXPECT_TRUE(ProfileFile::fromBytes("[A]\nZout=1\n; comment\n", true).cutDropsLine());
    EXPECT_FALSE(ProfileFile::fromBytes("[A]\nZout=1\n; comment\n").cutDropsLine());
}

TEST(ProfileFileOpen, ASingleLineLongerThanTheCapIsAbsent) {
    TempFiles tmp;
    // One section line longer than the cap is never finished, so no section is listed.
    const ProfileFile f = ProfileFile::open(
        tmp.write("line.dat", "[" + std::string(ProfileFile::kMaxFileBytes + 10, 'x') + "]\n"));
    EXPECT_TRUE(sectionsOf(f).empty());
}

// ---------------------------------------------------------------------------
// Files that are not text: they decode all the same, and the caller warns.

std::string randomBytes(std::size_t n, bool withNul) {
    // A fixed seed gives the same bytes on every run. Without NULs, zero bytes are skipped but the
    // length is still n.
    std::string out;
    uint32_t x = 2024;
    while (out.size() < n) {
        x = x * 1103515245u + 12345u;
        const char c = static_cast<char>(x >> 24);
        if (withNul || c != '\0')
            out += c;
    }
    return out;
}

TEST(TextFault, TellsTextFromWhatIsNot) {
    using profile::TextFault;
    const std::string page(1000, 'x');
    struct Case {
        const char *what;
        std::string bytes;
        TextFault expected;
    };
    // Ten control codes in 1000 bytes pass and eleven fail, while five fail in a short file. ESC
    // and the 0x1A end mark are not counted; DEL, UTF-8 C1 codes and unassigned Windows-1252 bytes
    // are.
    const std::vector<Case> cases = {
        {"empty", "", TextFault::None},
        {"a preset", "[Mic]\r\nSens_dBV=-38\r\n", TextFault::None},
        {"tab, VT, FF and both line breaks", "[Mic]\t\v\f\r\n\tType=x\r", TextFault::None},
        {"one NUL", std::string("[Mic]\nType=x\0y\n", 15), TextFault::NulBytes},
        {"NUL padding at the end", "[Mic]\n" + std::string(3, '\0'), TextFault::NulBytes},
        {"UTF-16 LE", utf16(u"[Mic]\r\nType=\u00DC\r\n", false), TextFault::None},
        {"UTF-16 BE", utf16(u"[Mic]\r\nType=\u00DC\r\n", true), TextFault::None},
        {"UTF-16 without a mark", utf16(u"[Mic]\r\n", false).substr(2), TextFault::NulBytes},
        {"UTF-16 with a NUL character", utf16(std::u16string(u"[M]\n\0x", 6), false),
         TextFault::NulBytes},
        {"UTF-16 of lone surrogates", utf16(u"[M]\n", false) + std::string(10, '\xD8'),
         TextFault::ControlCharacters},
        {"an escape sequence and a DOS end mark", "[Mic]\nType=\x1B[1mx\x1B[0m\n\x1A",
         TextFault::None},
        {"five control codes in a short file", "[Mic]\x01\x02\x03\x04\x05\n",
         TextFault::ControlCharacters},
        {"ten control codes in 1000 bytes", std::string(10, '\x01') + page.substr(10),
         TextFault::None},
        {"eleven in 1000 bytes", std::string(11, '\x01') + page.substr(11),
         TextFault::ControlCharacters},
        {"DEL", "[M]\x7F\x7F\x7F\x7F\x7F", TextFault::ControlCharacters},
        {"UTF-8 C1 codes", "[M]\xC2\x85\xC2\x85\xC2\x85\xC2\x85\xC2\x85",
         TextFault::ControlCharacters},
        {"UTF-8 no-break spaces", "[M]\xC2\xA0\xC2\xA0\xC2\xA0\xC2\xA0\xC2\xA0", TextFault::None},
        {"Windows-1252 umlauts", "[K\xF6nig]\nType=\xE4\xF6\xFC\xDF\x80\x81", TextFault::None},
        {"Windows-1252 unassigned bytes", "[M]\x81\x8D\x8F\x90\x9D", TextFault::ControlCharacters},
        {"UTF-8 mark before Windows-1252", "\xEF\xBB\xBF[K\xF6nig]\xE4\xF6\xFC\xDF",
         TextFault::None},
        {"random bytes", randomBytes(4096, true), TextFault::NulBytes},
        {"random bytes without a NUL", randomBytes(4096, false), TextFault::ControlCharacters},
    };
    // The free function and the reader must judge the same bytes alike.
    for (const Case &c : cases) {
        EXPECT_EQ(profile::textFault(c.bytes), c.expected) << c.what;
        EXPECT_EQ(ProfileFile::fromBytes(c.bytes).textFault(), c.expected) << c.what;
    }
    // In a file cut short, the unfinished line is not read, so it is not judged.
    const std::string cut("[Mic]\nA=1\nB=\0\0", 14);
    EXPECT_EQ(profile::textFault(cut, true), TextFault::None);
    EXPECT_EQ(profile::textFault(cut, false), TextFault::NulBytes);
}

TEST(NamedFile, AMissingPresetNamesThoseHoldingTheWordsGivenElseTheNearest) {
    // [Rode NT1] appears twice, so the suggestions must name it once.
    const ProfileFile file = ProfileFile::fromBytes(
        "[Audio-Technica AT4040]\n[Audio-Technica AT2020]\n[Shure SM57]\n[Shure SM58]\n"
        "[Shure Beta 58A]\n[Neumann U 87 Ai]\n[Rode NT1]\n[Rode NT1]\n");
    const struct {
        const char *name;
        const char *suggested;
    } cases[] = {
        {"AT4040", "; did you mean 'Audio-Technica AT4040'?"},
        {"audio-technica", "; did you mean 'Audio-Technica AT4040' or 'Audio-Technica AT2020'?"},
        // Every word given, in any order; a name twice is named once.
        {"sm58 shure", "; did you mean 'Shure SM58'?"},
        {"58", "; did you mean 'Shure SM58' or 'Shure Beta 58A'?"},
        {"Shure", "; did you mean 'Shure SM57', 'Shure SM58' or 'Shure Beta 58A'?"},
        {"NT1", "; did you mean 'Rode NT1'?"},
        // No name holds them: the nearest by spelling.
        {"Shure SM75", "; did you mean 'Shure SM57'?"},
        {"Neuman U87 Ai", "; did you mean 'Neumann U 87 Ai'?"},
        {"Ribbon", ""},
        {"", ""},
    };
    // The message names the preset and the file, then adds the suggestion text or nothing.
    for (const auto &c : cases)
        EXPECT_EQ(missingPresetLine(QString::fromUtf8(c.name), QStringLiteral("m.dat"), file),
                  QStringLiteral("no preset '%1' in 'm.dat'%2")
                      .arg(QString::fromUtf8(c.name), QString::fromUtf8(c.suggested)))
            << c.name;
    // A cut file adds a note that presets past the cut are not read, before the suggestion.
    const ProfileFile cut = ProfileFile::fromBytes("[Rode NT1]\n", true);
    EXPECT_TRUE(missingPresetLine(QStringLiteral("NT 1"), QStringLiteral("m.dat"), cut)
                    .endsWith(QStringLiteral("a preset past it is not read; did you mean 'Rode "
                                             "NT1'?")));
}

TEST(TextFault, NamedFileWarnsInOneLine) {
    TempFiles tmp;
    // Writes the file, opens it as a named preset file and gives the warning line, empty for text.
    const auto lineFor = [&](const std::string &name, const std::string &bytes) {
        const QString path = QString::fromStdString(tmp.write(name, bytes));
        return notTextLine(path, openNamedPresetFile(path).file).toStdString();
    };
    // The path in the message is the full path written, so the directory is given its slash.
    const std::string dir = tmp.path("") + "/";
    EXPECT_EQ(lineFor("mics.dat", "[Mic]\nSens_dBV=-38\n"), "");
    EXPECT_EQ(lineFor("logo.png", randomBytes(512, true)),
              "'" + dir + "logo.png': not a text file (NUL bytes); its presets may be garbage");
    EXPECT_EQ(lineFor("noise.dat", randomBytes(512, false)),
              "'" + dir +
                  "noise.dat': not a text file (control characters); its presets may be "
                  "garbage");
}

} // namespace
