// The AI chat window on a real desktop (Xvfb with openbox): centred when it
// opens, its size clamped to the primary work area, and steps of a resize
// saved once after they settle.

#include "windows/ai/AiVisionResultWindow.h"

#include "base/logging/AppLogger.h"
#include "core/settings/AppSettings.h"
#include "platform/native/NativeMethods.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>

using Ostrane::Core::AppLogger;
using Ostrane::Core::AppSettings;
using Ostrane::Platform::NativeHandle;
using Ostrane::Platform::NativeMethods;
using Ostrane::Windows::AiVisionResultWindow;

namespace {

bool Xrandr(const QStringList& arguments)
{
    QProcess xrandr;
    xrandr.start(QStringLiteral("xrandr"), arguments);
    return xrandr.waitForFinished(10'000) && xrandr.exitCode() == 0;
}

int CountSaved()
{
    int count = 0;
    for (const auto& entry : AppLogger::GetSnapshot())
        count += entry.Message.startsWith(u"[AiVisionWindow] Saved window size: "_qs) ? 1 : 0;
    return count;
}

} // namespace

class tst_AiVisionResultWindowDesktop : public QObject
{
    Q_OBJECT

private slots:
    void init() { AppSettings::ResetCurrentForTesting(); }
    void cleanup()
    {
        QList<QPointer<AiVisionResultWindow>> windows;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<AiVisionResultWindow*>(widget))
                windows.append(window);
        }
        qDeleteAll(windows);
    }

    void opensCentred();
    void resizesAreSavedOnceAfterTheySettle();
    void openedSizeIsClampedToTheWorkArea();
};

void tst_AiVisionResultWindowDesktop::opensCentred()
{
    auto* window = new AiVisionResultWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QRect placed;
    QTRY_VERIFY(NativeMethods::GetWindowRect(static_cast<NativeHandle>(window->winId()), placed) &&
                placed == QRect(area.center() - QPoint(239, 319), QSize(480, 640)));
}

void tst_AiVisionResultWindowDesktop::resizesAreSavedOnceAfterTheySettle()
{
    auto* window = new AiVisionResultWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const int saved = CountSaved();
    // Steps as a drag of the edge gives them, each through the window manager.
    for (int width = 500; width <= 600; width += 20)
        window->resize(width, 640);
    const auto* timer = window->findChild<QTimer*>(u"SizeSaveTimer"_qs);
    QVERIFY(timer);
    QTRY_VERIFY(CountSaved() > saved && !timer->isActive() && window->width() == 600);
    QCOMPARE(CountSaved(), saved + 1);
    QCOMPARE(AppSettings::Load()->AiVisionWindowWidth, 600.0);
    QCOMPARE(AppSettings::Load()->AiVisionWindowHeight, 640.0);
    // 1 DIP more is not worth a save.
    window->resize(601, 640);
    QTRY_VERIFY(window->width() == 601 && timer->isActive());
    QTRY_VERIFY(!timer->isActive());
    QCOMPARE(CountSaved(), saved + 1);

    // Maximised, nothing is saved, not even on close.
    window->showMaximized();
    QTRY_VERIFY(window->isMaximized() && window->width() > 601);
    window->close();
    QCOMPARE(CountSaved(), saved + 1);
    QCOMPARE(AppSettings::Load()->AiVisionWindowWidth, 600.0);
}

void tst_AiVisionResultWindowDesktop::openedSizeIsClampedToTheWorkArea()
{
    QVERIFY(Xrandr({u"--setmonitor"_qs, u"Main"_qs, u"1920/508x1040/275+0+0"_qs, u"screen"_qs}));
    QTRY_COMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1920, 1040));
    AppSettings::Current()->AiVisionWindowWidth = 2000;
    AppSettings::Current()->AiVisionWindowHeight = 2000;
    auto* window = new AiVisionResultWindow;
    QCOMPARE(window->size(), QSize(2000, 2000));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_COMPARE(window->size(), QSize(1920, 1040));
    QTRY_COMPARE(window->frameGeometry().topLeft(), QPoint(0, 0));
}

QTEST_MAIN(tst_AiVisionResultWindowDesktop)
#include "tst_AiVisionResultWindowDesktop.moc"
