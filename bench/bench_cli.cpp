// The program as a shell starts it: posix_spawn of the built decibrix, with
// its output thrown away, until it has exited. decibrix --version must stay
// close to its floor, a program that loads the same Qt libraries and only
// prints (process_floor): it creates no application object and loads no
// fonts. presets lists the command-line tests' fixture (three presets) with a
// QCoreApplication. /bin/true shows what starting any process costs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// Starts `argv` and waits for it; true when it exited with status 0.
bool runToExit(const std::vector<std::string> &argv) {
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
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_Process(benchmark::State &state, std::vector<std::string> argv) {
    for (auto _ : state)
        if (!runToExit(argv)) {
            state.SkipWithError("the process did not exit with status 0");
            break;
        }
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

} // namespace

BENCHMARK_MAIN();
