// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/micpreset.h"

#include "calc/numfmt.h"
#include "presets/presetkeys.h"
#include "presets/profilenumbers.h"

namespace presets {

std::string userDecimalSeparator() {
    return QString(calc::numfmt::decimalSeparator()).toStdString();
}

// Each key names its target as a pointer to a member of one of several types. The case for the
// key's type decides which member type is read and written.
void ReadMicPreset(const ProfileFile &file, std::string_view name,
                   std::string_view decimalSeparator, calc::TMicParams &preset) {
    for (const PresetKey &k : presetKeys()) {
        // The member of the record the key names, as a `V`.
        const auto member = [&]<typename V>(V) -> V & {
            return preset.*std::get<V calc::TMicParams::*>(k.target);
        };
        switch (k.type) {
        case PresetKeyType::Boolean:
            // For a boolean, a nonzero `absent` makes the default true.
            member(bool()) = file.readBool(name, k.name, k.absent != 0);
            break;
        case PresetKeyType::Text:
            member(QString()) = QString::fromStdString(file.readString(name, k.name, {}));
            break;
        case PresetKeyType::Whole:
            // The output impedance is kept whole; every level is a double.
            if (std::holds_alternative<int32_t calc::TMicParams::*>(k.target))
                member(int32_t()) = file.readInteger(name, k.name, k.absent);
            else
                member(double()) = file.readInteger(name, k.name, k.absent);
            break;
        case PresetKeyType::Band:
            // A band keeps only the low 16 bits of the integer read.
            member(uint16_t()) = profile::lowWord(file.readInteger(name, k.name, k.absent));
            break;
        case PresetKeyType::Decimal:
            member(double()) = file.readFloat(name, k.name, k.absent, decimalSeparator);
            break;
        }
    }
}

namespace {

// The length is passed explicitly, so the view need not end in a NUL.
QString nameOf(std::string_view name) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// The section read with the user's decimal separator, as the window reads it.
calc::TMicParams readForUser(const ProfileFile &file, std::string_view name) {
    calc::TMicParams preset;
    ReadMicPreset(file, name, userDecimalSeparator(), preset);
    return preset;
}

} // namespace

// listedIndex only decides whether the name is found. The name returned is the section's own
// spelling, reached through sectionIndex.
std::optional<std::string> FindMicPreset(const ProfileFile &file, std::string_view name) {
    const std::size_t at = file.listedIndex(name);
    if (at == ProfileFile::npos)
        return std::nullopt;
    return std::string(file.sectionName(file.sectionIndex(name)));
}

// The name is set before the values are applied. The values are read with the user's separator,
// not a fixed one.
calc::PresetLoad LoadMicPresetInto(calc::LevelBudget &budget, const ProfileFile &file,
                                   std::string_view name) {
    budget.setPresetName(nameOf(name));
    return budget.applyPreset(readForUser(file, name));
}

calc::PresetLoad PickMicPresetInto(calc::LevelBudget &budget, const ProfileFile &file,
                                   std::string_view name) {
    return budget.pickPreset(nameOf(name), readForUser(file, name));
}

} // namespace presets
