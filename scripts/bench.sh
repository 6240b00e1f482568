#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the benchmarks in Release, runs them and prints the figures as a
# Markdown table: the median of repeated runs of each figure beside its floor,
# measured in the same run (interleaved), and their ratio. Where Xvfb is
# installed, the start-up is also watched on a private X display.
# Usage: scripts/bench.sh [BUILD_DIR]    (default: build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build-bench}"
reps="${DECIBRIX_BENCH_REPETITIONS:-10}"

echo "== Building the benchmarks in $dir (Release)" >&2
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDECIBRIX_BENCH=ON \
    -DDECIBRIX_TESTS=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" --target bench_window bench_chart bench_cli >/dev/null

export QT_QPA_PLATFORM=offscreen
results="$dir/bench-results"
mkdir -p "$results"

# A private X display with a black root and no window manager, for the
# start-up as a user sees it (BM_StartupOnXDisplay); a display number it finds
# free itself.
xvfb=""
if command -v Xvfb >/dev/null; then
    Xvfb -displayfd 3 -screen 0 1024x768x24 -br -nolisten tcp -noreset \
        3>"$results/xvfb-display" 2>"$results/xvfb.log" &
    xvfb=$!
    trap 'kill "$xvfb" 2>/dev/null || true' EXIT
    for _ in $(seq 100); do
        grep -q . "$results/xvfb-display" 2>/dev/null && break
        sleep 0.1
    done
    if grep -q . "$results/xvfb-display" 2>/dev/null; then
        export DECIBRIX_BENCH_X_DISPLAY=":$(tr -d '\n' <"$results/xvfb-display")"
    else
        echo "Xvfb did not start; the X display row is left out" >&2
    fi
else
    echo "Xvfb is not installed; the X display row is left out" >&2
fi
for b in window chart cli; do
    echo "== bench_$b" >&2
    "$dir/bench/bench_$b" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
        --benchmark_enable_random_interleaving=true \
        --benchmark_out="$results/$b.json" --benchmark_out_format=json >&2
done

python3 - "$results/window.json" "$results/chart.json" "$results/cli.json" <<'PY'
import json, sys

medians = {}
context = None
for path in sys.argv[1:]:
    data = json.load(open(path))
    context = context or data["context"]
    for b in data["benchmarks"]:
        if b.get("aggregate_name") == "median":
            medians[b["run_name"]] = b

def pick(prefix):
    hits = [b for name, b in medians.items() if name.startswith(prefix)]
    if len(hits) != 1:
        sys.exit(f"expected one median for {prefix}, found {len(hits)}")
    return hits[0]

SCALE = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
def ms(b):
    return b["real_time"] * SCALE[b["time_unit"]]

def show_ms(v):
    return f"{v:.3f} ms" if v < 10 else f"{v:.1f} ms"

rows = []
def row(what, value, floor_name, floor, target=None, met=None, fmt=show_ms):
    ratio = value / floor
    verdict = "" if met is None else ("met" if met(value, ratio) else "**missed**")
    rows.append((what, fmt(value), f"{floor_name}: {fmt(floor)}", f"{ratio:.2f}x",
                 target or "-", verdict))

a = pick("BM_StartupToFirstFrame/decibrix:1/")
a0 = pick("BM_StartupToFirstFrame/decibrix:0/")
row("(a) start-up: application object to first full frame, every widget painted "
    "(offscreen, fresh process)",
    ms(a), "bare main window + label", ms(a0), "<= 1.3x the bare window",
    lambda v, r: r <= 1.3)
row("(a) start-up, whole process: start (libraries loaded) to first full frame and exit",
    a["process_ms"], "bare main window + label", a0["process_ms"], "<= 1.3x the bare window",
    lambda v, r: r <= 1.3)
x = [b for n, b in medians.items() if n.startswith("BM_StartupOnXDisplay/decibrix:1/")]
x0 = [b for n, b in medians.items() if n.startswith("BM_StartupOnXDisplay/decibrix:0/")]
if x and x0:
    row("(a) start-up on an X display (Xvfb): program started to its window on the screen "
        "with at least 8 colours", ms(x[0]), "bare Qt window + label program", ms(x0[0]),
        "<= 1.2x the bare window", lambda v, r: r <= 1.2)
