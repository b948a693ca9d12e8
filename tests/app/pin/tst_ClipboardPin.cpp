#include "app/pin/ClipboardPin.h"

#include "base/logging/AppLogger.h"
#include "core/HtmlToMarkdownConverter.h"
#include "core/TextStickerRenderer.h"
#include "core/capture/selection/LastCaptureMemory.h"
#include "core/capture/selection/SelectionEffects.h"
#include "core/settings/AppSettings.h"
#include "platform/clipboard/ClipboardService.h"
#include "platform/clipboard/Win32Clipboard.h"
#include "platform/monitors/MonitorHelper.h"
#include "windows/sticker/StickerRegistry.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"

#include "../../platform/clipboard/ClipboardPrograms.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QCoroTask>
#include <QFuture>
#include <QSemaphore>
#include <QTest>

#include <algorithm>
#include <atomic>

using Ostrane::App::ClipboardPin;
using Ostrane::Core::AppSettings;
using Ostrane::Platform::SelectedTextGrabResult;
using Ostrane::Platform::SelectedTextGrabStatus;
using Ostrane::Windows::StickerRegistry;
using Ostrane::Windows::StickerWindow;
using Tamrix::Test::XclipOwner;

namespace {

QByteArray PngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The pin with its toasts and grab results kept for the test.
struct PinRig
{
    QStringList Toasts;
    SelectedTextGrabResult Grab;
    std::atomic_int Grabs = 0;
    // The grab waits here (on its pool thread) until the test lets it end.
    QSemaphore Release;
    bool Held = false;
    bool GrabThrows = false;
    bool OverlayOnScreen = false;
    int OverlayPins = 0;
    std::unique_ptr<ClipboardPin> Pin;

    PinRig()
    {
        ClipboardPin::Shell shell;
        shell.PinCaptureSelection = [this] {
            if (OverlayOnScreen)
                ++OverlayPins;
            return OverlayOnScreen;
        };
        shell.GrabSelectedText = [this] {
            ++Grabs;
            if (Held)
                Release.acquire();
            if (GrabThrows)
                throw std::runtime_error("grab broke");
            return Grab;
        };
        shell.ShowToast = [this](const QString& text) { Toasts.append(text); };
        Pin = std::make_unique<ClipboardPin>(std::move(shell));
    }
};

} // namespace

class tst_ClipboardPin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void widthEstimate_data();
    void widthEstimate();
    void largeImagesAreLimitedAndPlaced_data();
    void largeImagesAreLimitedAndPlaced();
    void centredPositionsNeverGoBelowZero_data();
    void centredPositionsNeverGoBelowZero();
    void cornerTransparency_data();
    void cornerTransparency();
    void structuralTags_data();
    void structuralTags();

    void largeClipboardImageIsScaledAndCentred();
    void sameImageTwiceRevealsTheFirst();
    void recentCaptureReturnsToItsPlace();
    void longTextLineGetsItsEstimatedWidth();
    void textPinFindsEveryThemeColour();
    void htmlWithHeadingBecomesMarkdown();
    void grabbedTextNeverTakesTheClipboardsHtml();
    void grabOutcomesRoute();
    void captureOverlayTakesThePin();
    void emptyClipboardSaysSo();

private:
    static StickerWindow* OnlySticker();
};

void tst_ClipboardPin::init()
{
    std::shared_ptr<AppSettings> settings = AppSettings::Current();
    settings->StickerGrabSelectedText = false;
}

void tst_ClipboardPin::cleanup()
{
    for (StickerWindow* sticker : StickerRegistry::Open())
        sticker->close();
    QTRY_VERIFY(StickerRegistry::Open().isEmpty());
}

StickerWindow* tst_ClipboardPin::OnlySticker()
{
    const QList<StickerWindow*> open = StickerRegistry::Open();
    return open.size() == 1 ? open.first() : nullptr;
}

