#include "AccessibleTestWindow.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTest>
#include <QWidget>

namespace Tamrix::Test {
namespace {

constexpr int GenerousMs = 20'000;

} // namespace

AccessibleTestWindow::~AccessibleTestWindow()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(GenerousMs))
        m_process.kill();
}

bool AccessibleTestWindow::Start()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAMRIX_TEST_SCENARIO"), QString::fromLatin1(Scenario));
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QCoreApplication::applicationFilePath(), {});
    if (!m_process.waitForStarted(GenerousMs) || !m_process.waitForReadyRead(GenerousMs))
        return false;
    const QStringList fields = QString::fromUtf8(m_process.readLine()).trimmed().split(u' ');
    if (fields.size() != 5)
        return false;
    m_windowId = fields[0].toULongLong();
    m_button = QRect(fields[1].toInt(), fields[2].toInt(), fields[3].toInt(), fields[4].toInt());
    return m_windowId != 0;
}

int AccessibleTestWindow::Run()
{
    int argc = 1;
    char name[] = "accessible-window";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QWidget window;
    window.setGeometry(150, 120, 400, 300);
    QPushButton button(QStringLiteral("Probe"), &window);
    button.setGeometry(20, 30, 120, 40);
    // Enough elements that the tree does not look collapsed.
    for (int i = 0; i < 12; ++i) {
        auto* other = new QPushButton(QString::number(i), &window);
        other->setGeometry(20 + 30 * i, 200, 26, 26);
    }
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 3;
    const QRect rect(button.mapToGlobal(QPoint(0, 0)), button.size());
    EmitLine(QStringLiteral("%1 %2 %3 %4 %5")
                 .arg(window.winId())
                 .arg(rect.x())
                 .arg(rect.y())
                 .arg(rect.width())
                 .arg(rect.height()));
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    return app.exec();
}

} // namespace Tamrix::Test
