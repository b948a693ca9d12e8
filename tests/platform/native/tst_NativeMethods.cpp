#include "PrivateXServer.h"
#include "platform/native/NativeError.h"
#include "platform/native/NativeMethods.h"
#include "platform/x11/X11WindowOps.h"
#include "platform/x11/XcbConnection.h"
#include "support/TestSupport.h"

#include <QTest>

#include <thread>

using Ostrane::Platform::NativeMethods;
namespace NativeError = Ostrane::Platform::NativeError;
using Ostrane::Platform::X11::XcbExtension;

namespace {

void SetRootResources(const QByteArray& resources)
{
    auto* connection = NativeMethods::ThreadConnection();
    xcb_change_property(connection->Raw(), XCB_PROP_MODE_REPLACE, connection->Root(), XCB_ATOM_RESOURCE_MANAGER,
                        XCB_ATOM_STRING, 8, static_cast<uint32_t>(resources.size()), resources.constData());
    xcb_flush(connection->Raw());
}

void Emit(const QString& name, qint64 value)
{
    Tamrix::Test::EmitLine(name + u'=' + QString::number(value));
}

int RunScenario(const QString& scenario)
{
    if (scenario == u"no-display") {
        QPoint cursor;
        Emit(QStringLiteral("cursor"), NativeMethods::GetCursorPos(cursor));
        Emit(QStringLiteral("error"), NativeMethods::GetLastError());
        Emit(QStringLiteral("width"), NativeMethods::GetSystemMetrics(NativeMethods::SmCxVirtualScreen));
        Emit(QStringLiteral("monitors"), NativeMethods::GetMonitors().has_value());
        Emit(QStringLiteral("dpi"), NativeMethods::GetDpiForSystem());
        return 0;
    }
    if (scenario == u"without-randr") {
        Emit(QStringLiteral("randr"), NativeMethods::HasExtension(XcbExtension::RandR));
        Emit(QStringLiteral("randrError"), NativeMethods::GetLastError());
        Emit(QStringLiteral("xtest"), NativeMethods::HasExtension(XcbExtension::XTest));
        const auto monitors = NativeMethods::GetMonitors();
        Emit(QStringLiteral("monitors"), monitors ? monitors->size() : -1);
        if (monitors && !monitors->isEmpty()) {
            Emit(QStringLiteral("width"), monitors->first().Monitor.width());
            Emit(QStringLiteral("primary"), monitors->first().Flags);
        }
        QPoint cursor;
        Emit(QStringLiteral("cursor"), NativeMethods::GetCursorPos(cursor));
        return 0;
    }
    return 2;
}

} // namespace

class tst_NativeMethods : public QObject
{
    Q_OBJECT

private slots:
    void failureTextHasTheCallAndCode();
    void eachCallLeavesItsOwnError();
    void lastErrorIsPerThread();
    void virtualScreenIsTheRoot_data();
    void virtualScreenIsTheRoot();
    void cursorPosition();
    void cursorPositionAskedAheadOfItsAnswer();
    void keyStateFromThePointer_data();
    void keyStateFromThePointer();
    void windowFromPointSeesThroughInputTransparentWindows();
    void windowRectangleWrittenAndRead_data();
    void windowRectangleWrittenAndRead();
    void foregroundAndProcessOfAWindow();
    void systemDpiFromResources_data();
    void systemDpiFromResources();
    void withoutDisplayEveryCallFails();
    void missingExtensionFailsOnlyItsCalls();
};

void tst_NativeMethods::failureTextHasTheCallAndCode()
{
    QCOMPARE(NativeMethods::FailureText(u"OpenClipboard", 5), QStringLiteral("OpenClipboard 失败，错误码：5"));
}

void tst_NativeMethods::eachCallLeavesItsOwnError()
{
    QVERIFY(!NativeMethods::DestroyWindow(0x7fff0001)); // no such window
    QCOMPARE(NativeMethods::GetLastError(), quint32{XCB_WINDOW});
    QCOMPARE(NativeMethods::GetSystemMetrics(4711), 0);
    QCOMPARE(NativeMethods::GetLastError(), NativeError::InvalidArgument);
    QPoint cursor;
    QVERIFY(NativeMethods::GetCursorPos(cursor));
    QCOMPARE(NativeMethods::GetLastError(), NativeError::Success);
}

