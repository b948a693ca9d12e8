#include "core/diagnostics/LeftClickSentinel.h"
#include "base/logging/AppLogger.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

using Ostrane::Core::AppLogger;
using Ostrane::Core::LogEntry;
using Ostrane::Services::LeftClickSentinel;
using Tamrix::Test::LogWatch;

namespace {

const QString ReportLine =
    u"LeftClickSentinel: 命中「左键在到达本进程前被吞」——现场报告=仅内存日志（Release 未启用文件落盘）"_qs;

class PressCountingWindow : public QRasterWindow
{
public:
    int LeftPresses = 0;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::darkCyan); }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            ++LeftPresses;
    }
};

// Another X client: it can put a window of its own over ours or take the pointer.
class OtherClient
{
public:
    OtherClient()
        : m_connection(xcb_connect(nullptr, nullptr), &xcb_disconnect)
        , m_root(xcb_setup_roots_iterator(xcb_get_setup(m_connection.get())).data->root)
    {}

    bool GrabPointer()
    {
        xcb_connection_t* c = m_connection.get();
        const std::unique_ptr<xcb_grab_pointer_reply_t, decltype(&std::free)> reply(
            xcb_grab_pointer_reply(
                c,
                xcb_grab_pointer(c, 0, m_root, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE,
                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                nullptr),
            &std::free);
        return reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    }

    void UngrabPointer()
    {
        xcb_ungrab_pointer(m_connection.get(), XCB_CURRENT_TIME);
        Sync();
    }

    void ShowWindowAt(const QRect& rect)
    {
        xcb_connection_t* c = m_connection.get();
        m_window = xcb_generate_id(c);
        const quint32 values[] = {1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, m_root, static_cast<qint16>(rect.x()),
                          static_cast<qint16>(rect.y()), static_cast<quint16>(rect.width()),
                          static_cast<quint16>(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c, m_window);
        Sync();
    }

    void HideWindow()
    {
        xcb_destroy_window(m_connection.get(), m_window);
        Sync();
    }

private:
    void Sync()
    {
        std::free(xcb_get_input_focus_reply(m_connection.get(), xcb_get_input_focus(m_connection.get()), nullptr));
    }

    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> m_connection{nullptr, &xcb_disconnect};
    xcb_window_t m_root = XCB_NONE;
    xcb_window_t m_window = XCB_NONE;
};

void ClickAt(QPoint point)
{
    QVERIFY(Tamrix::Test::RunXdotool(
        {u"mousemove"_qs, QString::number(point.x()), QString::number(point.y()), u"click"_qs, u"1"_qs}));
}

} // namespace

// Real clicks (XTest) on a real window under Xvfb; another client takes them.
class tst_LeftClickSentinel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void clickThatArrivesIsFine();
    void clickOnAnotherProgramsWindowIsNotJudged();
    void clickTakenByAnotherClientsGrabIsReported();
    void cleanupTestCase();

private:
    std::unique_ptr<PressCountingWindow> m_window;
    const QPoint m_inside{200, 170};
    QString m_leftover;
};

void tst_LeftClickSentinel::initTestCase()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QVERIFY(QDir().mkpath(desktop));
    m_leftover = desktop + u"/tamrix-leftclick-20240101.txt"_qs;
    QFile leftover(m_leftover);
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    m_window = std::make_unique<PressCountingWindow>();
    m_window->setGeometry(100, 100, 300, 200);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    const LogWatch log;
    LeftClickSentinel::Start();
    LeftClickSentinel::Start();
    QVERIFY(log.Contains(u"INFO"_qs, u"LeftClickSentinel: 已启动（物理按键状态 vs 本进程投递的分歧检测）"_qs));
    QTRY_VERIFY(log.Contains(u"INFO"_qs, u"LeftClickSentinel: 已自动清理桌面遗留临时日志 1 份"_qs));
    QVERIFY(!QFile::exists(m_leftover));
}

void tst_LeftClickSentinel::clickThatArrivesIsFine()
{
    const LogWatch log;
    ClickAt(m_inside);
    QTRY_VERIFY(log.Contains(u"DEBUG"_qs, u"LeftClickSentinel: 本进程已收到该次左键"_qs));
    QCOMPARE(m_window->LeftPresses, 1);
    QVERIFY(!log.Contains(u"WARN"_qs, QString()));
}

void tst_LeftClickSentinel::clickOnAnotherProgramsWindowIsNotJudged()
{
    OtherClient other;
    other.ShowWindowAt(QRect(150, 150, 120, 80));
    const LogWatch log;
    ClickAt(m_inside);
    QTRY_VERIFY(log.Contains(u"DEBUG"_qs, u"LeftClickSentinel: 不判定，按下点不在本进程窗口客户区"_qs));
    other.HideWindow();
    QCOMPARE(m_window->LeftPresses, 1);
    QVERIFY(!log.Contains(u"WARN"_qs, QString()));
}

void tst_LeftClickSentinel::clickTakenByAnotherClientsGrabIsReported()
{
    OtherClient other;
    QVERIFY(other.GrabPointer());
    const LogWatch log;
    ClickAt(m_inside);
    QTRY_VERIFY(log.Contains(u"WARN"_qs, ReportLine));
    other.UngrabPointer();
    QCOMPARE(m_window->LeftPresses, 1);
}

void tst_LeftClickSentinel::cleanupTestCase()
{
    LeftClickSentinel::Stop();
    int reports = 0;
    for (const LogEntry& entry : AppLogger::GetSnapshot())
        reports += entry.Message == ReportLine ? 1 : 0;
    QCOMPARE(reports, 1);
}

QTEST_MAIN(tst_LeftClickSentinel)
#include "tst_LeftClickSentinel.moc"
