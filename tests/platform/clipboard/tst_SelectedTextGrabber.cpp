#include "ClipboardPrograms.h"

#include "platform/clipboard/ClipboardImageCodec.h"
#include "platform/clipboard/SelectedTextGrabber.h"
#include "platform/clipboard/Win32Clipboard.h"
#include "platform/x11/SelectedTextForeground.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QShortcut>
#include <QTest>
#include <QtConcurrent>

using Ostrane::Platform::ClipboardImageCodec;
using Ostrane::Platform::SelectedTextGrabber;
using Ostrane::Platform::SelectedTextGrabResult;
using Ostrane::Platform::SelectedTextGrabStatus;
using Ostrane::Platform::Win32Clipboard;
using Tamrix::Test::ChildClipboardOwner;
using Tamrix::Test::XclipOwner;
using Tamrix::Test::XclipRead;

namespace {

constexpr int GenerousMs = 10'000;

// Another program in front: a line edit whose text is selected ("text"), an
// empty one ("empty"), a window whose Ctrl+C copies an image ("image"), or a
// window of the class "Progman" ("desktop").
class TargetWindow
{
public:
    TargetWindow(const QString& mode, const QString& text = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"TAMRIX_TEST_SCENARIO"_qs, u"copy-target"_qs);
        env.insert(u"TAMRIX_TEST_TARGET_MODE"_qs, mode);
        env.insert(u"TAMRIX_TEST_TARGET_TEXT"_qs, text);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(), {});
    }
    ~TargetWindow()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(GenerousMs))
            m_process.kill();
        m_process.waitForFinished(GenerousMs);
    }

    // True once the window is shown and active, and the window manager names
    // it the active window (it may say so a little after the focus arrives).
    bool WaitUntilActive()
    {
        if (!m_process.waitForReadyRead(GenerousMs) || m_process.readLine().trimmed() != "active")
            return false;
        return QTest::qWaitFor(
            [] {
                const auto foreground = Ostrane::Platform::X11::SelectedTextForeground::Current();
                return foreground.Window != 0 && !foreground.OwnProcess;
            },
            GenerousMs);
    }

private:
    QProcess m_process;
};

int RunCopyTarget()
{
    const QString mode = qEnvironmentVariable("TAMRIX_TEST_TARGET_MODE");
    if (mode == u"desktop")
        QCoreApplication::setApplicationName(u"Progman"_qs);
    int argc = 1;
    char name[] = "copy-target";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    // A line edit would take Ctrl+C for itself, so the image window is a plain one.
    std::unique_ptr<QWidget> window;
    if (mode == u"image") {
        window = std::make_unique<QWidget>();
        window->setFocusPolicy(Qt::StrongFocus);
        auto* copy = new QShortcut(QKeySequence::Copy, window.get());
        copy->setContext(Qt::WindowShortcut);
        QObject::connect(copy, &QShortcut::activated, [] {
            QImage image(8, 8, QImage::Format_ARGB32);
            image.fill(Qt::red);
            auto* mime = new QMimeData;
            mime->setData(u"image/png"_qs, ClipboardImageCodec::EncodePng(image));
            QGuiApplication::clipboard()->setMimeData(mime);
        });
    } else {
        auto edit = std::make_unique<QLineEdit>();
        edit->setText(mode == u"text" ? qEnvironmentVariable("TAMRIX_TEST_TARGET_TEXT") : QString());
        edit->selectAll();
        window = std::move(edit);
    }
    window->resize(300, 40);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get(), GenerousMs))
        return 1;
    Tamrix::Test::EmitLine(u"active"_qs);
    return app.exec();
}

// The target programs answer at once, but a loaded test machine may take longer
// than the real 250 ms: only the case that waits it out uses the real limit.
SelectedTextGrabResult GrabOffUiThread(int waitLimitMs = GenerousMs)
{
    auto future = QtConcurrent::run([waitLimitMs] { return SelectedTextGrabber::Grab(waitLimitMs); });
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 2 * GenerousMs))
        qFatal("Grab did not end");
    return future.result();
}

} // namespace

class tst_SelectedTextGrabber : public QObject
{
    Q_OBJECT

private slots:
    // First: no window has been shown yet.
    void noForegroundWindow()
    {
        const SelectedTextGrabResult result = GrabOffUiThread();
        QCOMPARE(result.Status, SelectedTextGrabStatus::BlockedForeground);
        QCOMPARE(result.Detail, u"无有效前台窗口"_qs);
    }

