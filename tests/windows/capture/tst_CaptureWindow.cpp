// The overlay's lifecycle on a fake clock (offscreen): warm-up endings, show
// failures, conversions and diagnostics.

#include "controls/SelectionLayer.h"
#include "core/settings/AppSettings.h"
#include "platform/native/InvalidOperationError.h"
#include "platform/native/TimeoutError.h"
#include "windows/capture/CaptureWindow.h"
#include "windows/capture/OverlayClock.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QBackingStore>
#include <QCoroTask>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include <limits>

using Ostrane::Windows::CaptureWindow;
using Ostrane::Windows::OverlayClock;
using Tamrix::Test::LogWatch;

namespace {

// Deadlines run only when the test moves the time on.
class FakeClock final : public OverlayClock
{
public:
    std::unique_ptr<QObject> After(int ms, std::function<void()> fn) override
    {
        auto handle = std::make_unique<QObject>();
        m_pending.push_back({m_now + ms, std::move(fn), handle.get()});
        return handle;
    }

    void Advance(int ms)
    {
        m_now += ms;
        for (bool fired = true; fired;) {
            fired = false;
            for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
                if (it->Due > m_now)
                    continue;
                const Entry entry = std::move(*it);
                m_pending.erase(it);
                if (entry.Handle)
                    entry.Fn();
                fired = true;
                break;
            }
        }
    }

private:
    struct Entry
    {
        qint64 Due;
        std::function<void()> Fn;
        QPointer<QObject> Handle;
    };
    qint64 m_now = 0;
    std::vector<Entry> m_pending;
};

// How a task ended: Done, and its error text (empty on success).
struct Outcome
{
    bool Done = false;
    QString Error;
};

QCoro::Task<void> Track(QCoro::Task<void> task, std::shared_ptr<Outcome> outcome)
{
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        outcome->Error = QString::fromUtf8(error.what());
    }
    outcome->Done = true;
}

std::shared_ptr<Outcome> Start(QCoro::Task<void> task)
{
    auto outcome = std::make_shared<Outcome>();
    // Runs on by itself; the outcome says when it ended.
    (void)Track(std::move(task), outcome);
    return outcome;
}

QImage Screen()
{
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

const QString FinishedLine = QStringLiteral("CaptureWindow: 首次截图准备结束，原因=");

// Every pixel its own value, so a stale or shifted copy shows.
QImage Pattern(const QSize& size, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = 0xFF000000u | ((static_cast<quint32>(x * 7 + y * 3) + seed) & 0xFFFFFFu);
    }
    return image;
}

} // namespace