void tst_NativeMethods::lastErrorIsPerThread()
{
    QVERIFY(!NativeMethods::DestroyWindow(0));
    quint32 otherThread = 1;
    std::thread([&] {
        QPoint cursor;
        NativeMethods::GetCursorPos(cursor);
        otherThread = NativeMethods::GetLastError();
        NativeMethods::CloseThreadConnection();
    }).join();
    QCOMPARE(otherThread, NativeError::Success);
    QCOMPARE(NativeMethods::GetLastError(), NativeError::InvalidArgument);
}

void tst_NativeMethods::virtualScreenIsTheRoot_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expected");
    QTest::newRow("x") << NativeMethods::SmXVirtualScreen << 0;
    QTest::newRow("y") << NativeMethods::SmYVirtualScreen << 0;
    QTest::newRow("width") << NativeMethods::SmCxVirtualScreen << 1280;
    QTest::newRow("height") << NativeMethods::SmCyVirtualScreen << 800;
}

void tst_NativeMethods::virtualScreenIsTheRoot()
{
    QFETCH(int, index);
    QFETCH(int, expected);
    QCOMPARE(NativeMethods::GetSystemMetrics(index), expected);
    QCOMPARE(NativeMethods::GetLastError(), NativeError::Success);
}

void tst_NativeMethods::cursorPosition()
{
    auto* connection = NativeMethods::ThreadConnection();
    QVERIFY(connection);
    xcb_warp_pointer(connection->Raw(), XCB_NONE, connection->Root(), 0, 0, 0, 0, 321, 123);
    QPoint cursor;
    QVERIFY(NativeMethods::GetCursorPos(cursor));
    QCOMPARE(cursor, QPoint(321, 123));
}

void tst_NativeMethods::cursorPositionAskedAheadOfItsAnswer()
{
    auto* connection = NativeMethods::ThreadConnection();
    QVERIFY(connection);
    xcb_warp_pointer(connection->Raw(), XCB_NONE, connection->Root(), 0, 0, 0, 0, 222, 111);
    {
        NativeMethods::CursorPosQuery dropped;
    }
    NativeMethods::CursorPosQuery query;
    // Other calls run on the connection before the answer is read.
    QCOMPARE(NativeMethods::GetSystemMetrics(NativeMethods::SmCxVirtualScreen), 1280);
    QPoint cursor;
    QVERIFY(query.Take(cursor));
    QCOMPARE(cursor, QPoint(222, 111));
    QCOMPARE(NativeMethods::GetLastError(), NativeError::Success);
    QVERIFY(!query.Take(cursor));
    QCOMPARE(NativeMethods::GetLastError(), NativeError::NoReply);
    QVERIFY(NativeMethods::GetCursorPos(cursor));
    QCOMPARE(cursor, QPoint(222, 111));
}

void tst_NativeMethods::keyStateFromThePointer_data()
{
    QTest::addColumn<QStringList>("down");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("pressed");
    QTest::newRow("shift") << QStringList{u"keydown"_qs, u"shift"_qs} << NativeMethods::VkShift << true;
    QTest::newRow("ctrl") << QStringList{u"keydown"_qs, u"ctrl"_qs} << NativeMethods::VkControl << true;
    QTest::newRow("alt") << QStringList{u"keydown"_qs, u"alt"_qs} << NativeMethods::VkMenu << true;
    QTest::newRow("left button") << QStringList{u"mousedown"_qs, u"1"_qs} << NativeMethods::VkLeftButton << true;
    QTest::newRow("shift is not ctrl") << QStringList{u"keydown"_qs, u"shift"_qs} << NativeMethods::VkControl << false;
    QTest::newRow("other keys have no state") << QStringList{u"keydown"_qs, u"shift"_qs} << 0x41 << false;
}

void tst_NativeMethods::keyStateFromThePointer()
{
    QFETCH(QStringList, down);
    QFETCH(int, key);
    QFETCH(bool, pressed);
    QCOMPARE(NativeMethods::GetAsyncKeyState(key), quint16(0));
    QVERIFY(Tamrix::Test::RunXdotool(down));
    const quint16 state = NativeMethods::GetAsyncKeyState(key);
    QStringList up = down;
    up[0] = up[0] == u"keydown"_qs ? u"keyup"_qs : u"mouseup"_qs;
    QVERIFY(Tamrix::Test::RunXdotool(up));
    QCOMPARE(state, pressed ? NativeMethods::KeyDownBit : quint16(0));
    QCOMPARE(NativeMethods::GetAsyncKeyState(key), quint16(0));
}

