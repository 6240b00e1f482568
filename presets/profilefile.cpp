// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/profilefile.h"

#include "presets/profilenumbers.h"
#include "presets/profilesyntax.h"
#include "presets/textdecode.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace presets {

namespace {

// Reads at most `cap` + 1 bytes, so the caller can tell that the file went on;
// then, for a file that did, reads on into `tail` (see CutTail) without keeping
// what it reads. Only regular files are read: opening without blocking and
// checking the type before reading keeps a FIFO or a device from hanging the
// program.
bool readHead(const std::string &path, std::size_t cap, std::string &out, bool &cutDropsLine,
              ProfileFile::OpenError &error) {
    // O_NONBLOCK keeps open() of a FIFO from waiting for a writer. O_NOCTTY keeps a terminal from
    // becoming the controlling one. O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error.code = errno;
        return false;
    }
    // Retries a read cut short by a signal (EINTR), so that is not taken for a failure. It returns
    // the byte count, 0 at the end of the file, or -1 with errno set.
    const auto readSome = [&](char *into, std::size_t size) {
        for (;;) {
            const ssize_t n = ::read(fd, into, size);
            if (n >= 0 || errno != EINTR)
                return n;
        }
    };
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok)
        error.code = errno;
    else if (!S_ISREG(st.st_mode))
        error.notRegular = true;
    // A failed fstat sets only code and a non-regular file sets only notRegular; either way
    // nothing is read.
    ok = ok && S_ISREG(st.st_mode);
    if (ok) {
        const auto expected = static_cast<std::size_t>(st.st_size);
        // The buffer is one byte larger than the file's stated size (capped), so that one extra
        // byte shows the file went on. For st_size 100, 101 bytes are asked for, 100 arrive, then
        // 0 ends the loop.
        out.resize(std::min(expected, cap) + 1);
        std::size_t got = 0;
        while (ok && got < out.size()) {
            const ssize_t n = readSome(out.data() + got, out.size() - got);
            if (n > 0) {
                got += static_cast<std::size_t>(n);
                // A full buffer that is still within the cap means the file is longer than fstat
                // said. The buffer doubles up to cap + 1, so a file that stats as 0 bytes grows it
                // 1, 2, 4 and so on.
                if (got == out.size() && got <= cap)
                    out.resize(std::min(out.size() * 2, cap + 1)); // the file grew
            } else if (n == 0) {
                break;
            } else {
                error.code = errno;
                ok = false;
            }
        }
        out.resize(got);
    }
    // Only a file that went past the cap gets here; the bytes beyond the cap are the first bytes
    // fed to CutTail.
    if (ok && out.size() > cap) {
        profile::CutTail tail(std::string_view(out).substr(0, cap));
        tail.feed(std::string_view(out).substr(cap));
        char chunk[64 * 1024];
        // Counts the bytes already seen past the cut, so the look-ahead stays within
        // kCutLookAheadBytes in all.
        std::size_t looked = out.size() - cap;
        ssize_t n = 1;
        while (!tail.decided() && looked < ProfileFile::kCutLookAheadBytes &&
               (n = readSome(
                    chunk, std::min(sizeof chunk, ProfileFile::kCutLookAheadBytes - looked))) > 0) {
            tail.feed(std::string_view(chunk, static_cast<std::size_t>(n)));
            looked += static_cast<std::size_t>(n);
        }
        // end() is called only when the file really ended. A decided tail leaves n at 1, and a
        // look-ahead limit or a read error leave it nonzero, so neither of those calls end().
        if (n == 0)
            tail.end();
        cutDropsLine = tail.dropsLine();
    }
    ::close(fd);
    return ok;
}

} // namespace

