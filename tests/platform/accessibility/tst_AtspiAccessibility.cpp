#include "AccessibleTestWindow.h"
#include "platform/accessibility/AccessibilityHelper.h"
#include "platform/accessibility/UIAutomationHelper.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace Ostrane::Platform::Accessibility;
using Ostrane::Platform::NativeHandle;

namespace {

constexpr int GenerousMs = 20'000;

int RunScenario(const QString& scenario)
{
    return scenario == QLatin1String(Tamrix::Test::AccessibleTestWindow::Scenario)
               ? Tamrix::Test::AccessibleTestWindow::Run()
               : 2;
}

} // namespace

class tst_AtspiAccessibility : public QObject
{
    Q_OBJECT

private:
    Tamrix::Test::AccessibleTestWindow m_window;
    NativeHandle m_windowId = 0;
    QRect m_button;
    QStringList m_log;

private slots:
    void initTestCase()
    {
        UIAutomationHelper::SetLogHandler([this](const QString& line) { m_log.append(line); });
        QVERIFY(m_window.Start());
        m_windowId = m_window.WindowId();
        m_button = m_window.Button();
        QVERIFY(m_windowId != 0);
    }

    void automationObjectIsMadeOnce()
    {
        const auto first = UIAutomationHelper::GetAutomationInstance();
        QVERIFY(first);
        QCOMPARE(UIAutomationHelper::GetAutomationInstance(), first);
        QCOMPARE(m_log,
                 QStringList{QStringLiteral("UIAutomationHelper: Successfully created IUIAutomation instance.")});
    }

    void windowTreeIsCachedWithItsButton()
    {
        const auto request = UIAutomationHelper::CreateCacheRequest(
            {AutomationCacheRequest::BoundingRectanglePropertyId, AutomationCacheRequest::IsOffscreenPropertyId},
            AutomationCacheRequest::TreeScopeSubtree);
        QVERIFY(request);
        // The application registers with the service shortly after it shows.
        AutomationElementPtr root;
        QVERIFY(QTest::qWaitFor(
            [&] {
                root = UIAutomationHelper::ElementFromHandleBuildCache(m_windowId, request);
                return root && UIAutomationHelper::GetElementArrayLength(root->CachedChildren) > 0;
            },
            GenerousMs));
        const auto frame = UIAutomationHelper::GetCachedBoundingRectangle(root);
        QVERIFY(frame);
        QVERIFY2(frame->contains(m_button), qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                                           .arg(frame->x())
                                                           .arg(frame->y())
                                                           .arg(frame->width())
                                                           .arg(frame->height())));
        QVERIFY(!UIAutomationHelper::GetCachedIsOffscreen(root));

        // Somewhere below the frame is the button, with its own rectangle.
        QList<AutomationElementPtr> pending{root};
        bool found = false;
        while (!pending.isEmpty() && !found) {
            const AutomationElementPtr element = pending.takeFirst();
            found = UIAutomationHelper::GetCachedBoundingRectangle(element) == m_button &&
                    !UIAutomationHelper::GetCachedIsOffscreen(element);
            const auto children = UIAutomationHelper::GetCachedChildren(element);
            for (int i = 0; i < UIAutomationHelper::GetElementArrayLength(children); ++i)
                pending.append(UIAutomationHelper::GetElementArrayItem(children, i));
        }
        QVERIFY(found);
    }

    void windowIsFoundAndHeld()
    {
        QVERIFY(UIAutomationHelper::ElementFromHandle(m_windowId));
        QVERIFY(AccessibilityHelper::HoldAccessibleForWindow(m_windowId));
        QVERIFY(!AccessibilityHelper::HoldAccessibleForWindow(0));
        // A null window has no element.
        QVERIFY(!UIAutomationHelper::ElementFromHandle(0));
    }
};

TAMRIX_TEST_MAIN_WITH_SCENARIOS(tst_AtspiAccessibility, RunScenario)
#include "tst_AtspiAccessibility.moc"
