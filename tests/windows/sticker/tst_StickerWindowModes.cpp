#include "StickerDesktop.h"
#include "StickerTestWindows.h"
#include "support/TestSupport.h"

#include "controls/StickerShadowLayer.h"
#include "core/toolbar/BuiltinShortcutsStore.h"
#include "platform/clipboard/ClipboardService.h"
#include "windows/sticker/StickerFocusManager.h"
#include "windows/sticker/StickerStyling.h"
#include "windows/sticker/StickerTextBlock.h"
#include "windows/sticker/StickerWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using Ostrane::Core::ClipboardService;
using Ostrane::Windows::StickerFocusManager;
using Ostrane::Windows::StickerStyling;
using Ostrane::Windows::StickerWindow;
using Tamrix::Test::RunXdotool;

using StickerDesktop::MouseTo;
using StickerDesktop::OpenSticker;
using StickerDesktop::Picture;
using StickerDesktop::RootPixel;
using StickerDesktop::Settle;

namespace {

// The compositor may take seconds to show a change on a loaded machine.
constexpr int ScreenWaitMs = 20000;

// Which state colour tints a white background at this pixel: the one whose
// direction away from white the pixel takes.
QString TintOf(const QColor& seen)
{
    const double t[3] = {255.0 - seen.red(), 255.0 - seen.green(), 255.0 - seen.blue()};
    const double length = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    if (length < 6)
        return u"none"_qs;
    QString best;
    double bestCos = -2;
    const std::pair<QString, QColor> colours[] = {{u"focused"_qs, StickerStyling::FocusedColor()},
                                                  {u"idle"_qs, StickerStyling::IdleColor()},
                                                  {u"locked"_qs, StickerStyling::LockedColor()},
                                                  {u"clickThrough"_qs, StickerStyling::ClickThroughColor()}};
    for (const auto& [name, c] : colours) {
        const double d[3] = {255.0 - c.red(), 255.0 - c.green(), 255.0 - c.blue()};
        const double dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const double cosine = (t[0] * d[0] + t[1] * d[1] + t[2] * d[2]) / (length * dl);
        if (cosine > bestCos) {
            bestCos = cosine;
            best = name;
        }
    }
    return best;
}

// Each pixel names its own place.
QImage Gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / (width - 1), y * 255 / (height - 1), (x + y) % 256));
    return image;
}

} // namespace

class tst_StickerWindowModes : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void haloShowsTheStateColour();
    void keys_data();
    void keys();
    void thumbnailKeepsThePictureInPlace();
    void smallPictureAndQuickToggles();
    void textStickerCopiesItsSelectionElseThePicture();
};

void tst_StickerWindowModes::cleanup()
{
    StickerDesktop::CloseAllWindows();
    QTRY_VERIFY(!StickerWindow::IsMouseHookInstalled());
}

void tst_StickerWindowModes::haloShowsTheStateColour()
{
    QWidget white;
    white.setWindowTitle(u"white"_qs);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::white);
    white.setPalette(palette);
    white.setAutoFillBackground(true);
    white.setGeometry(200, 200, 500, 400);
    white.show();
    QVERIFY(QTest::qWaitForWindowExposed(&white));
    QPointer<StickerWindow> sticker = OpenSticker(Picture(200, 120), QPoint(300, 300));
    QVERIFY(sticker);
    // 4 px left of the content, halfway down, and 4 px below it.
    const auto tints = [] { return QStringList{TintOf(RootPixel(296, 360)), TintOf(RootPixel(400, 424))}; };
    const auto all = [](const QString& name) { return QStringList{name, name}; };

    QTRY_COMPARE(tints(), all(u"focused"_qs));
    StickerFocusManager::ClearFocus(sticker);
    QTRY_COMPARE(tints(), all(u"idle"_qs));
    sticker->ToggleLock();
    QTRY_COMPARE(tints(), all(u"locked"_qs));
    sticker->ToggleLock();
    sticker->ToggleMousePenetration();
    QTRY_COMPARE(tints(), all(u"clickThrough"_qs));
    // Nothing inside the card but the picture.
    QCOMPARE(RootPixel(305, 305), StickerDesktop::Ink);
}

