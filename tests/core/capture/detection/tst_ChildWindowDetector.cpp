#include "ManualDetectionScheduler.h"
#include "core/capture/detection/AutoDetectController.h"
#include "core/capture/detection/ChildWindowDetector.h"
#include "platform/windows/WindowHelper.h"
#include "platform/windows/WindowTestSupport.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

using namespace Ostrane::Core::Capture;
using Ostrane::Platform::NativeHandle;
using Ostrane::Platform::WindowHelper;
using Tamrix::Test::ManualDetectionScheduler;
using Tamrix::Test::XClient;

namespace {

// A native child window of the toolkit, as Tk, Motif or Wine applications
// have them.
// Owned by its parent.
QWidget* NativeChild(QWidget& parent, const QRect& rect)
{
    auto* child = new QWidget(&parent);
    child->setAttribute(Qt::WA_NativeWindow);
    child->setGeometry(rect);
    child->show();
    return child;
}

QRect Global(QWidget& widget)
{
    return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
}

} // namespace

class tst_ChildWindowDetector : public QObject
{
    Q_OBJECT

private:
    XClient m_x;
    std::unique_ptr<QWidget> m_window;
    QWidget* m_button = nullptr;
    QWidget* m_strip = nullptr;
    QWidget* m_pane = nullptr;

private slots:
    void initTestCase()
    {
        m_window = Tamrix::Test::ShowManagedWindow(m_x, QRect(20, 0, 1000, 760));
        QVERIFY(m_window);
        m_button = NativeChild(*m_window, QRect(100, 100, 100, 40));
        m_strip = NativeChild(*m_window, QRect(300, 100, 7, 50));
        m_pane = NativeChild(*m_window, QRect(500, 0, 500, 760));
        for (QWidget* child : {m_button, m_strip, m_pane})
            QVERIFY(QTest::qWaitForWindowExposed(child));
        m_x.Sync();
    }

    void cleanupTestCase() { m_window.reset(); }

    void usefulChildBounds_data()
    {
        QTest::addColumn<QRect>("child");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("useful");
        QTest::newRow("button") << QRect(100, 100, 100, 40) << QPoint(120, 120) << true;
        QTest::newRow("7 x 50") << QRect(100, 100, 7, 50) << QPoint(103, 120) << false;
        QTest::newRow("8 x 8") << QRect(100, 100, 8, 8) << QPoint(103, 103) << true;
        QTest::newRow("half the parent") << QRect(0, 0, 500, 800) << QPoint(120, 120) << false;
        QTest::newRow("83% wide") << QRect(0, 0, 830, 40) << QPoint(120, 20) << false;
        QTest::newRow("point outside") << QRect(100, 100, 100, 40) << QPoint(90, 120) << false;
        QTest::newRow("mostly outside the parent") << QRect(995, 100, 100, 40) << QPoint(996, 120) << false;
    }

    void usefulChildBounds()
    {
        QFETCH(QRect, child);
        QFETCH(QPoint, point);
        QFETCH(bool, useful);
        QCOMPARE(ChildWindowDetector::IsUsefulChildBounds(child, QRect(0, 0, 1000, 800), point), useful);
    }

    void childUnderThePoint_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("found");
        QTest::newRow("100 x 40 child") << QStringLiteral("button") << true;
        QTest::newRow("7 x 50 child") << QStringLiteral("strip") << false;
        QTest::newRow("half-window child") << QStringLiteral("pane") << false;
        QTest::newRow("the window itself") << QStringLiteral("window") << false;
    }

    void childUnderThePoint()
    {
        QFETCH(QString, where);
        QFETCH(bool, found);
        QWidget* target = where == u"button"  ? m_button
                          : where == u"strip" ? m_strip
                          : where == u"pane"  ? m_pane
                                              : m_window.get();
        const QPoint point =
            where == u"window" ? m_window->mapToGlobal(QPoint(50, 300)) : Global(*target).topLeft() + QPoint(3, 10);
        const QRect parent = WindowHelper::GetWindowBounds(static_cast<NativeHandle>(m_window->winId()));
        ChildWindowDetector detector;
        QCOMPARE(detector.DetectChildWindowAt(point, parent),
                 found ? std::optional<QRect>(Global(*target)) : std::nullopt);
        QVERIFY(!detector.DetectChildWindowAt(point, std::nullopt));
        // Made transparent to the hit test, the overlay's own child is never offered.
        detector.SetIgnoredWindow(static_cast<NativeHandle>(target->winId()));
        if (where == u"button")
            QVERIFY(!detector.DetectChildWindowAt(point, parent));
    }

    void autoModeHighlightsTheRestingChild_data()
    {
        QTest::addColumn<bool>("onButton");
        QTest::newRow("100 x 40 child") << true;
        QTest::newRow("7 x 50 child") << false;
    }

    void autoModeHighlightsTheRestingChild()
    {
        QFETCH(bool, onButton);
        auto clock = std::make_shared<ManualDetectionScheduler>();
        AutoDetectController controller(AutoDetectController::Detectors{{}, {}, {}, clock});
        controller.SetMode(DetectMode::Auto);
        controller.RefreshWindowSnapshot();
        controller.Start();
        QWidget& target = onButton ? *m_button : *m_strip;
        const QPoint point = Global(target).topLeft() + QPoint(3, 10);
        controller.NotifyPointerMoved(point);
        const QRect window = WindowHelper::GetWindowBounds(static_cast<NativeHandle>(m_window->winId()));
        QCOMPARE(controller.CurrentHighlight(), window);
        clock->Advance(AutoDetectController::MoveProbeDelayMs + AutoDetectController::CandidateProbeDelayMs);
        QCOMPARE(controller.CurrentHighlight(), onButton ? Global(target) : window);
        controller.Dispose();
    }
};

QTEST_MAIN(tst_ChildWindowDetector)
#include "tst_ChildWindowDetector.moc"