void tst_ClipboardPin::widthEstimate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxWidth");
    QTest::addColumn<int>("width");

    QTest::newRow("ten Latin characters") << u"abcdefghij"_qs << 1280 << 131;
    QTest::newRow("three characters: the minimum") << u"abc"_qs << 1280 << 120;
    QTest::newRow("wide characters") << u"截图贴图工具"_qs << 1280 << 6 * 18 + 32;
    QTest::newRow("widest of several lines") << u"ab\r\nabcdefghij\nabc"_qs << 1280 << 131;
    QTest::newRow("carriage returns not counted") << u"abcdefghij\r\r\r"_qs << 1280 << 131;
    QTest::newRow("very long line: the maximum") << QString(500, u'x') << 853 << 853;
    QTest::newRow("very long line: at least 200") << QString(500, u'x') << 150 << 200;
    QTest::newRow("exactly fitting") << u"abcdefghij"_qs << 131 << 131;
}

void tst_ClipboardPin::widthEstimate()
{
    QFETCH(QString, text);
    QFETCH(int, maxWidth);
    QFETCH(int, width);
    QCOMPARE(ClipboardPin::EstimateOptimalStickerWidth(text, maxWidth), width);
}

void tst_ClipboardPin::largeImagesAreLimitedAndPlaced_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QRect>("monitor");
    QTest::addColumn<QSize>("limited");
    QTest::addColumn<QSize>("placed");
    QTest::addColumn<QPoint>("position");

    QTest::newRow("20 megapixels") << QSize(5000, 4000) << QRect(0, 0, 1920, 1080) << QSize(4472, 3577)
                                   << QSize(945, 756) << QPoint(487, 162);
    QTest::newRow("exactly the limit") << QSize(4000, 4000) << QRect(0, 0, 1920, 1080) << QSize(4000, 4000)
                                       << QSize(756, 756) << QPoint(582, 162);
    QTest::newRow("small picture keeps its size")
        << QSize(300, 200) << QRect(100, 50, 1920, 1080) << QSize(300, 200) << QSize(300, 200) << QPoint(910, 490);
    QTest::newRow("one very long row") << QSize(20'000'000, 1) << QRect(0, 0, 1920, 1080) << QSize(17'888'543, 1)
                                       << QSize(1152, 1) << QPoint(384, 539);
}

void tst_ClipboardPin::largeImagesAreLimitedAndPlaced()
{
    QFETCH(QSize, image);
    QFETCH(QRect, monitor);
    QFETCH(QSize, limited);
    QFETCH(QSize, placed);
    QFETCH(QPoint, position);
    QCOMPARE(ClipboardPin::LimitedStickerSize(image), limited);
    QCOMPARE(ClipboardPin::FittedPlacementSize(limited, monitor), placed);
    QCOMPARE(ClipboardPin::CenteredPosition(monitor, placed.width(), placed.height()), position);
}

void tst_ClipboardPin::centredPositionsNeverGoBelowZero_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("position");

    QTest::newRow("monitor left of the primary") << QRect(-1920, 0, 1920, 1080) << QSize(400, 300) << QPoint(0, 390);
    QTest::newRow("monitor above") << QRect(0, -1080, 1920, 1080) << QSize(400, 300) << QPoint(760, 0);
    QTest::newRow("larger than the monitor") << QRect(0, 0, 800, 600) << QSize(1000, 900) << QPoint(0, 0);
    QTest::newRow("odd remainder rounds toward zero") << QRect(10, 10, 101, 101) << QSize(10, 10) << QPoint(55, 55);
}

void tst_ClipboardPin::centredPositionsNeverGoBelowZero()
{
    QFETCH(QRect, rect);
    QFETCH(QSize, size);
    QFETCH(QPoint, position);
    QCOMPARE(ClipboardPin::CenteredPosition(rect, size.width(), size.height()), position);
}

void tst_ClipboardPin::cornerTransparency_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("corner");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<bool>("transparent");

    QTest::newRow("opaque") << QSize(10, 10) << QPoint(0, 0) << 255 << false;
    QTest::newRow("top-left clear") << QSize(10, 10) << QPoint(0, 0) << 0 << true;
    QTest::newRow("bottom-right faint") << QSize(10, 10) << QPoint(9, 9) << 31 << true;
    QTest::newRow("bottom-left at the threshold") << QSize(10, 10) << QPoint(0, 9) << 32 << false;
    QTest::newRow("top-right clear") << QSize(10, 10) << QPoint(9, 0) << 0 << true;
    QTest::newRow("one pixel wide") << QSize(1, 10) << QPoint(0, 0) << 0 << false;
    QTest::newRow("one pixel high") << QSize(10, 1) << QPoint(0, 0) << 0 << false;
}

