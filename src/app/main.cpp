#include "app/UnixSignalWatcher.h"
#include "core/logging/AppLogger.h"
#include "core/logging/StartupProfiler.h"

#include <QApplication>

#include <csignal>

using namespace Ostrane;

int main(int argc, char* argv[])
{
    Core::StartupProfiler::ElapsedMs(); // fixes the start time first thing
    Core::AppLogger::Startup(QStringLiteral("Program.Main"));

    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    App::UnixSignalWatcher signalWatcher({SIGTERM, SIGINT, SIGHUP});
    QObject::connect(&signalWatcher, &App::UnixSignalWatcher::SignalReceived, &application, [](int signalNumber) {
        Core::AppLogger::Info(QStringLiteral("Program.Main: signal ") + QString::number(signalNumber) +
                              QStringLiteral(", shutting down"));
        QApplication::quit();
    });

    Core::StartupProfiler::Summary();
    const int exitCode = QApplication::exec();
    Core::AppLogger::Shutdown(QStringLiteral("Program.Main normal exit"));
    return exitCode;
}
