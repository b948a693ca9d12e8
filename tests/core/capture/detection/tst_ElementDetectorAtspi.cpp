#include "core/capture/detection/ElementDetector.h"
#include "platform/accessibility/AccessibleTestWindow.h"
#include "platform/windows/WindowHelper.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace Ostrane::Core::Capture;
using Ostrane::Platform::WindowHelper;
using Tamrix::Test::AccessibleTestWindow;

namespace {

constexpr int GenerousMs = 30'000;

int RunScenario(const QString& scenario)
{
    return scenario == QLatin1String(AccessibleTestWindow::Scenario) ? AccessibleTestWindow::Run() : 2;
}

qint64 Area(const QRect& rect)
{
    return qint64(rect.width()) * rect.height();
}

} // namespace

class tst_ElementDetectorAtspi : public QObject
{
    Q_OBJECT

private slots:
    void chainAtAButtonOfAnotherApplication()
    {
        AccessibleTestWindow window;
        QVERIFY(window.Start());
        const QPoint point = window.Button().center();
        // The application registers with the service shortly after it
        // shows; each capture reads the tree once, so each try is a new one.
        std::optional<ElementChain> chain;
        Tamrix::Test::LogWatch log;
        const bool found = QTest::qWaitFor(
            [&] {
                ElementDetector detector;
                chain = detector.DetectElementHierarchyAt(point, 0);
                return chain && chain->first() == window.Button();
            },
            GenerousMs);
        QVERIFY2(found, qPrintable(log.Lines().join(u'\n')));
        QVERIFY(chain->size() >= 2);
        QVERIFY(std::is_sorted(chain->cbegin(), chain->cend(),
                               [](const QRect& a, const QRect& b) { return Area(a) < Area(b); }));
        for (const QRect& rect : std::as_const(*chain))
            QVERIFY(rect.contains(point));
        QCOMPARE(chain->last(), WindowHelper::GetWindowBounds(window.WindowId()));
    }
};

TAMRIX_TEST_MAIN_WITH_SCENARIOS(tst_ElementDetectorAtspi, RunScenario)
#include "tst_ElementDetectorAtspi.moc"
