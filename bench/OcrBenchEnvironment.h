#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace Tamrix::Bench {

// Before the application object: settings in a folder of the run's own, the
// offscreen platform unless one is given, and the components where setup
// put them unless a folder is given.
inline void PrepareOcrBenchEnvironment(const QTemporaryDir& settings)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TAMRIX_COMPONENTS_DIR"))
        qputenv("TAMRIX_COMPONENTS_DIR",
                QFile::encodeName(QDir::homePath() + QStringLiteral("/.cache/tamrix/components")));
}

} // namespace Tamrix::Bench