void tst_ClipboardPin::cornerTransparency()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, corner);
    QFETCH(int, alpha);
    QFETCH(bool, transparent);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    image.setPixel(corner, qRgba(255, 0, 0, alpha));
    QCOMPARE(ClipboardPin::IsCornerTransparent(image), transparent);
}

void tst_ClipboardPin::structuralTags_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("structural");

    QTest::newRow("heading") << u"<H2 class=x>t</H2>"_qs << true;
    QTest::newRow("bold") << u"<b>t</b>"_qs << true;
    QTest::newRow("table") << u"<table><tr><td>1</td></tr></table>"_qs << true;
    QTest::newRow("break is no bold") << u"<br>t"_qs << false;
    QTest::newRow("span only") << u"<span style=\"color:red\">t</span>"_qs << false;
    QTest::newRow("image is no italic") << u"<img src=x>"_qs << false;
}

void tst_ClipboardPin::structuralTags()
{
    QFETCH(QString, html);
    QFETCH(bool, structural);
    QCOMPARE(ClipboardPin::HasStructuralTags(html), structural);
}

void tst_ClipboardPin::largeClipboardImageIsScaledAndCentred()
{
    QImage source(5000, 4000, QImage::Format_RGB32);
    source.fill(QColor(30, 120, 200));
    XclipOwner owner("image/png", PngOf(source));
    QVERIFY(owner.WaitUntilOwner());

    PinRig rig;
    rig.Pin->HandleQuickSticker();
    StickerWindow* sticker = OnlySticker();
    QVERIFY(sticker);
    QCOMPARE(sticker->Image().size(), QSize(4472, 3577));
    QCOMPARE(sticker->Image().pixelColor(2000, 1500), QColor(30, 120, 200));
    const QRect monitor = Ostrane::Platform::MonitorHelper::GetMonitorAtCursor();
    const QSize placed = ClipboardPin::FittedPlacementSize(QSize(4472, 3577), monitor);
    QVERIFY(placed.width() < 4472);
    QTRY_COMPARE(sticker->pos() + QPoint(16, 16),
                 ClipboardPin::CenteredPosition(monitor, placed.width(), placed.height()));
    QVERIFY(sticker->isVisible());
    QVERIFY(rig.Toasts.isEmpty());
}

void tst_ClipboardPin::sameImageTwiceRevealsTheFirst()
{
    QImage source(64, 48, QImage::Format_RGB32);
    source.fill(QColor(200, 40, 40));
    XclipOwner owner("image/png", PngOf(source));
    QVERIFY(owner.WaitUntilOwner());

    PinRig rig;
    rig.Pin->PinFromClipboardContent();
    StickerWindow* first = OnlySticker();
    QVERIFY(first);
    first->hide();
    rig.Pin->PinFromClipboardContent();
    QCOMPARE(OnlySticker(), first);
    QVERIFY(first->isVisible());
}

