#include "controls/StyledButton.h"
#include "controls/ToolPopup.h"
#include "platform/monitors/MonitorHelper.h"
#include "platform/native/NativeMethods.h"
#include "platform/windows/WindowHelper.h"
#include "support/TestSupport.h"
#include "windows/recording/RecordControlBarWindow.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace std::chrono_literals;
using Ostrane::Platform::MonitorHelper;
using Ostrane::Platform::NativeMethods;
using Ostrane::Platform::WindowHelper;
using Ostrane::Windows::RecordControlBarWindow;
using Tamrix::Test::RunXdotool;

namespace {

// Where the server has a point of a child of the bar: from the server's
// rectangle of the window, not the toolkit's record of it, which may lag
// the window manager.
std::optional<QPoint> OnServer(const QWidget& bar, const QWidget& child, const QPoint& local)
{
    QRect rect;
    if (!NativeMethods::GetWindowRect(bar.winId(), rect))
        return std::nullopt;
    const QPointF offset = QPointF(child.mapTo(&bar, local)) * bar.devicePixelRatioF();
    return rect.topLeft() + offset.toPoint();
}

bool Click(const QPoint& at)
{
    return RunXdotool({u"mousemove"_qs, QString::number(at.x()), QString::number(at.y()), u"click"_qs, u"1"_qs});
}

bool IsForeground(const QWidget& window)
{
    return NativeMethods::GetForegroundWindow() == window.winId();
}

// A plain application window that holds the focus.
std::unique_ptr<QWidget> FocusedWindow(const QRect& geometry)
{
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(u"Focused"_qs);
    window->setGeometry(geometry);
    window->show();
    window->activateWindow();
    return window;
}

} // namespace

class tst_RecordControlBarWindowDesktop : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsAndTakesClicksWithoutTheFocus();
    void staysAboveAWindowRaisedOverIt();
    void dragOnThePlateMovesItForGood();

private:
    void PresentBar();
    QPoint PlatePoint() const;

    std::unique_ptr<RecordControlBarWindow> m_bar;
    std::unique_ptr<QWidget> m_focused;
};

void tst_RecordControlBarWindowDesktop::init()
{
    m_focused = FocusedWindow(QRect(40, 40, 300, 200));
    QVERIFY(QTest::qWaitFor([&] { return IsForeground(*m_focused); }, 20'000));
}

void tst_RecordControlBarWindowDesktop::cleanup()
{
    if (m_bar)
        m_bar->close();
    m_bar.reset();
    m_focused.reset();
}

void tst_RecordControlBarWindowDesktop::PresentBar()
{
    m_bar = std::make_unique<RecordControlBarWindow>();
    const double scale = m_focused->devicePixelRatioF();
    m_bar->SetRegion(QRect(int(400 * scale), int(120 * scale), int(700 * scale), int(300 * scale)),
                     MonitorHelper::GetVirtualScreenRect(), scale);
    m_bar->Present();
    // The window manager places it in its own time: wait until the server
    // has it where the bar put itself, reading the server once per poll.
    QRect rect;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return m_bar->isVisible() && NativeMethods::GetWindowRect(m_bar->winId(), rect) &&
                            rect.topLeft() == (QPointF(m_bar->pos()) * m_bar->devicePixelRatioF()).toPoint() &&
                            WindowHelper::GetTopLevelWindowFromPoint(rect.center()) == m_bar->winId();
                 },
                 30'000),
             qPrintable(QStringLiteral("server %1,%2 toolkit %3,%4")
                            .arg(rect.x())
                            .arg(rect.y())
                            .arg(m_bar->pos().x())
                            .arg(m_bar->pos().y())));
    WindowHelper::WaitForServer();
}

QPoint tst_RecordControlBarWindowDesktop::PlatePoint() const
{
    // Inside the plate's padding, left of the clock: no button there.
    const QWidget* plate = m_bar->findChild<QWidget*>(u"BarPlate"_qs);
    return OnServer(*m_bar, *plate, QPoint(4, plate->height() / 2)).value_or(QPoint());
}

