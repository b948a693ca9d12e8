#include "PrivateXServer.h"

#include <QDeadlineTimer>

namespace Tamrix::Test {

PrivateXServer::PrivateXServer(const QStringList& extraArguments)
{
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral("Xvfb"),
                    QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                                QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                                QStringLiteral("0"), QStringLiteral("640x480x24")} +
                        extraArguments);
    // Xvfb writes the display number once it accepts clients.
    const QDeadlineTimer deadline(15'000);
    while (m_process.state() != QProcess::NotRunning && !m_process.canReadLine() && !deadline.hasExpired())
        m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    const QByteArray line = m_process.readLine().trimmed();
    if (!line.isEmpty())
        m_display = u':' + QString::fromLatin1(line);
}

PrivateXServer::~PrivateXServer()
{
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished();
}

} // namespace Tamrix::Test
