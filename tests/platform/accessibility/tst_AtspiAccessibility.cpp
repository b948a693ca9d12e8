#include "platform/accessibility/AccessibilityHelper.h"
#include "platform/accessibility/UIAutomationHelper.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTest>
#include <QWidget>

#include <cstdio>

using namespace Ostrane::Platform::Accessibility;
using Ostrane::Platform::NativeHandle;

namespace {

constexpr int GenerousMs = 20'000;

// The window of another process that the accessibility service describes:
// a frame with one button. Prints its window id and the button's screen
// rectangle, then lives until its standard input closes.
int RunWindow()
{
    int argc = 1;
    char name[] = "tst_AtspiAccessibility";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QWidget window;
    window.setGeometry(150, 120, 400, 300);
    QPushButton button(QStringLiteral("Probe"), &window);
    button.setGeometry(20, 30, 120, 40);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 3;
    const QRect rect(button.mapToGlobal(QPoint(0, 0)), button.size());
    Tamrix::Test::EmitLine(QStringLiteral("%1 %2 %3 %4 %5")
                               .arg(window.winId())
                               .arg(rect.x())
                               .arg(rect.y())
                               .arg(rect.width())
                               .arg(rect.height()));
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    return app.exec();
}

int RunScenario(const QString& scenario)
{
    return scenario == u"window" ? RunWindow() : 2;
}

} // namespace

class tst_AtspiAccessibility : public QObject
{
    Q_OBJECT

private:
    QProcess m_window;
    NativeHandle m_windowId = 0;
    QRect m_button;
    QStringList m_log;

private slots:
    void initTestCase()
    {
        UIAutomationHelper::SetLogHandler([this](const QString& line) { m_log.append(line); });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAMRIX_TEST_SCENARIO"), QStringLiteral("window"));
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        m_window.setProcessEnvironment(env);
        m_window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_window.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(m_window.waitForStarted(GenerousMs));
        QVERIFY(m_window.waitForReadyRead(GenerousMs));
        const QStringList fields = QString::fromUtf8(m_window.readLine()).trimmed().split(u' ');
        QCOMPARE(fields.size(), 5);
        m_windowId = fields[0].toULongLong();
        m_button = QRect(fields[1].toInt(), fields[2].toInt(), fields[3].toInt(), fields[4].toInt());
        QVERIFY(m_windowId != 0);
    }

    void cleanupTestCase()
    {
        m_window.closeWriteChannel();
        if (!m_window.waitForFinished(GenerousMs))
            m_window.kill();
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
