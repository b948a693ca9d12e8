// The raw mouse watch, the wheel sent through the platform table and the
// wheel block, on a real X server with input from xdotool (XTest).
#include "platform/gestures/GlobalInputBackend.h"
#include "platform/gestures/ReplayInput.h"
#include "platform/native/NativeMethods.h"
#include "platform/x11/X11RawButtonMonitor.h"
#include "platform/x11/X11WheelBlockGrab.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <chrono>

using Ostrane::Platform::MouseHookEvent;
using Ostrane::Platform::NativeMethods;
using Ostrane::Platform::X11RawButtonMonitor;
using Ostrane::Platform::X11::X11WheelBlockGrab;

namespace {

struct Seen
{
    quint32 Message;
    int Delta;
    bool operator==(const Seen&) const = default;
};

// Reads until count events other than motion came, or a generous while passed.
QList<MouseHookEvent> ReadButtons(X11RawButtonMonitor& monitor, int count)
{
    QList<MouseHookEvent> events;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (events.size() < count && std::chrono::steady_clock::now() < deadline) {
        for (const MouseHookEvent& event : monitor.WaitForMouseEvents(std::chrono::milliseconds(200)))
            if (event.Message != MouseHookEvent::WmMouseMove)
                events.append(event);
    }
    return events;
}

QList<Seen> Summary(const QList<MouseHookEvent>& events)
{
    QList<Seen> seen;
    for (const MouseHookEvent& event : events)
        seen.append({event.Message, static_cast<qint16>(event.MouseData >> 16)});
    return seen;
}

bool Xdotool(const QStringList& arguments)
{
    return Tamrix::Test::RunXdotool(arguments);
}

// A window that counts the wheel turns it gets.
class WheelCounter final : public QWidget
{
public:
    WheelCounter()
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)
    {}
    int Turns = 0;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        ++Turns;
        event->accept();
    }
};

} // namespace

