#include "CaptureRoad.h"

#include "app/CommandIpc.h"
#include "app/Program.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QTest>

namespace Tamrix::Test::CaptureRoad {

StillPage::StillPage(const QRect& geometry, Painter paint)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)
    , m_paint(std::move(paint))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(geometry);
}

void StillPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_paint(painter, rect());
}

QByteArray Run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(WaitMs))
        return {};
    return process.readAllStandardOutput();
}

void Xdotool(const QStringList& args)
{
    QProcess::execute(QStringLiteral("xdotool"), args);
}

QStringList VisibleWindows(const QString& namePattern)
{
    return Tamrix::Test::XdotoolSearch({QStringLiteral("--onlyvisible"), QStringLiteral("--name"), namePattern});
}

QString FocusedWindowName()
{
    return QString::fromUtf8(
               Run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")}))
        .trimmed();
}

QString OverlayId()
{
    for (const QString& id : VisibleWindows(QStringLiteral("^Tamrix$"))) {
        const QString info = QString::fromUtf8(Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}));
        if (info.contains(QStringLiteral("Absolute upper-left X:  0\n")) &&
            info.contains(QStringLiteral("Absolute upper-left Y:  0\n")))
            return id;
    }
    return {};
}

QStringList Files(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

void StartProgram(std::unique_ptr<TamrixProcess>& tamrix)
{
    tamrix = std::make_unique<TamrixProcess>(QStringList{});
    QVERIFY(tamrix->Started());
    QVERIFY2(QTest::qWaitFor(
                 [&tamrix] {
                     return QFileInfo::exists(Ostrane::App::CommandIpc::PipePath(Ostrane::App::Program::PipeName)) ||
                            !tamrix->IsRunning();
                 },
                 WaitMs),
             "the program did not get ready");
    QVERIFY(tamrix->IsRunning());
}

void OpenOverlay(TamrixProcess& tamrix, const std::function<void()>& beforeGrab)
{
    QVERIFY(OverlayId().isEmpty());
    if (beforeGrab)
        beforeGrab();
    QGuiApplication::sync();
    // The hotkey is taken a moment after the program listens, so a press may
    // come too early.
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+a")});
        opened = QTest::qWaitFor([] { return !OverlayId().isEmpty(); }, 10'000);
    }
    if (!opened && !tamrix.IsRunning())
        QFAIL(qPrintable(QStringLiteral("the program ended with exit code %1 (-1: crashed)").arg(tamrix.Finish())));
    QVERIFY2(opened, "the overlay did not open");
    // Mapped is not yet focused: a key sent before the focus lands goes to
    // the window that had it.
    QVERIFY2(WaitOverlayFocused(), "the overlay did not take the keyboard focus");
}

bool WaitOverlayFocused()
{
    return QTest::qWaitFor(
        [] {
            const QString overlay = OverlayId();
            return !overlay.isEmpty() &&
                   QString::fromUtf8(Run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")})).trimmed() ==
                       overlay;
        },
        WaitMs);
}

void DragAcross(const QRect& area, const QPoint& via)
{
    const QPoint end = area.bottomRight() + QPoint(1, 1);
    Xdotool({QStringLiteral("mousemove"), QString::number(area.x()), QString::number(area.y()),
             QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"), QString::number(via.x()),
             QString::number(via.y()), QStringLiteral("mousemove"), QString::number(end.x()), QString::number(end.y()),
             QStringLiteral("mouseup"), QStringLiteral("1")});
}

void WaitOverlayGone()
{
    QVERIFY2(QTest::qWaitFor([] { return OverlayId().isEmpty(); }, WaitMs), "the overlay stayed");
}

void ClearClipboard()
{
    Run(QStringLiteral("xclip"),
        {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i"), QStringLiteral("/dev/null")});
}

QImage WaitClipboardPng()
{
    const auto targets = [] {
        return Run(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                             QStringLiteral("-t"), QStringLiteral("TARGETS"), QStringLiteral("-o")});
    };
    if (!QTest::qWaitFor([&] { return targets().contains("image/png"); }, WaitMs))
        return {};
    return QImage::fromData(
        Run(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                      QStringLiteral("image/png"), QStringLiteral("-o")}),
        "PNG");
}

} // namespace Tamrix::Test::CaptureRoad
