// SPDX-License-Identifier: GPL-3.0-or-later
// The window as a whole, each figure beside a floor measured in the same run:
//  - start-up: application object to the first full frame (every widget
//    painted once, the chart included), Decibrix against a bare main window
//    with one label, each in a fresh process (this binary run with
//    --child=decibrix or --child=bare), which also reports its peak resident
//    memory after that frame; and the whole child process, from its start
//    (loading the libraries included) to its exit after that frame;
//  - one keystroke in the sensitivity field through the recalculation, the
//    readouts and the repainted window, against a keystroke in a bare line
//    edit and its repaint;
//  - the same keystroke without the repaint (the edit, the recalculation and
//    both readouts).
// The chart paint alone is bench_chart's; its floor, an image fill of the
// same size, is here.
#include "../tests/window_controls.h"
#include "app/application.h"
#include "app/frmChain.h"
#include "app/frmMain.h"
#include "chart/levelchart.h"
#include "widgets/spinfield.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#ifdef DECIBRIX_BENCH_XCB
#include <xcb/xcb.h>
#endif

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

long long nanoseconds(Clock::duration d) {
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
}

// Peak resident set of this process in KiB.
long peakResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Ends the event loop once the first full frame of `window` has been shown:
// every widget of it that has anything to show (visible, not wholly covered)
// has painted once, and the frame holding the last of those paints has been
// flushed (a zero timer fires only after the paints and the flush that share
// an event). Widgets may paint over several frames (an update queued while
// the window is built, a part exposed later), so the first paint alone does
// not end it. Gives up, saying which widgets never painted, after `limit`.
class FullFrame : public QObject {
public:
    FullFrame(QWidget *window, std::chrono::milliseconds limit) : m_window(window) {
        QTimer::singleShot(limit, this, [this] {
            for (const QWidget *w : waitingFor())
                std::fprintf(stderr, "never painted: %s %s\n", w->metaObject()->className(),
                             qPrintable(w->objectName()));
            m_failed = true;
            QCoreApplication::quit();
        });
    }
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() != QEvent::Paint || !o->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(o);
        if (w->window() != m_window)
            return false;
        if (m_painted.isEmpty())
            m_firstPaint = Clock::now();
        m_painted.insert(w);
        if (!m_checkPending) {
            m_checkPending = true;
            QTimer::singleShot(0, this, [this] {
                m_checkPending = false;
                if (waitingFor().isEmpty())
                    QCoreApplication::quit();
            });
        }
        return false;
    }
    bool failed() const { return m_failed; }
    // When the first widget began to paint: where a count to the first paint would stop.
    Clock::time_point firstPaint() const { return m_firstPaint; }

private:
    // The widgets with something to show that have not painted yet.
    QList<const QWidget *> waitingFor() const {
        QList<const QWidget *> waiting;
        QList<QWidget *> all = m_window->findChildren<QWidget *>();
        all.prepend(m_window);
        for (const QWidget *w : all)
            if (w->isVisible() && w->window() == m_window && !m_painted.contains(w) &&
                !w->visibleRegion().isEmpty())
                waiting.append(w);
        return waiting;
    }
    QWidget *m_window;
    QSet<const QWidget *> m_painted;
    bool m_checkPending = false;
    bool m_failed = false;
    Clock::time_point m_firstPaint;
};

// The floor: a main window of the same size with one label.
std::unique_ptr<QMainWindow> bareWindow(QSize size) {
    auto w = std::make_unique<QMainWindow>();
    w->setCentralWidget(new QLabel(QStringLiteral("Decibrix")));
    w->resize(size);
    return w;
}

