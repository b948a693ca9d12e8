#include "WindowTestSupport.h"
#include "platform/windows/WindowHelper.h"
#include "platform/windows/WindowPresentationHelper.h"
#include "platform/x11/XcbReply.h"

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <xcb/shape.h>

#include <cstring>
#include <memory>
#include <optional>

using Ostrane::Platform::NativeHandle;
using Ostrane::Platform::WindowHelper;
using Ostrane::Platform::X11::XcbReply;
using Ostrane::Services::WindowPresentationHelper;
using Tamrix::Test::XClient;

namespace {

constexpr int GenerousMs = 10'000;
const QByteArray Above = QByteArrayLiteral("_NET_WM_STATE_ABOVE");

NativeHandle Handle(QWidget& widget)
{
    return static_cast<NativeHandle>(widget.winId());
}

// One colour over the whole widget; notes that it painted.
class PaintedWidget final : public QWidget
{
public:
    static constexpr quint32 Colour = 0x3a7f2c;
    bool Painted = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), QColor(QRgb(Colour)));
        Painted = true;
    }
};

} // namespace

class tst_WindowHelper : public QObject
{
    Q_OBJECT

private:
    XClient m_x;

    std::unique_ptr<QWidget> Show(const QRect& rect) { return Tamrix::Test::ShowManagedWindow(m_x, rect); }

    // The server's pixel at (5, 5) of the window; none where it holds none.
    std::optional<quint32> PixelOf(NativeHandle window)
    {
        const XcbReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
            m_x.Raw(),
            xcb_get_image(m_x.Raw(), XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_window_t>(window), 5, 5, 1, 1, ~0u),
            nullptr));
        if (!image || xcb_get_image_data_length(image.get()) < 4)
            return std::nullopt;
        quint32 pixel = 0;
        std::memcpy(&pixel, xcb_get_image_data(image.get()), sizeof pixel);
        return pixel & 0xffffffu;
    }

    void SetCardinals(xcb_window_t window, const QByteArray& property, xcb_atom_t type, const QList<quint32>& values)
    {
        xcb_change_property(m_x.Raw(), XCB_PROP_MODE_REPLACE, window, m_x.Atom(property), type, 32,
                            static_cast<uint32_t>(values.size()), values.constData());
        m_x.Sync();
    }

