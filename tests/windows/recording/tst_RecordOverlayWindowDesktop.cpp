#include "controls/annotations/CounterPill.h"
#include "core/capture/annotations/AnnotationDocument.h"
#include "platform/native/NativeMethods.h"
#include "platform/windows/WindowHelper.h"
#include "support/TestSupport.h"
#include "windows/recording/RecordControlBarWindow.h"
#include "windows/recording/RecordMouseEffects.h"
#include "windows/recording/RecordOverlayWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <memory>

using Ostrane::Platform::NativeHandle;
using Ostrane::Platform::NativeMethods;
using Ostrane::Platform::WindowHelper;
using Ostrane::Windows::RecordOverlayWindow;
using Tamrix::Test::RunXdotool;

namespace {

const QRect Region(200, 150, 400, 300);
constexpr int WaitMs = 20000;

// A plain application window that counts the presses it gets.
class PressCounter final : public QWidget
{
public:
    int Presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++Presses;
        event->accept();
    }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::white); }
};

// Counts the presses on a widget or any part of it.
class PressWatch final : public QObject
{
public:
    explicit PressWatch(QWidget& widget)
        : m_widget(widget)
    {
        qApp->installEventFilter(this);
    }
    int Presses = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::MouseButtonPress && widget &&
            (widget == &m_widget || m_widget.isAncestorOf(widget)))
            ++Presses;
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& m_widget;
};

bool Click(const QPoint& at)
{
    return RunXdotool({u"mousemove"_qs, QString::number(at.x()), QString::number(at.y()), u"click"_qs, u"1"_qs});
}

bool Drag(const QPoint& from, const QPoint& to)
{
    return RunXdotool({u"mousemove"_qs, QString::number(from.x()), QString::number(from.y()), u"mousedown"_qs, u"1"_qs,
                       u"mousemove"_qs, QString::number((from.x() + to.x()) / 2),
                       QString::number((from.y() + to.y()) / 2), u"mousemove"_qs, QString::number(to.x()),
                       QString::number(to.y()), u"mouseup"_qs, u"1"_qs});
}

QImage Grab(const QRect& rect)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

class tst_RecordOverlayWindowDesktop : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void clicksPassThroughWithoutATool();
    void aToolTakesPressesInsideTheRegionOnly();
    void aVisiblePillTakesPresses();
    void recordedPixelsShowTheArrowButNoChrome();
    void previewMaskStaysDirectlyBelowTheCard();
    void aPressUnderAnotherClientsWindowRaisesTheOverlay();

private:
    // The server's answer for the top-level at a point, once per poll.
    bool WaitForWindowAt(const QPoint& point, const QWidget& window);
    // Whether the server holds an input region for the overlay (the overlay
    // is unmanaged, so the stacking list never names it).
    bool WaitForInput(bool takesInput);

    std::unique_ptr<PressCounter> m_below;
    std::unique_ptr<RecordOverlayWindow> m_overlay;
};

void tst_RecordOverlayWindowDesktop::init()
{
    m_below = std::make_unique<PressCounter>();
    m_below->setWindowTitle(u"Below"_qs);
    m_below->setGeometry(Region.adjusted(-120, -100, 120, 100));
    m_below->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_below.get(), WaitMs));
    m_overlay = std::make_unique<RecordOverlayWindow>();
    m_overlay->Setup(Region, QGuiApplication::primaryScreen()->geometry(), 1.0);
    m_overlay->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_overlay.get(), WaitMs));
    const Ostrane::Platform::NativeHandle overlay = m_overlay->winId();
    QVERIFY(QTest::qWaitFor([&] { return WindowHelper::IsTopmost(overlay); }, WaitMs));
    QVERIFY(WaitForWindowAt(Region.center(), *m_below));
    QVERIFY(WaitForInput(false));
}

void tst_RecordOverlayWindowDesktop::cleanup()
{
    if (m_overlay)
        m_overlay->CloseOverlay();
    m_overlay.reset();
    m_below.reset();
}

bool tst_RecordOverlayWindowDesktop::WaitForWindowAt(const QPoint& point, const QWidget& window)
{
    return QTest::qWaitFor([&] { return WindowHelper::GetTopLevelWindowFromPoint(point) == window.winId(); }, WaitMs);
}

bool tst_RecordOverlayWindowDesktop::WaitForInput(bool takesInput)
{
    const auto overlay = m_overlay->winId();
    return QTest::qWaitFor([&] { return WindowHelper::IsInputTransparentOverlay(overlay) != takesInput; }, WaitMs);
}

