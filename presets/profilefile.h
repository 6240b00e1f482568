// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Our reader for preset files: sectioned key/value text, read by the rules
// below, which are the ones preset files have always been written for.
//
//  - Lines end at CR or LF (so CRLF, CR-only and LF files all work).
//  - Blanks (space, tab, vertical tab) around a line, a section name, a key and
//    a value do not count.
//  - A line starting with ";" is a comment. There are no inline comments: a
//    ";" anywhere else is part of the name or value.
//  - "[name]" opens a section. The name ends at the first "]"; text after it
//    is ignored. A "[" line without "]" names a section all the same, up to
//    the end of the line.
//  - "key=value" splits at the first "=". A line without "=" is a key with an
//    empty value. Lines before the first section belong to no section.
//  - Section and key names match without regard to ASCII letter case
//    ("ä" and "Ä" stay different). The first matching section wins and, in
//    it, the first matching key; later duplicates are never read.
//  - One pair of matching quotes (" or ') around a value is dropped.
//  - A UTF-8 or UTF-16 byte-order mark is honoured; otherwise the file is
//    UTF-8 if it is valid UTF-8, else Windows-1252. Names and values are UTF-8.
//
// The reader is a snapshot: opening reads the whole file once (up to
// kMaxFileBytes), and every read is answered from memory. A missing file, a
// directory, a device or anything unreadable gives an empty reader whose reads
// all yield their defaults. Nothing is ever written to the file.
#include "presets/textdecode.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace presets {

class ProfileFile {
public:
    // Only the first 16 MiB of a file are read; the rest counts as absent,
    // and so does the unfinished line at the cut. That bounds both the time
    // and the memory one file can take; a preset file is a few kilobytes.
    static constexpr std::size_t kMaxFileMiB = 16;
    static constexpr std::size_t kMaxFileBytes = kMaxFileMiB * 1024u * 1024u;
    // How far past the cut a reader looks for the next line that is neither
    // blank nor a comment, to learn whether the cut took a key from its
    // section. Further than this, the cut counts as having taken one.
    static constexpr std::size_t kCutLookAheadBytes = 16u * 1024u * 1024u;
    // Text values are cut to this many characters (Unicode code points).
    static constexpr std::size_t kMaxValueChars = 2047;

    ProfileFile() = default;

    // Never fails and never throws: whatever cannot be read gives an empty reader.
    static ProfileFile open(const std::string &path) noexcept;

    // Why open() gave an empty reader, for a caller that reports it.
    struct OpenError {
        bool notRegular = false; // a directory, FIFO, device or socket
        int code = 0;            // errno of the failed open or read
        explicit operator bool() const { return notRegular || code != 0; }
    };
    static ProfileFile open(const std::string &path, OpenError &error) noexcept;
    // True when something other than a directory exists at `path` (a file
    // that cannot be read exists all the same and reads as empty).
    static bool exists(const std::string &path) noexcept;

    // The same rules applied to bytes in memory; `truncated` says they were cut
    // from a longer file.
    static ProfileFile fromBytes(std::string_view bytes, bool truncated = false) noexcept;

    // The value text, or `def` when the file has no such section or key.
    std::string readString(std::string_view section, std::string_view key,
                           const std::string &def) const;
    // See parseWholeNumber(): unreadable text gives `def`.
    int32_t readInteger(std::string_view section, std::string_view key, int32_t def) const;
    // A whole number other than 0 is true; anything unreadable gives `def`.
    bool readBool(std::string_view section, std::string_view key, bool def) const;
    // See parsePresetDecimal(): `decimalSeparator` is the user's; an empty
    // value and unreadable text give `def`.
    double readFloat(std::string_view section, std::string_view key, double def,
                     std::string_view decimalSeparator) const;
    // The section names in file order into a cleared list. Duplicates are
    // listed each time they occur; a section with an empty name is not listed.
    void readSections(std::vector<std::string> &names) const;

    bool hasSection(std::string_view section) const;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    // Which section reads of `section` go to, counting every section line of
    // the file from 0 in file order (an unnamed one too); npos for none.
    std::size_t sectionIndex(std::string_view section) const;
    // The name of the section sectionIndex() counts as `index`, as the file
    // writes it.
    std::string_view sectionName(std::size_t index) const;
    // Where the section reads of `section` go to stands among the names
    // readSections() lists; npos for none, and for a section without a name.
    std::size_t listedIndex(std::string_view section) const;
    // Whether two section names name the same section: blanks around them
    // and ASCII letter case do not count.
    static bool sameName(std::string_view a, std::string_view b) noexcept;

    // The file went on past kMaxFileBytes: what follows the cut was left out.
    bool truncated() const { return m_truncated; }
    // The cut took a line of the section it falls in (a key, or a line that is
    // neither key nor section), or it cannot be told within
    // kCutLookAheadBytes. False when the file was not cut, and when only blank
    // and comment lines stand between the cut and the next section or the end.
    bool cutDropsLine() const { return m_cutDropsLine; }
    // Whether the bytes read were text at all; see profile::textFault().
    profile::TextFault textFault() const { return m_textFault; }
    // The file as read, in UTF-8: what the line rules were applied to.
    std::string_view text() const { return m_text; }

private:
    struct Span {
        uint32_t pos = 0;
        uint32_t len = 0;
    };
    struct Entry {
        Span key;
        Span value;
    };
    struct Section {
        Span name;
        uint32_t firstEntry = 0;
        uint32_t endEntry = 0;
    };

    static ProfileFile fromHead(std::string_view head, bool truncated, bool cutDropsLine) noexcept;
    void parse();
    void buildIndex();
    std::string_view view(Span s) const { return std::string_view(m_text).substr(s.pos, s.len); }
    const Section *findSection(std::string_view name) const;
    const Entry *find(std::string_view section, std::string_view key) const;

    std::string m_text; // the whole file as UTF-8
    bool m_truncated = false;
    bool m_cutDropsLine = false;
    profile::TextFault m_textFault = profile::TextFault::None;
    std::vector<Section> m_sections;
    std::vector<Entry> m_entries;
    // Open-addressing table over the case-folded section names: each slot
    // holds 1 + the index of a name's first occurrence, or 0. Flat, so that a
    // file of a million sections costs a few megabytes and no allocations.
    std::vector<uint32_t> m_slots;
};

} // namespace presets
