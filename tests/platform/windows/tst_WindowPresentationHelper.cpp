#include "WindowTestSupport.h"
#include "base/logging/AppLogger.h"
#include "platform/windows/WindowHelper.h"
#include "platform/windows/WindowPresentationHelper.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QWidget>

using Ostrane::Core::AppLogger;
using Ostrane::Platform::NativeHandle;
using Ostrane::Platform::WindowHelper;
using Ostrane::Services::WindowPresentationHelper;
using Tamrix::Test::XClient;

namespace {

constexpr int GenerousMs = 10'000;

NativeHandle Handle(QWidget& widget)
{
    return static_cast<NativeHandle>(widget.winId());
}

int CountLogged(const QString& message)
{
    const auto entries = AppLogger::GetSnapshot();
    return int(std::count_if(entries.cbegin(), entries.cend(),
                             [&](const auto& entry) { return entry.Level == u"WARN" && entry.Message == message; }));
}

// Counts the paints of one widget.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
};

} // namespace

class tst_WindowPresentationHelper : public QObject
{
    Q_OBJECT

private:
    XClient m_x;

private slots:
    void initTestCase()
    {
        // The compositor announces itself by owning its selection.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QWidget probe;
                probe.winId();
                return WindowPresentationHelper::TrySetCloaked(&probe, true);
            }(),
            GenerousMs);
    }

    void cloakIsOpacityZeroAndUncloakRestoresTheWidgetsOwn()
    {
        QWidget widget;
        widget.winId();
        QVERIFY(WindowPresentationHelper::TrySetCloaked(&widget, true));
        QVERIFY(WindowHelper::IsWindowCloaked(Handle(widget)));
        QVERIFY(WindowPresentationHelper::TrySetCloaked(&widget, false));
        QVERIFY(!WindowHelper::IsWindowCloaked(Handle(widget)));
        QVERIFY(m_x.Property(static_cast<xcb_window_t>(Handle(widget)), QByteArrayLiteral("_NET_WM_WINDOW_OPACITY"))
                    .isEmpty());
    }

    void showSmoothlyRevealsAfterTheFirstFrames()
    {
        QWidget widget;
        widget.setGeometry(100, 100, 200, 150);
        QStringList steps;
        bool cloakedBefore = false;
        WindowPresentationHelper::ShowSmoothly(
            &widget, [&] { steps << QStringLiteral("after"); },
            [&] {
                cloakedBefore = WindowHelper::IsWindowCloaked(Handle(widget));
                steps << QStringLiteral("before");
            },
            true);
        QVERIFY(widget.isVisible());
        QVERIFY(WindowHelper::IsWindowCloaked(Handle(widget)));
        QTRY_COMPARE_WITH_TIMEOUT(steps, (QStringList{QStringLiteral("before"), QStringLiteral("after")}), GenerousMs);
        QVERIFY(cloakedBefore);
        QVERIFY(!WindowHelper::IsWindowCloaked(Handle(widget)));
        // The window manager is asked to activate it.
        const auto id = static_cast<quint32>(Handle(widget));
        QTRY_VERIFY_WITH_TIMEOUT(m_x.Property(m_x.Root(), QByteArrayLiteral("_NET_ACTIVE_WINDOW")).value(0) == id,
                                 GenerousMs);
    }

    void framesBeforeTheRevealPaintNothingAgain()
    {
        // Mapped by the server at once: a loaded window manager could map it
        // after the 160 ms fallback, which reveals it before any paint.
        QWidget widget(nullptr, Qt::X11BypassWindowManagerHint);
        widget.setGeometry(100, 100, 200, 150);
        PaintCounter counter(widget);
        int paintsAtReveal = -1;
        WindowPresentationHelper::ShowSmoothly(
            &widget, [&] { paintsAtReveal = counter.Paints; }, {}, false);
        // Mapped before the event loop runs again: the first frame is due
        // before the toolkit has handled the exposure, and does not count.
        const auto id = static_cast<xcb_window_t>(Handle(widget));
        const QDeadlineTimer deadline(GenerousMs);
        while (!m_x.IsViewable(id) && !deadline.hasExpired()) {
        }
        QTRY_VERIFY_WITH_TIMEOUT(paintsAtReveal >= 0, GenerousMs);
        // The exposure paints it before the reveal; the frames that pace the
        // reveal do not paint it again.
        QCOMPARE(paintsAtReveal, 1);
        QVERIFY(!WindowHelper::IsWindowCloaked(Handle(widget)));
    }

    void visibleWindowIsOnlyBroughtToTheFront()
    {
        QWidget other;
        other.setGeometry(300, 300, 100, 100);
        QWidget widget;
        widget.setGeometry(100, 100, 200, 150);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        const auto id = static_cast<quint32>(Handle(widget));
        QTRY_VERIFY_WITH_TIMEOUT(m_x.Property(m_x.Root(), QByteArrayLiteral("_NET_ACTIVE_WINDOW")).value(0) ==
                                     static_cast<quint32>(Handle(other)),
                                 GenerousMs);

        QStringList steps;
        WindowPresentationHelper::ShowSmoothly(
            &widget, [&] { steps << QStringLiteral("after"); }, [&] { steps << QStringLiteral("before"); }, true);
        QCOMPARE(steps, (QStringList{QStringLiteral("before"), QStringLiteral("after")}));
        QVERIFY(!WindowHelper::IsWindowCloaked(id));
        QTRY_VERIFY_WITH_TIMEOUT(m_x.Property(m_x.Root(), QByteArrayLiteral("_NET_ACTIVE_WINDOW")).value(0) == id,
                                 GenerousMs);
    }

    void gateDecidesWhenToReveal()
    {
        QWidget widget;
        widget.resize(120, 80);
        WindowPresentationHelper::Action reveal;
        int revealed = 0;
        WindowPresentationHelper::ShowSmoothly(
            &widget, [&] { ++revealed; }, {}, false, [&](WindowPresentationHelper::Action action) { reveal = action; },
            GenerousMs);
        QVERIFY(reveal);
        QVERIFY(WindowHelper::IsWindowCloaked(Handle(widget)));
        reveal();
        reveal();
        QCOMPARE(revealed, 1);
        QVERIFY(!WindowHelper::IsWindowCloaked(Handle(widget)));
    }

    void gateThatNeverAnswersRevealsAfterTheFallbackOnce()
    {
        const QString warning = QStringLiteral("WindowPresentationHelper: 门控揭开超时，走 40ms 保险揭开");
        QWidget widget;
        widget.resize(120, 80);
        int revealed = 0;
        WindowPresentationHelper::ShowSmoothly(
            &widget, [&] { ++revealed; }, {}, false, [](WindowPresentationHelper::Action) {}, 40);
        QVERIFY(WindowHelper::IsWindowCloaked(Handle(widget)));
        QTRY_COMPARE_WITH_TIMEOUT(revealed, 1, GenerousMs);
        QCOMPARE(CountLogged(warning), 1);
        QVERIFY(!WindowHelper::IsWindowCloaked(Handle(widget)));
    }
};

QTEST_MAIN(tst_WindowPresentationHelper)
#include "tst_WindowPresentationHelper.moc"
