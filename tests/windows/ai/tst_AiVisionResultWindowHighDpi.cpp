// The AI chat window on a desktop scaled 1.5 times (Xft.dpi 144): a stored
// size larger than the work area opens as the work area divided by the
// scale.

#include "windows/ai/AiVisionResultWindow.h"

#include "core/settings/AppSettings.h"

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <xcb/xcb.h>

#include <cstring>

using Ostrane::Core::AppSettings;
using Ostrane::Windows::AiVisionResultWindow;

namespace {

// Before the toolkit starts: it fixes the device pixel ratio once.
void SetXftDpi(const char* resources)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) == 0) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, screen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING,
                            8, uint32_t(std::strlen(resources)), resources);
        free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    xcb_disconnect(connection);
}

bool Xrandr(const QStringList& arguments)
{
    QProcess xrandr;
    xrandr.start(QStringLiteral("xrandr"), arguments);
    return xrandr.waitForFinished(10'000) && xrandr.exitCode() == 0;
}

} // namespace

class tst_AiVisionResultWindowHighDpi : public QObject
{
    Q_OBJECT

private slots:
    void openedSizeIsTheWorkAreaOverTheScale()
    {
        QVERIFY(Xrandr({u"--setmonitor"_qs, u"Main"_qs, u"1920/508x1040/275+0+0"_qs, u"screen"_qs}));
        QTRY_COMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1280, 693));
        QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.5);
        AppSettings::Current()->AiVisionWindowWidth = 2000;
        AppSettings::Current()->AiVisionWindowHeight = 2000;
        AiVisionResultWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // 1920 x 1040 pixels over 1.5: 1280 x 693.33, to whole DIP.
        QTRY_COMPARE(window.size(), QSize(1280, 693));
        QVERIFY(window.width() >= 480 && window.height() >= 640);
    }
};

int main(int argc, char* argv[])
{
    SetXftDpi("Xft.dpi:\t144\n");
    QApplication app(argc, argv);
    tst_AiVisionResultWindowHighDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_AiVisionResultWindowHighDpi.moc"