bool ProfileFile::exists(const std::string &path) noexcept {
    struct stat st {};
    // stat() follows symbolic links, so a link to a file counts as existing and a link to a
    // directory does not.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

ProfileFile ProfileFile::open(const std::string &path) noexcept {
    OpenError ignored;
    return open(path, ignored);
}

ProfileFile ProfileFile::open(const std::string &path, OpenError &error) noexcept {
    // Resets the error, so an OpenError passed in again does not keep an earlier failure.
    error = OpenError();
    try {
        std::string bytes;
        bool cutDropsLine = false;
        if (!readHead(path, kMaxFileBytes, bytes, cutDropsLine, error))
            return ProfileFile();
        // readHead gives at most kMaxFileBytes + 1 bytes; the extra byte only marks the cut and is
        // dropped here.
        const bool truncated = bytes.size() > kMaxFileBytes;
        if (truncated)
            bytes.resize(kMaxFileBytes);
        return fromHead(bytes, truncated, cutDropsLine);
    } catch (...) {
        // Any exception, such as a failed allocation for the buffer, is reported as ENOMEM with an
        // empty reader.
        error.code = ENOMEM;
        return ProfileFile();
    }
}

ProfileFile ProfileFile::fromBytes(std::string_view bytes, bool truncated) noexcept {
    const std::string_view head = bytes.substr(0, kMaxFileBytes);
    if (!truncated && bytes.size() <= kMaxFileBytes)
        return fromHead(head, false, false);
    profile::CutTail tail(head);
    const std::string_view rest = bytes.substr(head.size());
    // Like readHead, looks at most kCutLookAheadBytes past the cut. end() is called only when all
    // of the rest was seen and the bytes are not marked as cut from something longer.
    tail.feed(rest.substr(0, kCutLookAheadBytes));
    if (!truncated && rest.size() <= kCutLookAheadBytes)
        tail.end();
    return fromHead(head, true, tail.dropsLine());
}

ProfileFile ProfileFile::fromHead(std::string_view head, bool truncated,
                                  bool cutDropsLine) noexcept {
    try {
        ProfileFile file;
        file.m_truncated = truncated;
        // A cut that did not happen cannot drop a line, whatever the caller passed.
        file.m_cutDropsLine = truncated && cutDropsLine;
        file.m_text = profile::decodeToUtf8(head, file.m_truncated);
        file.m_textFault = profile::textFault(head, file.m_truncated);
        file.parse();
        return file;
    } catch (...) {
        return ProfileFile();
    }
}

void ProfileFile::parse() {
    const std::string_view text(m_text);
    // Spans are offsets into m_text, so every part must be a view into `text`. Spans stay valid
    // when the ProfileFile is moved, which views into m_text would not.
    const auto spanOf = [&](std::string_view part) {
        return Span{static_cast<uint32_t>(part.data() - text.data()),
                    static_cast<uint32_t>(part.size())};
    };
    profile::ProfileLines lines(text);
    profile::ProfileLine line;
    while (lines.next(line)) {
        if (line.kind == profile::ProfileLine::Kind::Section) {
            const auto at = static_cast<uint32_t>(m_entries.size());
            m_sections.push_back(Section{spanOf(line.name), at, at});
        } else if (line.kind == profile::ProfileLine::Kind::Entry && !m_sections.empty()) {
            m_entries.push_back(Entry{spanOf(line.name), spanOf(line.value)});
            m_sections.back().endEntry = static_cast<uint32_t>(m_entries.size());
        }
    }
    buildIndex();
}

void ProfileFile::buildIndex() {
    // The table size is a power of two, at least 8 and at least twice the section count, so `&
    // mask` works as a modulo and at least half the slots stay empty, which ends every probe. For
    // example, 5 sections give 16 slots and 4 give 8.
    std::size_t size = 8;
    while (size < 2 * m_sections.size())
        size *= 2;
    m_slots.assign(size, 0);
    const std::size_t mask = size - 1;
    for (uint32_t i = 0; i < m_sections.size(); ++i) {
        const std::string_view name = view(m_sections[i].name);
        for (std::size_t at = profile::foldedHash(name) & mask;; at = (at + 1) & mask) {
            if (m_slots[at] == 0) {
                // Stores i + 1 so that 0 can mean an empty slot.
                m_slots[at] = i + 1;
                break;
            }
            if (profile::equalFolded(view(m_sections[m_slots[at] - 1].name), name))
                break; // a later duplicate: the first one stays
        }
    }
}

const ProfileFile::Section *ProfileFile::findSection(std::string_view name) const {
    // Only a reader that was never parsed has no table.
    if (m_slots.empty())
        return nullptr;
    name = profile::trimmed(name);
    const std::size_t mask = m_slots.size() - 1;
    // A probe ends at the first empty slot. A name missing from the table reaches one, since the
    // table is never more than half full.
    for (std::size_t at = profile::foldedHash(name) & mask; m_slots[at] != 0;
         at = (at + 1) & mask) {
        const Section &s = m_sections[m_slots[at] - 1];
        if (profile::equalFolded(view(s.name), name))
            return &s;
    }
    return nullptr;
}

const ProfileFile::Entry *ProfileFile::find(std::string_view section, std::string_view key) const {
    const Section *s = findSection(section);
    if (!s)
        return nullptr;
    // Scans the section's own entries in file order, so the first matching key wins.
    key = profile::trimmed(key);
    for (uint32_t i = s->firstEntry; i < s->endEntry; ++i)
        if (profile::equalFolded(view(m_entries[i].key), key))
            return &m_entries[i];
    return nullptr;
}

bool ProfileFile::hasSection(std::string_view section) const {
    return findSection(section) != nullptr;
}

std::size_t ProfileFile::sectionIndex(std::string_view section) const {
    const Section *s = findSection(section);
    return s ? static_cast<std::size_t>(s - m_sections.data()) : npos;
}

std::string_view ProfileFile::sectionName(std::size_t index) const {
    return index < m_sections.size() ? view(m_sections[index].name) : std::string_view();
}

std::size_t ProfileFile::listedIndex(std::string_view section) const {
    const std::size_t at = sectionIndex(section);
    if (at == npos || m_sections[at].name.len == 0)
        return npos;
    // Sections without a name come before it in file order but are not listed by readSections, so
    // they are subtracted. With sections "", "A", "", "B", section "B" has index 3 and listed
    // index 1.
    const auto unnamed = std::count_if(m_sections.begin(), m_sections.begin() + std::ptrdiff_t(at),
                                       [](const Section &s) { return s.name.len == 0; });
    return at - static_cast<std::size_t>(unnamed);
}

bool ProfileFile::sameName(std::string_view a, std::string_view b) noexcept {
    return profile::equalFolded(profile::trimmed(a), profile::trimmed(b));
}

std::string ProfileFile::readString(std::string_view section, std::string_view key,
                                    const std::string &def) const {
    const Entry *e = find(section, key);
    if (!e)
        return def;
    // Matching quotes are dropped and the text is cut to kMaxValueChars code points.
    return std::string(profile::valueText(view(e->value), kMaxValueChars));
}

int32_t ProfileFile::readInteger(std::string_view section, std::string_view key,
                                 int32_t def) const {
    int32_t v = 0;
    // A missing key reads as empty text, which parseWholeNumber rejects, so `def` is returned.
    return profile::parseWholeNumber(readString(section, key, std::string()), v) ? v : def;
}

bool ProfileFile::readBool(std::string_view section, std::string_view key, bool def) const {
    // The default goes through readInteger as 1 or 0, so an unreadable or missing value returns
    // `def` itself.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

double ProfileFile::readFloat(std::string_view section, std::string_view key, double def,
                              std::string_view decimalSeparator) const {
    double v = 0;
    return profile::parsePresetDecimal(readString(section, key, std::string()), decimalSeparator, v)
               ? v
               : def;
}

void ProfileFile::readSections(std::vector<std::string> &names) const {
    names.clear();
    // Walks m_sections rather than the table, so duplicates appear each time they occur.
    for (const Section &s : m_sections)
        if (s.name.len > 0)
            names.emplace_back(view(s.name));
}

} // namespace presets
