// The colour picker on a real desktop: Xvfb with openbox and xcompmgr,
// driven by real pointer clicks and keys.

#include "platform/native/NativeMethods.h"
#include "platform/windows/WindowHelper.h"
#include "windows/capture/CaptureWindow.h"
#include "windows/colorpicker/ColorPickerColorModel.h"
#include "windows/colorpicker/ColorPickerWindow.h"

#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "support/RootPixels.h"
#include "support/TestSupport.h"
#include "themes/ThemeResolver.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

using Ostrane::Platform::NativeHandle;
using Ostrane::Platform::NativeMethods;
using Ostrane::Platform::WindowHelper;
using Ostrane::Windows::CaptureWindow;
using Ostrane::Windows::ColorPickerColorModel;
using Ostrane::Windows::ColorPickerWindow;

namespace {

struct Outcome
{
    bool Done = false;
    std::optional<QColor> Color;
};

QCoro::Task<void> Pick(QWidget* owner, QColor initial, QWidget* anchor, std::shared_ptr<Outcome> outcome)
{
    outcome->Color = co_await ColorPickerWindow::PickAsync(owner, initial, anchor);
    outcome->Done = true;
}

ColorPickerWindow* OpenPicker()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* picker = qobject_cast<ColorPickerWindow*>(widget); picker && picker->isVisible())
            return picker;
    }
    return nullptr;
}

NativeHandle Handle(const QWidget* widget)
{
    return static_cast<NativeHandle>(widget->winId());
}

// A loaded machine's window manager can take seconds to frame and place a
// window.
constexpr int WindowManagerWaitMs = 20'000;

// Where the window manager really put the window agrees with Qt, both with
// the widget and with its native window, which maps the pointer.
bool Placed(QWidget* window)
{
    QRect rect;
    return NativeMethods::GetWindowRect(Handle(window), rect) && rect.topLeft() == window->geometry().topLeft() &&
           rect.topLeft() == window->windowHandle()->position();
}

// Clicks the widget at local once the pointer is over it as the toolkit
// saw it: a busy server may still route the pointer to the window that was
// there before.
// A point of the widget on the screen, from where the server has its
// window: after the window manager takes a dialog into its frame, the
// toolkit's own idea of the window's place can stay at 0,0 for a while, and
// mapToGlobal with it.
QPoint OnScreen(const QWidget* widget, const QPoint& local)
{
    QRect window;
    NativeMethods::GetWindowRect(Handle(widget->window()), window);
    return window.topLeft() + widget->mapTo(widget->window(), local);
}

bool HoverOver(QWidget* widget, const QPoint& local)
{
    const QPoint global = OnScreen(widget, local);
    // Through a point beside it: a pointer already resting there would move
    // nowhere, and the toolkit would hear of no entry.
    if (!Tamrix::Test::RunXdotool({u"mousemove"_qs, u"--sync"_qs, QString::number(global.x() + 3),
                                   QString::number(global.y() + 3), u"mousemove"_qs, u"--sync"_qs,
                                   QString::number(global.x()), QString::number(global.y())}))
        return false;
    return QTest::qWaitFor([widget] { return widget->underMouse(); }, 10'000);
}

bool ClickOnceOver(QWidget* widget, const QPoint& local)
{
    return HoverOver(widget, local) && Tamrix::Test::RunXdotool({u"click"_qs, u"1"_qs});
}

QColor ScreenPixel(const QPoint& global)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage().pixelColor(0, 0);
}

// A capture overlay over the whole screen until its cancel request.
QCoro::Task<void> Capture(CaptureWindow& overlay, std::shared_ptr<bool> cancelled)
{
    Ostrane::Services::CaptureOverlayEvents events;
    events.CancelRequested = [cancelled] { *cancelled = true; };
    overlay.SetEvents(std::move(events));
    overlay.PreLayoutVirtualScreen(QGuiApplication::primaryScreen()->geometry(), 1);
    QImage screen(QGuiApplication::primaryScreen()->geometry().size(), QImage::Format_RGB32);
    screen.fill(Qt::darkGreen);
    overlay.SetFrozenScreenImage(screen);
    co_await overlay.ShowCaptureAsync();
}

