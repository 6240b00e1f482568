// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and checking a preset file at the 16 MiB the reader takes: one of
// sixty thousand sections, and one of a finding on every other line.
#include "presets/presetcheck.h"
#include "presets/profilefile.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string manySections() {
    std::string bytes;
    for (int i = 0; bytes.size() + 300 < presets::ProfileFile::kMaxFileBytes; ++i)
        bytes += "[Microphone " + std::to_string(i) +
                 "]\nDigital=0\nType=Condenser\nPolarPattern=Cardioid\nMaxLevel_dBSPL=132\n"
                 "BandWidth_L=20\nBandWidth_H=20000\nSens_V=0.0126\nNoise_dBSPL=14\n\n";
    return bytes;
}

std::string manyFindings() {
    std::string bytes = "[Lav]\n";
    while (bytes.size() + 40 < presets::ProfileFile::kMaxFileBytes)
        bytes += "Sens_dBV=-44.5\nSens_mV=7.9\nSensitivity\n\n";
    return bytes;
}

void BM_ReadPresetFile(benchmark::State &state) {
    const std::string bytes = manySections();
    for (auto _ : state)
        benchmark::DoNotOptimize(presets::ProfileFile::fromBytes(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadPresetFile)->Unit(benchmark::kMillisecond);

void BM_CheckPresetFile(benchmark::State &state) {
    const presets::ProfileFile file =
        presets::ProfileFile::fromBytes(state.range(0) ? manyFindings() : manySections());
    std::size_t findings = 0;
    for (auto _ : state)
        presets::checkPresetFile(file, ".", [&](const presets::PresetFinding &) { ++findings; });
    state.SetLabel(state.range(0) ? "a finding on 3 lines of 4" : "no findings");
    state.counters["findings"] =
        benchmark::Counter(static_cast<double>(findings) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_CheckPresetFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CountPresetFindings(benchmark::State &state) {
    const presets::ProfileFile file = presets::ProfileFile::fromBytes(manyFindings());
    for (auto _ : state)
        benchmark::DoNotOptimize(presets::countPresetFindings(file, ".").total());
}
BENCHMARK(BM_CountPresetFindings)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
