#include "StickerDesktop.h"
#include "StickerTestWindows.h"

#include "core/settings/AppSettings.h"
#include "platform/native/NativeMethods.h"
#include "themes/ThemeResolver.h"
#include "windows/sticker/StickerColorPickController.h"
#include "windows/sticker/StickerColorPickerWindow.h"
#include "windows/sticker/StickerFocusManager.h"
#include "windows/sticker/StickerRegistry.h"
#include "windows/sticker/StickerWindow.h"

#include <QDeadlineTimer>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using Ostrane::Platform::NativeMethods;
using Ostrane::Windows::StickerColorPickController;
using Ostrane::Windows::StickerColorPickerWindow;
using Ostrane::Windows::StickerFocusManager;
using Ostrane::Windows::StickerWindow;
using StickerDesktop::MouseTo;
using Tamrix::Test::RunXdotool;

namespace {

const QPoint ContentAt(120, 100);

// Left: half-transparent pure red; right: opaque grey 200.
QImage Picture()
{
    QImage image(80, 60, QImage::Format_ARGB32);
    image.fill(qRgba(200, 200, 200, 255));
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, qRgba(255, 0, 0, 128));
    }
    image.setPixel(0, 0, qRgba(0, 0, 255, 0));
    return image;
}

// Read by another client while this one serves its own clipboard.
QString ClipboardText()
{
    QProcess xclip;
    xclip.start(u"xclip"_qs, {u"-selection"_qs, u"clipboard"_qs, u"-o"_qs});
    QDeadlineTimer deadline(10000);
    while (xclip.state() != QProcess::NotRunning && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

} // namespace

class tst_StickerColorPickController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void shiftShowsTheColourAndCopiesIt();
    void sampleAtThePictureCorner();
    void colourText_data();
    void colourText();
    void placement_data();
    void placement();

private:
    QPointer<StickerWindow> Open();
};

void tst_StickerColorPickController::initTestCase()
{
    const std::shared_ptr<Ostrane::Core::AppSettings> settings = Ostrane::Core::AppSettings::Load();
    settings->StickerColorPickerEnabled = true;
    QVERIFY(settings->Save());
}

void tst_StickerColorPickController::cleanup()
{
    RunXdotool({u"keyup"_qs, u"shift"_qs});
    StickerColorPickController::SetPickerHexFormat(true);
    for (StickerWindow* sticker : Ostrane::Windows::StickerRegistry::All())
        delete sticker;
}

QPointer<StickerWindow> tst_StickerColorPickController::Open()
{
    return StickerDesktop::OpenSticker(Picture(), ContentAt);
}

void tst_StickerColorPickController::shiftShowsTheColourAndCopiesIt()
{
    const QPointer<StickerWindow> sticker = Open();
    QVERIFY(sticker);
    QTRY_VERIFY(StickerDesktop::IsActive(sticker->winId()));
    const QString before = StickerDesktop::RootProperty(u"_NET_ACTIVE_WINDOW"_qs);
    QVERIFY(MouseTo(ContentAt.x() + 10, ContentAt.y() + 12));
    auto& pick = sticker->ColorPick();
    QVERIFY(!pick.IsPickerVisible());

    QVERIFY(RunXdotool({u"keydown"_qs, u"shift"_qs}));
    QTRY_VERIFY(pick.IsPickerVisible());
    StickerColorPickerWindow* picker = pick.Picker();
    QTRY_COMPARE(picker->ColorText(), u"#FF0000  A:50%"_qs);
    QCOMPARE(picker->CoordText(), u"X:10  Y:12"_qs);
    QCOMPARE(picker->HintText(), u"Shift+C 复制，Shift+X 切换格式"_qs);
    // The open picker recolours in place: its card fill beside the magnifier.
    for (const bool dark : {true, false}) {
        Ostrane::Themes::ThemeResolver::Instance().ApplyThemeMode(dark ? u"暗色"_qs : u"浅色"_qs);
        TAMRIX_WAIT_ROOT_COLOUR(static_cast<QWidget*>(picker), QPoint(3, 100),
                                QColor::fromRgba(dark ? 0xFF333333 : 0xFFEAEAEA));
        QCOMPARE(pick.Picker(), picker);
    }
    QCOMPARE(StickerColorPickerWindow::ActivePickerHwnd(), Ostrane::Platform::NativeHandle(picker->winId()));
    // Override-redirect and input-transparent: the sticker stays under the
    // cursor and keeps the focus.
    QVERIFY(StickerDesktop::Run(u"xwininfo"_qs, {u"-id"_qs, QString::number(picker->winId())})
                .contains(u"Override Redirect State: yes"_qs));
    QPoint cursor;
    QVERIFY(NativeMethods::GetCursorPos(cursor));
    QCOMPARE(NativeMethods::WindowFromPoint(cursor), Ostrane::Platform::NativeHandle(sticker->winId()));
    QCOMPARE(StickerDesktop::RootProperty(u"_NET_ACTIVE_WINDOW"_qs), before);
    QVERIFY(pick.IsTimerActive());

    // One sample per 15 ms; between samples a refresh only moves the window.
    qint64 now = 1'000'000;
    pick.SetClock([&now] { return now; });
    pick.RefreshColorPicker();
    const int sampled = pick.SampleCount();
    pick.RefreshColorPicker();
    now += 14;
    pick.RefreshColorPicker();
    QCOMPARE(pick.SampleCount(), sampled);
    now += 1;
    pick.RefreshColorPicker();
    QCOMPARE(pick.SampleCount(), sampled + 1);
    pick.SetClock({});

    QVERIFY(RunXdotool({u"key"_qs, u"c"_qs}));
    QTRY_COMPARE(ClipboardText(), u"#FF0000"_qs);
    QVERIFY(RunXdotool({u"key"_qs, u"x"_qs}));
    QTRY_COMPARE(picker->ColorText(), u"255, 0, 0  A:50%"_qs);

    // The cursor moves onto the grey half: the magnifier follows.
    QVERIFY(MouseTo(ContentAt.x() + 60, ContentAt.y() + 30));
    QTRY_COMPARE(picker->CoordText(), u"X:60  Y:30"_qs);
    QCOMPARE(picker->ColorText(), u"200, 200, 200"_qs);
    QVERIFY(picker->CrossIsDark());

    QVERIFY(RunXdotool({u"keyup"_qs, u"shift"_qs}));
    QTRY_VERIFY(!pick.IsPickerVisible());
    QVERIFY(!pick.IsTimerActive());
    QCOMPARE(StickerColorPickerWindow::ActivePickerHwnd(), Ostrane::Platform::NativeHandle(0));
}