QString Xprop(NativeHandle window, const QString& property)
{
    QProcess xprop;
    xprop.start(u"xprop"_qs, {u"-id"_qs, QString::number(window), property});
    return xprop.waitForFinished(10000) ? QString::fromUtf8(xprop.readAllStandardOutput()) : QString();
}

void Xrandr(const QStringList& arguments)
{
    QProcess xrandr;
    xrandr.start(u"xrandr"_qs, arguments);
    QVERIFY(xrandr.waitForFinished(10000));
    QVERIFY2(xrandr.exitCode() == 0, xrandr.readAllStandardError().constData());
}

// A topmost tool window that keeps itself above, with a button to anchor on.
class Owner final : public QWidget
{
public:
    Owner()
    {
        setWindowTitle(u"owner"_qs);
        auto* layout = new QVBoxLayout(this);
        Button = new QPushButton(u"colour"_qs);
        Button->setFixedSize(60, 28);
        layout->addWidget(Button);
        resize(200, 80);
        move(100, 40);
    }

    QPushButton* Button = nullptr;
};

} // namespace

class tst_ColorPickerWindowDesktop : public QObject
{
    Q_OBJECT

private slots:
    void topmostOwnerGivesWay_data();
    void topmostOwnerGivesWay();
    void aboveTheCaptureOverlay();
    void centredOnTheMonitorUnderTheCursor();
    void switchRecoloursThePicker();
    void hoveredPrimaryButtonShowsTheAccentHover();
};

void tst_ColorPickerWindowDesktop::topmostOwnerGivesWay_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("click the square, type a hex value, Enter") << u"type"_qs;
    QTest::newRow("Escape") << u"escape"_qs;
    QTest::newRow("owner hidden meanwhile") << u"hide"_qs;
}