// Child mode: prints the nanoseconds to the first full frame, the peak
// resident KiB after it, the nanoseconds spent creating the application object
// and the window, the nanoseconds to the first paint of any widget, and the
// nanoseconds spent reading the font database (the rest is show to first full
// frame).
int runChild(bool decibrix, int argc, char **argv) {
    const auto started = Clock::now();
    std::unique_ptr<QApplication> app;
    if (decibrix)
        app = std::make_unique<app::DecibrixApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    const auto appDone = Clock::now();
    // Both windows need the font database for their first text; Decibrix's
    // window font asks for it while the window is built, the bare window's
    // label while it is shown. Read here, it is a phase of its own, and the
    // construction figures compare the windows alone.
    QFontDatabase::families();
    const auto fontsDone = Clock::now();
    std::unique_ptr<QWidget> window;
    if (decibrix)
        window = std::make_unique<app::TfmMain>();
    else
        window = bareWindow({980, 633});
    const auto windowDone = Clock::now();
    FullFrame watcher(window.get(), std::chrono::seconds(30));
    app->installEventFilter(&watcher);
    window->show();
    app->exec();
    const auto framed = Clock::now();
    if (watcher.failed())
        return 1;
    std::printf("%lld %ld %lld %lld %lld %lld\n", nanoseconds(framed - started), peakResidentKiB(),
                nanoseconds(appDone - started), nanoseconds(windowDone - fontsDone),
                nanoseconds(watcher.firstPaint() - started), nanoseconds(fontsDone - appDone));
    return 0;
}

std::string g_self; // this executable, for the child runs

// One child run: its report line, and the wall time from starting the
// process to its exit. Started directly, not through a shell.
struct ChildRun {
    std::string output;
    Clock::duration process{};
    bool ok = false;
};