void tst_StickerWindowModes::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("outcome");

    const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    QTest::newRow("Ctrl+C copies") << int(Qt::Key_C) << ctrl << u"copy"_qs;
    QTest::newRow("Ctrl+Shift+C copies like Ctrl+C") << int(Qt::Key_C) << (ctrl | shift) << u"copy"_qs;
    QTest::newRow("Ctrl+Alt+C copies too") << int(Qt::Key_C) << (ctrl | int(Qt::AltModifier)) << u"copy"_qs;
    QTest::newRow("Escape closes") << int(Qt::Key_Escape) << 0 << u"close"_qs;
    QTest::newRow("Shift+Escape closes like Escape") << int(Qt::Key_Escape) << shift << u"close"_qs;
    QTest::newRow("Shift+R folds into a thumbnail") << int(Qt::Key_R) << shift << u"thumbnail"_qs;
    QTest::newRow("Ctrl+Shift+R does nothing") << int(Qt::Key_R) << (ctrl | shift) << u"none"_qs;
    QTest::newRow("Ctrl+L locks") << int(Qt::Key_L) << ctrl << u"lock"_qs;
    QTest::newRow("Ctrl+Shift+L locks too") << int(Qt::Key_L) << (ctrl | shift) << u"lock"_qs;
    QTest::newRow("Ctrl+P turns click-through on") << int(Qt::Key_P) << ctrl << u"clickThrough"_qs;
    QTest::newRow("Shift+Y turns the shadow off") << int(Qt::Key_Y) << shift << u"shadow"_qs;
    QTest::newRow("plain C does nothing") << int(Qt::Key_C) << 0 << u"none"_qs;
    QTest::newRow("keypad plus does nothing outside annotation")
        << int(Qt::Key_Plus) << int(Qt::KeypadModifier) << u"none"_qs;
}

