#include "AppTestSupport.h"

#include <QProcessEnvironment>

#include <cstdio>

namespace Tamrix::Test {

TamrixProcess::TamrixProcess(const QStringList& args, Display display, const QString& configHome)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (display != Display::Inherited) {
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }
    if (display == Display::Refusing)
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":9123"));
    if (!configHome.isEmpty())
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    m_process.start(qEnvironmentVariable("TAMRIX_EXECUTABLE"), args);
}

TamrixProcess::~TamrixProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
    // Kept in the test's output for diagnosis.
    const QString errors = StandardError();
    if (!errors.isEmpty())
        std::fputs(errors.toLocal8Bit().constData(), stderr);
}

QString TamrixProcess::StandardError()
{
    m_standardError += m_process.readAllStandardError();
    return QString::fromLocal8Bit(m_standardError);
}

int TamrixProcess::Finish()
{
    if (!m_process.waitForFinished(ExitTimeoutMs)) {
        PrintStacks();
        return -1;
    }
    if (m_process.exitStatus() != QProcess::NormalExit) {
        std::fprintf(stderr, "tamrix (pid %lld) crashed\n", static_cast<long long>(m_process.processId()));
        return -1;
    }
    return m_process.exitCode();
}

void TamrixProcess::PrintStacks()
{
    // A hang in CI is only diagnosable from where every thread waits.
    const QString pid = QString::number(m_process.processId());
    std::fprintf(stderr, "tamrix (pid %s) did not end within %d ms; its threads:\n", qPrintable(pid), ExitTimeoutMs);
    QProcess gdb;
    gdb.setProcessChannelMode(QProcess::ForwardedChannels);
    gdb.start(QStringLiteral("gdb"), {QStringLiteral("-p"), pid, QStringLiteral("-batch"), QStringLiteral("-nx"),
                                      QStringLiteral("-ex"), QStringLiteral("thread apply all bt 30")});
    if (!gdb.waitForFinished(60000))
        std::fputs("(gdb did not run)\n", stderr);
}

int TamrixProcess::Terminate()
{
    m_process.terminate();
    return Finish();
}

bool IsFilledWith(const QImage& image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) | 0xff000000u) != colour)
                return false;
        }
    }
    return true;
}

} // namespace Tamrix::Test