    void grabsTextAndRestoresTheClipboard()
    {
        ChildClipboardOwner owner({{u"text/plain"_qs, "before"},
                                   {u"text/html"_qs, "<p>before</p>"},
                                   {u"application/x-tamrix-test"_qs, QByteArray("\x07\x00\x08", 3)}});
        QVERIFY(owner.WaitUntilOwner());
        TargetWindow target(u"text"_qs, u"selected 文本"_qs);
        QVERIFY(target.WaitUntilActive());

        const SelectedTextGrabResult result = GrabOffUiThread();
        QCOMPARE(result.Status, SelectedTextGrabStatus::GrabbedText);
        QCOMPARE(result.Text, u"selected 文本"_qs);
        QVERIFY(result.ClipboardRestored);
        QVERIFY2(
            QRegularExpression(u"^抓到文本 11 字；原剪贴板已还原（\\d+ 个格式）$"_qs).match(result.Detail).hasMatch(),
            qPrintable(result.Detail));
        QCOMPARE(XclipRead("UTF8_STRING"), QByteArray("before"));
        QCOMPARE(XclipRead("text/html"), QByteArray("<p>before</p>"));
        QCOMPARE(XclipRead("application/x-tamrix-test"), QByteArray("\x07\x00\x08", 3));
    }

    void nothingSelectedLeavesTheClipboard()
    {
        XclipOwner owner("UTF8_STRING", "untouched");
        QVERIFY(owner.WaitUntilOwner());
        TargetWindow target(u"empty"_qs);
        QVERIFY(target.WaitUntilActive());
        const quint32 before = Win32Clipboard::GetClipboardSequenceNumber();

        const SelectedTextGrabResult result = GrabOffUiThread(SelectedTextGrabber::WaitLimitMs);
        QCOMPARE(result.Status, SelectedTextGrabStatus::NothingChanged);
        QCOMPARE(result.Detail, u"250ms 内剪贴板未变化（无选区或目标不支持复制）"_qs);
        QCOMPARE(Win32Clipboard::GetClipboardSequenceNumber(), before);
        QCOMPARE(XclipRead("UTF8_STRING"), QByteArray("untouched"));
    }

    void copiedImageStays()
    {
        TargetWindow target(u"image"_qs);
        QVERIFY(target.WaitUntilActive());
        const SelectedTextGrabResult result = GrabOffUiThread();
        QCOMPARE(result.Status, SelectedTextGrabStatus::ChangedNotText);
        QCOMPARE(result.Detail, u"剪贴板已变但新内容无文本，保持原样不还原"_qs);
        QVERIFY(XclipRead("TARGETS").value_or(QByteArray()).contains("image/png"));
    }

    void handleFormatBeforeTheGrabIsNamed()
    {
        XclipOwner owner("PIXMAP", "1234");
        QVERIFY(owner.WaitUntilOwner());
        TargetWindow target(u"text"_qs, u"abc"_qs);
        QVERIFY(target.WaitUntilActive());

        const SelectedTextGrabResult result = GrabOffUiThread();
        QCOMPARE(result.Status, SelectedTextGrabStatus::GrabbedText);
        QVERIFY(!result.ClipboardRestored);
        QCOMPARE(result.Detail, u"抓到文本 3 字；剪贴板未还原（含句柄型格式 20）"_qs);
        QCOMPARE(XclipRead("UTF8_STRING"), QByteArray("abc"));
    }

    void desktopIsNotGrabbedFrom()
    {
        XclipOwner owner("UTF8_STRING", "untouched");
        QVERIFY(owner.WaitUntilOwner());
        TargetWindow target(u"desktop"_qs);
        QVERIFY(target.WaitUntilActive());
        const quint32 before = Win32Clipboard::GetClipboardSequenceNumber();

        const SelectedTextGrabResult result = GrabOffUiThread();
        QCOMPARE(result.Status, SelectedTextGrabStatus::BlockedForeground);
        QCOMPARE(result.Detail, u"前台是桌面/任务栏：Progman"_qs);
        QCOMPARE(Win32Clipboard::GetClipboardSequenceNumber(), before);
    }

    void ownWindowIsNotGrabbedFrom()
    {
        QLineEdit edit(u"mine"_qs);
        edit.show();
        edit.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&edit, GenerousMs));
        // Qt sees the focus before the window manager names the window active.
        QVERIFY(QTest::qWaitFor(
            [] {
                const auto foreground = Ostrane::Platform::X11::SelectedTextForeground::Current();
                return foreground.Window != 0 && foreground.OwnProcess;
            },
            GenerousMs));
        const SelectedTextGrabResult result = GrabOffUiThread();
        QCOMPARE(result.Status, SelectedTextGrabStatus::BlockedForeground);
        QCOMPARE(result.Detail, u"前台是本程序窗口"_qs);
    }

    void ctrlCIsSent() { QVERIFY(!SelectedTextGrabber::TrySendCtrlC().has_value()); }
};

int main(int argc, char* argv[])
{
    const QString scenario = Tamrix::Test::CurrentScenario();
    if (scenario == u"clipboard-owner")
        return Tamrix::Test::RunClipboardOwnerScenario();
    if (scenario == u"copy-target")
        return RunCopyTarget();
    QApplication app(argc, argv);
    tst_SelectedTextGrabber test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SelectedTextGrabber.moc"
