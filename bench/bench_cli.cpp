// SPDX-License-Identifier: GPL-3.0-or-later
// The program as a shell starts it: posix_spawn of the built decibrix, with
// its output thrown away, until it has exited. decibrix --version must stay
// close to its floor, a program that loads the same Qt libraries and only
// prints (process_floor): it creates no application object and loads no
// fonts. presets lists the command-line tests' fixture (three presets) with a
// QCoreApplication. /bin/true shows what starting any process costs.
//
// The comparison of a file's presets (budget --preset-file FILE) stands beside
// the presets listing of the same file, a large one made here at start, so
// that the per-section costs show rather than the start-up's. A second file
// fills the 16 MiB a preset file is read up to with short sections: the
// comparison of all of them with a chain and --sort against their listing,
// and its peak memory against the file's size.
//
// `bench_cli --write-preset-file PATH` writes that 16 MiB file and exits, for
// a look at the same file with other tools (/usr/bin/time -v).
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char **environ;

namespace {

// Starts `argv` and waits for it; true when it exited with status 0.
// `peakKiB`: the process's peak resident memory.
bool runToExit(const std::vector<std::string> &argv, long *peakKiB = nullptr) {
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    struct rusage usage {};
    while (wait4(pid, &status, 0, &usage) < 0) {
    }
    if (peakKiB)
        *peakKiB = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_Process(benchmark::State &state, std::vector<std::string> argv) {
    for (auto _ : state)
        if (!runToExit(argv)) {
            state.SkipWithError("the process did not exit with status 0");
            break;
        }
}

constexpr int kSections = 20000;

const std::string &largePresetFile() {
    static const std::string path =
        (std::filesystem::temp_directory_path() /
         ("decibrix-bench-" + std::to_string(getpid()) + "-presets.dat"))
            .string();
    return path;
}

// Analog and digital sections in turn, their keys varied the way real
// files vary them (sensitivity in dBV, dBu or volts; noise in dBSPL, dBu or
// dBFS), one in fifty without a sensitivity.
bool writeLargePresetFile() {
    std::ofstream out(largePresetFile(), std::ios::binary | std::ios::trunc);
    for (int i = 0; i < kSections; ++i) {
        out << "[Mic " << i << (i % 2 ? " MEMS" : " condenser") << "]\n";
        out << "Type=" << (i % 2 ? "MEMS" : "Condenser") << "\nPolarPattern=Cardioid\n";
        out << "MaxLevel_dBSPL=" << 110 + i % 30 << "\n";
        out << "BandWidth_L=20\nBandWidth_H=20000\n";
        if (i % 2) {
            out << "Digital=1\nSens_dBFS=" << -20 - i % 20 << "\nNoise_dBFS=" << -80 - i % 25
                << "\n";
            continue;
        }
        out << "Digital=0\n";
        if (i % 50 != 0) {
            switch (i / 2 % 3) {
            case 0:
                out << "Sens_dBV=" << -30 - i % 25 << "\n";
                break;
            case 1:
                out << "Sens_dBu=" << -28 - i % 25 << "\n";
                break;
            default:
                out << "Sens_V=0.0" << 1 + i % 9 << "\n";
                break;
            }
        }
        if (i / 2 % 2)
            out << "Noise_dBSPL=" << 8 + i % 20 << "\n";
        else
            out << "Noise_dBu=" << -110 - i % 20 << "\n";
    }
    return static_cast<bool>(out.flush());
}

// Whole processes that each go through the large file once.
void BM_ProcessLargeFile(benchmark::State &state, std::vector<std::string> argv) {
    argv.push_back(largePresetFile());
    BM_Process(state, argv);
    state.counters["sections"] = kSections;
}

const std::string &fullPresetFile() {
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("decibrix-bench-" + std::to_string(getpid()) + "-16mib.dat"))
                                        .string();
    return path;
}

constexpr std::size_t kFullFileBytes = std::size_t(16) * 1024 * 1024;
std::size_t g_fullFileSections = 0;

// Short sections, as a file of many small entries has them (about 57 bytes
// each), analog and digital in turn, up to the 16 MiB a preset file is read
// up to and no further, so nothing is cut.
bool writeFullPresetFile(const std::string &path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::size_t bytes = 0;
    g_fullFileSections = 0;
    for (int i = 0;; ++i) {
        std::string s = "[M" + std::to_string(i) + "]\n";
        if (i % 2)
            s += "Digital=1\nSens_dBFS=-" + std::to_string(20 + i % 20) + "\nNoise_dBFS=-" +
                 std::to_string(80 + i % 25) + "\n";
        else
            s += "Sens_dBV=-" + std::to_string(30 + i % 25) +
                 "\nNoise_dBSPL=" + std::to_string(8 + i % 20) +
                 "\nMaxLevel_dBSPL=" + std::to_string(120 + i % 20) + "\n";
        if (bytes + s.size() > kFullFileBytes)
            break;
        out << s;
        bytes += s.size();
        ++g_fullFileSections;
    }
    return static_cast<bool>(out.flush());
}

// Whole processes over the 16 MiB file, with their peak resident memory.
void BM_ProcessFullFile(benchmark::State &state, std::vector<std::string> argv) {
    argv.push_back(fullPresetFile());
    long peak = 0;
    for (auto _ : state) {
        long kib = 0;
        if (!runToExit(argv, &kib)) {
            state.SkipWithError("the process did not exit with status 0");
            break;
        }
        peak = std::max(peak, kib);
    }
    state.counters["sections"] = double(g_fullFileSections);
    state.counters["file_KiB"] = double(std::filesystem::file_size(fullPresetFile())) / 1024;
    state.counters["peak_KiB"] = double(peak);
}

BENCHMARK_CAPTURE(BM_Process, floor_bin_true, std::vector<std::string>{"/bin/true"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Process, floor_qt_linked, std::vector<std::string>{FLOOR_EXE})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Process, version, std::vector<std::string>{DECIBRIX_EXE, "--version"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Process, presets,
                  std::vector<std::string>{DECIBRIX_EXE, "presets",
                                           DECIBRIX_SOURCE_DIR "/tests/cli/mics.dat"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_CAPTURE(BM_Process, budget,
                  std::vector<std::string>{DECIBRIX_EXE, "budget", "--sens-dbv", "-38",
                                           "--noise-dbspl", "14", "--gain", "30"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The chart goes to a scratch file that each run replaces.
BENCHMARK_CAPTURE(BM_Process, chart_png_1x,
                  std::vector<std::string>{DECIBRIX_EXE, "chart", "/tmp/decibrix-bench-chart.png"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Process, chart_png_2x,
                  std::vector<std::string>{DECIBRIX_EXE, "chart", "/tmp/decibrix-bench-chart.png",
                                           "--scale", "2"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_CAPTURE(BM_ProcessLargeFile, presets_large,
                  std::vector<std::string>{DECIBRIX_EXE, "presets"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ProcessLargeFile, budget_compare_large,
                  std::vector<std::string>{DECIBRIX_EXE, "budget", "--preset-file"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_CAPTURE(BM_ProcessFullFile, presets_16mib,
                  std::vector<std::string>{DECIBRIX_EXE, "presets"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
// The library's question against a real chain, every row held for --sort.
BENCHMARK_CAPTURE(BM_ProcessFullFile, compare_sorted_16mib,
                  std::vector<std::string>{DECIBRIX_EXE, "budget", "--source-spl", "110",
                                           "--preamp-ein", "-128", "--preamp-max-gain", "60",
                                           "--converter-ref", "18", "--converter-dynamic-range",
                                           "114", "--sort", "usable_range_db", "--preset-file"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ProcessFullFile, compare_sorted_csv_16mib,
                  std::vector<std::string>{DECIBRIX_EXE, "budget", "--source-spl", "110",
                                           "--preamp-ein", "-128", "--preamp-max-gain", "60",
                                           "--converter-ref", "18", "--converter-dynamic-range",
                                           "114", "--sort", "usable_range_db", "--csv",
                                           "--preset-file"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::string(argv[1]) == "--write-preset-file")
        return writeFullPresetFile(argv[2]) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    for (const auto &[path, written] :
         {std::pair{largePresetFile(), writeLargePresetFile()},
          std::pair{fullPresetFile(), writeFullPresetFile(fullPresetFile())}})
        if (!written) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove(largePresetFile());
    std::filesystem::remove(fullPresetFile());
    return 0;
}
