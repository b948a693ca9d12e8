#include "platform/native/NativeMethods.h"
#include "platform/x11/X11LayeredWindow.h"
#include "platform/x11/X11WindowOps.h"
#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbPendingChecks.h"

#include <QTest>

#include <memory>
#include <vector>

using Ostrane::Platform::NativeMethods;
using Ostrane::Platform::X11::X11LayeredWindow;
using Ostrane::Platform::X11::X11WindowOps;
using Ostrane::Platform::X11::XcbConnection;
using Ostrane::Platform::X11::XcbPendingChecks;

namespace {

// A window of the test's own, gone with the object.
class PlainWindow
{
public:
    explicit PlainWindow(XcbConnection& connection)
        : m_connection(connection.Raw())
        , m_window(xcb_generate_id(m_connection))
    {
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, connection.Root(), 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    ~PlainWindow()
    {
        xcb_destroy_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    PlainWindow(const PlainWindow&) = delete;
    PlainWindow& operator=(const PlainWindow&) = delete;

    xcb_window_t Id() const { return m_window; }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_window;
};

xcb_void_cookie_t NameRequest(xcb_connection_t* connection, xcb_window_t window)
{
    static const char name[] = "pending";
    return xcb_change_property_checked(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                                       sizeof(name) - 1, name);
}

} // namespace

class tst_XcbPendingChecks : public QObject
{
    Q_OBJECT

private slots:
    void checkAll_data()
    {
        QTest::addColumn<int>("requests");
        // -1: none refused.
        QTest::addColumn<int>("refused");
        QTest::addColumn<bool>("taken");
        QTest::newRow("all taken") << 6 << -1 << true;
        QTest::newRow("one refused among them") << 6 << 3 << false;
        QTest::newRow("the first refused") << 6 << 0 << false;
        QTest::newRow("the last refused") << 6 << 5 << false;
        QTest::newRow("nothing to check") << 0 << -1 << true;
    }

    void checkAll()
    {
        QFETCH(int, requests);
        QFETCH(int, refused);
        QFETCH(bool, taken);
        XcbConnection* connection = NativeMethods::ThreadConnection();
        QVERIFY(connection);
        xcb_connection_t* raw = connection->Raw();
        const PlainWindow window(*connection);
        // An id never made: the server refuses requests on it.
        const xcb_window_t missing = xcb_generate_id(raw);
        XcbPendingChecks pending(raw);
        for (int i = 0; i < requests; ++i)
            pending.Add(NameRequest(raw, i == refused ? missing : window.Id()));
        QCOMPARE(pending.CheckAll(), taken);
        // The refusal was taken off the connection with the rest.
        pending.Add(NameRequest(raw, window.Id()));
        QVERIFY(pending.CheckAll());
    }

    void layeredWindowsBegunTogetherAreEachConfirmed()
    {
        XcbConnection* connection = NativeMethods::ThreadConnection();
        QVERIFY(connection);
        std::vector<std::unique_ptr<X11LayeredWindow>> windows;
        for (int i = 0; i < 3; ++i) {
            QString error;
            std::unique_ptr<X11LayeredWindow> window =
                X11LayeredWindow::Begin(QByteArrayLiteral("PendingChecksTest"), QRect(10 + 50 * i, 10, 40, 30), error);
            if (!window)
                QSKIP(qPrintable(error));
            windows.push_back(std::move(window));
        }
        for (const auto& window : windows) {
            QString error;
            QVERIFY2(window->Confirm(error), qPrintable(error));
            const auto id = xcb_window_t(window->Id());
            QCOMPARE(X11WindowOps::ClassName(*connection, id), QStringLiteral("PendingChecksTest"));
            QCOMPARE(X11WindowOps::AcceptsFocus(*connection, id), std::optional<bool>(false));
            QCOMPARE(X11WindowOps::InputRectangles(*connection, id), std::optional<QList<QRect>>(QList<QRect>()));
            QCOMPARE(X11WindowOps::IsOverrideRedirect(*connection, id), true);
        }
    }
};

QTEST_GUILESS_MAIN(tst_XcbPendingChecks)
#include "tst_XcbPendingChecks.moc"
