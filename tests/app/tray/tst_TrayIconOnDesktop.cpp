#include "app/capture/CaptureEntry.h"
#include "app/tray/TrayIconController.h"
#include "windows/capture/CaptureWindow.h"

#include "support/TestSupport.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTest>

#include <xcb/xcb.h>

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

// The tray window as the host shows it now; null while there is none. Qt
// deletes its tray window and makes a new one whenever a host announces
// itself, so callers hold it only through QPointer.
QPointer<QWidget> DockedTrayWindow()
{
    QWidget* window = EmbeddedTrayWindow();
    if (!window || !EmbeddedAndViewable(window->winId()))
        return nullptr;
    return window;
}

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// Counts the announcements of a tray host (MANAGER on the root window for the
// screen's tray selection) as they reach Qt, which handles each right after
// this filter has seen it.
class TrayHostAnnouncements final : public QAbstractNativeEventFilter
{
public:
    TrayHostAnnouncements()
    {
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (connection) {
            m_manager = InternAtom(connection, "MANAGER");
            m_selection = InternAtom(connection, "_NET_SYSTEM_TRAY_S0");
        }
        qApp->installNativeEventFilter(this);
    }
    ~TrayHostAnnouncements() override { qApp->removeNativeEventFilter(this); }
    TrayHostAnnouncements(const TrayHostAnnouncements&) = delete;
    TrayHostAnnouncements& operator=(const TrayHostAnnouncements&) = delete;

    int Count() const { return m_count; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->format == 32 && client->type == m_manager && client->data.data32[1] == m_selection)
            ++m_count;
        return false;
    }

private:
    xcb_atom_t m_manager = XCB_ATOM_NONE;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    int m_count = 0;
};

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
        const TrayHostAnnouncements announcements;
        m_trayHost.start();
        QVERIFY(m_trayHost.waitForStarted());
        // An icon shown before Qt has handled the host's announcement would
        // be made anew under the test's hands.
        QTRY_VERIFY_WITH_TIMEOUT(announcements.Count() > 0 && QSystemTrayIcon::isSystemTrayAvailable(), 60000);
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
        QCOMPARE(tray.TrayIcon().toolTip(), QStringLiteral("Tamrix"));
        const Tamrix::Test::LogWatch log;

        // Each attempt looks the docked window up again: should the host
        // still make it anew, the pointer waits over the new one.
        bool started = false;
        for (int attempt = 0; attempt < 3 && !started; ++attempt) {
            QPointer<QWidget> target;
            QTRY_VERIFY_WITH_TIMEOUT((target = DockedTrayWindow()), 60000);
            QVERIFY(target->width() > 0);
            QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("mousemove"), QStringLiteral("--window"),
                                              QString::number(target->winId()), QString::number(target->width() / 2),
                                              QString::number(target->height() / 2)}));
            // Only a pointer the icon has seen arrive makes a click it gets.
            if (!QTest::qWaitFor([&target] { return target && target->underMouse(); }, 30000))
                continue;
            QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("click"), QStringLiteral("1")}));
            started = QTest::qWaitFor([&capture] { return capture.has_value(); }, 30000);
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
