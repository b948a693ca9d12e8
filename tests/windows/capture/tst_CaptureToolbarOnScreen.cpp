// The overlay's toolbar on a real X server: xdotool clicks a tool button, a
// group's chevron and a group member; the events and the saved layout follow.

#include "controls/CaptureSelectionToolbar.h"
#include "controls/ContinuousBorder.h"
#include "controls/StyledButton.h"
#include "controls/StyledCheckBox.h"
#include "controls/StyledPath.h"
#include "controls/annotations/AnnotationToolButton.h"
#include "core/settings/AppSettings.h"
#include "platform/monitors/MonitorHelper.h"
#include "windows/capture/CaptureOverlayChrome.h"
#include "windows/capture/CaptureToolbar.h"
#include "windows/capture/CaptureWindow.h"

#include "support/RootPixels.h"
#include "support/TestSupport.h"
#include "themes/ThemeResolver.h"

#include <QApplication>
#include <QCoroTask>
#include <QTest>

using Ostrane::Core::AppSettings;
using Ostrane::Windows::CaptureWindow;

namespace {

QString Await(QCoro::Task<void> task)
{
    return QCoro::waitFor([](QCoro::Task<void> inner) -> QCoro::Task<QString> {
        try {
            co_await std::move(inner);
            co_return QString();
        } catch (const std::exception& error) {
            co_return QString::fromUtf8(error.what());
        }
    }(std::move(task)));
}

// Clicks the middle of a control where the server shows it.
bool Click(CaptureWindow& window, QWidget* control)
{
    const QPoint dip = control->mapTo(&window, QPoint(control->width() / 2, control->height() / 2));
    const QPoint screen = window.WindowDipToScreenPoint(dip);
    return Tamrix::Test::RunXdotool({QStringLiteral("mousemove"), QString::number(screen.x()),
                                     QString::number(screen.y()), QStringLiteral("click"), QStringLiteral("1")});
}

} // namespace

class tst_CaptureToolbarOnScreen : public QObject
{
    Q_OBJECT

private slots:
    void clicksReachButtonsChevronsAndGroupMembers()
    {
        const QString layout = QStringLiteral("brush,[arrow+text+counter],|,cancel,confirm");
        AppSettings::Current()->ToolbarLayout = layout;
        AppSettings::Current()->ShowCaptureHints = false;
        CaptureWindow window;
        const QRect screen = Ostrane::Platform::MonitorHelper::GetVirtualScreenRect();
        window.PreLayoutVirtualScreen(screen, 1);
        QImage frame(screen.size(), QImage::Format_RGB32);
        frame.fill(0xFF808080);
        window.SetFrozenScreenImage(frame);

        QStringList raised;
        Ostrane::Services::CaptureOverlayEvents events;
        events.BrushRequested = [&] { raised.append(QStringLiteral("Brush")); };
        events.TextRequested = [&] { raised.append(QStringLiteral("Text")); };
        window.SetEvents(events);
        QCOMPARE(Await(window.ShowCaptureAsync()), QString());

        const QRect selection(200, 150, 600, 400);
        window.SetSelectionRegion(window.ScreenRectToWindowDip(selection));
        window.UpdateOverlay(window.ScreenRectToWindowDip(selection), selection, true, true);
        const auto& e = window.Chrome().Elements();
        QTRY_VERIFY(e.ActionBar->isVisible());
        const quint64 frames = window.FramesPainted();
        QTRY_VERIFY(window.FramesPainted() > frames || frames > 0);

        QVERIFY(Click(window, e.BtnBrush));
        QTRY_COMPARE(raised, QStringList{QStringLiteral("Brush")});

        auto& toolbar = window.Chrome().Toolbar();
        QWidget* chevron = toolbar.ChevronOf(QStringLiteral("arrow"));
        QVERIFY(chevron);
        QVERIFY(Click(window, chevron));
        QTRY_VERIFY(toolbar.ExpandedGroup().has_value());
        QTRY_VERIFY(e.GroupBar->isVisible() && e.BtnText->isVisible());

        QVERIFY(Click(window, e.BtnText));
        QTRY_COMPARE(raised, (QStringList{QStringLiteral("Brush"), QStringLiteral("Text")}));
        const QString rewritten = QStringLiteral("brush,[text+arrow+counter],|,cancel,confirm");
        QTRY_COMPARE(AppSettings::Current()->ToolbarLayout, rewritten);
        QCOMPARE(AppSettings::Load()->ToolbarLayout, rewritten);
        QVERIFY(!toolbar.ExpandedGroup().has_value());
        QCOMPARE(toolbar.ButtonOf(QStringLiteral("text"))->parentWidget()->property("Tag").toString(),
                 Ostrane::Windows::CaptureToolbar::GroupHostTag);
        window.hide();
    }

