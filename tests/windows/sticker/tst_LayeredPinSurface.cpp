#include "StickerDesktop.h"
#include "StickerTestWindows.h"
#include "support/TestSupport.h"

#include "base/logging/AppLogger.h"
#include "controls/StickerShadowLayer.h"
#include "platform/native/NativeMethods.h"
#include "platform/x11/X11WindowOps.h"
#include "platform/x11/XcbConnection.h"
#include "windows/sticker/LayeredPinSurface.h"
#include "windows/sticker/PinSurfacePlan.h"
#include "windows/sticker/StickerDragAdorner.h"
#include "windows/sticker/StickerFocusManager.h"
#include "windows/sticker/StickerLayer.h"
#include "windows/sticker/StickerPinSync.h"
#include "windows/sticker/StickerWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>

using Ostrane::Core::AppLogger;
using Ostrane::Platform::NativeMethods;
using Ostrane::Platform::X11::X11WindowOps;
using Ostrane::Windows::LayeredPinSurface;
using Ostrane::Windows::PinFrame;
using Ostrane::Windows::StickerDragAdorner;
using Ostrane::Windows::StickerFocusManager;
using Ostrane::Windows::StickerWindow;
using Tamrix::Test::RunXdotool;

using StickerDesktop::DesktopPixel;
using StickerDesktop::Ink;
using StickerDesktop::MouseTo;
using StickerDesktop::OpenSticker;
using StickerDesktop::Picture;
using StickerDesktop::RootPixel;
using StickerDesktop::Settle;

namespace {

// Loaded machines draw late; the toolkit's 5 s default is too short.
constexpr int WaitMs = 20000;

bool Logged(const QString& text)
{
    const auto entries = AppLogger::GetSnapshot();
    return std::any_of(entries.cbegin(), entries.cend(),
                       [&](const auto& entry) { return entry.Message.contains(text); });
}

// A halo of a primary colour over the grey desktop lifts that channel above
// both others. One other channel is not enough: the default bluish halo lifts
// green above red too.
bool HaloLeads(const QColor& seen, int (QColor::*channel)() const)
{
    const int lead = (seen.*channel)();
    int others = 0;
    for (const auto other : {&QColor::red, &QColor::green, &QColor::blue}) {
        if (other != channel)
            others = std::max(others, (seen.*other)());
    }
    return lead > others + 20;
}

// The root's children bottom to top.
QList<quintptr> RootChildren()
{
    QList<quintptr> children;
    for (const xcb_window_t window : X11WindowOps::RootChildren(*NativeMethods::ThreadConnection()))
        children.append(window);
    return children;
}

// The surface lies directly below the root child that holds the sticker.
bool SurfaceDirectlyBelowFrame(StickerWindow* sticker)
{
    const LayeredPinSurface* surface = sticker->PinSync()->Surface();
    if (!surface || !surface->OwnerFrame())
        return false;
    const QList<quintptr> children = RootChildren();
    const qsizetype below = children.indexOf(surface->Handle());
    return below >= 0 && below + 1 < children.size() && children[below + 1] == surface->OwnerFrame();
}

bool NearPlan(StickerWindow* sticker, int tolerance)
{
    LayeredPinSurface* surface = sticker->PinSync()->Surface();
    PinFrame frame;
    QString reason;
    if (!surface || !sticker->TryBuildPinFrame(frame, reason))
        return false;
    const std::optional<QRect> actual = surface->TryGetCommittedRect();
    const std::optional<QRect> planned = surface->TryPlanRect(frame);
    return actual && planned && std::abs(actual->x() - planned->x()) <= tolerance &&
           std::abs(actual->y() - planned->y()) <= tolerance && actual->size() == planned->size();
}

// Every place a window took on the screen while mapped, as the X server
// reported it to a connection of its own: a map at one place and a move to
// another show the window's pixels at the first for a moment.
class MappedPlaces
{
public:
    MappedPlaces()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const quint32 mask[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_change_window_attributes(m_connection, screen->root, XCB_CW_EVENT_MASK, mask);
        RoundTrip();
    }
    ~MappedPlaces() { xcb_disconnect(m_connection); }
    MappedPlaces(const MappedPlaces&) = delete;
    MappedPlaces& operator=(const MappedPlaces&) = delete;

