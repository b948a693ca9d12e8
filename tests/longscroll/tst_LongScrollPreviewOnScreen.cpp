// The live preview on a bare X server (no window manager, no compositor):
// its first frame maps it cut to the frame's box, out of the window
// manager's hands, click-through and unfocusable, and once that frame is on
// screen it is raised above the windows mapped since, showing the bitmap.
#include "longscroll/windows/LongScrollPreviewWindow.h"

#include "platform/native/NativeMethods.h"
#include "platform/windows/WindowHelper.h"
#include "platform/x11/X11WindowOps.h"
#include "platform/x11/XcbConnection.h"
#include "support/RootPixels.h"

#include <QApplication>
#include <QTest>

#include <xcb/shape.h>

#include <cstdlib>
#include <optional>

using namespace Ostrane::LongScroll;
using Ostrane::Platform::NativeMethods;
using Ostrane::Platform::WindowHelper;
using Ostrane::Platform::X11::X11WindowOps;

namespace {

LongScrollPreviewWindow::Environment Desktop()
{
    LongScrollPreviewWindow::Environment environment;
    environment.MonitorRects = [] { return QList<QRect>{QRect(0, 0, 1280, 1024)}; };
    environment.VirtualScreen = [] { return QRect(0, 0, 1280, 1024); };
    environment.DisplayScale = [] { return 1.0; };
    return environment;
}

// A frame of a 120 x 300 bitmap in a window with room around the frame.
PreviewRenderFrame FirstFrame()
{
    PreviewRenderFrame frame;
    frame.BitmapWidth = 120;
    frame.BitmapHeight = 300;
    frame.Stride = frame.BitmapWidth * 4;
    frame.Pixels = QByteArray(frame.Stride * frame.BitmapHeight, char(0x7f));
    frame.WindowX = 600;
    frame.WindowY = 100;
    frame.WindowWidth = 140;
    frame.WindowHeight = 320;
    frame.CanvasWidth = frame.WindowWidth;
    frame.CanvasHeight = frame.WindowHeight;
    frame.FrameLeft = 6;
    frame.FrameTop = 6;
    frame.FrameWidth = frame.BitmapWidth + 4;
    frame.FrameHeight = frame.BitmapHeight + 4;
    return frame;
}

QRegion BoundingShape(quintptr window)
{
    WindowHelper::WaitForServer();
    xcb_connection_t* connection = NativeMethods::ThreadConnection()->Raw();
    xcb_shape_get_rectangles_reply_t* reply = xcb_shape_get_rectangles_reply(
        connection, xcb_shape_get_rectangles(connection, xcb_window_t(window), XCB_SHAPE_SK_BOUNDING), nullptr);
    QRegion shape;
    if (!reply)
        return shape;
    const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply);
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
        shape += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    std::free(reply);
    return shape;
}

// A mapped window of another client, made when asked.
class ForeignWindow
{
public:
    explicit ForeignWindow(const QRect& geometry)
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const uint32_t overrideRedirect = 1;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, int16_t(geometry.x()),
                          int16_t(geometry.y()), uint16_t(geometry.width()), uint16_t(geometry.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_OVERRIDE_REDIRECT,
                          &overrideRedirect);
        xcb_map_window(m_connection, m_window);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    ~ForeignWindow() { xcb_disconnect(m_connection); }
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;

    quintptr Id() const { return m_window; }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_window = 0;
};

} // namespace

class tst_LongScrollPreviewOnScreen : public QObject
{
    Q_OBJECT

private slots:
    void theFirstFrameShowsCutOnTopAndClickThrough_data()
    {
        QTest::addColumn<bool>("enforced");
        QTest::newRow("topmost enforced") << true;
        QTest::newRow("topmost not enforced") << false;
    }

    void theFirstFrameShowsCutOnTopAndClickThrough()
    {
        QFETCH(bool, enforced);
        QVERIFY(!WindowHelper::HasCompositor());
        LongScrollPreviewWindow preview(QRect(100, 100, 400, 600), ScrollAxis::Vertical, Desktop());
        preview.SetTopmostEnforced(enforced);
        preview.Show();
        const quintptr handle = preview.GetWindowHwnd();
        QVERIFY(handle != 0);

        const PreviewRenderFrame frame = FirstFrame();
        preview.PresentPreviewFrame(frame);
        // Cut before the map, so that no black margin ever shows.
        QCOMPARE(BoundingShape(handle), QRegion(frame.FrameLeft, frame.FrameTop, frame.FrameWidth, frame.FrameHeight));
        // Another program's window mapped after the preview lies above it
        // until the preview's first frame is on screen and it is raised.
        WindowHelper::WaitForServer();
        const ForeignWindow later(QRect(560, 80, 300, 400));
        QVERIFY(WindowHelper::IsBelow(handle, later.Id()));
        QVERIFY(!WindowHelper::IsEnforceTopmostActive(handle));

        QTRY_VERIFY(WindowHelper::IsBelow(later.Id(), handle));
        QCOMPARE(WindowHelper::IsEnforceTopmostActive(handle), enforced);
        // The frame's bitmap reached the screen.
        TAMRIX_WAIT_ROOT_COLOUR(preview.Window(), QPoint(frame.FrameLeft + 40, frame.FrameTop + 100),
                                QColor(0x7f, 0x7f, 0x7f));
        Ostrane::Platform::X11::XcbConnection& connection = *NativeMethods::ThreadConnection();
        QVERIFY(X11WindowOps::IsOverrideRedirect(connection, xcb_window_t(handle)));
        QVERIFY(WindowHelper::IsInputTransparentOverlay(handle));
        QCOMPARE(X11WindowOps::AcceptsFocus(connection, xcb_window_t(handle)), std::optional<bool>(false));
    }
};

QTEST_MAIN(tst_LongScrollPreviewOnScreen)
#include "tst_LongScrollPreviewOnScreen.moc"
