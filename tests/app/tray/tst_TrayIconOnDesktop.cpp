#include "app/capture/CaptureEntry.h"
#include "app/tray/TrayIconController.h"
#include "windows/capture/CaptureWindow.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTest>

#include <optional>

using Ostrane::App::CaptureEntry;
using Ostrane::App::TrayIconController;
using Ostrane::Windows::CaptureWindow;

namespace {

// Qt's own embedded tray window: what the tray host shows and the user clicks.
QWidget* EmbeddedTrayWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") == 0 && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// True when a tray host took the window into its own and shows it (as
// xwininfo reports it): only then does a click reach the icon.
bool EmbeddedAndViewable(WId window)
{
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    QProcess tree;
    tree.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window), QStringLiteral("-tree")});
    if (!info.waitForFinished(30000) || !tree.waitForFinished(30000))
        return false;
    const QString text = QString::fromUtf8(tree.readAllStandardOutput());
    const auto idAfter = [&text](const QString& label) {
        const qsizetype at = text.indexOf(label);
        return at < 0 ? QString() : text.mid(at + label.size()).section(u' ', 0, 0, QString::SectionSkipEmpty);
    };
    const QString parent = idAfter(QStringLiteral("Parent window id:"));
    return !parent.isEmpty() && parent != idAfter(QStringLiteral("Root window id:")) &&
           QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("Map State: IsViewable"));
}

CaptureWindow* VisibleOverlay()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* overlay = qobject_cast<CaptureWindow*>(widget);
        if (overlay && overlay->isVisible())
            return overlay;
    }
    return nullptr;
}

} // namespace

// A real tray host (trayer under openbox) embeds the icon, and a real click
// on it starts a capture whose overlay shows the grabbed screen.
class tst_TrayIconOnDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_trayHost.setProgram(QStringLiteral("trayer"));
        m_trayHost.setArguments({QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--widthtype"),
                                 QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("120"),
                                 QStringLiteral("--height"), QStringLiteral("24")});
        m_trayHost.start();
        QVERIFY(m_trayHost.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 30000);
    }

    void cleanupTestCase()
    {
        m_trayHost.terminate();
        if (!m_trayHost.waitForFinished(5000))
            m_trayHost.kill();
    }

    void clickOnTrayIconStartsCapture()
    {
        CaptureEntry entry({});
        std::optional<QCoro::Task<bool>> capture;
        TrayIconController tray(TrayIconController::Shell{
            .StartCapture = [&] { capture.emplace(entry.RunCaptureAsync(std::nullopt, {}, {})); }});
        tray.Show();
        QTRY_VERIFY_WITH_TIMEOUT(EmbeddedTrayWindow(), 30000);
        QWidget* icon = EmbeddedTrayWindow();
        QCOMPARE(tray.TrayIcon().toolTip(), QStringLiteral("Tamrix"));
        QTRY_VERIFY_WITH_TIMEOUT(EmbeddedAndViewable(icon->winId()), 30000);
        QVERIFY(icon->width() > 0);
        const Tamrix::Test::LogWatch log;

        // The host may still be settling the embedded icon when the first
        // click lands; a click it lost is given again.
        bool started = false;
        for (int attempt = 0; attempt < 5 && !started; ++attempt) {
            // The host may also have made the icon's window anew.
            QTRY_VERIFY_WITH_TIMEOUT(EmbeddedTrayWindow(), 30000);
            const QWidget* target = EmbeddedTrayWindow();
            QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("mousemove"), QStringLiteral("--window"),
                                              QString::number(target->winId()), QString::number(target->width() / 2),
                                              QString::number(target->height() / 2), QStringLiteral("click"),
                                              QStringLiteral("1")}));
            started = QTest::qWaitFor([&capture] { return capture.has_value(); }, 3000);
        }
        QVERIFY(started);

        QTRY_VERIFY_WITH_TIMEOUT(VisibleOverlay(), 30000);
        QVERIFY(entry.CaptureRunning());
        QVERIFY(!VisibleOverlay()->Frame().isNull());
        QVERIFY(log.Messages().contains(QStringLiteral("App.OnTrayClicked: 托盘点击触发截图")));

        QTest::keyClick(VisibleOverlay(), Qt::Key_Escape);
        QCOMPARE(QCoro::waitFor(std::move(*capture)), false);
        QVERIFY(!entry.CaptureRunning());
    }

private:
    QProcess m_trayHost;
};

QTEST_MAIN(tst_TrayIconOnDesktop)
#include "tst_TrayIconOnDesktop.moc"