b = pick("BM_Keystroke/repaint:1")
b0 = pick("BM_KeystrokeBare/repaint:1")
row("(b) one keystroke: recalculation, readouts, repainted window", ms(b),
    "keystroke + repaint, bare line edit", ms(b0), "<= 1 ms median", lambda v, r: v <= 1.0)
e = pick("BM_Keystroke/repaint:0")
e0 = pick("BM_KeystrokeBare/repaint:0")
row("(b) one edit without the chart repaint: typed key, recalculation, both readouts", ms(e),
    "keystroke, bare line edit", ms(e0))
for dpr in (1, 2):
    c = pick(f"BM_ChartPaint/{dpr}")
    c0 = pick(f"BM_ImageFill/{dpr}")
    row(f"(c) chart paint alone, 980 x 448 at {dpr}x", ms(c), "image fill", ms(c0))
mib = lambda v: f"{v / 1024:.1f} MiB"
row("(d) peak resident memory after the first full frame", a["peak_KiB"], "bare main window + label",
    a0["peak_KiB"], "<= 1.25x the bare window", lambda v, r: r <= 1.25, fmt=mib)
f0 = pick("BM_Process/floor_qt_linked/")
row("(e) decibrix --version, whole process (spawn to exit)", ms(pick("BM_Process/version/")),
    "a program loading the same Qt libraries", ms(f0))
row("(e) decibrix presets of a three-preset file, whole process", ms(pick("BM_Process/presets/")),
    "a program loading the same Qt libraries", ms(f0))
row("(e) decibrix budget, whole process", ms(pick("BM_Process/budget/")),
    "decibrix --version", ms(pick("BM_Process/version/")))
def per_section_us(b):
    return ms(b) * 1000 / b["sections"]
compare = pick("BM_ProcessLargeFile/budget_compare_large/")
listing = pick("BM_ProcessLargeFile/presets_large/")
row(f"(e) decibrix budget --preset-file FILE: every preset of a generated "
    f"{compare['sections']:,.0f}-section file compared, per section, whole process",
    per_section_us(compare), "decibrix presets FILE, per section", per_section_us(listing),
    "<= 1.5x presets", lambda v, r: r <= 1.5, fmt=lambda v: f"{v:.1f} us")
full_listing = pick("BM_ProcessFullFile/presets_16mib/")
full_sizes = (f"a generated {full_listing['file_KiB'] / 1024:.0f} MiB file of "
              f"{full_listing['sections']:,.0f} presets")
for name, form in (("compare_sorted_16mib", "text"), ("compare_sorted_csv_16mib", "CSV")):
    full = pick(f"BM_ProcessFullFile/{name}/")
    row(f"(e) decibrix budget --preset-file FILE with a chain and --sort, as {form}: "
        f"{full_sizes}, whole process", ms(full), "decibrix presets FILE", ms(full_listing),
        "<= 2x presets", lambda v, r: r <= 2)
    row(f"(e) peak resident memory of that comparison ({form})", full["peak_KiB"],
        "the file's size", full["file_KiB"], "<= 10x the file", lambda v, r: r <= 10, fmt=mib)
for dpr in (1, 2):
    row(f"(e) decibrix chart, 980 x 448 PNG at {dpr}x, whole process",
        ms(pick(f"BM_Process/chart_png_{dpr}x/")), "decibrix --version",
        ms(pick("BM_Process/version/")))

print("| figure | Decibrix (median) | floor (median) | ratio | target | |")
print("|---|---|---|---|---|---|")
for r in rows:
    print("| " + " | ".join(r) + " |")
print()
def phases(b):
    total = ms(b)
    show = total - b['app_ms'] - b['fonts_ms'] - b['window_ms']
    return (f"application object {b['app_ms']:.1f} ms, font database {b['fonts_ms']:.1f} ms, "
            f"window construction {b['window_ms']:.1f} ms, show to first full frame "
            f"{show:.1f} ms (the first paint of any widget {b['first_paint_ms']:.1f} ms after the "
            f"start)")
print(f"Start-up phases: Decibrix {phases(a)}; bare window {phases(a0)}.")
print(f"Medians of {a['repetitions']} (start-up) and {b['repetitions']} (others) interleaved "
      f"repetitions on {context['num_cpus']} CPUs at {context['mhz_per_cpu']} MHz, "
      f"Release build, offscreen platform.")
PY