class tst_CaptureWindow : public QObject
{
    Q_OBJECT

private slots:
    void firstFrameShowsTheLatestFrozenScreen_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<int>("shrinkBy");
        QTest::newRow("as handed over") << false << 0;
        QTest::newRow("replaced before the show") << true << 0;
        QTest::newRow("laid out smaller before the show") << false << 40;
    }

    void firstFrameShowsTheLatestFrozenScreen()
    {
        QFETCH(bool, replaced);
        QFETCH(int, shrinkBy);
        // The frozen screen alone: no hints or dimming over it.
        Ostrane::Core::AppSettings::Current()->ShowCaptureHints = false;
        auto clock = std::make_shared<FakeClock>();
        CaptureWindow window(clock);
        const QSize size = window.size();
        window.PreLayoutVirtualScreen(QRect(QPoint(0, 0), size), 1);
        window.SetFrozenScreenImage(Pattern(size, 0));
        QImage expected = Pattern(size, replaced ? 0x40 : 0);
        if (replaced)
            window.SetFrozenScreenImage(expected);
        if (shrinkBy > 0)
            window.PreLayoutVirtualScreen(QRect(0, 0, size.width() - shrinkBy, size.height() - shrinkBy), 1);
        window.SelectionLayerElement()->SetShowMask(false);

        const auto outcome = Start(window.ShowCaptureAsync());
        QTRY_VERIFY(outcome->Done);
        QCOMPARE(outcome->Error, QString());

        // What the first frame put into the window's store, as it is flushed.
        const auto* shown = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
        QVERIFY(shown);
        QCOMPARE(shown->size(), window.size());
        // Every row: the copy into the store runs in bands.
        QCOMPARE(shown->convertToFormat(QImage::Format_RGB32), expected.copy(QRect(QPoint(0, 0), shown->size())));
        window.hide();
    }

    void firstFrameDimsAsTheSelectionLayerDraws_data()
    {
        QTest::addColumn<QRectF>("hover");
        QTest::addColumn<QRectF>("region");
        QTest::addColumn<bool>("beforeHandover");
        QTest::addColumn<bool>("maskOff");
        const QRectF window(40.5, 30.25, 120.5, 70.75);
        QTest::newRow("nothing under the pointer") << QRectF() << QRectF() << false << false;
        QTest::newRow("window found after the frozen screen came") << window << QRectF() << false << false;
        QTest::newRow("window found before it") << window << QRectF() << true << false;
        QTest::newRow("window partly off the screen") << QRectF(-20.5, -10.5, 100, 80) << QRectF() << false << false;
        QTest::newRow("selection") << QRectF() << QRectF(60, 50, 200.5, 100.5) << false << false;
        QTest::newRow("mask switched off after the frozen screen came") << QRectF() << QRectF() << false << true;
    }

    void firstFrameDimsAsTheSelectionLayerDraws()
    {
        QFETCH(QRectF, hover);
        QFETCH(QRectF, region);
        QFETCH(bool, beforeHandover);
        QFETCH(bool, maskOff);
        Ostrane::Core::AppSettings::Current()->ShowCaptureHints = false;
        CaptureWindow window(std::make_shared<FakeClock>());
        const QSize size = window.size();
        window.PreLayoutVirtualScreen(QRect(QPoint(0, 0), size), 1);
        Ostrane::Controls::SelectionLayer* layer = window.SelectionLayerElement();
        const auto place = [&] {
            if (!hover.isNull())
                layer->SetAutoHoverRegion(hover);
            if (!region.isNull())
                layer->SetRegion(region);
        };
        if (beforeHandover)
            place();
        const QImage frozen = Pattern(size, 0);
        window.SetFrozenScreenImage(frozen);
        if (!beforeHandover)
            place();
        if (maskOff)
            layer->SetShowMask(false);

        const auto outcome = Start(window.ShowCaptureAsync());
        QTRY_VERIFY(outcome->Done);
        QCOMPARE(outcome->Error, QString());

        // The frozen screen with the layer drawn over it in full.
        QImage expected = frozen.copy();
        {
            QPainter painter(&expected);
            layer->Render(painter);
        }
        const auto* shown = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
        QVERIFY(shown);
        QCOMPARE(shown->convertToFormat(QImage::Format_RGB32), expected);
        if (!maskOff)
            QVERIFY(expected != frozen);
        window.hide();
    }

    void warmUpEndsOnce_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("error");
        QTest::newRow("two frames") << "frames" << QStringLiteral("显示帧回调") << QString();
        QTest::newRow("fallback timer before any frame") << "timer" << QStringLiteral("超时收回") << QString();
        QTest::newRow("first capture takes it over") << "handover" << QStringLiteral("首用接手") << QString();
        QTest::newRow("closed while warming up")
            << "close" << QString() << QStringLiteral("The operation was canceled.");
    }

    void warmUpEndsOnce()
    {
        QFETCH(QString, ending);
        QFETCH(QString, reason);
        QFETCH(QString, error);
        auto clock = std::make_shared<FakeClock>();
        auto* window = new CaptureWindow(clock);
        const QPointer<CaptureWindow> alive(window);
        const LogWatch log;

        const auto outcome = Start(window->PrepareForFirstCaptureAsync(Screen()));
        QVERIFY(!outcome->Done);
        QVERIFY(window->IsPreparingFirstCapture());
        QVERIFY(window->isVisible());
        QVERIFY(!window->Topmost() && !window->ShowActivated() && !window->IsHitTestVisible());
        QVERIFY(window->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(window->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
        // Off-screen and never the active overlay while it warms up.
        QCOMPARE(CaptureWindow::ActiveOverlayHwnd(), Ostrane::Platform::NativeHandle(0));
        QVERIFY(!window->FrozenImage().isNull());

        if (ending == QLatin1String("frames")) {
            QTRY_VERIFY(outcome->Done);
            clock->Advance(CaptureWindow::PreparationFallbackMs);
        } else if (ending == QLatin1String("timer")) {
            clock->Advance(CaptureWindow::PreparationFallbackMs);
            QTRY_VERIFY(outcome->Done);
        } else if (ending == QLatin1String("handover")) {
            window->FinishFirstCapturePreparation(QStringLiteral("首用接手"));
            window->FinishFirstCapturePreparation(QStringLiteral("首用接手"));
            clock->Advance(CaptureWindow::PreparationFallbackMs);
            QTRY_VERIFY(outcome->Done);
        } else {
            window->close();
            QTRY_VERIFY(outcome->Done);
        }
        QCoreApplication::processEvents();

        QCOMPARE(outcome->Error, error);
        QVERIFY(!window->isVisible());
        QVERIFY(!window->IsPreparingFirstCapture());
        QVERIFY(!window->IsPreparationCloaked());
        QVERIFY(window->FrozenImage().isNull()); // the placeholder is let go
        const QStringList finished = log.Messages(QStringLiteral("DEBUG")).filter(FinishedLine);
        if (reason.isEmpty()) {
            QVERIFY(finished.isEmpty());
        } else {
            QCOMPARE(finished, QStringList{FinishedLine + reason});
            QVERIFY(window->Topmost() && window->ShowActivated() && window->IsHitTestVisible());
            QVERIFY(!window->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
        }
        delete window;
    }

    void showFailuresLeaveTheWindowHidden_data()
    {
        QTest::addColumn<bool>("withImage");
        QTest::addColumn<bool>("frameInTime");
        QTest::addColumn<QString>("error");
        QTest::newRow("first frame in time") << true << true << QString();
        QTest::newRow("no frozen image") << false << true << CaptureWindow::NoFrozenImageMessage;
        QTest::newRow("first frame after the limit") << true << false << CaptureWindow::FirstFrameTimeoutMessage;
    }

    void showFailuresLeaveTheWindowHidden()
    {
        QFETCH(bool, withImage);
        QFETCH(bool, frameInTime);
        QFETCH(QString, error);
        auto clock = std::make_shared<FakeClock>();
        CaptureWindow window(clock);
        window.PreLayoutVirtualScreen(QRect(0, 0, 320, 200), 1);
        if (withImage)
            window.SetFrozenScreenImage(Screen());
        int shows = 0;
        struct ShowCounter : QObject
        {
            int* Count;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Show)
                    ++*Count;
                return false;
            }
        } filter;
        filter.Count = &shows;
        window.installEventFilter(&filter);

        const auto outcome = Start(window.ShowCaptureAsync());
        if (!frameInTime)
            clock->Advance(CaptureWindow::FirstFrameLimitMs);
        QTRY_VERIFY(outcome->Done);

        QCOMPARE(outcome->Error, error);
        QCOMPARE(window.isVisible(), error.isEmpty());
        QCOMPARE(shows, withImage ? 1 : 0);
        if (error.isEmpty())
            QCOMPARE(CaptureWindow::ActiveOverlayHwnd(), window.GetWindowHwnd());
        else
            QCOMPARE(CaptureWindow::ActiveOverlayHwnd(), Ostrane::Platform::NativeHandle(0));
    }

    void conversions_data()
    {
        QTest::addColumn<QPoint>("origin");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPointF>("dip");
        QTest::addColumn<QPoint>("screen");
        const int max = std::numeric_limits<int>::max();
        QTest::newRow("half rounds to even, down") << QPoint(0, 0) << 1.0 << QPointF(0.5, 2.5) << QPoint(0, 2);
        QTest::newRow("half rounds to even, up") << QPoint(0, 0) << 1.0 << QPointF(1.5, 3.5) << QPoint(2, 4);
        QTest::newRow("fractional scale") << QPoint(0, 0) << 1.5 << QPointF(1000, 200) << QPoint(1500, 300);
        QTest::newRow("negative origin") << QPoint(-1920, -200) << 1.25 << QPointF(100, 100) << QPoint(-1795, -75);
        QTest::newRow("zero scale is 1") << QPoint(10, 10) << 0.0 << QPointF(5, 5) << QPoint(15, 15);
        QTest::newRow("negative scale is 1") << QPoint(10, 10) << -2.0 << QPointF(5, 5) << QPoint(15, 15);
        QTest::newRow("saturates") << QPoint(0, 0) << 2.0 << QPointF(2147483648.0, -3e9) << QPoint(max, -max - 1);
        QTest::newRow("not a number is 0") << QPoint(0, 0) << 1.0 << QPointF(qQNaN(), 1) << QPoint(0, 1);
    }

    void conversions()
    {
        QFETCH(QPoint, origin);
        QFETCH(double, scale);
        QFETCH(QPointF, dip);
        QFETCH(QPoint, screen);
        QCOMPARE(CaptureWindow::DipToScreenPoint(origin, scale, dip), screen);
        if (std::isfinite(dip.x()) && std::abs(dip.x()) < 1e6) {
            const double s = CaptureWindow::SafeScale(scale);
            const QRectF back = CaptureWindow::ScreenRectToDip(origin, scale, QRect(screen, QSize(3, 6)));
            QVERIFY(std::abs(back.x() - dip.x()) <= 0.5 / s + 1e-9);
            QCOMPARE(back.size(), QSizeF(3 / s, 6 / s));
        }
    }

    void preLayoutIsKeptOnOpen()
    {
        CaptureWindow window(std::make_shared<FakeClock>());
        const QRect fromFrame(-640, 0, 960, 400);
        window.PreLayoutVirtualScreen(fromFrame, 2.0);
        window.SetFrozenScreenImage(Screen());
        const auto outcome = Start(window.ShowCaptureAsync());
        QTRY_VERIFY(outcome->Done);
        QCOMPARE(outcome->Error, QString());
        // The screen read again on open would say 320 x 200 at (0, 0).
        QCOMPARE(window.PhysicalBounds(), fromFrame);
        QCOMPARE(window.size(), QSize(480, 200));
        QCOMPARE(window.ScreenRectToWindowDip(QRect(-640, 0, 10, 10)).topLeft(), QPointF(0, 0));
        QCOMPARE(CaptureWindow::ActiveOverlayHwnd(), window.GetWindowHwnd());
        window.close();
        QCOMPARE(CaptureWindow::ActiveOverlayHwnd(), Ostrane::Platform::NativeHandle(0));
    }

    void diagnosticsLinesAreLoggedOnce()
    {
        const LogWatch log;
        auto* window = new CaptureWindow(std::make_shared<FakeClock>());
        QVERIFY(window->HasPendingConstructionLine());
        window->FlushConstructionDiagnostics(QStringLiteral("Startup"));
        window->FlushConstructionDiagnostics(QStringLiteral("Startup"));
        const QStringList construction =
            log.Messages(QStringLiteral("DEBUG")).filter(QStringLiteral("PERF CaptureWindow.Constructor.Phases"));
        QCOMPARE(construction.size(), 1);
        QVERIFY(construction.first().startsWith(QStringLiteral("PERF CaptureWindow.Constructor.Phases menus=")));
        for (const char* piece : {" xaml=", " bindings=", " labels=", " toolbar=", " input=", " hints=", " body=",
                                  " threadAllocated=", " xamlAllocated=", " toolbarAllocated=", " gc0=0 gc1=0 gc2=0 ["})
            QVERIFY2(construction.first().contains(QLatin1String(piece)), piece);
        QVERIFY(construction.first().endsWith(QStringLiteral("] entry=Startup")));

        window->BeginCaptureDiagnostics(0, true);
        window->PreLayoutVirtualScreen(QRect(0, 0, 320, 200), 1);
        window->SetFrozenScreenImage(Screen());
        const auto outcome = Start(window->ShowCaptureAsync());
        QTRY_VERIFY(outcome->Done);
        QVERIFY(window->PendingOpenedLine().startsWith(
            QStringLiteral("PERF CaptureWindow.Opened.Phases entry=GlobalMouse total=")));
        QVERIFY(window->PendingOpenedLine().contains(QStringLiteral("ms layout=")));
        QVERIFY(window->PendingOpenedLine().endsWith(QStringLiteral("ms hints=") +
                                                     window->PendingOpenedLine().section(u'=', -1)));
        window->FlushOpenedDiagnostics();
        window->FlushOpenedDiagnostics();
        window->close();
        delete window;
        const QStringList messages = log.Messages(QStringLiteral("DEBUG"));
        QCOMPARE(messages.filter(QStringLiteral("PERF CaptureWindow.Opened.Phases")).size(), 1);
        const QStringList summary = messages.filter(QStringLiteral("PERF CaptureOverlay.Summary entry=GlobalMouse"));
        QCOMPARE(summary.size(), 1);
        QVERIFY(summary.first().endsWith(QStringLiteral("rawMoveCallbacks=0 rawMoveBypasses=0")));
    }
};

QTEST_MAIN(tst_CaptureWindow)
#include "tst_CaptureWindow.moc"