void tst_StickerColorPickController::sampleAtThePictureCorner()
{
    const QPointer<StickerWindow> sticker = Open();
    QVERIFY(sticker);
    auto& pick = sticker->ColorPick();
    pick.SamplePickerPixels(sticker->DisplayImage(), 0, 0);
    QVERIFY(!pick.HasPickedColor());
    QCOMPARE(pick.FormatPickerColor(), u"透明"_qs);
    const QByteArray& cells = pick.PickerPixels();
    const auto alphaAt = [&](int row, int column) { return uchar(cells[(row * 17 + column) * 4 + 3]); };
    // 9 x 9 picture pixels in the lower right; the rest stays clear.
    QCOMPARE(alphaAt(7, 7), uchar(0));
    QCOMPARE(alphaAt(8, 9), uchar(128));
    QCOMPARE(alphaAt(16, 16), uchar(128));
    QCOMPARE(alphaAt(16, 7), uchar(0));
    // Premultiplied red of alpha 128 by integer division.
    QCOMPARE(uchar(cells[(9 * 17 + 9) * 4 + 2]), uchar(128));
}

void tst_StickerColorPickController::colourText_data()
{
    QTest::addColumn<QRgb>("pixel");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QString>("text");
    QTest::newRow("opaque hex") << qRgba(0x1A, 0x2B, 0x3C, 255) << true << u"#1A2B3C"_qs;
    QTest::newRow("opaque decimal") << qRgba(26, 43, 60, 255) << false << u"26, 43, 60"_qs;
    QTest::newRow("alpha 51 is 20%") << qRgba(255, 255, 255, 51) << true << u"#FFFFFF  A:20%"_qs;
    QTest::newRow("alpha 1 is still a colour") << qRgba(255, 0, 0, 1) << true << u"#FF0000  A:0%"_qs;
    QTest::newRow("alpha 0 is transparent") << qRgba(255, 0, 0, 0) << true << u"透明"_qs;
}

void tst_StickerColorPickController::colourText()
{
    QFETCH(QRgb, pixel);
    QFETCH(bool, hex);
    QFETCH(QString, text);
    const QPointer<StickerWindow> sticker = Open();
    QVERIFY(sticker);
    QImage image(3, 3, QImage::Format_ARGB32);
    image.fill(pixel);
    StickerColorPickController::SetPickerHexFormat(hex);
    sticker->ColorPick().SamplePickerPixels(image, 1, 1);
    QCOMPARE(sticker->ColorPick().FormatPickerColor(), text);
}

void tst_StickerColorPickController::placement_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QPoint>("expected");
    const QRect work(0, 0, 1000, 800);
    Q_UNUSED(work);
    QTest::newRow("below right") << QPoint(100, 100) << QPoint(116, 116);
    QTest::newRow("near the right edge: left of the cursor") << QPoint(900, 100) << QPoint(900 - 16 - 152, 116);
    QTest::newRow("near the bottom: above the cursor") << QPoint(100, 700) << QPoint(116, 700 - 16 - 210);
    QTest::newRow("never above or left of the work area") << QPoint(150, 100) << QPoint(166, 116);
}

void tst_StickerColorPickController::placement()
{
    QFETCH(QPoint, cursor);
    QFETCH(QPoint, expected);
    QCOMPARE(StickerColorPickerWindow::PlacementFor(cursor, QSize(152, 210), 1.0, QRect(0, 0, 1000, 800)), expected);
    QCOMPARE(StickerColorPickerWindow::PlacementFor(QPoint(5, 5), QSize(152, 900), 1.0, QRect(0, 0, 1000, 800)),
             QPoint(21, 0));
}

QTEST_MAIN(tst_StickerColorPickController)
#include "tst_StickerColorPickController.moc"
