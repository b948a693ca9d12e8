// How a window is put on top and how its states and focus hint change, on
// a bare X server: an unmanaged window goes over the other clients, a window
// without a window manager's stacking list by a raise, else through the
// above state; a state or hint already so stays as it is.
#include "platform/native/NativeMethods.h"
#include "platform/windows/WindowHelper.h"
#include "platform/x11/X11WindowOps.h"
#include "platform/x11/XcbConnection.h"

#include <QTest>
#include <QWidget>

#include <memory>

using Ostrane::Platform::NativeMethods;
using Ostrane::Platform::WindowHelper;
using Ostrane::Platform::X11::X11WindowOps;
using Ostrane::Platform::X11::XcbConnection;

Q_DECLARE_METATYPE(X11WindowOps::TopmostRoute)

namespace {

const QByteArray StackingList = QByteArrayLiteral("_NET_CLIENT_LIST_STACKING");
const QByteArray Above = QByteArrayLiteral("_NET_WM_STATE_ABOVE");
const QByteArray SkipTaskbar = QByteArrayLiteral("_NET_WM_STATE_SKIP_TASKBAR");

// A native window of ours that is never mapped, known to the server.
std::unique_ptr<QWidget> Made(Qt::WindowFlags flags = {})
{
    auto widget = std::make_unique<QWidget>(nullptr, flags);
    widget->resize(40, 30);
    widget->winId();
    WindowHelper::WaitForServer();
    return widget;
}

xcb_window_t Id(const QWidget& widget)
{
    return static_cast<xcb_window_t>(widget.winId());
}

QList<xcb_atom_t> Atoms(XcbConnection& connection, const QList<QByteArray>& names)
{
    QList<xcb_atom_t> atoms;
    for (const QByteArray& name : names)
        atoms.append(connection.Atom(name));
    return atoms;
}

} // namespace

class tst_X11WindowOps : public QObject
{
    Q_OBJECT

private slots:
    void routeToTop_data()
    {
        QTest::addColumn<bool>("unmanaged");
        QTest::addColumn<bool>("stackingList");
        QTest::addColumn<X11WindowOps::TopmostRoute>("route");
        QTest::newRow("unmanaged") << true << false << X11WindowOps::TopmostRoute::OverClients;
        QTest::newRow("unmanaged, with a stacking list") << true << true << X11WindowOps::TopmostRoute::OverClients;
        QTest::newRow("no stacking list") << false << false << X11WindowOps::TopmostRoute::Raise;
        QTest::newRow("a stacking list") << false << true << X11WindowOps::TopmostRoute::AboveState;
    }

    void routeToTop()
    {
        QFETCH(bool, unmanaged);
        QFETCH(bool, stackingList);
        QFETCH(X11WindowOps::TopmostRoute, route);
        XcbConnection* connection = NativeMethods::ThreadConnection();
        QVERIFY(connection);
        const auto widget = Made(unmanaged ? Qt::X11BypassWindowManagerHint : Qt::WindowFlags());
        QCOMPARE(X11WindowOps::IsOverrideRedirect(*connection, Id(*widget)), unmanaged);
        // As a window manager keeps it on the root.
        if (stackingList)
            QVERIFY(X11WindowOps::SetAtomProperty(*connection, connection->Root(), StackingList, {}));
        const X11WindowOps::TopmostRoute found = X11WindowOps::RouteToTop(*connection, Id(*widget));
        if (stackingList)
            QVERIFY(X11WindowOps::DeleteProperty(*connection, connection->Root(), StackingList));
        QCOMPARE(found, route);
    }

    void aStateChangeOnAWindowNotManaged_data()
    {
        QTest::addColumn<QList<QByteArray>>("before");
        QTest::addColumn<bool>("add");
        QTest::addColumn<QList<QByteArray>>("after");
        QTest::newRow("added to none") << QList<QByteArray>{} << true << QList<QByteArray>{Above};
        QTest::newRow("added after the others")
            << QList<QByteArray>{SkipTaskbar} << true << QList<QByteArray>{SkipTaskbar, Above};
        QTest::newRow("already there") << QList<QByteArray>{Above, SkipTaskbar} << true
                                       << QList<QByteArray>{Above, SkipTaskbar};
        QTest::newRow("removed") << QList<QByteArray>{Above, SkipTaskbar} << false << QList<QByteArray>{SkipTaskbar};
        QTest::newRow("not there to remove")
            << QList<QByteArray>{SkipTaskbar} << false << QList<QByteArray>{SkipTaskbar};
    }

    void aStateChangeOnAWindowNotManaged()
    {
        QFETCH(QList<QByteArray>, before);
        QFETCH(bool, add);
        QFETCH(QList<QByteArray>, after);
        XcbConnection* connection = NativeMethods::ThreadConnection();
        QVERIFY(connection);
        const auto widget = Made();
        QVERIFY(X11WindowOps::SetAtomProperty(*connection, Id(*widget), QByteArrayLiteral("_NET_WM_STATE"), before));
        QVERIFY(X11WindowOps::ChangeNetWmState(*connection, Id(*widget), add, {Above}));
        QCOMPARE(X11WindowOps::NetWmState(*connection, Id(*widget)), Atoms(*connection, after));
    }

    void aStateChangeOnAWindowThatIsGoneFails()
    {
        XcbConnection* connection = NativeMethods::ThreadConnection();
        QVERIFY(connection);
        xcb_window_t gone = 0;
        {
            const auto widget = Made();
            gone = Id(*widget);
        }
        WindowHelper::WaitForServer();
        QVERIFY(!X11WindowOps::ChangeNetWmState(*connection, gone, true, {Above}));
        QVERIFY(!X11WindowOps::SetAcceptsFocus(*connection, gone, false));
    }

    void theFocusHint_data()
    {
        QTest::addColumn<bool>("toolkitNoFocus");
        QTest::addColumn<bool>("accepts");
        QTest::newRow("refused, as the toolkit has it") << true << false;
        QTest::newRow("accepted, against the toolkit") << true << true;
        QTest::newRow("refused, against the toolkit") << false << false;
        QTest::newRow("accepted, as the toolkit has it") << false << true;
    }

    void theFocusHint()
    {
        QFETCH(bool, toolkitNoFocus);
        QFETCH(bool, accepts);
        XcbConnection* connection = NativeMethods::ThreadConnection();
        QVERIFY(connection);
        const auto widget = Made(toolkitNoFocus ? Qt::WindowDoesNotAcceptFocus : Qt::WindowFlags());
        QVERIFY(X11WindowOps::SetAcceptsFocus(*connection, Id(*widget), accepts));
        QCOMPARE(X11WindowOps::AcceptsFocus(*connection, Id(*widget)), std::optional<bool>(accepts));
    }
};

QTEST_MAIN(tst_X11WindowOps)

#include "tst_X11WindowOps.moc"
