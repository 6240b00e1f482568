// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commandline.h"

#include "cli/helptext.h"
#include "cli/options.h"
#include "cli/output.h"
#include "presets/presetlibrary.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <exception>
#include <memory>

namespace cli {

namespace {
QStringList argumentList(int argc, char **argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}
} // namespace

WindowRequest windowRequest(int argc, char **argv) {
    if (argc <= 1) {
        WindowRequest request;
        request.opensWindow = true;
        return request;
    }
    return windowRequest(argumentList(argc, argv));
}

namespace {
// --library: the library's path in the place it stands for. False (and one
// line said) when there is no library.
bool placeLibrary(Invocation &inv) {
    const std::optional<PresetFileFrom> place = libraryStandsFor(inv);
    if (!place)
        return true;
    const presets::MicrophoneLibrary library = presets::findMicrophoneLibrary();
    if (!library.problem.isEmpty()) {
        reportError(library.problem);
        return false;
    }
    if (*place == PresetFileFrom::Option)
        inv.presetFile = library.path;
    else
        inv.arguments.prepend(library.path);
    return true;
}
} // namespace

int runCommandLine(int argc, char **argv) {
    holdClosedOutput();
    const ParseResult parsed = parseCommandLine(argumentList(argc, argv));
    switch (parsed.action) {
    case ParseResult::Action::Help:
        return writeOutput(helpText()) && finishOutput() ? kExitSuccess : kExitFileError;
    case ParseResult::Action::Version:
        return writeOutput(versionText() + QLatin1Char('\n')) && finishOutput() ? kExitSuccess
                                                                                : kExitFileError;
    case ParseResult::Action::Error:
    case ParseResult::Action::Window: // main() opens the window itself
        reportError(parsed.error);
        return kExitUsageError;
    case ParseResult::Action::Run:
        break;
    }

    // Qt sees only the program's name: no argument of ours may be taken for
    // one of its own options.
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (parsed.invocation.command->runtime == Runtime::OffscreenWidgets) {
        // Drawing for a file needs no display, whatever the session has.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Without a session (root in a plain shell, say) Qt says it chose a
        // runtime folder; a command that writes one file has no use for it,
        // and its error output stays one line.
        static QtMessageHandler previous = nullptr;
        previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
                if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
                    return;
                if (previous)
                    previous(type, context, message);
                else
                    std::fprintf(stderr, "%s\n", qPrintable(message));
            });
        app = std::make_unique<QApplication>(qtArgc, qtArgv);
        qInstallMessageHandler(previous);
    } else {
        app = std::make_unique<QCoreApplication>(qtArgc, qtArgv);
    }
    // Nothing a user types or a file holds should throw; if something does
    // (memory, say), it ends the command with a message, not an abort.
    try {
        Invocation invocation = parsed.invocation;
        if (!placeLibrary(invocation))
            return kExitFileError;
        return invocation.command->run(invocation);
    } catch (const std::exception &e) {
        reportError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        reportError(QStringLiteral("unexpected error"));
    }
    return kExitFileError;
}

} // namespace cli
