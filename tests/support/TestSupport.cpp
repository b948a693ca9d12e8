#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>

namespace Tamrix::Test {

QString ScratchPath(const QString& relative)
{
    const QString root = qEnvironmentVariable("TAMRIX_TEST_SCRATCH", QDir::tempPath());
    return relative.isEmpty() ? root : QDir(root).filePath(relative);
}

QString CurrentScenario()
{
    return qEnvironmentVariable("TAMRIX_TEST_SCENARIO");
}

void EmitLine(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

ChildResult RunScenario(const QString& scenario, const QMap<QString, QString>& environment,
                        const QStringList& unsetVariables)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : unsetVariables)
        env.remove(name);
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        env.insert(it.key(), it.value());
    env.insert(QStringLiteral("TAMRIX_TEST_SCENARIO"), scenario);

    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    ChildResult result;
    if (!child.waitForFinished(60'000)) {
        child.kill();
        child.waitForFinished();
        result.Errors = QStringLiteral("scenario did not finish");
        return result;
    }
    result.ExitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    result.Lines = out.split(u'\n', Qt::SkipEmptyParts);
    result.Errors = QString::fromUtf8(child.readAllStandardError());
    return result;
}

} // namespace Tamrix::Test