class tst_X11RawButtonMonitor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(QGuiApplication::platformName() == u"xcb"); }

    void theWheelAndTheButtonsAreReportedAsTheHookSeesThem()
    {
        X11RawButtonMonitor::OpenResult opened = X11RawButtonMonitor::Open(X11RawButtonMonitor::Selection::Mouse);
        QVERIFY2(opened.Monitor, qPrintable(opened.Error));
        QVERIFY(Xdotool({QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("200")}));
        QVERIFY(
            Xdotool({QStringLiteral("click"), QStringLiteral("4"), QStringLiteral("click"), QStringLiteral("5"),
                     QStringLiteral("click"), QStringLiteral("6"), QStringLiteral("click"), QStringLiteral("7"),
                     QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mouseup"), QStringLiteral("1"),
                     QStringLiteral("click"), QStringLiteral("3"), QStringLiteral("click"), QStringLiteral("2")}));
        const QList<MouseHookEvent> events = ReadButtons(*opened.Monitor, 10);
        QCOMPARE(Summary(events), (QList<Seen>{{MouseHookEvent::WmMouseWheel, 120},
                                               {MouseHookEvent::WmMouseWheel, -120},
                                               {MouseHookEvent::WmMouseHWheel, -120},
                                               {MouseHookEvent::WmMouseHWheel, 120},
                                               {MouseHookEvent::WmLButtonDown, 0},
                                               {MouseHookEvent::WmLButtonUp, 0},
                                               {MouseHookEvent::WmRButtonDown, 0},
                                               {MouseHookEvent::WmRButtonUp, 0},
                                               {MouseHookEvent::WmMButtonDown, 0},
                                               {MouseHookEvent::WmMButtonUp, 0}}));
        for (const MouseHookEvent& event : events) {
            QCOMPARE(event.Point, QPoint(300, 200));
            QVERIFY(event.IsInjected());
        }
    }

    void motionIsReportedWithThePointer()
    {
        X11RawButtonMonitor::OpenResult opened = X11RawButtonMonitor::Open(X11RawButtonMonitor::Selection::Mouse);
        QVERIFY2(opened.Monitor, qPrintable(opened.Error));
        // A warp is no device motion; a relative move through XTest is.
        QVERIFY(Xdotool({QStringLiteral("mousemove"), QStringLiteral("400"), QStringLiteral("220"),
                         QStringLiteral("mousemove_relative"), QStringLiteral("10"), QStringLiteral("0")}));
        std::optional<QPoint> last;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (last != QPoint(410, 220) && std::chrono::steady_clock::now() < deadline) {
            for (const MouseHookEvent& event : opened.Monitor->WaitForMouseEvents(std::chrono::milliseconds(200)))
                if (event.Message == MouseHookEvent::WmMouseMove)
                    last = event.Point;
        }
        QCOMPARE(last, std::optional<QPoint>(QPoint(410, 220)));
    }

    // Amounts in 120ths become that many clicks; below a notch still one.
    void mouseEventSendsOneClickPerNotch_data()
    {
        QTest::addColumn<quint32>("flag");
        QTest::addColumn<int>("amount");
        QTest::addColumn<QList<Seen>>("seen");
        const Seen up{MouseHookEvent::WmMouseWheel, 120};
        const Seen down{MouseHookEvent::WmMouseWheel, -120};
        const Seen right{MouseHookEvent::WmMouseHWheel, 120};
        const Seen left{MouseHookEvent::WmMouseHWheel, -120};
        QTest::newRow("-120") << NativeMethods::MouseEventfWheel << -120 << QList<Seen>{down};
        QTest::newRow("+120") << NativeMethods::MouseEventfWheel << 120 << QList<Seen>{up};
        QTest::newRow("-360") << NativeMethods::MouseEventfWheel << -360 << QList<Seen>{down, down, down};
        QTest::newRow("+60") << NativeMethods::MouseEventfWheel << 60 << QList<Seen>{up};
        QTest::newRow("h +240") << NativeMethods::MouseEventfHWheel << 240 << QList<Seen>{right, right};
        QTest::newRow("h -240") << NativeMethods::MouseEventfHWheel << -240 << QList<Seen>{left, left};
    }
    void mouseEventSendsOneClickPerNotch()
    {
        QFETCH(quint32, flag);
        QFETCH(int, amount);
        QFETCH(QList<Seen>, seen);
        X11RawButtonMonitor::OpenResult opened = X11RawButtonMonitor::Open(X11RawButtonMonitor::Selection::Mouse);
        QVERIFY2(opened.Monitor, qPrintable(opened.Error));
        QVERIFY(NativeMethods::mouse_event(flag, 0, 0, amount, 0));
        // A left click after them marks the end of what was sent.
        QVERIFY(Xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        QList<Seen> expected = seen;
        expected.append({MouseHookEvent::WmLButtonDown, 0});
        expected.append({MouseHookEvent::WmLButtonUp, 0});
        QCOMPARE(Summary(ReadButtons(*opened.Monitor, int(expected.size()))), expected);
    }

    // The input backend sends wheel inputs by the same rule.
    void theInputBackendSendsOneClickPerNotch()
    {
        X11RawButtonMonitor::OpenResult opened = X11RawButtonMonitor::Open(X11RawButtonMonitor::Selection::Mouse);
        QVERIFY2(opened.Monitor, qPrintable(opened.Error));
        const std::unique_ptr<Ostrane::Platform::GlobalInputBackend> backend =
            Ostrane::Platform::GlobalInputBackend::CreateDefault();
        Ostrane::Platform::ReplayInput wheel;
        wheel.Type = Ostrane::Platform::ReplayInput::Kind::Mouse;
        wheel.Flags = Ostrane::Platform::ReplayInput::MouseWheel;
        wheel.MouseData = -240;
        QCOMPARE(backend->Send({wheel}), 1);
        QVERIFY(Xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        QCOMPARE(Summary(ReadButtons(*opened.Monitor, 4)), (QList<Seen>{{MouseHookEvent::WmMouseWheel, -120},
                                                                        {MouseHookEvent::WmMouseWheel, -120},
                                                                        {MouseHookEvent::WmLButtonDown, 0},
                                                                        {MouseHookEvent::WmLButtonUp, 0}}));
    }

    void mouseEventRefusesOtherFlags()
    {
        QVERIFY(!NativeMethods::mouse_event(0x0002, 0, 0, 0, 0));
        QVERIFY(!NativeMethods::mouse_event(NativeMethods::MouseEventfWheel | NativeMethods::MouseEventfHWheel, 0, 0,
                                            120, 0));
    }

    void theWheelBlockHoldsTheAreaAndPassesTheRest()
    {
        WheelCounter window;
        window.setGeometry(100, 100, 600, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A grab of the pointer would end a turn's delivery: wait until the
        // window takes the wheel at all.
        QVERIFY(Xdotool({QStringLiteral("mousemove"), QStringLiteral("600"), QStringLiteral("250"),
                         QStringLiteral("click"), QStringLiteral("5")}));
        QTRY_COMPARE_WITH_TIMEOUT(window.Turns, 1, 20000);

        X11WheelBlockGrab::TakeResult taken = X11WheelBlockGrab::Take(QRect(100, 100, 200, 300));
        QVERIFY2(taken.Grab, qPrintable(QString::number(taken.ErrorCode)));
        // A second grab of the same buttons is refused.
        const X11WheelBlockGrab::TakeResult second = X11WheelBlockGrab::Take(QRect(0, 0, 10, 10));
        QVERIFY(!second.Grab);
        QCOMPARE(second.ErrorCode, 10u);

        QVERIFY(Xdotool({QStringLiteral("mousemove"), QStringLiteral("200"), QStringLiteral("250"),
                         QStringLiteral("click"), QStringLiteral("5"), QStringLiteral("click"), QStringLiteral("4")}));
        QTRY_COMPARE_WITH_TIMEOUT(taken.Grab->Swallowed(), 2, 20000);
        QVERIFY(Xdotool({QStringLiteral("mousemove"), QStringLiteral("600"), QStringLiteral("250"),
                         QStringLiteral("click"), QStringLiteral("5")}));
        QTRY_COMPARE_WITH_TIMEOUT(window.Turns, 2, 20000);
        QCOMPARE(taken.Grab->Swallowed(), 2);

        // Released, the whole window takes the wheel again.
        taken.Grab.reset();
        QVERIFY(Xdotool({QStringLiteral("mousemove"), QStringLiteral("200"), QStringLiteral("250"),
                         QStringLiteral("click"), QStringLiteral("5")}));
        QTRY_COMPARE_WITH_TIMEOUT(window.Turns, 3, 20000);
    }
};

QTEST_MAIN(tst_X11RawButtonMonitor)
#include "tst_X11RawButtonMonitor.moc"