    // The places window was mapped at, in order, up to what the server has
    // done so far.
    QList<QRect> Places(xcb_window_t window)
    {
        RoundTrip();
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            Handle(event);
            free(event);
        }
        return m_places.value(window);
    }

private:
    struct State
    {
        QRect Rect;
        bool Mapped = false;
    };

    void RoundTrip() { free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    void Handle(const xcb_generic_event_t* event)
    {
        switch (event->response_type & 0x7F) {
        case XCB_CREATE_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_create_notify_event_t*>(event);
            m_windows[e->window] = {QRect(e->x, e->y, e->width, e->height), false};
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            State& state = m_windows[e->window];
            const QRect rect(e->x, e->y, e->width, e->height);
            if (state.Mapped && rect != state.Rect)
                m_places[e->window].append(rect);
            state.Rect = rect;
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            State& state = m_windows[e->window];
            state.Mapped = true;
            m_places[e->window].append(state.Rect);
            break;
        }
        case XCB_UNMAP_NOTIFY:
            m_windows[reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window].Mapped = false;
            break;
        default:
            break;
        }
    }

    xcb_connection_t* m_connection;
    QHash<xcb_window_t, State> m_windows;
    QHash<xcb_window_t, QList<QRect>> m_places;
};

// A plain window that counts the presses it gets.
class PressTarget : public QWidget
{
public:
    int Presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++Presses; }
};

} // namespace

class tst_LayeredPinSurface : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void imageStickerIsDrawnByTheSurface();
    void idleSurfaceLetsItsBufferGoAndDrawsAgainWhenShown();
    void stickerShownAgainAtOnceShowsItsNewFrame();
    void surfaceIsMappedOnlyOverTheSticker_data();
    void surfaceIsMappedOnlyOverTheSticker();
    void surfaceStaysDirectlyBelowTheStickerFrame();
    void dragKeepsTheSurfaceOnItsPlan();
    void equalPlansAndBatchedMovesDrawNothing();
    void backingShowsAroundAnOpaquePicture_data();
    void backingShowsAroundAnOpaquePicture();
    void stickerOpacityReachesTheTintOnce();
    void thumbnailHandsThePixelsBackAndLeavingTakesThemAgain();
    void driftFoundAtAPressForcesAResync_data();
    void driftFoundAtAPressForcesAResync();
    void ctrlDragDropsThePictureAsAFile();
    void layeredStickerZoomsToFiveAndCommitsAfterTheWheelRests();
    void adornerFollowsTheCursorAndLetsClicksThrough();
};

void tst_LayeredPinSurface::cleanup()
{
    StickerDesktop::CloseAllWindows();
}

