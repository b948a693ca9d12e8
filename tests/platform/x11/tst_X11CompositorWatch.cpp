// The compositor watch on a real X server (Xvfb): it follows a compositing
// manager that starts and one that stops, and answers the same as asking the
// server for the owner of the compositing selection.
#include "platform/x11/X11CompositorWatch.h"
#include "platform/x11/X11WindowOps.h"
#include "platform/x11/XcbConnection.h"

#include <QCoreApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

using Ostrane::Platform::X11::X11CompositorWatch;
using Ostrane::Platform::X11::X11WindowOps;
using Ostrane::Platform::X11::XcbConnection;

class tst_X11CompositorWatch : public QObject
{
    Q_OBJECT

private slots:
    void followsACompositorThatStartsAndStops();
};

void tst_X11CompositorWatch::followsACompositorThatStartsAndStops()
{
    X11CompositorWatch* watch = X11CompositorWatch::Instance();
    QVERIFY(watch != nullptr);
    quint32 error = 0;
    const std::unique_ptr<XcbConnection> server = XcbConnection::Open(error);
    QVERIFY(server != nullptr);
    QVERIFY(!X11WindowOps::HasCompositor(*server));
    QVERIFY(!watch->HasCompositor());

    QProcess compositor;
    compositor.start(u"xcompmgr"_qs, {});
    auto stop = qScopeGuard([&compositor] {
        compositor.kill();
        compositor.waitForFinished(5000);
    });
    QVERIFY(compositor.waitForStarted(10'000));
    // The watch knows once the server does.
    QTRY_VERIFY_WITH_TIMEOUT(X11WindowOps::HasCompositor(*server), 10'000);
    QVERIFY(watch->HasCompositor());

    compositor.kill();
    QVERIFY(compositor.waitForFinished(10'000));
    stop.dismiss();
    QTRY_VERIFY_WITH_TIMEOUT(!X11WindowOps::HasCompositor(*server), 10'000);
    QVERIFY(!watch->HasCompositor());
}

QTEST_GUILESS_MAIN(tst_X11CompositorWatch)
#include "tst_X11CompositorWatch.moc"
