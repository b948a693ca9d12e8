#include "support/MattingModels.h"

#include <QProcess>

namespace Tamrix::Test {

bool MakeMattingModels(const QString& folder)
{
    const QString script =
        qEnvironmentVariable("TAMRIX_SOURCE_DIR") + QStringLiteral("/tests/support/make_matting_models.py");
    QProcess generator;
    generator.setProcessChannelMode(QProcess::ForwardedChannels);
    generator.start(QStringLiteral("/usr/bin/python3"), {script, folder});
    return generator.waitForFinished(60000) && generator.exitStatus() == QProcess::NormalExit &&
           generator.exitCode() == 0;
}

} // namespace Tamrix::Test