void tst_StickerWindowModes::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, outcome);
    ClipboardService::SetText(u"before"_qs);
    QPointer<StickerWindow> sticker = OpenSticker(Picture(200, 120), QPoint(300, 300));
    QVERIFY(sticker);
    QSignalSpy closed(sticker.data(), &StickerWindow::Closed);
    QTest::keyClick(sticker.data(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    if (outcome == u"close"_qs) {
        QVERIFY(closed.count() == 1 || closed.wait(5000));
        return;
    }
    QCOMPARE(closed.count(), 0);
    if (outcome == u"copy"_qs) {
        QTRY_COMPARE(ClipboardService::TryGetImage().size(), QSize(200, 120));
    } else {
        QCOMPARE(ClipboardService::TryGetText(), std::optional<QString>(u"before"_qs));
    }
    if (outcome == u"thumbnail"_qs)
        QTRY_VERIFY(sticker->IsThumbnailMode() && !sticker->IsThumbnailApplyPending());
    else
        QVERIFY(!sticker->IsThumbnailMode());
    QCOMPARE(sticker->IsLocked(), outcome == u"lock"_qs);
    QCOMPARE(sticker->IsClickThrough(), outcome == u"clickThrough"_qs);
    QCOMPARE(sticker->ShadowLayer()->IsShadowEnabled(), outcome != u"shadow"_qs && outcome != u"thumbnail"_qs);
}

void tst_StickerWindowModes::thumbnailKeepsThePictureInPlace()
{
    const QImage picture = Gradient(600, 400);
    QPointer<StickerWindow> sticker = OpenSticker(picture, QPoint(100, 100));
    QVERIFY(sticker);
    QCOMPARE(sticker->WindowRectPx(), QRect(84, 84, 632, 432));
    QTRY_COMPARE_WITH_TIMEOUT(RootPixel(650, 450), picture.pixelColor(550, 350), ScreenWaitMs);
    QTRY_VERIFY(StickerDesktop::IsActive(sticker->winId()));

    // The pointer on the content's bottom-right corner.
    QVERIFY(MouseTo(700, 500));
    Settle();
    QVERIFY(RunXdotool({u"key"_qs, u"shift+r"_qs}));
    QTRY_VERIFY(sticker->IsThumbnailMode() && !sticker->IsThumbnailApplyPending());
    QCOMPARE(sticker->ThumbnailViewportOffset(), QPointF(-450, -250));
    QCOMPARE(sticker->WindowRectPx(), QRect(534, 334, 182, 182));
    // The toolkit hears of the server's new size once the window manager's
    // configure notice comes, late on a loaded machine.
    QTRY_COMPARE_WITH_TIMEOUT(QRectF(sticker->geometry()).size(), QSizeF(182, 182), ScreenWaitMs);
    // The same picture pixels at the same screen places inside the 6 px
    // thumbnail frame, none outside.
    QTRY_COMPARE_WITH_TIMEOUT(RootPixel(552, 352), StickerStyling::ThumbnailIdleColor(), ScreenWaitMs);
    for (const QPoint& screen : {QPoint(557, 357), QPoint(650, 450), QPoint(693, 493)})
        QTRY_COMPARE_WITH_TIMEOUT(RootPixel(screen.x(), screen.y()), picture.pixelColor(screen - QPoint(100, 100)),
                                  ScreenWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(RootPixel(300, 300) != picture.pixelColor(200, 200), ScreenWaitMs);
    // Not in the window's transparent margin either.
    QVERIFY(RootPixel(540, 340) != picture.pixelColor(440, 240));

    // The top-left corner dragged out by (40, 30) follows the pointer: a
    // larger frame over the same picture, which does not move.
    QVERIFY(MouseTo(555, 355));
    Settle();
    QVERIFY(RunXdotool({u"mousedown"_qs, u"1"_qs}));
    QTRY_VERIFY(sticker->IsThumbCornerDragActive());
    QVERIFY(MouseTo(535, 340));
    QVERIFY(MouseTo(515, 325));
    QTRY_COMPARE_WITH_TIMEOUT(RootPixel(530, 340), picture.pixelColor(430, 240), ScreenWaitMs);
    QVERIFY(RunXdotool({u"mouseup"_qs, u"1"_qs}));
    QTRY_VERIFY(!sticker->IsThumbCornerDragActive());
    QVERIFY(sticker->IsThumbnailSizeGiven());
    QCOMPARE(sticker->WindowRectPx(), QRect(494, 304, 222, 212));
    QCOMPARE(sticker->ThumbnailViewportOffset(), QPointF(-410, -220));
    // Until the server has applied the new frame, a pixel can show the
    // picture once and the backdrop the next time it is read.
    QTRY_COMPARE_WITH_TIMEOUT(sticker->geometry(), QRect(494, 304, 222, 212), ScreenWaitMs);
    for (const QPoint& screen : {QPoint(530, 340), QPoint(650, 450)})
        QTRY_COMPARE_WITH_TIMEOUT(RootPixel(screen.x(), screen.y()), picture.pixelColor(screen - QPoint(100, 100)),
                                  ScreenWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(RootPixel(505, 310) != picture.pixelColor(405, 210), ScreenWaitMs);

    QVERIFY(RunXdotool({u"key"_qs, u"shift+r"_qs}));
    QTRY_VERIFY(!sticker->IsThumbnailMode() && !sticker->IsThumbnailApplyPending());
    QCOMPARE(sticker->ThumbnailViewportOffset(), QPointF(0, 0));
    QCOMPARE(sticker->WindowRectPx(), QRect(84, 84, 632, 432));
    QTRY_COMPARE_WITH_TIMEOUT(RootPixel(300, 300), picture.pixelColor(200, 200), ScreenWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(RootPixel(650, 450), picture.pixelColor(550, 350), ScreenWaitMs);
}

void tst_StickerWindowModes::smallPictureAndQuickToggles()
{
    // A picture that fits a thumbnail is shown whole, in place.
    QPointer<StickerWindow> small = OpenSticker(Picture(120, 100), QPoint(200, 200));
    QVERIFY(small);
    const QRect before = small->WindowRectPx();
    small->ToggleThumbnailMode();
    QTRY_VERIFY(small->IsThumbnailMode() && !small->IsThumbnailApplyPending());
    QCOMPARE(small->WindowRectPx(), before);
    QCOMPARE(small->ThumbnailViewportOffset(), QPointF(0, 0));
    small->close();

    // Two toggles before the first frame: only the newest apply runs.
    QPointer<StickerWindow> large = OpenSticker(Picture(600, 400), QPoint(100, 100));
    QVERIFY(large);
    QVERIFY(MouseTo(700, 500));
    Settle();
    large->ToggleThumbnailMode();
    large->ToggleThumbnailMode();
    QVERIFY(large->IsThumbnailApplyPending());
    QTRY_VERIFY(!large->IsThumbnailApplyPending());
    QVERIFY(!large->IsThumbnailMode());
    QCOMPARE(large->ThumbnailViewportOffset(), QPointF(0, 0));
    QCOMPARE(large->WindowRectPx(), QRect(84, 84, 632, 432));
}

void tst_StickerWindowModes::textStickerCopiesItsSelectionElseThePicture()
{
    Ostrane::Core::TextLayoutInfo layout;
    const auto line = [](const QString& text) {
        return Ostrane::Core::HtmlLine{{Ostrane::Core::HtmlRun{text, std::nullopt, false, false,
                                                               Ostrane::Core::HtmlColor::FromArgb(qRgb(0, 0, 0))}}};
    };
    layout.Lines = {line(u"copied words"_qs)};
    layout.WrapWidth = 600;
    auto* sticker = new StickerWindow(Picture(200, 60), u"copied words"_qs, layout, QImage(), {}, 0);
    QPointer<StickerWindow> guard(sticker);
    QSignalSpy opened(sticker, &StickerWindow::Opened);
    sticker->SetStickerScreenPosition(QPoint(200, 200));
    sticker->show();
    QVERIFY(opened.wait(5000));

    sticker->TextBlock()->SelectAll();
    const QString selected = sticker->TextBlock()->SelectedText();
    QVERIFY(!selected.isEmpty());
    QTest::keyClick(sticker, Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(ClipboardService::TryGetText(), std::optional<QString>(selected));

    // Without a selection the picture goes, and the fallback is logged.
    sticker->TextBlock()->ClearSelection();
    const Tamrix::Test::LogWatch log;
    QTest::keyClick(sticker, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(log.Contains(u"INFO"_qs, u"[贴图诊断] Ctrl+C 无文本选区回退复制图像：focused="_qs));
    QTRY_VERIFY(!ClipboardService::TryGetImage().isNull());
}

QTEST_MAIN(tst_StickerWindowModes)
#include "tst_StickerWindowModes.moc"
