#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QTest>
#include <QtConcurrent>

#include <memory>
#include <optional>

namespace Tamrix::Test {

// Runs fn on a pool thread while this (the UI) thread keeps serving the
// clipboard, and so handles what the server sent it meanwhile.
template<class F> auto OffUiThread(F fn)
{
    auto future = QtConcurrent::run(fn);
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 10'000))
        qFatal("work on the pool thread did not end");
    if constexpr (!std::is_void_v<decltype(fn())>)
        return future.result();
}

// Other programs on the test's X server that own or read the clipboard.

// xclip in the foreground (-quiet), serving one target until it loses the
// clipboard or is ended; the destructor ends it.
class XclipOwner
{
public:
    XclipOwner(const QByteArray& target, const QByteArray& data);
    ~XclipOwner();
    XclipOwner(const XclipOwner&) = delete;
    XclipOwner& operator=(const XclipOwner&) = delete;

    // True once the server made xclip the owner (seen by the clipboard
    // sequence number). Without handleEvents this thread's event loop does not
    // run meanwhile, so work posted to it waits.
    bool WaitUntilOwner(bool handleEvents = true);

private:
    QProcess m_process;
    quint32 m_sequenceBefore = 0;
};

// What xclip reads from the clipboard; the event loop runs meanwhile, so this
// process can serve its own content. Empty optional when xclip fails.
std::optional<QByteArray> XclipRead(const QByteArray& target);

// A child process (this test executable in scenario "clipboard-owner") that
// puts several formats on the clipboard and serves them until ended.
class ChildClipboardOwner
{
public:
    explicit ChildClipboardOwner(const QList<QPair<QString, QByteArray>>& formats);
    ~ChildClipboardOwner();
    ChildClipboardOwner(const ChildClipboardOwner&) = delete;
    ChildClipboardOwner& operator=(const ChildClipboardOwner&) = delete;

    bool WaitUntilOwner();

private:
    QProcess m_process;
};

// The scenario's main: call from the test's scenario dispatch.
int RunClipboardOwnerScenario();

} // namespace Tamrix::Test

// main() for clipboard tests: a GUI application (QClipboard needs one), and the
// clipboard-owner child scenario.
#define TAMRIX_CLIPBOARD_TEST_MAIN(TestClass)                                                                          \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        if (Tamrix::Test::CurrentScenario() == QLatin1String("clipboard-owner"))                                       \
            return Tamrix::Test::RunClipboardOwnerScenario();                                                          \
        QApplication app(argc, argv);                                                                                  \
        TestClass test;                                                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
