// The encoder locator: the first answer runs the version probe of Debian's
// ffmpeg placed in a private component folder; later answers are cache hits
// that cost a stat and no process.
#include "core/recording/FfmpegLocator.h"

#include "core/settings/AppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

using Ostrane::Core::AppSettings;
using Ostrane::Core::FfmpegLocator;

int main(int argc, char* argv[])
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QString debian = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    const QString folder = AppSettings::SettingsDirectory() + QStringLiteral("/deps/ffmpeg");
    if (debian.isEmpty() || !QDir().mkpath(folder) || !QFile::copy(debian, folder + QStringLiteral("/ffmpeg"))) {
        out << "Debian's ffmpeg is missing\n";
        return 1;
    }

    QElapsedTimer timer;
    timer.start();
    if (!FfmpegLocator::TryFind({})) {
        out << "ffmpeg not accepted\n";
        return 1;
    }
    const double probeMs = double(timer.nsecsElapsed()) / 1e6;

    constexpr int hits = 20000;
    timer.restart();
    for (int i = 0; i < hits; ++i)
        FfmpegLocator::TryFind({});
    const double hitUs = double(timer.nsecsElapsed()) / 1e3 / hits;

    out << QStringLiteral("first answer (version probe): %1 ms\n").arg(probeMs, 0, 'f', 1);
    out << QStringLiteral("cached answer: %1 us each over %2 calls\n").arg(hitUs, 0, 'f', 2).arg(hits);
    return 0;
}
