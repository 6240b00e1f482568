// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Deriving the working record from one preset section, with the fixed
// priority among keys that state the same quantity in different units.
// Reading the section is the preset reader's job; this is the arithmetic.
#include "calc/levelmodel.h"

#include <QString>

namespace calc {

// What a load writes into the window besides the working record.
struct MicPresetView {
    bool digital = false;
    // The analog sensitivity fields (mV, dBu, dBV) take the record's values.
    bool sensitivityWritten = false;
    // The noise fields take the record's values: dBu, dBV, uV and dBSPL for an
    // analog microphone, dBFS and dBSPL for a digital one.
    bool noiseWritten = false;
    // The key that won gave the noise in dB SPL (or as an SNR), not as a level.
    bool noiseInSpl = false;
    // Type and pattern on the first line, the frequency band on the second.
    QString description;
    bool error = false;
};

// Derives `params`, as ClearMicParams left it, from `preset`; every value it
// writes is finite.
MicPresetView ApplyMicPreset(const TMicParams &preset, TMicParams &params);

} // namespace calc