// A capture copied with rounded, shadowed corners: pinned again it lands
// where it was taken and keeps the card it was drawn with.
void tst_ClipboardPin::recentCaptureReturnsToItsPlace()
{
    QImage content(120, 80, QImage::Format_ARGB32);
    content.fill(QColor(90, 160, 60));
    const QImage baked = Ostrane::Core::Capture::SelectionEffects::Create(content, 12, true, 0, 0);
    QVERIFY(!baked.isNull());
    QVERIFY(ClipboardPin::IsCornerTransparent(baked));
    const Ostrane::Core::Capture::CardGeometry card{11.5f, 0.0f};
    Ostrane::Core::Capture::LastCaptureMemory::Record(QPoint(140, 90), baked.size(), 1.0, card);
    QFuture<bool> written = Ostrane::Core::ClipboardService::SetImageAsyncCore(baked);
    QTRY_VERIFY_WITH_TIMEOUT(written.isFinished(), 10'000);
    QVERIFY(written.result());
    QVERIFY(Ostrane::Core::ClipboardService::LastImageHadAlpha());

    PinRig rig;
    rig.Pin->HandleQuickSticker();
    StickerWindow* sticker = OnlySticker();
    QVERIFY(sticker);
    QCOMPARE(sticker->Image().size(), baked.size());
    QTRY_COMPARE(sticker->pos() + QPoint(16, 16), QPoint(140, 90));
    QVERIFY(sticker->HasBakedCaptureEffects());
    QCOMPARE(sticker->BakedCard(), card);
    QVERIFY(sticker->HasBakedShadowBand());
    QCOMPARE(sticker->BakedBandWidth(), Ostrane::Core::Capture::SelectionEffects::ShadowMargin);
}

void tst_ClipboardPin::longTextLineGetsItsEstimatedWidth()
{
    const QString text = QStringLiteral("word ").repeated(80).trimmed();
    XclipOwner owner("UTF8_STRING", text.toUtf8());
    QVERIFY(owner.WaitUntilOwner());

    PinRig rig;
    rig.Pin->PinFromClipboardContent();
    StickerWindow* sticker = OnlySticker();
    QVERIFY(sticker);
    QCOMPARE(sticker->StickerKindTag(), u"text"_qs);
    QCOMPARE(sticker->Text(), text);
    const QRect monitor = Ostrane::Platform::MonitorHelper::GetMonitorAtCursor();
    const int width = ClipboardPin::EstimateOptimalStickerWidth(text, monitor.width() * 2 / 3);
    QCOMPARE(width, std::max(200, monitor.width() * 2 / 3));
    // Wrapped close to that width: unwrapped the line would be several times wider.
    QVERIFY2(sticker->Image().width() <= width && sticker->Image().width() > width * 9 / 10,
             qPrintable(QString::number(sticker->Image().width())));
    QVERIFY(sticker->Image().height() > 2 * Ostrane::Core::TextStickerRenderer::BaseFontPixelSize);
}

void tst_ClipboardPin::textPinFindsEveryThemeColour()
{
    XclipOwner owner("UTF8_STRING", QByteArrayLiteral("a short note"));
    QVERIFY(owner.WaitUntilOwner());

    const Tamrix::Test::LogWatch log;
    PinRig rig;
    rig.Pin->PinFromClipboardContent();
    StickerWindow* sticker = OnlySticker();
    QVERIFY(sticker);
    QCOMPARE(sticker->StickerKindTag(), u"text"_qs);
    const QStringList missing = log.Lines().filter(QStringLiteral("未能解析主题资源"));
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
    const Ostrane::Core::TextStickerPalette palette = ClipboardPin::ResolveStickerPalette();
    QCOMPARE(palette.Text, QColor::fromRgba(0xFF333333));
    QCOMPARE(palette.Back, QColor::fromRgba(0xFFFFFFFF));
    QCOMPARE(palette.CodeBack, QColor::fromRgba(0xFFF8F9FA));
    QCOMPARE(palette.CodeBorder, QColor::fromRgba(0xFFE9ECEF));
}

void tst_ClipboardPin::htmlWithHeadingBecomesMarkdown()
{
    const QByteArray html = "<html><body><!--StartFragment--><h2 class=\"title\">Title</h2>"
                            "<p>First line</p><ul><li>one</li><li>two</li></ul><!--EndFragment--></body></html>";
    XclipOwner owner("text/html", html);
    QVERIFY(owner.WaitUntilOwner());

    PinRig rig;
    rig.Pin->ShowStickerFromClipboardText(u"Title\nFirst line\none\ntwo"_qs, std::nullopt);
    StickerWindow* sticker = OnlySticker();
    QVERIFY(sticker);
    QCOMPARE(sticker->StickerKindTag(), u"markdown"_qs);
    QCOMPARE(sticker->Text(), u"## Title\n\nFirst line\n\n- one\n- two"_qs);
    QCOMPARE(sticker->Text(), Ostrane::Core::HtmlToMarkdownConverter::Convert(QString::fromUtf8(html)));
    // Centred by its measured size once it has one.
    QTRY_VERIFY(sticker->isVisible());
    QVERIFY(sticker->SourceHeight() > 0);
    const QRect monitor = Ostrane::Platform::MonitorHelper::GetMonitorAtCursor();
    QCOMPARE(sticker->pos() + QPoint(16, 16),
             ClipboardPin::CenteredPosition(monitor, sticker->SourceWidth(), sticker->SourceHeight()));
}

void tst_ClipboardPin::grabbedTextNeverTakesTheClipboardsHtml()
{
    // The user's earlier clipboard, already put back by the grab.
    XclipOwner owner("text/html", "<h1>Unrelated</h1><p>earlier copy</p>");
    QVERIFY(owner.WaitUntilOwner());

    PinRig rig;
    rig.Grab.Status = SelectedTextGrabStatus::GrabbedText;
    rig.Grab.Text = u"selected words"_qs;
    AppSettings::Current()->StickerGrabSelectedText = true;
    rig.Pin->HandleQuickSticker();
    QTRY_VERIFY(OnlySticker());
    QVERIFY(!rig.Pin->TextGrabRunning());
    QCOMPARE(OnlySticker()->StickerKindTag(), u"text"_qs);
    QCOMPARE(OnlySticker()->Text(), u"selected words"_qs);
}

void tst_ClipboardPin::grabOutcomesRoute()
{
    AppSettings::Current()->StickerGrabSelectedText = true;
    {
        PinRig rig;
        rig.Grab.Status = SelectedTextGrabStatus::BlockedElevation;
        rig.Held = true;
        rig.Pin->HandleQuickSticker();
        QVERIFY(rig.Pin->TextGrabRunning());
        // A second trigger while the first grab runs is ignored.
        rig.Pin->HandleQuickSticker();
        rig.Release.release();
        QTRY_COMPARE(rig.Toasts, QStringList{ClipboardPin::ElevatedTargetToast});
        QVERIFY(!rig.Pin->TextGrabRunning());
        QCOMPARE(rig.Grabs.load(), 1);
        QVERIFY(StickerRegistry::Open().isEmpty());
    }
    {
        PinRig rig;
        rig.Grab.Status = SelectedTextGrabStatus::BlockedElevation;
        rig.Grab.UserMessage = u"请以相同权限运行"_qs;
        rig.Pin->HandleQuickSticker();
        QTRY_COMPARE(rig.Toasts, QStringList{u"请以相同权限运行"_qs});
    }
    {
        // Nothing selected: the clipboard's text is pinned instead.
        XclipOwner owner("UTF8_STRING", "from the clipboard");
        QVERIFY(owner.WaitUntilOwner());
        PinRig rig;
        rig.Grab.Status = SelectedTextGrabStatus::GrabbedText;
        rig.Grab.Text = QString();
        rig.Pin->HandleQuickSticker();
        QTRY_VERIFY(OnlySticker());
        QCOMPARE(OnlySticker()->Text(), u"from the clipboard"_qs);
        QVERIFY(rig.Toasts.isEmpty());
        OnlySticker()->close();
        QTRY_VERIFY(StickerRegistry::Open().isEmpty());

        // A grab that throws is logged and the clipboard is pinned all the same.
        PinRig failing;
        failing.GrabThrows = true;
        failing.Pin->HandleQuickSticker();
        QTRY_VERIFY(OnlySticker());
        QCOMPARE(OnlySticker()->Text(), u"from the clipboard"_qs);
        QVERIFY(!failing.Pin->TextGrabRunning());
        const QList<Ostrane::Core::LogEntry> log = Ostrane::Core::AppLogger::GetSnapshot();
        QVERIFY(std::any_of(log.begin(), log.end(), [](const Ostrane::Core::LogEntry& entry) {
            return entry.Message == u"App: 选中文本抓词 status=Failed，grab broke"_qs;
        }));
    }
}

void tst_ClipboardPin::captureOverlayTakesThePin()
{
    AppSettings::Current()->StickerGrabSelectedText = true;
    PinRig rig;
    rig.OverlayOnScreen = true;
    rig.Pin->HandleQuickSticker();
    QCOMPARE(rig.OverlayPins, 1);
    QCOMPARE(rig.Grabs, 0);
    QVERIFY(!rig.Pin->TextGrabRunning());
}

void tst_ClipboardPin::emptyClipboardSaysSo()
{
    XclipOwner owner("application/x-nothing-to-pin", "x");
    QVERIFY(owner.WaitUntilOwner());
    PinRig rig;
    rig.Pin->HandleQuickSticker();
    QCOMPARE(rig.Toasts, QStringList{ClipboardPin::NothingToPinToast});
    QVERIFY(StickerRegistry::Open().isEmpty());
}

TAMRIX_CLIPBOARD_TEST_MAIN(tst_ClipboardPin)
#include "tst_ClipboardPin.moc"
