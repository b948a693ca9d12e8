// The encoder locator: the first answer runs the version probe of Debian's
// ffmpeg staged as the component in a private settings folder; later
// answers are cache hits that cost a stat and no process.
#include "core/recording/FfmpegLocator.h"

#include "support/ComponentStaging.h"
#include "support/FfmpegFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

using Ostrane::Core::FfmpegLocator;

int main(int argc, char* argv[])
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // ffmpeg counts only as an installed component: staged as the tests stage it.
    const QString debian = Tamrix::Test::SystemFfmpeg();
    if (debian.isEmpty() ||
        !Tamrix::Test::StageComponentFile(QStringLiteral("ffmpeg"), QStringLiteral("ffmpeg"), debian)) {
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
