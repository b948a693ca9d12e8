// The colour picker placed in physical pixels on a desktop scaled 1.5 times
// (Xft.dpi 144): its size and position are whole pixels of the X screen.

#include "platform/monitors/MonitorHelper.h"
#include "platform/native/NativeMethods.h"
#include "windows/colorpicker/ColorPickerPlacement.h"
#include "windows/colorpicker/ColorPickerWindow.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <xcb/xcb.h>

#include <cstring>
#include <memory>

using Ostrane::Platform::NativeHandle;
using Ostrane::Platform::NativeMethods;
using Ostrane::Windows::ColorPickerPlacement;
using Ostrane::Windows::ColorPickerWindow;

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

struct Outcome
{
    bool Done = false;
    std::optional<QColor> Color;
};

QCoro::Task<void> Pick(QWidget* owner, QWidget* anchor, std::shared_ptr<Outcome> outcome)
{
    outcome->Color = co_await ColorPickerWindow::PickAsync(owner, QColor(Qt::blue), anchor);
    outcome->Done = true;
}

NativeHandle Handle(const QWidget* widget)
{
    return static_cast<NativeHandle>(widget->winId());
}

} // namespace

class tst_ColorPickerWindowHighDpi : public QObject
{
    Q_OBJECT

private slots:
    void opensUnderTheAnchorInScreenPixels()
    {
        QWidget owner;
        auto* layout = new QVBoxLayout(&owner);
        auto* button = new QPushButton(u"colour"_qs);
        button->setFixedSize(60, 28);
        layout->addWidget(button);
        owner.resize(200, 80);
        owner.move(400, 0);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QCOMPARE(owner.devicePixelRatioF(), 1.5);

        // Once Qt knows where the window manager put the owner (to a pixel),
        // the anchor in screen pixels is its logical place times 1.5.
        QRect ownerRect;
        QTRY_VERIFY(NativeMethods::GetWindowRect(Handle(&owner), ownerRect) &&
                    (ownerRect.topLeft() - owner.geometry().topLeft() * 1.5).manhattanLength() <= 2);
        const QPoint topLeft = (QPointF(button->mapToGlobal(QPoint(0, 0))) * 1.5).toPoint();
        const int bottom = qRound(button->mapToGlobal(QPoint(0, 28)).y() * 1.5);
        const ColorPickerPlacement::Anchor anchor{topLeft, bottom, 60};
        const QRect area = ColorPickerPlacement::AreaFor(Ostrane::Platform::MonitorHelper::GetMonitorAtCursor(),
                                                         Ostrane::Platform::MonitorHelper::GetWorkAreaRects());
        const QPoint expected = ColorPickerPlacement::PositionWindow(QSizeF(288, 428), 1.5, area, anchor);
        // Under the anchor, not clamped: the one division by the scale is exact.
        QCOMPARE(expected.y(), anchor.Bottom + 6);

        const auto outcome = std::make_shared<Outcome>();
        (void)Pick(&owner, button, outcome);
        ColorPickerWindow* picker = nullptr;
        QTRY_VERIFY((picker = owner.findChild<ColorPickerWindow*>()) && picker->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(picker));
        QRect rect;
        QTRY_VERIFY(NativeMethods::GetWindowRect(Handle(picker), rect) && rect.topLeft() == expected);
        QCOMPARE(rect.size(), QSize(432, 642));
        picker->reject();
        QTRY_VERIFY(outcome->Done);
        QVERIFY(!outcome->Color);
    }
};

int main(int argc, char* argv[])
{
    SetXftDpi("Xft.dpi:\t144\n");
    QApplication app(argc, argv);
    tst_ColorPickerWindowHighDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ColorPickerWindowHighDpi.moc"