ChildRun runChildProcess(const std::string &mode) {
    ChildRun run;
    int out[2];
    if (pipe(out) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string arg = "--child=" + mode;
    char *argv[] = {g_self.data(), arg.data(), nullptr};
    pid_t pid = -1;
    const auto started = Clock::now();
    const int spawned = posix_spawn(&pid, g_self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return run;
    }
    char buffer[256];
    ssize_t n = 0;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        run.output.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    const bool waited = waitpid(pid, &status, 0) == pid;
    run.process = Clock::now() - started;
    run.ok = waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

void BM_StartupToFirstFrame(benchmark::State &state) {
    const bool decibrix = state.range(0) == 1;
    double peakSum = 0, appSum = 0, windowSum = 0, processSum = 0, firstPaintSum = 0, fontsSum = 0;
    for (auto _ : state) {
        const ChildRun child = runChildProcess(decibrix ? "decibrix" : "bare");
        long long ns = -1, appNs = -1, windowNs = -1, firstPaintNs = -1, fontsNs = -1;
        long kib = -1;
        const int read = child.ok
                             ? std::sscanf(child.output.c_str(), "%lld %ld %lld %lld %lld %lld",
                                           &ns, &kib, &appNs, &windowNs, &firstPaintNs, &fontsNs)
                             : 0;
        if (read != 6 || ns < 0) {
            state.SkipWithError("the child run failed");
            break;
        }
        state.SetIterationTime(double(ns) * 1e-9);
        peakSum += double(kib);
        appSum += double(appNs) * 1e-6;
        windowSum += double(windowNs) * 1e-6;
        processSum += double(nanoseconds(child.process)) * 1e-6;
        firstPaintSum += double(firstPaintNs) * 1e-6;
        fontsSum += double(fontsNs) * 1e-6;
    }
    using benchmark::Counter;
    state.counters["peak_KiB"] = Counter(peakSum, Counter::kAvgIterations);
    state.counters["app_ms"] = Counter(appSum, Counter::kAvgIterations);
    state.counters["window_ms"] = Counter(windowSum, Counter::kAvgIterations);
    state.counters["process_ms"] = Counter(processSum, Counter::kAvgIterations);
    state.counters["first_paint_ms"] = Counter(firstPaintSum, Counter::kAvgIterations);
    state.counters["fonts_ms"] = Counter(fontsSum, Counter::kAvgIterations);
    state.SetLabel(decibrix ? "decibrix" : "bare");
}
BENCHMARK(BM_StartupToFirstFrame)
    ->ArgName("decibrix")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(2)
    ->Repetitions(15)
    ->Unit(benchmark::kMillisecond);

#ifdef DECIBRIX_BENCH_XCB
// The start-up as a user sees it on an X display: from starting the program
// until its window shows on the screen with at least eight colours (an
// unpainted window, or one painted a flat grey, shows one or two), watched
// from outside by reading the screen. The display is an X server with a black
// root and no window manager (scripts/bench.sh starts Xvfb so), named by
// DECIBRIX_BENCH_X_DISPLAY. The program runs on Qt's xcb platform and is
// ended once seen.
class Screen {
public:
    explicit Screen(const std::string &display) {
        m_connection = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_width = screen->width_in_pixels;
        m_height = screen->height_in_pixels;
    }
    ~Screen() { xcb_disconnect(m_connection); }
    Screen(const Screen &) = delete;
    Screen &operator=(const Screen &) = delete;
    bool ok() const { return m_root != 0; }

    // Whether the screen shows at least `wanted` colours; false when it cannot be read.
    bool showsColours(int wanted) const {
        const xcb_get_image_cookie_t cookie = xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                                            m_root, 0, 0, m_width, m_height, ~0u);
        xcb_get_image_reply_t *reply = xcb_get_image_reply(m_connection, cookie, nullptr);
        if (!reply)
            return false;
        const int length = xcb_get_image_data_length(reply);
        bool enough = false;
        if (reply->depth == 24 || reply->depth == 32) {
            std::vector<uint32_t> seen;
            const auto *pixels = reinterpret_cast<const uint32_t *>(xcb_get_image_data(reply));
            for (int i = 0; i < length / 4 && !enough; ++i) {
                const uint32_t p = pixels[i] & 0xFFFFFFu;
                if (std::find(seen.begin(), seen.end(), p) == seen.end()) {
                    seen.push_back(p);
                    enough = int(seen.size()) >= wanted;
                }
            }
        }
        std::free(reply);
        return enough;
    }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
};

// Starts `exe` on `display` and returns the time until the screen shows its
// window painted, or a negative duration when it does not within ten seconds
// or the program exits.
Clock::duration timeToPaintedWindow(const char *exe, const std::string &display,
                                    const Screen &screen) {
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
            env.emplace_back(*e);
    env.push_back("DISPLAY=" + display);
    env.emplace_back("QT_QPA_PLATFORM=xcb");
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = exe;
    char *argv[] = {program.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const auto started = Clock::now();
    const int spawned = posix_spawn(&pid, exe, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return Clock::duration(-1);
    Clock::duration shown(-1);
    while (Clock::now() - started < std::chrono::seconds(10)) {
        if (screen.showsColours(8)) {
            shown = Clock::now() - started;
            break;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return Clock::duration(-1);
        usleep(1000);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    // The next program starts on an empty screen.
    const auto ended = Clock::now();
    while (screen.showsColours(2) && Clock::now() - ended < std::chrono::seconds(2))
        usleep(1000);
    return shown;
}

void BM_StartupOnXDisplay(benchmark::State &state) {
    const bool decibrix = state.range(0) == 1;
    state.SetLabel(decibrix ? "decibrix" : "bare");
    const std::string display = qEnvironmentVariable("DECIBRIX_BENCH_X_DISPLAY").toStdString();
    if (display.empty()) {
        state.SkipWithError("no X display: DECIBRIX_BENCH_X_DISPLAY is not set");
        return;
    }
    const Screen screen(display);
    if (!screen.ok()) {
        state.SkipWithError("the X display could not be opened");
        return;
    }
    for (auto _ : state) {
        const Clock::duration shown =
            timeToPaintedWindow(decibrix ? DECIBRIX_EXE : BARE_WINDOW_EXE, display, screen);
        if (shown < Clock::duration::zero()) {
            state.SkipWithError("the window did not show");
            break;
        }
        state.SetIterationTime(double(nanoseconds(shown)) * 1e-9);
    }
}
BENCHMARK(BM_StartupOnXDisplay)
    ->ArgName("decibrix")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(15)
    ->Unit(benchmark::kMillisecond);
#endif

// Alternately types a digit into `edit` at `at` and erases it again, so every
// keystroke changes the value and the text stays bounded.
class Keystrokes {
public:
    Keystrokes(QLineEdit *edit, int at) : m_edit(edit), m_at(at) {}
    void next() {
        m_edit->setCursorPosition(m_typed ? m_at + 1 : m_at);
        QTest::keyClick(m_edit, m_typed ? Qt::Key_Backspace : Qt::Key_1);
        m_typed = !m_typed;
    }

private:
    QLineEdit *m_edit;
    int m_at;
    bool m_typed = false;
};

// The sensitivity in dBu: each keystroke rewrites both sister fields, moves
// the electric range (so every right-hand label changes) and both readouts.
void BM_Keystroke(benchmark::State &state) {
    const bool repaint = state.range(0) == 1;
    app::TfmMain w;
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) {
        state.SkipWithError("window not exposed");
        return;
    }
    long paints = 0;
    const auto afterDraw = control<chart::LevelChart>(w, "Chart1")->OnAfterDraw;
    control<chart::LevelChart>(w, "Chart1")->OnAfterDraw = [&](QPainter &p) {
        ++paints;
        afterDraw(p);
    };
    QLineEdit *edit = control<widgets::SpinField>(w, "seMicSens_dBu")
                          ->lineEdit(); // "-39.8": digits go in after "-39"
    edit->setFocus();
    QApplication::processEvents();
    Keystrokes keys(edit, 3);
    paints = 0;
    for (auto _ : state) {
        keys.next();
        if (repaint)
            QApplication::processEvents();
    }
    state.counters["chart_paints_per_key"] =
        benchmark::Counter(double(paints), benchmark::Counter::kAvgIterations);
    state.SetLabel(repaint ? "recalc+readouts+repaint" : "recalc+readouts");
}
BENCHMARK(BM_Keystroke)->ArgName("repaint")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Chain mode with a preamp and converter drawn: a keystroke in a level field
// (the sensitivity, as above) against one in a chain field (the EIN, whose
// every digit is a new chain), each with its repaint. The chain's edit should
// cost no more than about 1.2 times the level field's.
void BM_KeystrokeChainMode(benchmark::State &state) {
    const bool chainField = state.range(0) == 1;
    // Chain mode keeps the chain in the user's settings: not this user's.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    app::TfmMain w;
    calc::ChainInputs chain;
    chain.preampEin = -128;
    chain.preampMaxGain = 60;
    chain.converterRef = 1.5;
    chain.converterDynamicRange = 114;
    w.EnterChainMode(chain,
                     {QStringLiteral("preamp-ein"), QStringLiteral("preamp-max-gain"),
                      QStringLiteral("converter-ref"), QStringLiteral("converter-dynamic-range")});
    w.show();
    w.ActDisplayChainExecute(nullptr);
    if (!QTest::qWaitForWindowExposed(&w) || !QTest::qWaitForWindowExposed(w.chainWindow())) {
        state.SkipWithError("windows not exposed");
        return;
    }
    // "-39.8": digits go in after "-39"; the converter's "1.5" turns into
    // "11.5" and back, each a chain the check takes.
    QLineEdit *edit = chainField
                          ? w.chainWindow()->field(calc::ChainInput::ConverterRef)->lineEdit()
                          : control<widgets::SpinField>(w, "seMicSens_dBu")->lineEdit();
    edit->setFocus();
    QApplication::processEvents();
    Keystrokes keys(edit, chainField ? 0 : 3);
    for (auto _ : state) {
        keys.next();
        QApplication::processEvents();
    }
    state.SetLabel(chainField ? "chain field+figures+repaint" : "level field+figures+repaint");
}
BENCHMARK(BM_KeystrokeChainMode)->ArgName("chain")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The floor: a keystroke in a line edit of a bare window, and its repaint.
void BM_KeystrokeBare(benchmark::State &state) {
    const bool repaint = state.range(0) == 1;
    auto w = bareWindow({980, 633});
    // As large as a field of the window.
    auto *edit = new QLineEdit(QStringLiteral("-39.8"), w->centralWidget());
    edit->setGeometry(8, 8, 64, 21);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get())) {
        state.SkipWithError("window not exposed");
        return;
    }
    edit->setFocus();
    QApplication::processEvents();
    Keystrokes keys(edit, 3);
    for (auto _ : state) {
        keys.next();
        if (repaint)
            QApplication::processEvents();
    }
    state.SetLabel(repaint ? "bare keystroke+repaint" : "bare keystroke");
}
BENCHMARK(BM_KeystrokeBare)->ArgName("repaint")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The floor of a chart paint: filling an image of the same size.
void BM_ImageFill(benchmark::State &state) {
    const qreal dpr = static_cast<qreal>(state.range(0));
    QImage img(QSize(980, 448) * dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    for (auto _ : state) {
        QPainter p(&img);
        p.fillRect(QRect(0, 0, 980, 448), Qt::black);
        p.end();
        benchmark::DoNotOptimize(img.constBits());
    }
    state.SetLabel(dpr == 1 ? "980x448 @1x" : "980x448 @2x");
}
BENCHMARK(BM_ImageFill)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && std::strncmp(argv[1], "--child=", 8) == 0)
        return runChild(std::strcmp(argv[1], "--child=decibrix") == 0, argc, argv);

    app::DecibrixApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath().toStdString();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