void tst_RecordOverlayWindowDesktop::clicksPassThroughWithoutATool()
{
    QVERIFY(Click(Region.center()));
    QTRY_COMPARE_WITH_TIMEOUT(m_below->Presses, 1, WaitMs);
    QCOMPARE(m_overlay->AnnotationDocument()->Shapes().size(), 0);
}

void tst_RecordOverlayWindowDesktop::aToolTakesPressesInsideTheRegionOnly()
{
    m_overlay->RequestAnnotationTool(u"arrow"_qs);
    QVERIFY(WaitForInput(true));
    QVERIFY(Drag(Region.center(), Region.center() + QPoint(100, 60)));
    QTRY_COMPARE_WITH_TIMEOUT(m_overlay->AnnotationDocument()->Shapes().size(), 1, WaitMs);
    QCOMPARE(m_below->Presses, 0);
    // Outside the region the window below still gets the click.
    const QPoint outside = Region.topLeft() - QPoint(40, 40);
    QVERIFY(WaitForWindowAt(outside, *m_below));
    QVERIFY(Click(outside));
    QTRY_COMPARE_WITH_TIMEOUT(m_below->Presses, 1, WaitMs);
    // The active tool's key turns it off: click-through everywhere again.
    m_overlay->RequestAnnotationTool(u"arrow"_qs);
    QVERIFY(WaitForInput(false));
    QVERIFY(Click(Region.center()));
    QTRY_COMPARE_WITH_TIMEOUT(m_below->Presses, 2, WaitMs);
    QCOMPARE(m_overlay->AnnotationDocument()->Shapes().size(), 1);
}

void tst_RecordOverlayWindowDesktop::aVisiblePillTakesPresses()
{
    m_overlay->RequestAnnotationTool(u"counter"_qs);
    auto* pill = m_overlay->findChild<QWidget*>(u"CounterPillHost"_qs);
    QVERIFY(pill);
    PressWatch watch(*pill);
    // A pill outside the region, over the window below.
    pill->adjustSize();
    pill->move(Region.left() - 100, Region.top() - 80);
    pill->show();
    const QPoint onPill = pill->geometry().center();
    QVERIFY(m_overlay->InputRegion().contains(pill->geometry()));
    QVERIFY(WaitForInput(true));
    QVERIFY(Click(onPill));
    QTRY_VERIFY_WITH_TIMEOUT(watch.Presses >= 1, WaitMs);
    QCOMPARE(m_below->Presses, 0);
    pill->hide();
    QVERIFY(!m_overlay->InputRegion().contains(onPill));
}

void tst_RecordOverlayWindowDesktop::recordedPixelsShowTheArrowButNoChrome()
{
    m_overlay->EnterRecording(true, false, false);
    m_overlay->SetElapsed(std::chrono::seconds(5));
    m_overlay->NotifyDegrade(u"系统声音不可用"_qs);
    m_overlay->RequestAnnotationTool(u"arrow"_qs);
    QVERIFY(WaitForInput(true));
    QVERIFY(Drag(Region.center() - QPoint(100, 60), Region.center() + QPoint(100, 60)));
    QTRY_COMPARE_WITH_TIMEOUT(m_overlay->AnnotationDocument()->Shapes().size(), 1, WaitMs);
    // The control bar docks just below the region: its shadow room must stay out of the recording.
    QWidget* bar = m_overlay->ControlBar();
    QVERIFY(bar);
    QVERIFY(QTest::qWaitForWindowExposed(bar, WaitMs));
    // Composited, the plate casts its shadow into that room.
    QVERIFY(bar->findChild<QWidget*>(u"BarPlate"_qs)->graphicsEffect() != nullptr);
    QRect barOnServer;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return NativeMethods::GetWindowRect(static_cast<NativeHandle>(bar->winId()), barOnServer) &&
                            barOnServer.intersects(Region);
                 },
                 WaitMs),
             qPrintable(u"the bar is at %1,%2 %3x%4"_qs.arg(barOnServer.x())
                            .arg(barOnServer.y())
                            .arg(barOnServer.width())
                            .arg(barOnServer.height())));
    const QRgb white = qRgb(255, 255, 255);
    // The frame shows just outside the region (so the grab sees the
    // overlay), the arrow inside it, and the edge pixels of the region away
    // from the arrow are the application's own.
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QImage image = Grab(Region.adjusted(-6, -6, 6, 6));
            const QPoint offset(6, 6);
            if (image.pixel(QPoint(Region.width() / 2, -2) + offset) == white)
                return false;
            int arrow = 0;
            for (int y = 0; y < Region.height(); ++y)
                for (int x = 0; x < Region.width(); ++x)
                    arrow += image.pixel(QPoint(x, y) + offset) != white ? 1 : 0;
            for (int x = 0; x < Region.width(); ++x)
                if (image.pixel(QPoint(x, 0) + offset) != white ||
                    image.pixel(QPoint(x, Region.height() - 1) + offset) != white)
                    return false;
            for (int y = 0; y < Region.height(); ++y)
                if (image.pixel(QPoint(0, y) + offset) != white ||
                    image.pixel(QPoint(Region.width() - 1, y) + offset) != white)
                    return false;
            return arrow > 100;
        },
        WaitMs));
}