void tst_ColorPickerWindowDesktop::topmostOwnerGivesWay()
{
    QFETCH(QString, action);
    Owner owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    const NativeHandle ownerId = Handle(&owner);
    WindowHelper::EnforceTopmost(ownerId);
    QTRY_VERIFY(WindowHelper::IsTopmost(ownerId));
    QVERIFY(WindowHelper::IsEnforceTopmostActive(ownerId));

    const auto outcome = std::make_shared<Outcome>();
    const QColor initial = QColor::fromRgba(0xFF3366CC);
    (void)Pick(&owner, initial, owner.Button, outcome);
    ColorPickerWindow* picker = nullptr;
    QTRY_VERIFY((picker = OpenPicker()) != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    QTRY_VERIFY_WITH_TIMEOUT(Placed(picker), WindowManagerWaitMs);
    QTRY_VERIFY(picker->isActiveWindow());

    // The dialog opened under the anchor, above the owner that gave way.
    const QPoint anchorBottom = owner.Button->mapToGlobal(QPoint(0, owner.Button->height()));
    QCOMPARE(picker->y(), anchorBottom.y() + 4);
    // Centred on the button it would start left of the screen: held 8 px in.
    QVERIFY(owner.Button->mapToGlobal(QPoint(0, 0)).x() + (60 - 288) / 2 < 8);
    QCOMPARE(picker->x(), 8);
    QTRY_VERIFY(WindowHelper::IsTopmost(Handle(picker)));
    QTRY_VERIFY(!WindowHelper::IsTopmost(ownerId));
    QVERIFY(!WindowHelper::IsEnforceTopmostActive(ownerId));
    QVERIFY(Xprop(Handle(picker), u"_NET_WM_STATE"_qs).contains(u"_NET_WM_STATE_SKIP_TASKBAR"_qs));

    if (action == u"type"_qs) {
        QWidget* square = picker->findChild<QWidget*>(u"SvPanel"_qs);
        const QPoint local(square->width() * 3 / 4, square->height() / 4);
        const ColorPickerColorModel::Hsv hsv =
            ColorPickerColorModel::RgbToHsv(initial.red(), initial.green(), initial.blue());
        const QColor expected =
            ColorPickerColorModel::HsvToRgb(hsv.Hue, ColorPickerColorModel::Fraction(local.x(), square->width()),
                                            1 - ColorPickerColorModel::Fraction(local.y(), square->height()), 1);
        // The dialog is placed, active and on top by now: one click picks.
        QVERIFY(ClickOnceOver(square, local));
        QTRY_COMPARE_WITH_TIMEOUT(picker->CurrentColor(), expected, 10'000);
        QWidget* preview = picker->findChild<QWidget*>(u"PreviewBorder"_qs);
        const QPoint probe = OnScreen(preview, preview->rect().center());
        QTRY_COMPARE(ScreenPixel(probe), expected);

        QLineEdit* hex = picker->findChild<QLineEdit*>(u"HexBox"_qs);
        QVERIFY(ClickOnceOver(hex, hex->rect().center()));
        QTRY_VERIFY(hex->hasFocus());
        QVERIFY(Tamrix::Test::RunXdotool({u"key"_qs, u"--clearmodifiers"_qs, u"ctrl+a"_qs, u"BackSpace"_qs}));
        QTRY_VERIFY(hex->text().isEmpty());
        QVERIFY(Tamrix::Test::RunXdotool({u"type"_qs, u"--delay"_qs, u"20"_qs, u"#3388FF"_qs}));
        QTRY_COMPARE(hex->text(), u"#3388FF"_qs);
        QVERIFY(Tamrix::Test::RunXdotool({u"key"_qs, u"Return"_qs}));
        QTRY_VERIFY(outcome->Done);
        QVERIFY(outcome->Color);
        QCOMPARE(outcome->Color->rgba(), QRgb(0xFF3388FF));
    } else {
        if (action == u"hide"_qs)
            owner.hide();
        QVERIFY(Tamrix::Test::RunXdotool({u"key"_qs, u"Escape"_qs}));
        QTRY_VERIFY(outcome->Done);
        QVERIFY(!outcome->Color);
    }

    if (action == u"hide"_qs) {
        // Nothing is given back to a window that went away.
        QVERIFY(!WindowHelper::IsEnforceTopmostActive(ownerId));
        QVERIFY(!WindowHelper::IsTopmost(ownerId));
    } else {
        QTRY_VERIFY(WindowHelper::IsTopmost(ownerId));
        QVERIFY(WindowHelper::IsEnforceTopmostActive(ownerId));
    }
    WindowHelper::StopEnforceTopmost(ownerId);
}

void tst_ColorPickerWindowDesktop::aboveTheCaptureOverlay()
{
    CaptureWindow overlay;
    const auto cancelled = std::make_shared<bool>(false);
    (void)Capture(overlay, cancelled);
    QTRY_VERIFY(overlay.HasKeyboard());

    const auto outcome = std::make_shared<Outcome>();
    (void)Pick(&overlay, QColor(Qt::red), nullptr, outcome);
    ColorPickerWindow* picker = nullptr;
    QTRY_VERIFY((picker = OpenPicker()) != nullptr);
    QTRY_VERIFY(!overlay.HasKeyboard() && overlay.IsStayOnTopLowered());
    QTRY_COMPARE(QGuiApplication::focusWindow(), picker->windowHandle());
    QLineEdit* hex = picker->findChild<QLineEdit*>(u"HexBox"_qs);
    QTRY_VERIFY(hex->hasFocus());
    QVERIFY(Tamrix::Test::RunXdotool({u"key"_qs, u"ctrl+a"_qs, u"BackSpace"_qs}));
    QVERIFY(Tamrix::Test::RunXdotool({u"type"_qs, u"--delay"_qs, u"20"_qs, u"#00FF00"_qs}));
    QTRY_COMPARE(hex->text(), u"#00FF00"_qs);
    QVERIFY(Tamrix::Test::RunXdotool({u"key"_qs, u"Return"_qs}));
    QTRY_VERIFY(outcome->Done);
    QCOMPARE(outcome->Color.value_or(QColor()).rgba(), QRgb(0xFF00FF00));

    // The overlay hears the keys again.
    QTRY_VERIFY(overlay.HasKeyboard());
    QVERIFY(Tamrix::Test::RunXdotool({u"key"_qs, u"Escape"_qs}));
    QTRY_VERIFY(*cancelled);
    overlay.close();
}

void tst_ColorPickerWindowDesktop::centredOnTheMonitorUnderTheCursor()
{
    Xrandr({u"--setmonitor"_qs, u"Left"_qs, u"640/169x800/212+0+0"_qs, u"screen"_qs});
    Xrandr({u"--setmonitor"_qs, u"Right"_qs, u"640/169x800/212+640+0"_qs, u"none"_qs});
    QVERIFY(Tamrix::Test::RunXdotool({u"mousemove"_qs, u"--sync"_qs, u"900"_qs, u"300"_qs}));

    const auto outcome = std::make_shared<Outcome>();
    (void)Pick(nullptr, QColor(Qt::red), nullptr, outcome);
    ColorPickerWindow* picker = nullptr;
    QTRY_VERIFY((picker = OpenPicker()) != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    // The right half's centre: 640 + (640 - 288) / 2 and (800 - 428) / 2.
    QRect rect;
    QTRY_VERIFY(NativeMethods::GetWindowRect(Handle(picker), rect) && rect.topLeft() == QPoint(816, 186));
    picker->reject();
    QTRY_VERIFY(outcome->Done);
    QVERIFY(!outcome->Color);
}

void tst_ColorPickerWindowDesktop::switchRecoloursThePicker()
{
    auto& themes = Ostrane::Themes::ThemeResolver::Instance();
    themes.ApplyThemeMode(u"浅色"_qs);
    const auto outcome = std::make_shared<Outcome>();
    (void)Pick(nullptr, QColor(Qt::red), nullptr, outcome);
    ColorPickerWindow* picker = nullptr;
    QTRY_VERIFY((picker = OpenPicker()) != nullptr);
    QPointer<ColorPickerWindow> guard(picker);
    QLineEdit* hex = picker->findChild<QLineEdit*>(u"HexBox"_qs);
    QVERIFY(hex);
    QTRY_VERIFY_WITH_TIMEOUT(Placed(picker), WindowManagerWaitMs);
    hex->setText(u"#12AB34"_qs);
    hex->setSelection(1, 2);
    const QString text = hex->text();
    QCOMPARE(hex->selectedText().size(), 2);
    const QPoint field(hex->width() - 2, 1);
    for (const bool dark : {true, false}) {
        themes.ApplyThemeMode(dark ? u"暗色"_qs : u"浅色"_qs);
        // The field takes the workspace field colour of its frame.
        TAMRIX_WAIT_ROOT_COLOUR(static_cast<QWidget*>(hex), field, QColor::fromRgba(dark ? 0xFF211E2A : 0xFFF9F8FC));
        // Edited text keeps its content and selection.
        QCOMPARE(hex->text(), text);
        QCOMPARE(hex->selectionStart(), 1);
        QCOMPARE(hex->selectionLength(), 2);
        QCOMPARE(OpenPicker(), picker);
    }
    picker->close();
    QTRY_VERIFY(outcome->Done);
}

void tst_ColorPickerWindowDesktop::hoveredPrimaryButtonShowsTheAccentHover()
{
    Ostrane::Themes::ThemeResolver::Instance().ApplyThemeMode(u"浅色"_qs);
    const auto outcome = std::make_shared<Outcome>();
    (void)Pick(nullptr, QColor(Qt::red), nullptr, outcome);
    ColorPickerWindow* picker = nullptr;
    QTRY_VERIFY((picker = OpenPicker()) != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(Placed(picker), WindowManagerWaitMs);
    Ostrane::Controls::StyledButton* ok = nullptr;
    for (auto* button : picker->findChildren<Ostrane::Controls::StyledButton*>()) {
        if (Ostrane::Controls::StyleClasses::Has(button, u"primary"_qs))
            ok = button;
    }
    QVERIFY(ok);
    // The workspace button template keeps the control radius.
    QCOMPARE(ok->CornerRadius(), Ostrane::Controls::CornerRadius(12));
    // Clear of the text and the rounded corners, where the server has the
    // window.
    const QPoint fill(ok->width() / 4, 5);
    QColor seen;
    const auto shows = [&](QRgb expected) {
        return QTest::qWaitFor(
            [&] {
                seen = ScreenPixel(OnScreen(ok, fill));
                return Tamrix::Test::SameColour(seen, QColor::fromRgba(expected), 2);
            },
            15000);
    };
    QVERIFY2(shows(0xFF797EFE), qPrintable(seen.name(QColor::HexArgb)));
    QVERIFY(HoverOver(ok, QPoint(ok->width() / 2, ok->height() / 2)));
    QVERIFY2(shows(0xFF8E93FF), qPrintable(seen.name(QColor::HexArgb)));
    picker->close();
    QTRY_VERIFY(outcome->Done);
}

QTEST_MAIN(tst_ColorPickerWindowDesktop)
#include "tst_ColorPickerWindowDesktop.moc"
