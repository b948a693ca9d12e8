#include "support/TestSupport.h"

#include "base/logging/AppLogger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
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

LogWatch::LogWatch()
{
    const QList<Ostrane::Core::LogEntry> entries = Ostrane::Core::AppLogger::GetSnapshot();
    m_start = entries.isEmpty() ? 0 : entries.last().Sequence;
}

// By sequence: once the log is full its length stays put.
QList<Ostrane::Core::LogEntry> LogWatch::Entries() const
{
    QList<Ostrane::Core::LogEntry> entries = Ostrane::Core::AppLogger::GetSnapshot();
    entries.removeIf([this](const Ostrane::Core::LogEntry& entry) { return entry.Sequence <= m_start; });
    return entries;
}

QStringList LogWatch::Messages(const QString& level) const
{
    QStringList messages;
    for (const auto& entry : Entries()) {
        if (level.isEmpty() || entry.Level == level)
            messages.append(entry.Message);
    }
    return messages;
}

QStringList LogWatch::Lines() const
{
    QStringList lines;
    for (const auto& entry : Entries())
        lines.append(entry.Level + u' ' + entry.Message);
    return lines;
}

bool LogWatch::Contains(const QString& level, const QString& messageStart) const
{
    const QList<Ostrane::Core::LogEntry> entries = Entries();
    return std::any_of(entries.cbegin(), entries.cend(), [&](const Ostrane::Core::LogEntry& entry) {
        return (level.isEmpty() || entry.Level == level) && entry.Message.startsWith(messageStart);
    });
}

bool RunXdotool(const QStringList& arguments, int timeoutMs)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished();
        return false;
    }
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

QStringList XdotoolSearch(const QStringList& criteria, int timeoutMs)
{
    constexpr int Walks = 20;
    for (int walk = 0; walk < Walks; ++walk) {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), QStringList{QStringLiteral("search")} + criteria);
        if (!tool.waitForFinished(timeoutMs)) {
            tool.kill();
            tool.waitForFinished();
            return {};
        }
        if (!tool.readAllStandardError().contains("X Error"))
            return QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    return {};
}

} // namespace Tamrix::Test