private slots:
    void nullHandlesAnswerAtOnce()
    {
        QCOMPARE(WindowHelper::GetWindowBounds(0), QRect());
        QVERIFY(!WindowHelper::IsWindowCloaked(0));
        QCOMPARE(WindowHelper::GetWindowClassName(0), QString());
        QVERIFY(!WindowHelper::ForceTopmost(0));
        QVERIFY(!WindowHelper::IsTopmost(0));
        QVERIFY(!WindowHelper::ClearTopmost(0));
        WindowHelper::EnforceTopmost(0);
        QVERIFY(!WindowHelper::IsEnforceTopmostActive(0));
        QVERIFY(!WindowHelper::MakeHitTestTransparent(0));
        QVERIFY(!WindowHelper::MakeSelectiveHitTestTransparent(0, [] { return QRegion(); }));
        QVERIFY(!WindowHelper::IsInputTransparentOverlay(0));
        QVERIFY(!WindowHelper::DisableWindowChromeEffects(0));
        QVERIFY(!WindowHelper::DisableIme(0));
        QVERIFY(!WindowPresentationHelper::BringNativeToForeground(0));
    }

    void boundsAreTheFrameOrEmpty()
    {
        auto window = Show(QRect(120, 140, 320, 200));
        QVERIFY(window);
        const auto id = static_cast<quint32>(Handle(*window));
        const QList<quint32> extents = m_x.Property(id, QByteArrayLiteral("_NET_FRAME_EXTENTS"));
        QCOMPARE(extents.size(), 4);
        // Qt learns the window manager's placement a little after the server has it.
        const auto frame = [&] {
            const QRect client(window->mapToGlobal(QPoint(0, 0)), window->size());
            return client.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
        };
        QTRY_COMPARE_WITH_TIMEOUT(WindowHelper::GetWindowBounds(id), frame(), 10000);
        QVERIFY(extents != QList<quint32>({0, 0, 0, 0})); // openbox draws a frame

        window.reset();
        m_x.Sync();
        QCOMPARE(WindowHelper::GetWindowBounds(id), QRect());
    }

    void chromeEffectsOffDropsTheFrame()
    {
        auto window = Show(QRect(120, 140, 320, 200));
        QVERIFY(window);
        const auto id = static_cast<quint32>(Handle(*window));
        QVERIFY(m_x.Property(id, QByteArrayLiteral("_NET_FRAME_EXTENTS")) != QList<quint32>({0, 0, 0, 0}));
        QVERIFY(WindowHelper::DisableWindowChromeEffects(id));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return m_x.Property(id, QByteArrayLiteral("_NET_FRAME_EXTENTS")) == QList<quint32>({0, 0, 0, 0});
            },
            20'000));
    }

    void clientSideShadowIsLeftOut()
    {
        auto window = Show(QRect(120, 140, 320, 200));
        QVERIFY(window);
        const auto id = static_cast<quint32>(Handle(*window));
        const QList<quint32> extents = m_x.Property(id, QByteArrayLiteral("_NET_FRAME_EXTENTS"));
        QCOMPARE(extents.size(), 4);
        // Left, right, top, bottom, as both lists have them.
        SetCardinals(id, QByteArrayLiteral("_GTK_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, {10, 6, 8, 12});
        const auto expected = [&] {
            const QRect client(window->mapToGlobal(QPoint(0, 0)), window->size());
            const QRect visible = client.adjusted(10, 8, -6, -12);
            return visible.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
        };
        QTRY_COMPARE_WITH_TIMEOUT(WindowHelper::GetWindowBounds(id), expected(), 10000);
    }

    void hiddenAndOtherWorkspaceWindowsAreCloaked_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<quint32>("value");
        QTest::addColumn<bool>("cloaked");
        QTest::newRow("minimised") << QByteArrayLiteral("_NET_WM_STATE") << 0u << true;
        QTest::newRow("other workspace") << QByteArrayLiteral("_NET_WM_DESKTOP") << 1u << true;
        QTest::newRow("every workspace") << QByteArrayLiteral("_NET_WM_DESKTOP") << 0xFFFFFFFFu << false;
        QTest::newRow("this workspace") << QByteArrayLiteral("_NET_WM_DESKTOP") << 0u << false;
    }

    void hiddenAndOtherWorkspaceWindowsAreCloaked()
    {
        QFETCH(QByteArray, property);
        QFETCH(quint32, value);
        QFETCH(bool, cloaked);
        auto window = Show(QRect(120, 140, 320, 200));
        QVERIFY(window);
        const auto id = static_cast<quint32>(Handle(*window));
        QVERIFY(!WindowHelper::IsWindowCloaked(id));
        QCOMPARE(m_x.Property(m_x.Root(), QByteArrayLiteral("_NET_CURRENT_DESKTOP")), QList<quint32>{0});
        // Written as a window manager that keeps such windows mapped would.
        if (property == "_NET_WM_STATE")
            SetCardinals(id, property, XCB_ATOM_ATOM, {m_x.Atom(QByteArrayLiteral("_NET_WM_STATE_HIDDEN"))});
        else
            SetCardinals(id, property, XCB_ATOM_CARDINAL, {value});
        QCOMPARE(WindowHelper::IsWindowCloaked(id), cloaked);
        QCOMPARE(WindowHelper::EnumerateVisibleTopLevelWindows().contains(id), !cloaked);
    }

    void deepestWindowIsANativeChild()
    {
        auto window = Show(QRect(100, 100, 400, 300));
        QVERIFY(window);
        QWidget child(window.get());
        child.setAttribute(Qt::WA_NativeWindow);
        child.setGeometry(50, 60, 100, 40);
        child.show();
        QVERIFY(QTest::qWaitForWindowExposed(&child));
        const NativeHandle top = Handle(*window);
        const NativeHandle inner = Handle(child);
        QVERIFY(inner != top);
        const QPoint onChild = child.mapToGlobal(QPoint(10, 10));
        const QPoint beside = window->mapToGlobal(QPoint(300, 200));

        QCOMPARE(WindowHelper::GetWindowFromPointIgnoringWindow(onChild, 0), inner);
        QCOMPARE(WindowHelper::GetWindowFromPointIgnoringWindow(beside, 0), top);
        QCOMPARE(WindowHelper::GetTopLevelWindowFromPoint(onChild), top);
        QCOMPARE(WindowHelper::GetRootAncestor(inner), top);
        QCOMPARE(WindowHelper::GetRootAncestor(top), top);
        QCOMPARE(WindowHelper::GetRootAncestor(0), NativeHandle(0));
        QCOMPARE(WindowHelper::GetWindowBounds(inner), QRect(onChild - QPoint(10, 10), QSize(100, 40)));
        // An unmapped child is not under the point.
        child.hide();
        m_x.Sync();
        QTRY_COMPARE_WITH_TIMEOUT(WindowHelper::GetWindowFromPointIgnoringWindow(onChild, 0), top, GenerousMs);
    }

    void classNameIsTheClassOfWmClass()
    {
        const xcb_window_t window = xcb_generate_id(m_x.Raw());
        xcb_create_window(m_x.Raw(), XCB_COPY_FROM_PARENT, window, m_x.Root(), 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const char wmClass[] = "tamrix-test\0TamrixProbe";
        xcb_change_property(m_x.Raw(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof(wmClass), wmClass);
        m_x.Sync();
        QCOMPARE(WindowHelper::GetWindowClassName(window), QStringLiteral("TamrixProbe"));
        xcb_destroy_window(m_x.Raw(), window);
        m_x.Sync();
    }

    void windowUnderPointFollowsStackingAndInputRegions()
    {
        auto below = Show(QRect(100, 100, 300, 200));
        QVERIFY(below);
        auto above = Show(QRect(250, 150, 300, 200));
        QVERIFY(above);
        const NativeHandle lower = Handle(*below);
        const NativeHandle upper = Handle(*above);
        const QRect both = WindowHelper::GetWindowBounds(lower).intersected(WindowHelper::GetWindowBounds(upper));
        QVERIFY(!both.isEmpty());
        const QPoint shared = both.center();
        const QPoint lowerOnly = WindowHelper::GetWindowBounds(lower).topLeft() + QPoint(5, 5);

        QCOMPARE(WindowHelper::GetTopLevelWindowFromPoint(shared), upper);
        QCOMPARE(WindowHelper::GetTopLevelWindowFromPoint(lowerOnly), lower);
        QCOMPARE(WindowHelper::GetWindowFromPointIgnoringWindow(shared, upper), lower);
        QCOMPARE(WindowHelper::GetTopLevelWindowFromPointIgnoringWindow(shared, 0), upper);
        QCOMPARE(WindowHelper::GetTopLevelWindowFromPoint(QPoint(1270, 790)), NativeHandle(0));
        QCOMPARE(WindowHelper::EnumerateVisibleTopLevelWindows().mid(0, 2), (QList<NativeHandle>{upper, lower}));

        WindowHelper::SetWholeWindowClickThrough(upper, true);
        QVERIFY(WindowHelper::IsInputTransparentOverlay(upper));
        QCOMPARE(WindowHelper::GetTopLevelWindowFromPoint(shared), lower);
        QVERIFY(!WindowHelper::EnumerateVisibleTopLevelWindows().contains(upper));
        WindowHelper::SetWholeWindowClickThrough(upper, false);
        QVERIFY(!WindowHelper::IsInputTransparentOverlay(upper));
        QCOMPARE(WindowHelper::GetTopLevelWindowFromPoint(shared), upper);
    }

    void selectiveInputRegion_data()
    {
        QTest::addColumn<bool>("replacedSince");
        QTest::newRow("released while ours") << false;
        QTest::newRow("someone set another region since") << true;
    }

    void selectiveInputRegion()
    {
        QFETCH(bool, replacedSince);
        auto below = Show(QRect(100, 100, 300, 200));
        QVERIFY(below);
        auto above = Show(QRect(100, 100, 300, 200));
        QVERIFY(above);
        const NativeHandle upper = Handle(*above);
        const QPoint origin = above->mapToGlobal(QPoint(0, 0));
        const QPoint inside = origin + QPoint(10, 10);
        const QPoint outside = origin + QPoint(200, 150);

        QRect region(0, 0, 50, 50);
        QVERIFY(WindowHelper::MakeSelectiveHitTestTransparent(upper, [&region] { return QRegion(region); }));
        QCOMPARE(WindowHelper::GetTopLevelWindowFromPoint(inside), upper);
        QCOMPARE(WindowHelper::GetTopLevelWindowFromPoint(outside), Handle(*below));
        // Asking again re-reads the provider.
        region = QRect(150, 100, 100, 100);
        QVERIFY(WindowHelper::MakeSelectiveHitTestTransparent(upper, [&region] { return QRegion(region); }));
        QCOMPARE(WindowHelper::GetTopLevelWindowFromPoint(outside), upper);

        const xcb_rectangle_t other{0, 0, 7, 7};
        if (replacedSince) {
            xcb_shape_rectangles(m_x.Raw(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                                 static_cast<xcb_window_t>(upper), 0, 0, 1, &other);
            m_x.Sync();
        }
        WindowHelper::ReleaseSelectiveHitTestTransparent(upper);
        const XcbReply<xcb_shape_get_rectangles_reply_t> input(xcb_shape_get_rectangles_reply(
            m_x.Raw(), xcb_shape_get_rectangles(m_x.Raw(), static_cast<xcb_window_t>(upper), XCB_SHAPE_SK_INPUT),
            nullptr));
        QVERIFY(input);
        QCOMPARE(xcb_shape_get_rectangles_rectangles_length(input.get()), 1);
        const xcb_rectangle_t kept = xcb_shape_get_rectangles_rectangles(input.get())[0];
        if (replacedSince)
            QCOMPARE(QRect(kept.x, kept.y, kept.width, kept.height), QRect(0, 0, 7, 7));
        else
            QCOMPARE(QRect(kept.x, kept.y, kept.width, kept.height), QRect(QPoint(0, 0), above->size()));
    }

    void toolWindowNeverTakesFocusAndFloats()
    {
        auto widget = std::make_unique<QWidget>();
        widget->setGeometry(300, 300, 200, 100);
        const NativeHandle id = Handle(*widget);
        WindowHelper::MakeToolWindowNoActivate(id, true);
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
        const auto window = static_cast<xcb_window_t>(id);
        QTRY_VERIFY_WITH_TIMEOUT(m_x.HasState(window, Above), GenerousMs);
        QVERIFY(m_x.HasState(window, QByteArrayLiteral("_NET_WM_STATE_SKIP_TASKBAR")));
        QVERIFY(m_x.HasState(window, QByteArrayLiteral("_NET_WM_STATE_SKIP_PAGER")));
        const QList<quint32> hints = m_x.Property(window, QByteArrayLiteral("WM_HINTS"));
        QVERIFY(hints.size() >= 2);
        QVERIFY(hints[0] & 1); // the input field is given
        QCOMPARE(hints[1], 0u);
        QVERIFY(WindowHelper::IsInputTransparentOverlay(id));
        // Our own window also refuses the focus the window manager may offer it.
        QVERIFY(widget->windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));

        WindowHelper::SetWindowNoActivate(id, false);
        QVERIFY(!widget->windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QCOMPARE(m_x.Property(window, QByteArrayLiteral("WM_HINTS")).value(1), 1u);
    }

    void aWindowMarkedBeforeItsMapSkipsTheTaskSwitchers_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<int>("marks");
        QTest::newRow("plain") << false << 1;
        QTest::newRow("stays on top") << true << 1;
        // Each state once, however often the window is marked.
        QTest::newRow("marked twice") << false << 2;
    }

    void aWindowMarkedBeforeItsMapSkipsTheTaskSwitchers()
    {
        QFETCH(bool, onTop);
        QFETCH(int, marks);
        auto widget = std::make_unique<QWidget>(nullptr, onTop ? Qt::Window | Qt::WindowStaysOnTopHint : Qt::Window);
        widget->setGeometry(320, 260, 200, 100);
        const NativeHandle id = Handle(*widget);
        const auto window = static_cast<xcb_window_t>(id);
        // Another client's state, on the window before it is mapped, stays.
        const QByteArray sticky = QByteArrayLiteral("_NET_WM_STATE_STICKY");
        const QByteArray skipTaskbar = QByteArrayLiteral("_NET_WM_STATE_SKIP_TASKBAR");
        const QByteArray skipPager = QByteArrayLiteral("_NET_WM_STATE_SKIP_PAGER");
        SetCardinals(window, QByteArrayLiteral("_NET_WM_STATE"), XCB_ATOM_ATOM, {m_x.Atom(sticky)});
        for (int mark = 0; mark < marks; ++mark)
            QVERIFY(WindowHelper::HideFromTaskSwitchers(id));
        WindowHelper::WaitForServer();
        const QList<quint32> before = m_x.Property(window, QByteArrayLiteral("_NET_WM_STATE"));
        QCOMPARE(before, (QList<quint32>{m_x.Atom(sticky), m_x.Atom(skipTaskbar), m_x.Atom(skipPager)}));
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
        QTRY_VERIFY_WITH_TIMEOUT(m_x.HasState(window, skipTaskbar), GenerousMs);
        QVERIFY(m_x.HasState(window, skipPager));
        // The toolkit's own states join them as it maps the window.
        QCOMPARE(m_x.HasState(window, Above), onTop);
    }

    void aBoundingShapeSentBeforeTheMapHoldsWhenShown_data()
    {
        QTest::addColumn<QRegion>("shape");
        QTest::addColumn<QRegion>("held");
        const QRegion two = QRegion(0, 0, 50, 40) + QRegion(70, 10, 30, 60);
        QTest::newRow("two rectangles") << two << two;
        QTest::newRow("empty: all of the window") << QRegion() << QRegion(0, 0, 200, 100);
    }

    // Sent on the toolkit's connection without waiting, the shape is there
    // when the window the toolkit maps after it shows.
    void aBoundingShapeSentBeforeTheMapHoldsWhenShown()
    {
        QFETCH(QRegion, shape);
        QFETCH(QRegion, held);
        auto widget = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        widget->setGeometry(320, 260, 200, 100);
        const NativeHandle id = Handle(*widget);
        QVERIFY(WindowHelper::SendBoundingRegion(id, QRegion(10, 10, 20, 20)));
        QVERIFY(WindowHelper::SendBoundingRegion(id, shape));
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
        const XcbReply<xcb_shape_get_rectangles_reply_t> bounding(xcb_shape_get_rectangles_reply(
            m_x.Raw(), xcb_shape_get_rectangles(m_x.Raw(), static_cast<xcb_window_t>(id), XCB_SHAPE_SK_BOUNDING),
            nullptr));
        QVERIFY(bounding);
        QRegion shown;
        const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(bounding.get());
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(bounding.get()); ++i)
            shown += QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
        QCOMPARE(shown, held);
    }

    // The toolkit still learns the window manager's states once it maps the window.
    void aWindowMarkedBeforeItsMapFollowsTheWindowManager()
    {
        auto widget = std::make_unique<QWidget>();
        widget->setGeometry(320, 260, 200, 100);
        const NativeHandle id = Handle(*widget);
        QVERIFY(WindowHelper::HideFromTaskSwitchers(id));
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
        m_x.ChangeState(static_cast<xcb_window_t>(id), true, QByteArrayLiteral("_NET_WM_STATE_FULLSCREEN"));
        QTRY_VERIFY_WITH_TIMEOUT(widget->isFullScreen(), GenerousMs);
    }

    void topmostGuardKeepsTheWindowAbove()
    {
        auto widget = Show(QRect(200, 200, 200, 100));
        QVERIFY(widget);
        const NativeHandle id = Handle(*widget);
        const auto window = static_cast<xcb_window_t>(id);
        WindowHelper::EnforceTopmost(id);
        WindowHelper::EnforceTopmost(id);
        QVERIFY(WindowHelper::IsEnforceTopmostActive(id));
        QTRY_VERIFY_WITH_TIMEOUT(m_x.HasState(window, Above), GenerousMs);

        // Another program takes the above state away: the guard puts it back.
        for (int round = 0; round < 2; ++round) {
            // Selected before the change, so both changes (taken, put back) are seen.
            QVERIFY(m_x.WaitForProperty(
                window, QByteArrayLiteral("_NET_WM_STATE"), [](int) { return true; }, 0));
            m_x.ChangeState(window, false, Above);
            QVERIFY(m_x.WaitForProperty(
                window, QByteArrayLiteral("_NET_WM_STATE"),
                [&](int changes) { return changes >= 2 && m_x.HasState(window, Above); }, GenerousMs));
        }

        WindowHelper::StopEnforceTopmost(id);
        QVERIFY(!WindowHelper::IsEnforceTopmostActive(id));
        WindowHelper::StopEnforceTopmost(id);
    }

    void topmostStateIsReadAndCleared()
    {
        auto widget = Show(QRect(200, 200, 200, 100));
        QVERIFY(widget);
        const NativeHandle id = Handle(*widget);
        const auto window = static_cast<xcb_window_t>(id);
        QVERIFY(!WindowHelper::IsTopmost(id));
        QVERIFY(WindowHelper::ForceTopmost(id));
        QTRY_VERIFY_WITH_TIMEOUT(m_x.HasState(window, Above) && WindowHelper::IsTopmost(id), GenerousMs);
        QVERIFY(WindowHelper::ClearTopmost(id));
        QTRY_VERIFY_WITH_TIMEOUT(!m_x.HasState(window, Above) && !WindowHelper::IsTopmost(id), GenerousMs);
        // The toolkit's own flags are left alone: changing them re-maps the window.
        QVERIFY(!widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(widget->isVisible());
    }

    void topmostGuardEndsWithItsWindow()
    {
        auto widget = Show(QRect(200, 200, 200, 100));
        QVERIFY(widget);
        const NativeHandle id = Handle(*widget);
        WindowHelper::EnforceTopmost(id);
        QVERIFY(WindowHelper::IsEnforceTopmostActive(id));
        widget.reset();
        // A later window that gets the same id must not inherit the guard.
        QTRY_VERIFY_WITH_TIMEOUT(!WindowHelper::IsEnforceTopmostActive(id), GenerousMs);
    }

    void cloakingNeedsACompositor()
    {
        QWidget widget;
        widget.resize(100, 100);
        QVERIFY(!WindowPresentationHelper::TrySetCloaked(&widget, true)); // no native window yet
        widget.winId();
        QVERIFY(!WindowPresentationHelper::TrySetCloaked(&widget, true)); // no compositor here
        int revealed = 0;
        WindowPresentationHelper::ShowSmoothly(
            &widget, [&] { ++revealed; }, {}, false);
        QVERIFY(widget.isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(revealed, 1, GenerousMs);
        QVERIFY(!WindowHelper::IsWindowCloaked(Handle(widget)));
    }

    void redirectedWindowOffTheRootReachesTheServer()
    {
        // Unmanaged and beyond the root's right edge: on the screen it shows nowhere.
        PaintedWidget widget;
        widget.setWindowFlags(Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_x.Raw())).data;
        widget.setGeometry(screen->width_in_pixels + 64, 0, 80, 60);
        QVERIFY(WindowHelper::RedirectOffScreen(Handle(widget)));
        widget.show();
        QTRY_VERIFY_WITH_TIMEOUT(widget.Painted, GenerousMs);
        WindowHelper::WaitForServer();
        QCOMPARE(PixelOf(Handle(widget)), std::optional<quint32>(PaintedWidget::Colour));

        // Back off the root as any window: the server keeps no contents.
        WindowHelper::EndRedirectOffScreen(Handle(widget));
        QCOMPARE(PixelOf(Handle(widget)), std::nullopt);
    }

    void imeIsOffForOwnWidgets()
    {
        QWidget widget;
        widget.setAttribute(Qt::WA_InputMethodEnabled, true);
        QVERIFY(WindowHelper::DisableIme(Handle(widget)));
        QVERIFY(!widget.testAttribute(Qt::WA_InputMethodEnabled));
    }
};

QTEST_MAIN(tst_WindowHelper)
#include "tst_WindowHelper.moc"
