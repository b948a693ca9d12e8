#pragma once

#include <QImage>
#include <QProcess>
#include <QStringList>

namespace Tamrix::Test {

// A started copy of the built tamrix executable, killed when it goes.
class TamrixProcess
{
public:
    static constexpr int TimeoutMs = 15000;
    // An exit waits for a text recognition in progress (a pinned sticker's,
    // say), which a loaded machine can stretch well past TimeoutMs.
    static constexpr int ExitTimeoutMs = 60000;

    enum class Display
    {
        // The test's own display settings.
        Inherited,
        // A window-system platform without a display: reaching any GUI object
        // aborts the process, which proves a second start needs none.
        None,
        // Like None, with DISPLAY naming a display that refuses connections.
        Refusing
    };

    explicit TamrixProcess(const QStringList& args, Display display = Display::Inherited,
                           const QString& configHome = {});
    ~TamrixProcess();

    TamrixProcess(const TamrixProcess&) = delete;
    TamrixProcess& operator=(const TamrixProcess&) = delete;

    bool Started() { return m_process.waitForStarted(TimeoutMs); }
    qint64 ProcessId() const { return m_process.processId(); }
    bool IsRunning() const { return m_process.state() == QProcess::Running; }

    // The exit code of a normal exit, -1 for a crash or a time-out.
    int Finish();
    int Terminate();

    // What the process wrote to standard error so far.
    QString StandardError();

private:
    // Every thread's stack of the running process, to standard error.
    void PrintStacks();

    QProcess m_process;
    QByteArray m_standardError;
};

// Every pixel has that colour (alpha ignored).
bool IsFilledWith(const QImage& image, QRgb colour);

} // namespace Tamrix::Test