    // The bars recolour in place; the dark-forced mode bar and info pill stay
    // as they are.
    void switchRecoloursTheActionBarOnly()
    {
        auto& themes = Ostrane::Themes::ThemeResolver::Instance();
        themes.ApplyThemeMode(QStringLiteral("浅色"));
        AppSettings::Current()->ShowCaptureHints = false;
        CaptureWindow window;
        const QRect screen = Ostrane::Platform::MonitorHelper::GetVirtualScreenRect();
        window.PreLayoutVirtualScreen(screen, 1);
        QImage frame(screen.size(), QImage::Format_RGB32);
        frame.fill(0xFF808080);
        window.SetFrozenScreenImage(frame);
        QCOMPARE(Await(window.ShowCaptureAsync()), QString());
        const auto& e = window.Chrome().Elements();
        const auto onScreen = [&](QWidget* control, QPoint local) {
            const QPoint at = window.WindowDipToScreenPoint(control->mapTo(&window, local));
            return Tamrix::Test::RootPixel(at.x(), at.y());
        };
        // While selecting, the dark mode bar keeps its look through a switch.
        window.InitializeSelectionModes(true);
        QTRY_VERIFY(e.SelectionModeBar->isVisible());
        const QPoint modeBar(e.SelectionModeBar->width() / 2, 2);
        // The dark glass, once the bar has reached the screen.
        QTRY_VERIFY(onScreen(e.SelectionModeBar, modeBar).lightness() < 60);
        const QColor modeBarColour = onScreen(e.SelectionModeBar, modeBar);
        const quint64 frames = window.FramesPainted();
        themes.ApplyThemeMode(QStringLiteral("暗色"));
        // The overlay paints a frame after the switch; the bar in it is unchanged.
        QTRY_VERIFY(window.FramesPainted() > frames);
        QCOMPARE(onScreen(e.SelectionModeBar, modeBar), modeBarColour);
        themes.ApplyThemeMode(QStringLiteral("浅色"));

        const QRect selection(200, 150, 600, 400);
        window.SetSelectionRegion(window.ScreenRectToWindowDip(selection));
        window.UpdateOverlay(window.ScreenRectToWindowDip(selection), selection, true, true);
        QTRY_VERIFY(e.ActionBar->isVisible() && e.InfoPill->isVisible());
        // The bar's plate inside its top padding; the pill inside its left padding.
        const QPoint plate(e.ActionBar->width() / 2, 2);
        const QPoint pill(3, e.InfoPill->height() / 2);
        QTRY_VERIFY(Tamrix::Test::SameColour(onScreen(e.ActionBar, plate), Qt::white, 2));
        const QColor pillColour = onScreen(e.InfoPill, pill);
        for (const bool dark : {true, false}) {
            themes.ApplyThemeMode(dark ? QStringLiteral("暗色") : QStringLiteral("浅色"));
            const QColor expected = QColor::fromRgba(dark ? 0xFF292632 : 0xFFFFFFFF);
            QTRY_VERIFY2(Tamrix::Test::SameColour(onScreen(e.ActionBar, plate), expected, 2),
                         qPrintable(onScreen(e.ActionBar, plate).name(QColor::HexArgb)));
            QCOMPARE(onScreen(e.InfoPill, pill), pillColour);
        }
        window.hide();
    }