void tst_NativeMethods::windowFromPointSeesThroughInputTransparentWindows()
{
    auto* connection = NativeMethods::ThreadConnection();
    xcb_connection_t* raw = connection->Raw();
    const auto make = [&](xcb_window_t parent, int x, int y, int size) {
        const xcb_window_t window = xcb_generate_id(raw);
        xcb_create_window(raw, XCB_COPY_FROM_PARENT, window, parent, x, y, size, size, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(raw, window);
        return window;
    };
    const xcb_window_t frame = make(connection->Root(), 100, 100, 200);
    const xcb_window_t client = make(frame, 10, 10, 150);
    const xcb_window_t over = make(connection->Root(), 150, 150, 50);
    xcb_flush(raw);
    QCOMPARE(NativeMethods::WindowFromPoint(QPoint(160, 160)), Ostrane::Platform::NativeHandle(over));
    QCOMPARE(NativeMethods::WindowFromPoint(QPoint(120, 120)), Ostrane::Platform::NativeHandle(client));
    QCOMPARE(NativeMethods::WindowFromPoint(QPoint(105, 105)), Ostrane::Platform::NativeHandle(frame));
    // An empty input region: the window above is looked through.
    QVERIFY(Ostrane::Platform::X11::X11WindowOps::SetInputRegion(*connection, over, QRegion()));
    QCOMPARE(NativeMethods::WindowFromPoint(QPoint(160, 160)), Ostrane::Platform::NativeHandle(client));
    QCOMPARE(NativeMethods::WindowFromPoint(QPoint(5, 5)), Ostrane::Platform::NativeHandle(connection->Root()));
    xcb_destroy_window(raw, over);
    xcb_destroy_window(raw, frame);
    xcb_flush(raw);
}

void tst_NativeMethods::windowRectangleWrittenAndRead_data()
{
    QTest::addColumn<QRect>("request");
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<QRect>("result");
    const quint32 plain = NativeMethods::SwpNoZOrder | NativeMethods::SwpNoActivate;
    QTest::newRow("move and size") << QRect(-30, 40, 347, 201) << plain << QRect(-30, 40, 347, 201);
    QTest::newRow("move only") << QRect(5, 6, 1, 1) << (plain | NativeMethods::SwpNoSize) << QRect(5, 6, 100, 80);
    QTest::newRow("size only") << QRect(5, 6, 333, 77) << (plain | NativeMethods::SwpNoMove) << QRect(10, 20, 333, 77);
    QTest::newRow("the same rectangle") << QRect(10, 20, 100, 80) << plain << QRect(10, 20, 100, 80);
}

void tst_NativeMethods::windowRectangleWrittenAndRead()
{
    QFETCH(QRect, request);
    QFETCH(quint32, flags);
    QFETCH(QRect, result);
    auto* connection = NativeMethods::ThreadConnection();
    xcb_connection_t* raw = connection->Raw();
    const xcb_window_t window = xcb_generate_id(raw);
    xcb_create_window(raw, XCB_COPY_FROM_PARENT, window, connection->Root(), 10, 20, 100, 80, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(raw, window);
    QRect rect;
    QVERIFY(NativeMethods::GetWindowRect(window, rect));
    QCOMPARE(rect, QRect(10, 20, 100, 80));
    QVERIFY(NativeMethods::SetWindowPos(window, 0, request.x(), request.y(), request.width(), request.height(), flags));
    QVERIFY(NativeMethods::GetWindowRect(window, rect));
    QCOMPARE(rect, result);
    xcb_destroy_window(raw, window);
    QVERIFY(!NativeMethods::GetWindowRect(window, rect));
    QVERIFY(!NativeMethods::GetWindowRect(0, rect));
    QCOMPARE(NativeMethods::GetLastError(), NativeError::InvalidArgument);
}

void tst_NativeMethods::foregroundAndProcessOfAWindow()
{
    auto* connection = NativeMethods::ThreadConnection();
    xcb_connection_t* raw = connection->Raw();
    const xcb_window_t window = xcb_generate_id(raw);
    xcb_create_window(raw, XCB_COPY_FROM_PARENT, window, connection->Root(), 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    QCOMPARE(NativeMethods::GetWindowThreadProcessId(window), 0u);
    const quint32 pid = 4242;
    xcb_change_property(raw, XCB_PROP_MODE_REPLACE, window, connection->Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                        &pid);
    QCOMPARE(NativeMethods::GetWindowThreadProcessId(window), pid);
    // The active window is a window-manager property, of type WINDOW.
    QCOMPARE(NativeMethods::GetForegroundWindow(), Ostrane::Platform::NativeHandle(0));
    xcb_change_property(raw, XCB_PROP_MODE_REPLACE, connection->Root(), connection->Atom("_NET_ACTIVE_WINDOW"),
                        XCB_ATOM_WINDOW, 32, 1, &window);
    QCOMPARE(NativeMethods::GetForegroundWindow(), Ostrane::Platform::NativeHandle(window));
    xcb_delete_property(raw, connection->Root(), connection->Atom("_NET_ACTIVE_WINDOW"));

    // Without a window manager the window is raised and focused directly.
    QVERIFY(!NativeMethods::SetForegroundWindow(0));
    xcb_map_window(raw, window);
    QVERIFY(NativeMethods::SetForegroundWindow(window));
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(raw, xcb_get_input_focus(raw), nullptr);
    QVERIFY(focus);
    const xcb_window_t focused = focus->focus;
    free(focus);
    QCOMPARE(focused, window);
    xcb_destroy_window(raw, window);
    xcb_flush(raw);
}

void tst_NativeMethods::systemDpiFromResources_data()
{
    QTest::addColumn<QByteArray>("resources");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("set") << QByteArray("Xcursor.size:\t24\nXft.dpi:\t144\n") << 144u;
    QTest::newRow("fraction rounds half to even") << QByteArray("Xft.dpi: 120.5\n") << 120u;
    QTest::newRow("other resources only") << QByteArray("Xcursor.size:\t24\n") << 96u;
    QTest::newRow("not a number") << QByteArray("Xft.dpi:\tlarge\n") << 96u;
    QTest::newRow("zero") << QByteArray("Xft.dpi:\t0\n") << 96u;
    QTest::newRow("infinite") << QByteArray("Xft.dpi:\tinf\n") << 96u;
    QTest::newRow("not a number at all") << QByteArray("Xft.dpi:\tnan\n") << 96u;
    QTest::newRow("the last entry decides") << QByteArray("Xft.dpi:\t96\nXft.dpi:\t192\n") << 192u;
}

void tst_NativeMethods::systemDpiFromResources()
{
    QFETCH(QByteArray, resources);
    QFETCH(quint32, expected);
    SetRootResources(resources);
    NativeMethods::SetLastError(77);
    QCOMPARE(NativeMethods::GetDpiForSystem(), expected);
    QCOMPARE(NativeMethods::GetLastError(), 77u); // left alone
    SetRootResources({});
}

void tst_NativeMethods::withoutDisplayEveryCallFails()
{
    const auto child = Tamrix::Test::RunScenario(QStringLiteral("no-display"), {}, {QStringLiteral("DISPLAY")});
    QCOMPARE(child.ExitCode, 0);
    QCOMPARE(child.Lines,
             (QStringList{QStringLiteral("cursor=0"), QStringLiteral("error=1005"), QStringLiteral("width=0"),
                          QStringLiteral("monitors=0"), QStringLiteral("dpi=96")}));
}

void tst_NativeMethods::missingExtensionFailsOnlyItsCalls()
{
    const Tamrix::Test::PrivateXServer server({QStringLiteral("-extension"), QStringLiteral("RANDR")});
    QVERIFY(!server.Display().isEmpty());
    const auto child =
        Tamrix::Test::RunScenario(QStringLiteral("without-randr"), {{QStringLiteral("DISPLAY"), server.Display()}});
    QCOMPARE(child.ExitCode, 0);
    QCOMPARE(child.Lines,
             (QStringList{QStringLiteral("randr=0"), QStringLiteral("randrError=1100"), QStringLiteral("xtest=1"),
                          QStringLiteral("monitors=1"), QStringLiteral("width=640"), QStringLiteral("primary=1"),
                          QStringLiteral("cursor=1")}));
}

TAMRIX_TEST_MAIN_WITH_SCENARIOS(tst_NativeMethods, RunScenario)
#include "tst_NativeMethods.moc"