void tst_RecordControlBarWindowDesktop::showsAndTakesClicksWithoutTheFocus()
{
    PresentBar();
    QVERIFY(IsForeground(*m_focused));
    QVERIFY(!m_bar->isActiveWindow());

    QSignalSpy pause(m_bar.get(), &RecordControlBarWindow::PauseToggleRequested);
    auto* button = m_bar->findChild<Ostrane::Controls::StyledButton*>(u"BtnPause"_qs);
    const std::optional<QPoint> at = OnServer(*m_bar, *button, button->rect().center());
    QVERIFY(at);
    QVERIFY(Click(*at));
    QTRY_COMPARE_WITH_TIMEOUT(pause.size(), 1, 20'000);
    WindowHelper::WaitForServer();
    QVERIFY(IsForeground(*m_focused));
    QVERIFY(!m_bar->isActiveWindow());

    // The effects button opens its popup, still without the focus.
    auto* fx = m_bar->findChild<Ostrane::Controls::StyledButton*>(u"BtnFx"_qs);
    QVERIFY(Click(OnServer(*m_bar, *fx, fx->rect().center()).value_or(QPoint())));
    QVERIFY(QTest::qWaitFor([&] { return m_bar->FxPopup()->IsOpen(); }, 20'000));
    WindowHelper::WaitForServer();
    QVERIFY(IsForeground(*m_focused));
}

void tst_RecordControlBarWindowDesktop::staysAboveAWindowRaisedOverIt()
{
    PresentBar();
    QVERIFY(WindowHelper::IsTopmost(m_bar->winId()));
    QRect barRect;
    QVERIFY(NativeMethods::GetWindowRect(m_bar->winId(), barRect));
    const double scale = m_focused->devicePixelRatioF();
    // A window over the whole bar, raised and focused.
    auto cover = FocusedWindow(QRect(QPointF(barRect.topLeft() / scale).toPoint() - QPoint(20, 20),
                                     QSize(int(barRect.width() / scale) + 40, int(barRect.height() / scale) + 40)));
    QVERIFY(QTest::qWaitFor([&] { return IsForeground(*cover); }, 20'000));
    cover->raise();
    const QPoint plate = PlatePoint();
    QRect coverRect;
    QVERIFY(QTest::qWaitFor(
        [&] { return NativeMethods::GetWindowRect(cover->winId(), coverRect) && coverRect.contains(plate); }, 20'000));
    QVERIFY(QTest::qWaitFor([&] { return WindowHelper::GetTopLevelWindowFromPoint(plate) == m_bar->winId(); }, 20'000));
}

void tst_RecordControlBarWindowDesktop::dragOnThePlateMovesItForGood()
{
    PresentBar();
    QRect start;
    QVERIFY(NativeMethods::GetWindowRect(m_bar->winId(), start));
    const QPoint grab = PlatePoint();
    QVERIFY(RunXdotool({u"mousemove"_qs, QString::number(grab.x()), QString::number(grab.y())}));
    QVERIFY(RunXdotool({u"mousedown"_qs, u"1"_qs}));
    QVERIFY(QTest::qWaitFor([&] { return m_bar->Placement().UserMoved(); }, 20'000));
    // The window manager follows the pointer once it has taken the move:
    // step on until the server shows the window elsewhere.
    int step = 0;
    QRect moved;
    const bool followed = QTest::qWaitFor(
        [&] {
            step = std::min(step + 10, 200);
            RunXdotool({u"mousemove"_qs, QString::number(grab.x() + step), QString::number(grab.y() + step / 2)});
            return NativeMethods::GetWindowRect(m_bar->winId(), moved) && moved.topLeft() != start.topLeft();
        },
        20'000);
    QVERIFY(RunXdotool({u"mouseup"_qs, u"1"_qs}));
    QVERIFY(followed);
    QVERIFY(moved.x() > start.x());
    WindowHelper::WaitForServer();

    // Pausing or a longer clock no longer moves it.
    const QPoint toolkit = m_bar->pos();
    m_bar->SetPaused(true);
    m_bar->SetElapsed(2h);
    m_bar->Repin();
    QCOMPARE(m_bar->pos(), toolkit);
}

QTEST_MAIN(tst_RecordControlBarWindowDesktop)
#include "tst_RecordControlBarWindowDesktop.moc"
