#include "ClipboardPrograms.h"

#include "platform/clipboard/Win32Clipboard.h"
#include "support/TestSupport.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcessEnvironment>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace Tamrix::Test {
namespace {

constexpr int GenerousMs = 10'000;

void EndProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(GenerousMs)) {
        process.kill();
        process.waitForFinished(GenerousMs);
    }
}

bool WaitForSequenceChange(quint32 before, const QProcess& process, bool handleEvents = true)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < GenerousMs) {
        if (Ostrane::Platform::Win32Clipboard::GetClipboardSequenceNumber() != before)
            return true;
        if (process.state() == QProcess::NotRunning)
            return false;
        if (handleEvents)
            QTest::qWait(5);
        else
            QThread::msleep(5);
    }
    return false;
}

// "name=hex,name=hex" for the child's environment.
QString EncodeFormats(const QList<QPair<QString, QByteArray>>& formats)
{
    QStringList parts;
    for (const auto& [name, data] : formats)
        parts.append(name + u'=' + QString::fromLatin1(data.toHex()));
    return parts.join(u',');
}

} // namespace

XclipOwner::XclipOwner(const QByteArray& target, const QByteArray& data)
{
    m_sequenceBefore = Ostrane::Platform::Win32Clipboard::GetClipboardSequenceNumber();
    m_process.start(QStringLiteral("xclip"),
                    {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                     QStringLiteral("-t"), QString::fromLatin1(target), QStringLiteral("-i")});
    m_process.waitForStarted(GenerousMs);
    m_process.write(data);
    // Written out now: the caller may not run the event loop while it waits.
    while (m_process.bytesToWrite() > 0 && m_process.waitForBytesWritten(GenerousMs)) {
    }
    m_process.closeWriteChannel();
}

XclipOwner::~XclipOwner()
{
    EndProcess(m_process);
}

bool XclipOwner::WaitUntilOwner(bool handleEvents)
{
    return WaitForSequenceChange(m_sequenceBefore, m_process, handleEvents);
}

std::optional<QByteArray> XclipRead(const QByteArray& target)
{
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(GenerousMs, &loop, &QEventLoop::quit);
    process.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                            QStringLiteral("-t"), QString::fromLatin1(target), QStringLiteral("-o")});
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    if (process.state() != QProcess::NotRunning) {
        EndProcess(process);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

ChildClipboardOwner::ChildClipboardOwner(const QList<QPair<QString, QByteArray>>& formats)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAMRIX_TEST_SCENARIO"), QStringLiteral("clipboard-owner"));
    env.insert(QStringLiteral("TAMRIX_TEST_CLIPBOARD_FORMATS"), EncodeFormats(formats));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QCoreApplication::applicationFilePath(), {});
}

ChildClipboardOwner::~ChildClipboardOwner()
{
    EndProcess(m_process);
}

bool ChildClipboardOwner::WaitUntilOwner()
{
    // The child prints one line once QClipboard owns the clipboard.
    return m_process.waitForReadyRead(GenerousMs) && m_process.readLine().trimmed() == "owner";
}

int RunClipboardOwnerScenario()
{
    int argc = 1;
    char name[] = "clipboard-owner";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    auto* mime = new QMimeData;
    for (const QString& part : qEnvironmentVariable("TAMRIX_TEST_CLIPBOARD_FORMATS").split(u',', Qt::SkipEmptyParts)) {
        const qsizetype split = part.indexOf(u'=');
        mime->setData(part.left(split), QByteArray::fromHex(part.mid(split + 1).toLatin1()));
    }
    QGuiApplication::clipboard()->setMimeData(mime);
    EmitLine(QGuiApplication::clipboard()->ownsClipboard() ? QStringLiteral("owner") : QStringLiteral("failed"));
    return app.exec();
}

} // namespace Tamrix::Test