void tst_LayeredPinSurface::imageStickerIsDrawnByTheSurface()
{
    QPointer<StickerWindow> sticker = OpenSticker(Picture(300, 200), QPoint(200, 150));
    QVERIFY(sticker);
    QTRY_VERIFY_WITH_TIMEOUT(sticker->IsPinActive(), WaitMs);
    // The shadow layer's halo, green so it tells from the grey desktop.
    sticker->ShadowLayer()->SetShadowEnabled(true);
    sticker->ShadowLayer()->SetShadowColor(QColor(0, 255, 0));
    QTRY_VERIFY_WITH_TIMEOUT(sticker->PinSync()->Surface()->CommittedLayout().HaloTileKey.Argb == 0xFF00FF00, WaitMs);
    QVERIFY(Logged(u"分层呈现：接管图片像素"_qs));
    LayeredPinSurface* surface = sticker->PinSync()->Surface();
    QVERIFY(surface);
    const quintptr id = surface->Handle();
    QVERIFY(StickerDesktop::Property(id, u"WM_CLASS"_qs).contains(u"\"Tamrix_LayeredPinSurface\""_qs));
    QCOMPARE(StickerDesktop::WindowInfo(id, u"Depth"_qs), 32);
    auto& connection = *NativeMethods::ThreadConnection();
    QVERIFY(X11WindowOps::IsOverrideRedirect(connection, xcb_window_t(id)));
    QCOMPARE(X11WindowOps::InputRectangles(connection, xcb_window_t(id)), QList<QRect>());

    // The plan: the picture at its content rectangle and the halo around
    // it within the window's 16 px margin.
    const Ostrane::Windows::PinLayout& plan = surface->CommittedLayout();
    QCOMPARE(plan.ImageRect, (Ostrane::Windows::IRect{200, 150, 500, 350}));
    QVERIFY(plan.HaloOn);
    QTRY_COMPARE_WITH_TIMEOUT(RootPixel(200, 150), Ink, WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(RootPixel(499, 349), Ink, WaitMs);
    // Green over the grey desktop, fading outwards.
    QTRY_VERIFY_WITH_TIMEOUT(HaloLeads(RootPixel(195, 250), &QColor::green), WaitMs);
    QVERIFY(RootPixel(195, 250).green() > RootPixel(189, 250).green());
    // The sticker itself draws none of it.
    QCOMPARE(sticker->Layer(u"StickerImage"_qs)->Opacity, 0.0);
    const QImage own = sticker->grab().toImage();
    QCOMPARE(qAlpha(own.pixel(own.width() / 2, own.height() / 2)), 0);

    // Hiding the sticker hides its surface; shown again, the picture is back.
    sticker->hide();
    QTRY_VERIFY_WITH_TIMEOUT(!surface->IsShown(), WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(RootPixel(250, 200), DesktopPixel(), WaitMs);
    sticker->show();
    QTRY_VERIFY_WITH_TIMEOUT(surface->IsShown(), WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(RootPixel(250, 200), Ink, WaitMs);

    // Closing disposes the surface.
    sticker->close();
    QTRY_VERIFY_WITH_TIMEOUT(!sticker || !sticker->PinSync()->Surface(), WaitMs);
}

void tst_LayeredPinSurface::idleSurfaceLetsItsBufferGoAndDrawsAgainWhenShown()
{
    QPointer<StickerWindow> sticker = OpenSticker(Picture(300, 200), QPoint(200, 150));
    QVERIFY(sticker);
    QTRY_VERIFY_WITH_TIMEOUT(sticker->IsPinActive(), WaitMs);
    LayeredPinSurface* surface = sticker->PinSync()->Surface();
    QTRY_COMPARE_WITH_TIMEOUT(RootPixel(250, 200), Ink, WaitMs);
    // Left alone, the surface lets its buffer go; the picture stays.
    QTRY_VERIFY_WITH_TIMEOUT(!surface->HoldsBuffer(), 15000);
    QCOMPARE(RootPixel(250, 200), Ink);
    const quint64 draws = surface->DrawCount();

    // Hidden, the screen forgets it; shown again, it is drawn anew.
    sticker->hide();
    QTRY_COMPARE_WITH_TIMEOUT(RootPixel(250, 200), DesktopPixel(), WaitMs);
    sticker->show();
    QTRY_COMPARE_WITH_TIMEOUT(RootPixel(250, 200), Ink, WaitMs);
    QVERIFY(surface->DrawCount() > draws);
    QVERIFY(surface->HoldsBuffer());
}

// Shown again before the window manager has handled the hide, the sticker
// gets a new frame while the old one's unmap is still to come.
void tst_LayeredPinSurface::stickerShownAgainAtOnceShowsItsNewFrame()
{
    QPointer<StickerWindow> sticker = OpenSticker(Picture(300, 200), QPoint(200, 150));
    QVERIFY(sticker);
    QTRY_VERIFY_WITH_TIMEOUT(sticker->IsPinActive(), WaitMs);
    sticker->ShadowLayer()->SetShadowEnabled(true);
    sticker->ShadowLayer()->SetShadowColor(QColor(0, 255, 0));
    QTRY_VERIFY_WITH_TIMEOUT(HaloLeads(RootPixel(195, 250), &QColor::green), WaitMs);
    LayeredPinSurface* surface = sticker->PinSync()->Surface();

    sticker->hide();
    // A red halo, drawn while hidden: green left on the screen is stale.
    sticker->ShadowLayer()->SetShadowColor(QColor(255, 0, 0));
    sticker->show();
    QTRY_VERIFY_WITH_TIMEOUT(surface->CommittedLayout().HaloTileKey.Argb == 0xFFFF0000, WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(HaloLeads(RootPixel(195, 250), &QColor::red), WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(RootPixel(250, 200), Ink, WaitMs);
    QVERIFY(surface->IsShown());
}

void tst_LayeredPinSurface::surfaceIsMappedOnlyOverTheSticker_data()
{
    QTest::addColumn<bool>("reshownAtOnce");
    QTest::newRow("shown again after the hide") << false;
    QTest::newRow("shown again at once") << true;
}

// The surface appears where the sticker is, the first time and every time
// the sticker is shown again, never first somewhere else.
void tst_LayeredPinSurface::surfaceIsMappedOnlyOverTheSticker()
{
    QFETCH(bool, reshownAtOnce);
    MappedPlaces places;
    QPointer<StickerWindow> sticker = OpenSticker(Picture(300, 200), QPoint(200, 150));
    QVERIFY(sticker);
    QTRY_VERIFY_WITH_TIMEOUT(sticker->IsPinActive(), WaitMs);
    LayeredPinSurface* surface = sticker->PinSync()->Surface();
    const auto surfaceId = xcb_window_t(surface->Handle());
    QTRY_VERIFY_WITH_TIMEOUT(NearPlan(sticker, 0), WaitMs);
    const QRect place = *surface->TryGetCommittedRect();
    QCOMPARE(places.Places(surfaceId), QList<QRect>{place});

    for (int round = 0; round < 5; ++round) {
        sticker->hide();
        if (!reshownAtOnce)
            QTRY_COMPARE_WITH_TIMEOUT(RootPixel(250, 200), DesktopPixel(), WaitMs);
        sticker->show();
        QTRY_VERIFY_WITH_TIMEOUT(surface->IsShown() && NearPlan(sticker, 0), WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(RootPixel(250, 200), Ink, WaitMs);
    }
    const QList<QRect> seen = places.Places(surfaceId);
    QVERIFY2(std::all_of(seen.cbegin(), seen.cend(), [&](const QRect& rect) { return rect == place; }),
             qPrintable(QDebug::toString(seen)));
}

void tst_LayeredPinSurface::surfaceStaysDirectlyBelowTheStickerFrame()
{
    QPointer<StickerWindow> sticker = OpenSticker(Picture(300, 200), QPoint(300, 200));
    QVERIFY(sticker);
    QTRY_VERIFY_WITH_TIMEOUT(sticker->IsPinActive(), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(SurfaceDirectlyBelowFrame(sticker), WaitMs);

    // Another window raised over the sticker slips between them for a moment.
    QWidget other;
    other.setGeometry(250, 150, 300, 300);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    other.raise();
    Settle();
    QTRY_VERIFY_WITH_TIMEOUT(SurfaceDirectlyBelowFrame(sticker), WaitMs);

    // A click raises the sticker; its surface comes along.
    QVERIFY(MouseTo(580, 380));
    QVERIFY(RunXdotool({u"click"_qs, u"1"_qs}));
    Settle();
    QTRY_VERIFY_WITH_TIMEOUT(SurfaceDirectlyBelowFrame(sticker), WaitMs);
    const QList<quintptr> children = RootChildren();
    QTRY_VERIFY_WITH_TIMEOUT(RootChildren().indexOf(sticker->PinSync()->Surface()->OwnerFrame()) >
                                 RootChildren().indexOf(other.winId()),
                             WaitMs);
    Q_UNUSED(children);
}

void tst_LayeredPinSurface::dragKeepsTheSurfaceOnItsPlan()
{
    QPointer<StickerWindow> sticker = OpenSticker(Picture(300, 200), QPoint(200, 150));
    QVERIFY(sticker);
    QTRY_VERIFY_WITH_TIMEOUT(sticker->IsPinActive(), WaitMs);
    QVERIFY(MouseTo(350, 250));
    Settle();
    QVERIFY(RunXdotool({u"mousedown"_qs, u"1"_qs}));
    QTRY_VERIFY_WITH_TIMEOUT(sticker->IsWindowDragActive(), WaitMs);
    for (int step = 1; step <= 5; ++step)
        QVERIFY(MouseTo(350 + 20 * step, 250 + 9 * step));
    QVERIFY(RunXdotool({u"mouseup"_qs, u"1"_qs}));
    QTRY_VERIFY_WITH_TIMEOUT(!sticker->IsWindowDragActive(), WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(sticker->WindowRectPx().topLeft(), QPoint(284, 179), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(NearPlan(sticker, 2), WaitMs);
    // The moved surface still shows the picture.
    QTRY_COMPARE_WITH_TIMEOUT(RootPixel(300, 200), Ink, WaitMs);
}

void tst_LayeredPinSurface::equalPlansAndBatchedMovesDrawNothing()
{
    QWidget owner;
    owner.setGeometry(100, 100, 200, 150);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    Settle();
    std::unique_ptr<LayeredPinSurface> surface = LayeredPinSurface::TryCreate(owner.winId());
    QVERIFY(surface);
    QVERIFY(surface->SetImage(Picture(100, 80)));
    PinFrame frame;
    frame.ImageX = 120;
    frame.ImageY = 130;
    frame.ImageW = 100;
    frame.ImageH = 80;
    frame.ClipL = 100;
    frame.ClipT = 100;
    frame.ClipR = 300;
    frame.ClipB = 250;
    // Not shown yet: nothing moves.
    QVERIFY(!surface->MoveWithOwner(110, 100, 10, 0));
    QVERIFY(surface->Commit(frame));
    QCOMPARE(surface->DrawCount(), 1u);
    QVERIFY(surface->Commit(frame));
    QCOMPARE(surface->DrawCount(), 1u);

    QRect ownerRect;
    QVERIFY(NativeMethods::GetWindowRect(owner.winId(), ownerRect));
    QVERIFY(surface->MoveWithOwner(ownerRect.x() + 30, ownerRect.y() + 20, 30, 20));
    for (double* x : {&frame.ImageX, &frame.ClipL, &frame.ClipR})
        *x += 30;
    for (double* y : {&frame.ImageY, &frame.ClipT, &frame.ClipB})
        *y += 20;
    QVERIFY(surface->Commit(frame));
    QCOMPARE(surface->DrawCount(), 1u);
    QTRY_COMPARE_WITH_TIMEOUT(surface->TryGetCommittedRect(), std::optional<QRect>(QRect(150, 150, 100, 80)), WaitMs);
    QVERIFY(surface->TakeStats().contains(u"同批挪窗=1"_qs));
    QVERIFY(surface->TakeStats().isEmpty());

    // A new picture redraws the same plan.
    QVERIFY(surface->SetImage(Picture(100, 80)));
    QVERIFY(surface->Commit(frame));
    QCOMPARE(surface->DrawCount(), 2u);
    surface->Dispose();
    surface->Dispose();
    QVERIFY(!surface->Commit(frame));
    QVERIFY(!surface->TryGetCommittedRect());
}

void tst_LayeredPinSurface::stickerOpacityReachesTheTintOnce()
{
    QPointer<StickerWindow> sticker = OpenSticker(Picture(200, 120), QPoint(200, 150));
    QVERIFY(sticker);
    QTRY_VERIFY_WITH_TIMEOUT(sticker->IsPinActive(), WaitMs);
    sticker->SetStickerOpacity(0.5, false);
    // An opaque white backdrop under the picture.
    Ostrane::Windows::StickerLayer* backdrop = sticker->Layer(u"ImageBackdrop"_qs);
    backdrop->Visible = true;
    backdrop->Background = QColor(255, 255, 255);
    PinFrame frame;
    QString reason;
    QVERIFY2(sticker->TryBuildPinFrame(frame, reason), qPrintable(reason));
    QVERIFY(frame.HasTint);
    // The surface's constant alpha carries the opacity; the tint keeps its own.
    QCOMPARE(frame.ConstantAlpha, sticker->StickerOpacityAlpha());
    QVERIFY(std::abs(int(frame.ConstantAlpha) - 128) <= 1);
    QCOMPARE(qAlpha(frame.TintArgb), 255);
}

void tst_LayeredPinSurface::backingShowsAroundAnOpaquePicture_data()
{
    QTest::addColumn<bool>("checker");
    QTest::newRow("tint") << false;
    QTest::newRow("checkerboard") << true;
}

// The backdrop lies under the whole visible region; an opaque picture hides
// only its own part of it.
void tst_LayeredPinSurface::backingShowsAroundAnOpaquePicture()
{
    QFETCH(bool, checker);
    QWidget owner;
    owner.setGeometry(600, 450, 40, 30);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    Settle();
    std::unique_ptr<LayeredPinSurface> surface = LayeredPinSurface::TryCreate(owner.winId());
    QVERIFY(surface);
    QVERIFY(surface->SetImage(Picture(100, 80)));
    PinFrame frame;
    frame.ImageX = 150;
    frame.ImageY = 150;
    frame.ImageW = 100;
    frame.ImageH = 80;
    frame.ClipL = 130;
    frame.ClipT = 130;
    frame.ClipR = 270;
    frame.ClipB = 250;
    frame.WindowL = 100;
    frame.WindowT = 100;
    frame.WindowR = 300;
    frame.WindowB = 280;
    // A faint halo widens the surface beyond the picture into the clip.
    frame.HasHalo = true;
    frame.CardX = 150;
    frame.CardY = 150;
    frame.CardW = 100;
    frame.CardH = 80;
    frame.HaloArgb = 0x20000000;
    frame.HaloExtent = 15;
    frame.HaloSigma = 6;
    const QColor background(0x20, 0xC0, 0x40), tile(0x30, 0x40, 0xD0);
    if (checker) {
        frame.HasChecker = true;
        frame.CheckerX = 130;
        frame.CheckerY = 130;
        frame.CheckerW = 140;
        frame.CheckerH = 120;
        frame.CheckerBgArgb = background.rgba();
        frame.CheckerTileArgb = tile.rgba();
        frame.CheckerCell = 8;
    } else {
        frame.HasTint = true;
        frame.TintX = 130;
        frame.TintY = 130;
        frame.TintW = 140;
        frame.TintH = 120;
        frame.TintArgb = background.rgba();
    }
    QVERIFY(surface->Commit(frame));
    QVERIFY(surface->CommittedLayout().SurfaceW > 100);
    // Cells from the checkerboard's corner; its top-left cell has the tile colour.
    const auto expected = [&](int x, int y) {
        return checker && ((x - 130) / 8 + (y - 130) / 8) % 2 == 0 ? tile : background;
    };
    QTRY_COMPARE_WITH_TIMEOUT(RootPixel(190, 190), Ink, WaitMs);
    for (const QPoint at : {QPoint(140, 190), QPoint(147, 190), QPoint(260, 200), QPoint(190, 140), QPoint(200, 240)})
        QTRY_COMPARE_WITH_TIMEOUT(RootPixel(at.x(), at.y()), expected(at.x(), at.y()), WaitMs);
}

void tst_LayeredPinSurface::thumbnailHandsThePixelsBackAndLeavingTakesThemAgain()
{
    QPointer<StickerWindow> sticker = OpenSticker(Picture(300, 200), QPoint(200, 150));
    QVERIFY(sticker);
    QTRY_VERIFY_WITH_TIMEOUT(sticker->IsPinActive(), WaitMs);
    sticker->ToggleThumbnailMode();
    QTRY_VERIFY_WITH_TIMEOUT(!sticker->IsPinActive(), WaitMs);
    QVERIFY(Logged(u"分层呈现：交回 Avalonia 呈现（缩略图）"_qs));
    QCOMPARE(sticker->Layer(u"StickerImage"_qs)->Opacity, 1.0);
    QVERIFY(!sticker->PinSync()->Surface()->IsShown());
    sticker->ToggleThumbnailMode();
    QTRY_VERIFY_WITH_TIMEOUT(sticker->IsPinActive(), WaitMs);
    QCOMPARE(sticker->Layer(u"StickerImage"_qs)->Opacity, 0.0);
    QTRY_VERIFY_WITH_TIMEOUT(NearPlan(sticker, 0), WaitMs);
}

void tst_LayeredPinSurface::driftFoundAtAPressForcesAResync_data()
{
    QTest::addColumn<int>("drift");
    QTest::addColumn<bool>("resynced");
    QTest::newRow("2 px is tolerated") << 2 << false;
    QTest::newRow("3 px realigns") << 3 << true;
}

void tst_LayeredPinSurface::driftFoundAtAPressForcesAResync()
{
    QFETCH(int, drift);
    QFETCH(bool, resynced);
    QPointer<StickerWindow> sticker = OpenSticker(Picture(300, 200), QPoint(200, 150));
    QVERIFY(sticker);
    QTRY_VERIFY_WITH_TIMEOUT(sticker->IsPinActive(), WaitMs);
    // Activation realigns by itself: the press must find the drift alone.
    QTRY_VERIFY_WITH_TIMEOUT(StickerDesktop::IsActive(sticker->winId()), WaitMs);
    Settle();
    LayeredPinSurface* surface = sticker->PinSync()->Surface();
    auto& connection = *NativeMethods::ThreadConnection();
    const QRect planned = *surface->TryGetCommittedRect();
    QVERIFY(X11WindowOps::SetGeometry(connection, xcb_window_t(surface->Handle()), planned.translated(drift, 0)));
    const qsizetype before = AppLogger::GetSnapshot().size();
    // Rows click apart, so two rows never make a double click.
    QVERIFY(MouseTo(250 + 40 * drift, 250));
    QVERIFY(RunXdotool({u"click"_qs, u"1"_qs}));
    QTRY_VERIFY_WITH_TIMEOUT(!sticker->IsWindowDragActive(), WaitMs);
    Settle();
    if (resynced) {
        QTRY_COMPARE_WITH_TIMEOUT(surface->TryGetCommittedRect(), std::optional<QRect>(planned), WaitMs);
        QVERIFY(Logged(u"分层呈现：检出错位"_qs));
    } else {
        QCOMPARE(surface->TryGetCommittedRect(), std::optional<QRect>(planned.translated(drift, 0)));
        const auto entries = AppLogger::GetSnapshot().mid(before);
        QVERIFY(std::none_of(entries.cbegin(), entries.cend(),
                             [](const auto& e) { return e.Message.contains(u"检出错位"_qs); }));
    }
}

void tst_LayeredPinSurface::ctrlDragDropsThePictureAsAFile()
{
    QPointer<StickerWindow> sticker = OpenSticker(Picture(300, 200), QPoint(200, 150));
    QVERIFY(sticker);
    const QString folder = StickerWindow::DragOutFolder();
    QVERIFY(!folder.isEmpty());
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(QFile(folder).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    const auto files = [&] { return QDir(folder).entryList({u"Sticker_*.png"_qs}, QDir::Files); };
    const qsizetype before = files().size();
    QVERIFY(MouseTo(350, 250));
    Settle();
    // The drag runs its own loop inside the sticker's move handler: the drop
    // is made from a timer of that loop once the drag has begun.
    bool cardShown = false;
    QTimer drop;
    drop.setInterval(20);
    connect(&drop, &QTimer::timeout, this, [&] {
        if (!Logged(u"StickerWindow: 启动 Ctrl 拖拽贴图文件: "_qs))
            return;
        drop.stop();
        const QList<quintptr> children = RootChildren();
        cardShown = std::any_of(children.cbegin(), children.cend(), [](quintptr window) {
            return StickerDesktop::Property(window, u"WM_CLASS"_qs).contains(u"Tamrix_StickerDragAdorner"_qs);
        });
        MouseTo(700, 500);
        RunXdotool({u"mouseup"_qs, u"1"_qs});
        RunXdotool({u"keyup"_qs, u"ctrl"_qs});
    });
    drop.start();
    QVERIFY(RunXdotool({u"keydown"_qs, u"ctrl"_qs}));
    QVERIFY(RunXdotool({u"mousedown"_qs, u"1"_qs}));
    QVERIFY(MouseTo(360, 260));
    QVERIFY(MouseTo(420, 300));
    QTRY_VERIFY_WITH_TIMEOUT(Logged(u"StickerWindow: 贴图文件拖放完成，执行效果: "_qs), WaitMs);
    QVERIFY(cardShown);
    QCOMPARE(files().size(), before + 1);
    const QImage dropped(folder + u'/' + files().constLast());
    QCOMPARE(dropped.size(), QSize(300, 200));
    QCOMPARE(dropped.pixelColor(10, 10), Ink);
}

void tst_LayeredPinSurface::layeredStickerZoomsToFiveAndCommitsAfterTheWheelRests()
{
    // 16000 px would cap a 4000 px wide picture at 4 without the surface.
    QPointer<StickerWindow> sticker = OpenSticker(Picture(4000, 100), QPoint(100, 100));
    QVERIFY(sticker);
    QTRY_VERIFY_WITH_TIMEOUT(sticker->IsPinActive(), WaitMs);
    QCOMPARE(sticker->GetMaxScale(), 5.0);
    sticker->ApplyStickerScaleAnchored(0.1, u"大小预设"_qs);
    Settle();
    const QPoint centre = sticker->WindowRectPx().center();
    QVERIFY(MouseTo(centre.x(), centre.y()));
    Settle();
    QVERIFY(RunXdotool({u"click"_qs, u"4"_qs}));
    QTRY_VERIFY_WITH_TIMEOUT(sticker->IsWheelGestureOpen(), WaitMs);
    // No other commit occasion comes: the rest of the wheel commits it.
    QTRY_VERIFY_WITH_TIMEOUT(!sticker->IsWheelGestureOpen(), 10000);
    QVERIFY(Logged(u"滚轮静止"_qs));
    QTRY_VERIFY_WITH_TIMEOUT(NearPlan(sticker, 2), WaitMs);
}

void tst_LayeredPinSurface::adornerFollowsTheCursorAndLetsClicksThrough()
{
    PressTarget below;
    below.setGeometry(100, 100, 500, 400);
    below.show();
    QVERIFY(QTest::qWaitForWindowExposed(&below));
    QVERIFY(MouseTo(200, 200));
    Settle();
    std::unique_ptr<StickerDragAdorner> adorner = StickerDragAdorner::TryCreate(Picture(1920, 1080), 1.0);
    QVERIFY(adorner);
    const quintptr id = adorner->Handle();
    QVERIFY(StickerDesktop::Property(id, u"WM_CLASS"_qs).contains(u"\"Tamrix_StickerDragAdorner\""_qs));
    auto& connection = *NativeMethods::ThreadConnection();
    QCOMPARE(X11WindowOps::InputRectangles(connection, xcb_window_t(id)), QList<QRect>());
    QTRY_COMPARE_WITH_TIMEOUT(X11WindowOps::RootGeometry(connection, xcb_window_t(id)), QRect(216, 216, 150, 98),
                              WaitMs);
    QVERIFY(MouseTo(300, 250));
    QTRY_COMPARE_WITH_TIMEOUT(X11WindowOps::RootGeometry(connection, xcb_window_t(id)), QRect(316, 266, 150, 98),
                              WaitMs);

    // A click with the card under the cursor reaches the window below.
    QVERIFY(MouseTo(330, 280));
    QTRY_COMPARE_WITH_TIMEOUT(X11WindowOps::RootGeometry(connection, xcb_window_t(id)).topLeft(), QPoint(346, 296),
                              WaitMs);
    QVERIFY(MouseTo(360, 310));
    QTRY_COMPARE_WITH_TIMEOUT(X11WindowOps::RootGeometry(connection, xcb_window_t(id)).topLeft(), QPoint(376, 326),
                              WaitMs);
    QVERIFY(RunXdotool({u"click"_qs, u"1"_qs}));
    QTRY_COMPARE_WITH_TIMEOUT(below.Presses, 1, WaitMs);

    adorner->Dispose();
    adorner->Dispose();
    Settle();
    QVERIFY(!X11WindowOps::Exists(connection, xcb_window_t(id)));
    // A missing file gives no card.
    QVERIFY(!StickerDragAdorner::TryCreate(u"/nonexistent/missing.png"_qs, 1.0));
}

QTEST_MAIN(tst_LayeredPinSurface)
#include "tst_LayeredPinSurface.moc"