void tst_RecordOverlayWindowDesktop::previewMaskStaysDirectlyBelowTheCard()
{
    QWidget card;
    card.setWindowTitle(u"Card"_qs);
    card.setGeometry(Region);
    auto* plate = new QWidget(&card);
    plate->setGeometry(10, 10, Region.width() - 20, Region.height() - 20);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card, WaitMs));
    m_overlay->EnterPreviewMask(&card, plate, 8);
    const auto overlay = m_overlay->winId();
    const auto cardHandle = card.winId();
    QVERIFY(QTest::qWaitFor([&] { return WindowHelper::IsBelow(overlay, cardHandle); }, WaitMs));

    // Another window activated above the card ends up above the mask too.
    QWidget other;
    other.setWindowTitle(u"Other"_qs);
    other.setGeometry(Region.adjusted(60, 60, 60, 60));
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&other, WaitMs));
    QVERIFY(QTest::qWaitFor(
        [&] { return WindowHelper::IsBelow(overlay, cardHandle) && WindowHelper::IsBelow(overlay, other.winId()); },
        WaitMs));
}

void tst_RecordOverlayWindowDesktop::aPressUnderAnotherClientsWindowRaisesTheOverlay()
{
    const NativeHandle overlay = m_overlay->winId();
    WindowHelper::StopEnforceTopmost(overlay);
    qint64 now = 0;
    m_overlay->SetEffectsClock([&now] { return now; });

    QProcess foreign;
    foreign.start(u"xmessage"_qs, {u"-geometry"_qs, u"+260+200"_qs, u"foreign"_qs});
    const auto stopForeign = qScopeGuard([&foreign] {
        foreign.kill();
        foreign.waitForFinished();
    });
    NativeHandle foreignId = 0;
    QVERIFY(QTest::qWaitFor(
        [&foreignId] {
            for (const NativeHandle window : WindowHelper::EnumerateVisibleTopLevelWindows())
                if (WindowHelper::GetWindowClassName(window) == u"Xmessage"_qs)
                    foreignId = window;
            return foreignId != 0;
        },
        WaitMs));
    const QRect bounds = WindowHelper::GetWindowBounds(foreignId);
    const QPoint beside(Region.right() - 5, Region.bottom() - 5);
    QVERIFY(!bounds.contains(beside));
    QVERIFY(Region.contains(bounds.center()));

    // The overlay's window and the checks share one connection, so the
    // order is known at once.
    QVERIFY(WindowHelper::PlaceBelow(overlay, foreignId));
    QVERIFY(WindowHelper::IsBelow(overlay, foreignId));
    m_overlay->TriggerMouseDown(beside, 0);
    m_overlay->TriggerMouseUp(beside, 0);
    QVERIFY(WindowHelper::IsBelow(overlay, foreignId));

    m_overlay->TriggerMouseDown(bounds.center(), 0);
    QVERIFY(!WindowHelper::IsBelow(overlay, foreignId));

    // Past the short watch a held button keeps it going.
    now = 10'000;
    QVERIFY(WindowHelper::PlaceBelow(overlay, foreignId));
    QTRY_VERIFY_WITH_TIMEOUT(!WindowHelper::IsBelow(overlay, foreignId), WaitMs);

    // Released and past the watch, it ends.
    m_overlay->TriggerMouseUp(bounds.center(), 0);
    now = 20'000;
    QTRY_VERIFY_WITH_TIMEOUT(!m_overlay->MouseEffects()->ZOrderTimer()->isActive(), WaitMs);
    QVERIFY(WindowHelper::PlaceBelow(overlay, foreignId));
    QVERIFY(WindowHelper::IsBelow(overlay, foreignId));
}

QTEST_MAIN(tst_RecordOverlayWindowDesktop)
#include "tst_RecordOverlayWindowDesktop.moc"