    // A hovered tool button of the action bar shows the workspace hover
    // colour on the screen, in both variants.
    void hoveredActionBarButtonShowsTheHoverColour_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QRgb>("expected");
        QTest::newRow("light") << QStringLiteral("浅色") << QRgb(0xFFF0EEF6);
        QTest::newRow("dark") << QStringLiteral("暗色") << QRgb(0xFF343040);
    }

    void hoveredActionBarButtonShowsTheHoverColour()
    {
        QFETCH(QString, mode);
        QFETCH(QRgb, expected);
        auto& themes = Ostrane::Themes::ThemeResolver::Instance();
        themes.ApplyThemeMode(mode);
        AppSettings::Current()->ShowCaptureHints = false;
        CaptureWindow window;
        const QRect screen = Ostrane::Platform::MonitorHelper::GetVirtualScreenRect();
        window.PreLayoutVirtualScreen(screen, 1);
        QImage frame(screen.size(), QImage::Format_RGB32);
        frame.fill(0xFF808080);
        window.SetFrozenScreenImage(frame);
        QCOMPARE(Await(window.ShowCaptureAsync()), QString());
        const QRect selection(200, 150, 600, 400);
        window.SetSelectionRegion(window.ScreenRectToWindowDip(selection));
        window.UpdateOverlay(window.ScreenRectToWindowDip(selection), selection, true, true);
        const auto& e = window.Chrome().Elements();
        QTRY_VERIFY(e.ActionBar->isVisible() && e.BtnCancel->isVisible());
        // The info pill's copy resolves dark values; the other seven follow
        // the application.
        const QColor card = QColor::fromRgba(mode == QStringLiteral("暗色") ? 0xFF292632 : 0xFFFFFFFF);
        const QString panelKey = QStringLiteral("OztPanelBrush");
        auto* pillScope = e.InfoPill->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(pillScope);
        QCOMPARE(themes.BrushColorOr(pillScope, panelKey, Qt::red), QColor::fromRgba(0xFF292632));
        const QList<QWidget*> copies{e.ActionBar,     e.GroupBar,           e.ToolOptionsBar,   e.ToolOptionsArrow,
                                     e.GroupBarArrow, e.BrushLineStyleMenu, e.BrushAdvancedMenu};
        for (QWidget* copy : copies)
            QCOMPARE(themes.BrushColorOr(copy, panelKey, Qt::red), card);
        // Left of the icon, inside the rounded shape.
        const QPoint probe(7, e.BtnCancel->height() / 2);
        const QPoint at = window.WindowDipToScreenPoint(e.BtnCancel->mapTo(&window, probe));
        const QColor panel = QColor::fromRgba(mode == QStringLiteral("暗色") ? 0xFF292632 : 0xFFFFFFFF);
        QTRY_VERIFY(Tamrix::Test::SameColour(Tamrix::Test::RootPixel(at.x(), at.y()), panel, 2));
        QVERIFY(Tamrix::Test::RunXdotool(
            {QStringLiteral("mousemove"), QString::number(at.x() + 10), QString::number(at.y())}));
        QTRY_VERIFY2(Tamrix::Test::SameColour(Tamrix::Test::RootPixel(at.x(), at.y()), QColor::fromRgba(expected), 2),
                     qPrintable(Tamrix::Test::RootPixel(at.x(), at.y()).name(QColor::HexArgb) + u" over "_qs +
                                panel.name(QColor::HexArgb)));
        QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("mousemove"), QStringLiteral("1"), QStringLiteral("1")}));
        QTRY_VERIFY(Tamrix::Test::SameColour(Tamrix::Test::RootPixel(at.x(), at.y()), panel, 2));
        window.hide();
        themes.ApplyThemeMode(QStringLiteral("浅色"));
    }

    // A click on the shadow check box's label fills its box: the checked
    // accent under the pointer is the lighter one, away from it the accent.
    void shadowCheckClickShowsTheCheckedFill()
    {
        AppSettings::Current()->ShowCaptureHints = false;
        CaptureWindow window;
        const QRect screen = Ostrane::Platform::MonitorHelper::GetVirtualScreenRect();
        window.PreLayoutVirtualScreen(screen, 1);
        QImage frame(screen.size(), QImage::Format_RGB32);
        frame.fill(0xFF808080);
        window.SetFrozenScreenImage(frame);
        QCOMPARE(Await(window.ShowCaptureAsync()), QString());
        const QRect selection(200, 150, 600, 400);
        window.SetSelectionRegion(window.ScreenRectToWindowDip(selection));
        window.UpdateOverlay(window.ScreenRectToWindowDip(selection), selection, true, true);
        const auto& e = window.Chrome().Elements();
        QTRY_VERIFY(e.InfoPill->isVisible() && e.ChkCaptureShadow->isVisible());
        auto* check = e.ChkCaptureShadow;
        QVERIFY(!check->isChecked());
        const QRectF box = check->BoxRect();
        const QPoint inside(int(box.left()) + 3, int(box.top()) + 3);
        const auto onScreen = [&](QPoint local) {
            const QPoint at = window.WindowDipToScreenPoint(check->mapTo(&window, local));
            return Tamrix::Test::RootPixel(at.x(), at.y());
        };
        const QPoint label(check->width() - 4, check->height() / 2);
        const QPoint at = window.WindowDipToScreenPoint(check->mapTo(&window, label));
        QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                          QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_VERIFY(check->isChecked());
        QTRY_VERIFY2(Tamrix::Test::SameColour(onScreen(inside), QColor::fromRgba(0xFF8E93FF), 2),
                     qPrintable(onScreen(inside).name(QColor::HexArgb)));
        QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("mousemove"), QStringLiteral("1"), QStringLiteral("1")}));
        QTRY_VERIFY2(Tamrix::Test::SameColour(onScreen(inside), QColor::fromRgba(0xFF797EFE), 2),
                     qPrintable(onScreen(inside).name(QColor::HexArgb)));
        QCOMPARE(check->focusPolicy(), Qt::NoFocus);
        QVERIFY(!check->hasFocus());
        window.hide();
    }
};

QTEST_MAIN(tst_CaptureToolbarOnScreen)
#include "tst_CaptureToolbarOnScreen.moc"
