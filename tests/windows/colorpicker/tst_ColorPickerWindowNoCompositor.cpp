// Without a compositor the transparent corners would show black: only the
// card is drawn.

#include "windows/colorpicker/ColorPickerWindow.h"

#include "platform/native/NativeMethods.h"
#include "platform/x11/XcbConnection.h"

#include <QTest>

#include <xcb/shape.h>

#include <cstdlib>

using Ostrane::Windows::ColorPickerWindow;

class tst_ColorPickerWindowNoCompositor : public QObject
{
    Q_OBJECT

private slots:
    void onlyTheCardIsDrawn()
    {
        ColorPickerWindow picker;
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        xcb_connection_t* connection = Ostrane::Platform::NativeMethods::ThreadConnection()->Raw();
        xcb_shape_get_rectangles_reply_t* reply = xcb_shape_get_rectangles_reply(
            connection,
            xcb_shape_get_rectangles(connection, static_cast<xcb_window_t>(picker.winId()), XCB_SHAPE_SK_BOUNDING),
            nullptr);
        QVERIFY(reply);
        const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply);
        const int count = xcb_shape_get_rectangles_rectangles_length(reply);
        QRegion shape;
        for (int i = 0; i < count; ++i)
            shape += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
        std::free(reply);
        // The card's rounded outline: the middle and edges drawn, the corner
        // pixels cut away.
        QCOMPARE(shape.boundingRect(), QRect(0, 0, 288, 428));
        QVERIFY(shape.contains(QPoint(144, 0)));
        QVERIFY(shape.contains(QPoint(0, 214)));
        QVERIFY(!shape.contains(QPoint(0, 0)));
        QVERIFY(!shape.contains(QPoint(287, 427)));
    }
};

QTEST_MAIN(tst_ColorPickerWindowNoCompositor)
#include "tst_ColorPickerWindowNoCompositor.moc"
