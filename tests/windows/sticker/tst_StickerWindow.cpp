#include "support/TestSupport.h"

#include "controls/markdown/SelectableMarkdownTextBlock.h"
#include "controls/text/SelectableDocumentBlock.h"
#include "core/settings/AppSettings.h"
#include "core/statistics/UsageStatistics.h"
#include "services/annotation/ColorHelper.h"
#include "themes/ThemeResolver.h"
#include "windows/sticker/StickerFocusManager.h"
#include "windows/sticker/StickerLayer.h"
#include "windows/sticker/StickerRegistry.h"
#include "windows/sticker/StickerTextBlock.h"
#include "windows/sticker/StickerWindow.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

using Ostrane::Core::HtmlColor;
using Ostrane::Core::HtmlLine;
using Ostrane::Core::HtmlRun;
using Ostrane::Core::TextLayoutInfo;
using Ostrane::Windows::StickerFocusManager;
using Ostrane::Windows::StickerRegistry;
using Ostrane::Windows::StickerWindow;

namespace {

// The colour the Markdown sticker draws its first body text in.
QColor BodyColor(StickerWindow* sticker)
{
    const QList<Ostrane::Controls::SelectableDocumentBlock*> blocks = sticker->MarkdownViewer()->TextBlocks();
    if (blocks.isEmpty())
        return {};
    return blocks.first()->Document().begin().begin().fragment().charFormat().foreground().color();
}

QImage Filled(int width, int height, const QColor& color, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(width, height, format);
    image.fill(color);
    return image;
}

TextLayoutInfo Layout(const QStringList& lines, int wrapWidthPx = 600)
{
    TextLayoutInfo layout;
    layout.Text = lines.join(u'\n');
    for (const QString& line : lines)
        layout.Lines.append(
            HtmlLine{{HtmlRun{line, std::nullopt, false, false, HtmlColor::FromArgb(qRgba(0x30, 0x30, 0x30, 0x80))}}});
    layout.WrapWidth = wrapWidthPx;
    return layout;
}

StickerWindow* Sticker(const QImage& image, const std::optional<QString>& text = std::nullopt,
                       const std::optional<TextLayoutInfo>& layout = std::nullopt, double preset = 0)
{
    return new StickerWindow(image, text, layout, QImage(), {}, preset);
}

} // namespace

class tst_StickerWindow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void kinds_data();
    void kinds();
    void colourStickerShowsSwatchAndDescription();
    void textWrapFallsBackBelow24Dip();
    void cardSizeReconcilesFromTwoPixels_data();
    void cardSizeReconcilesFromTwoPixels();
    void markdownWidth_data();
    void markdownWidth();
    void markdownOwnDarkBackground();
    void markdownWithoutOwnBackgroundFollowsTheTheme();
    void hasTransparentPixels_data();
    void hasTransparentPixels();
    void backdropTakesPixel88_data();
    void backdropTakesPixel88();
    void windowIsContentPlusMargin();
    void screenPositionIsContentOrigin();
    void blankSpaceOfText();
    void menuItemsAndTheirStates();
    void opensCountsOneUse_data();
    void opensCountsOneUse();
    void focusNotifiesOnlyOnChange();
    void registryKeepsOpeningOrderWithoutClosed();
    void registryToldOnceAPictureIsDropped();
    void doubleClickAction_data();
    void doubleClickAction();
    void visibleBoundsLeaveTheBakedShadowBandOut();
};

void tst_StickerWindow::cleanup()
{
    for (StickerWindow* sticker : StickerRegistry::All())
        delete sticker;
}

void tst_StickerWindow::kinds_data()
{
    QTest::addColumn<std::function<StickerWindow*()>>("make");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<std::optional<QString>>("dedupText");
    const QImage picture = Filled(60, 40, Qt::white);
    QTest::newRow("picture") << std::function<StickerWindow*()>([=] { return Sticker(picture); }) << u"image"_qs
                             << std::optional<QString>();
    QTest::newRow("colour text") << std::function<StickerWindow*()>([=] { return Sticker(picture, u"#FF8800"_qs); })
                                 << u"color"_qs << std::optional<QString>(u"#FF8800"_qs);
    QTest::newRow("text with a layout") << std::function<StickerWindow*()>([=] {
        return Sticker(picture, u"hello"_qs, Layout({u"hello"_qs}));
    }) << u"text"_qs << std::optional<QString>(u"hello"_qs);
    QTest::newRow("layout without lines falls back to the picture")
        << std::function<StickerWindow*()>([=] { return Sticker(picture, u"hello"_qs, TextLayoutInfo{}); })
        << u"image"_qs << std::optional<QString>();
    QTest::newRow("empty text") << std::function<StickerWindow*()>([=] { return Sticker(picture, QString()); })
                                << u"image"_qs << std::optional<QString>();
    QTest::newRow("markdown") << std::function<StickerWindow*()>([] {
        return StickerWindow::FromMarkdown(u"# Title\n\nbody"_qs, 300);
    }) << u"markdown"_qs << std::optional<QString>(u"# Title\n\nbody"_qs);
}

void tst_StickerWindow::kinds()
{
    QFETCH(std::function<StickerWindow*()>, make);
    QFETCH(QString, kind);
    QFETCH(std::optional<QString>, dedupText);
    StickerWindow* sticker = make();
    QCOMPARE(sticker->StickerKindTag(), kind);
    QCOMPARE(sticker->DedupText(), dedupText);
    QCOMPARE(sticker->windowTitle(), u"贴图"_qs);
    QCOMPARE(sticker->Layer(u"StickerImage"_qs)->Visible, kind == u"image"_qs);
    QVERIFY(!sticker->Layer(u"NoSuchLayer"_qs));
}

void tst_StickerWindow::colourStickerShowsSwatchAndDescription()
{
    StickerWindow* sticker = Sticker(Filled(60, 40, Qt::white), u"  #FF8800 "_qs);
    QVERIFY(sticker->Layer(u"StickerColorSwatch"_qs)->Visible);
    QCOMPARE(sticker->Layer(u"StickerColorSwatch"_qs)->Background.color(), QColor(0xFF, 0x88, 0x00));
    QCOMPARE(sticker->TextBlock()->Document().toPlainText(),
             Ostrane::Services::ColorHelper::FormatColorInfo(QColor(0xFF, 0x88, 0x00), u"#FF8800"_qs));
    QCOMPARE(sticker->TextBlock()->Document().defaultFont().families().first(), u"Consolas"_qs);
}

void tst_StickerWindow::textWrapFallsBackBelow24Dip()
{
    // 40 px at scale 2 is 20 DIP: too narrow, the picture's width rules.
    StickerWindow* narrow = Sticker(Filled(200, 50, Qt::white), u"text"_qs, Layout({u"text"_qs}, 40), 2.0);
    QCOMPARE(narrow->TextBlock()->MaxTextWidth(), 168.0);
    StickerWindow* wide = Sticker(Filled(200, 50, Qt::white), u"text"_qs, Layout({u"text"_qs}, 300), 2.0);
    QCOMPARE(wide->TextBlock()->MaxTextWidth(), 150.0);
    StickerWindow* code =
        Sticker(Filled(200, 50, Qt::white), u"code:\n  indented"_qs, Layout({u"code:"_qs, u"  indented"_qs}));
    QCOMPARE(code->TextBlock()->Document().defaultFont().families().first(), u"Consolas"_qs);
    StickerWindow* prose = Sticker(Filled(200, 50, Qt::white), u"prose"_qs, Layout({u"prose"_qs}));
    QCOMPARE(prose->TextBlock()->Document().defaultFont().families().first(), u"Microsoft YaHei UI"_qs);
}

void tst_StickerWindow::cardSizeReconcilesFromTwoPixels_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("adopted");
    QTest::newRow("same size") << 0 << false;
    QTest::newRow("1 px larger keeps the picture's size") << 1 << false;
    QTest::newRow("2 px larger adopts the card's size") << 2 << true;
    QTest::newRow("2 px smaller adopts the card's size") << -2 << true;
}

void tst_StickerWindow::cardSizeReconcilesFromTwoPixels()
{
    QFETCH(int, offset);
    QFETCH(bool, adopted);
    const QString text = u"#336699"_qs;
    StickerWindow* probe = Sticker(Filled(10, 10, Qt::white), text);
    const QSizeF card = probe->TextBlock()->NaturalSize() + QSizeF(0, 28);
    const QSize laidOut(qRound(card.width()), qRound(card.height()));
    delete probe;

    const Tamrix::Test::LogWatch log;
    StickerWindow* sticker = Sticker(Filled(laidOut.width() + offset, laidOut.height(), Qt::white), text);
    QCOMPARE(sticker->SourceWidth(), laidOut.width() + offset);
    // After the first layout of the card.
    QTRY_VERIFY(log.Contains(u"INFO"_qs, u"[缩放诊断] 文本贴图账本收口 账本("_qs));
    const QStringList lines = log.Messages(u"INFO"_qs).filter(u"文本贴图账本收口"_qs);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(adopted ? u"落账=True"_qs : u"落账=False"_qs), qPrintable(lines.first()));
    const QSize expected = adopted ? laidOut : QSize(laidOut.width() + offset, laidOut.height());
    QCOMPARE(QSize(sticker->SourceWidth(), sticker->SourceHeight()), expected);
    QCOMPARE(sticker->WindowRectPx().size(), expected + QSize(32, 32));
}

void tst_StickerWindow::markdownWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("maxWidth");
    QTest::newRow("20") << 20 << 20.0;
    QTest::newRow("600") << 600 << 576.0;
}

void tst_StickerWindow::markdownWidth()
{
    QFETCH(int, width);
    QFETCH(double, maxWidth);
    StickerWindow* sticker = StickerWindow::FromMarkdown(u"text"_qs, width);
    QCOMPARE(sticker->MarkdownViewer()->MaxTextWidth(), maxWidth);
    QCOMPARE(sticker->SourceWidth(), width);
    QCOMPARE(sticker->SourceHeight(), 0);
}

void tst_StickerWindow::markdownOwnDarkBackground()
{
    StickerWindow* sticker = StickerWindow::FromMarkdown(u"**dark**"_qs, 300, QColor(0x20, 0x20, 0x20));
    QCOMPARE(sticker->MarkdownViewer()->ThemeVariantOverride(), std::optional(Ostrane::Themes::ThemeVariant::Dark));
    QCOMPARE(BodyColor(sticker), QColor(Qt::white));
    QCOMPARE(sticker->Layer(u"TextStickerContainer"_qs)->Background.color(), QColor(0x20, 0x20, 0x20));
    // The measures before and after opening settle the height from the text.
    QTRY_VERIFY(sticker->SourceHeight() > 0);
}

void tst_StickerWindow::markdownWithoutOwnBackgroundFollowsTheTheme()
{
    auto& resolver = Ostrane::Themes::ThemeResolver::Instance();
    StickerWindow* sticker = StickerWindow::FromMarkdown(u"text"_qs, 300);
    QCOMPARE(sticker->MarkdownViewer()->ThemeVariantOverride(), std::nullopt);
    const auto textIn = [&](Ostrane::Themes::ThemeVariant variant) {
        return resolver.ResolveColor(u"OztTextPrimaryColor"_qs, variant).value();
    };
    resolver.SetActualVariant(Ostrane::Themes::ThemeVariant::Dark);
    QCOMPARE(BodyColor(sticker), textIn(Ostrane::Themes::ThemeVariant::Dark));
    resolver.SetActualVariant(Ostrane::Themes::ThemeVariant::Light);
    QCOMPARE(BodyColor(sticker), textIn(Ostrane::Themes::ThemeVariant::Light));
}

void tst_StickerWindow::hasTransparentPixels_data()
{
    QTest::addColumn<QImage>("bitmap");
    QTest::addColumn<bool>("transparent");
    QTest::newRow("null") << QImage() << false;
    QTest::newRow("24-bit") << Filled(20, 20, Qt::red, QImage::Format_RGB888) << false;
    QImage edge = Filled(200, 200, Qt::red);
    edge.setPixelColor(199, 0, QColor(255, 0, 0, 0));
    QTest::newRow("only the grid misses it") << edge << true;
    QTest::newRow("alpha 250 counts as opaque") << Filled(64, 64, QColor(255, 0, 0, 250)) << false;
    QTest::newRow("alpha 249 is transparent") << Filled(64, 64, QColor(255, 0, 0, 249)) << true;
}

void tst_StickerWindow::hasTransparentPixels()
{
    QFETCH(QImage, bitmap);
    QFETCH(bool, transparent);
    QCOMPARE(StickerWindow::HasTransparentPixels(bitmap), transparent);
}

void tst_StickerWindow::backdropTakesPixel88_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("backdrop");
    QTest::newRow("8 x 8") << 8 << false;
    QTest::newRow("9 x 9") << 9 << true;
}

void tst_StickerWindow::backdropTakesPixel88()
{
    QFETCH(int, size);
    QFETCH(bool, backdrop);
    QImage image = Filled(size, size, Qt::white);
    image.setPixelColor(size - 1, size - 1, QColor(10, 20, 30, 40));
    StickerWindow* sticker = Sticker(image);
    const auto* layer = sticker->Layer(u"ImageBackdrop"_qs);
    QCOMPARE(layer->Visible, backdrop);
    if (backdrop)
        QCOMPARE(layer->Background.color(), QColor(10, 20, 30));
}

void tst_StickerWindow::windowIsContentPlusMargin()
{
    StickerWindow* sticker = Sticker(Filled(300, 200, Qt::white));
    QCOMPARE(sticker->WindowRectPx().size(), QSize(332, 232));
    StickerWindow* tiny = Sticker(Filled(1, 1, Qt::white));
    QCOMPARE(tiny->WindowRectPx().size(), QSize(52, 52));
    QCOMPARE(sticker->GetMaxScale(), 5.0);
    StickerWindow* large = Sticker(Filled(4000, 30, Qt::white));
    QCOMPARE(large->GetMaxScale(), 4.0);
}

void tst_StickerWindow::screenPositionIsContentOrigin()
{
    StickerWindow* sticker = Sticker(Filled(30, 30, Qt::white), std::nullopt, std::nullopt, 1.5);
    sticker->SetStickerScreenPosition(QPoint(100, 100));
    QCOMPARE(sticker->GetWindowOriginPx(), QPoint(76, 76));
}

void tst_StickerWindow::blankSpaceOfText()
{
    StickerWindow* sticker =
        Sticker(Filled(300, 100, Qt::white), u"wide line\nx"_qs, Layout({u"wide line"_qs, u"x"_qs}));
    const QList<QSizeF> lines = sticker->TextBlock()->LineExtents();
    QCOMPARE(lines.size(), 2);
    const double y2 = lines[0].height() + 1;
    QVERIFY(!sticker->IsPointInBlankSpace(1, 1));
    QVERIFY(sticker->IsPointInBlankSpace(lines[1].width() + 5, y2));
    QVERIFY(sticker->IsPointInBlankSpace(1, lines[0].height() + lines[1].height() + 1));
}

void tst_StickerWindow::menuItemsAndTheirStates()
{
    StickerWindow* image = Sticker(Filled(30, 30, Qt::white));
    image->UpdateContextMenuState();
    QStringList names;
    for (const QAction* action : image->ContextMenu()->actions()) {
        if (!action->isSeparator())
            names.append(action->objectName());
    }
    QCOMPARE(names, (QStringList{u"MenuLock"_qs, u"MenuPenetrate"_qs, u"MenuThumbnailMode"_qs, u"MenuCanvasMode"_qs,
                                 u"MenuFitToScreen"_qs, u"MenuAnnotationToolbar"_qs, u"MenuImageAdjust"_qs,
                                 u"MenuSize"_qs, u"MenuOpacity"_qs, u"MenuSelectableText"_qs,
                                 u"MenuClearSelectionMarks"_qs, u"MenuCopyImage"_qs, u"MenuMatting"_qs,
                                 u"MenuTranslate"_qs, u"MenuSaveImage"_qs, u"MenuClose"_qs}));
    const auto item = [](StickerWindow* sticker, const QString& name) {
        return sticker->ContextMenu()->findChild<QAction*>(name);
    };
    QVERIFY(!item(image, u"MenuClearSelectionMarks"_qs)->isVisible());
    QVERIFY(!item(image, u"MenuRestoreOriginalImage"_qs)->isVisible());
    QVERIFY(!item(image, u"MenuMattingSeparator"_qs)->isVisible());
    QVERIFY(item(image, u"MenuPortraitMatting"_qs)->isVisible());
    QCOMPARE(item(image, u"MenuAdjustResetAll"_qs)->property("tag").toString(), u"resetAll"_qs);
    QVERIFY(item(image, u"MenuMatting"_qs)->isVisible());
    QCOMPARE(item(image, u"MenuLock"_qs)->text(), u"锁定\tCtrl+L"_qs);
    QCOMPARE(item(image, u"MenuFitToScreen"_qs)->text(), u"适配屏幕"_qs);
    QVERIFY(item(image, u"MenuClose"_qs)->property("class").toStringList().contains(u"danger"_qs));
    QVERIFY(!item(image, u"MenuLock"_qs)->property("class").toStringList().contains(u"on"_qs));

    StickerWindow* text = Sticker(Filled(30, 30, Qt::white), u"words"_qs, Layout({u"words"_qs}));
    text->UpdateContextMenuState();
    QVERIFY(!item(text, u"MenuMatting"_qs)->isVisible());

    QPointer<StickerWindow> closing = Sticker(Filled(30, 30, Qt::white));
    item(closing, u"MenuClose"_qs)->trigger();
    QVERIFY(closing->IsClosed());
}

void tst_StickerWindow::opensCountsOneUse_data()
{
    QTest::addColumn<bool>("countsAsUse");
    QTest::newRow("counted") << true;
    QTest::newRow("restored at start-up") << false;
}

void tst_StickerWindow::opensCountsOneUse()
{
    QFETCH(bool, countsAsUse);
    const qint64 before = Ostrane::Core::UsageStatistics::StickerTotal();
    StickerWindow* sticker = Sticker(Filled(30, 30, Qt::white));
    sticker->SetCountsAsUse(countsAsUse);
    QSignalSpy opened(sticker, &StickerWindow::Opened);
    sticker->show();
    QVERIFY(opened.wait(5000));
    QVERIFY(sticker->IsOpened());
    sticker->hide();
    sticker->show();
    QCOMPARE(Ostrane::Core::UsageStatistics::StickerTotal(), before + (countsAsUse ? 1 : 0));
}

void tst_StickerWindow::focusNotifiesOnlyOnChange()
{
    StickerWindow* first = Sticker(Filled(30, 30, Qt::white));
    StickerWindow* second = Sticker(Filled(30, 30, Qt::white));
    StickerFocusManager::SetFocus(first);
    QVERIFY(first->IsFocusedSticker());
    StickerFocusManager::SetFocus(second);
    QVERIFY(!first->IsFocusedSticker());
    QVERIFY(second->IsFocusedSticker());
    StickerFocusManager::ClearFocus(first);
    QCOMPARE(StickerFocusManager::Focused(), second);
    StickerFocusManager::ClearFocus(second);
    QCOMPARE(StickerFocusManager::Focused(), nullptr);
    QVERIFY(!second->IsFocusedSticker());
    StickerFocusManager::SetFocus(second);
    delete second;
    QCOMPARE(StickerFocusManager::Focused(), nullptr);
}

void tst_StickerWindow::registryKeepsOpeningOrderWithoutClosed()
{
    StickerWindow* a = Sticker(Filled(30, 30, Qt::white));
    StickerWindow* b = Sticker(Filled(30, 30, Qt::white));
    StickerWindow* c = Sticker(Filled(30, 30, Qt::white));
    QCOMPARE(StickerRegistry::Open(), (QList<StickerWindow*>{a, b, c}));
    b->show();
    b->close();
    QCOMPARE(StickerRegistry::Open(), (QList<StickerWindow*>{a, c}));
    QVERIFY(StickerRegistry::All().contains(b));
}

void tst_StickerWindow::registryToldOnceAPictureIsDropped()
{
    StickerWindow* sticker = Sticker(Filled(300, 200, Qt::white));
    int told = 0;
    bool pictureGone = false;
    QString reason;
    StickerRegistry::SetMemoryFreedHandler([&](const QString& why) {
        ++told;
        reason = why;
        pictureGone = sticker->Image().isNull() && sticker->CleanImage().isNull();
    });
    sticker->show();
    sticker->close();
    StickerRegistry::SetMemoryFreedHandler({});
    QCOMPARE(told, 1);
    QCOMPARE(reason, u"StickerClosed"_qs);
    QVERIFY(pictureGone);
}

void tst_StickerWindow::doubleClickAction_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("closes");
    QTest::newRow("default closes") << QString() << true;
    QTest::newRow("close") << u"Close"_qs << true;
    QTest::newRow("none") << u"None"_qs << false;
}

void tst_StickerWindow::doubleClickAction()
{
    QFETCH(QString, action);
    QFETCH(bool, closes);
    const std::shared_ptr<Ostrane::Core::AppSettings> settings = Ostrane::Core::AppSettings::Load();
    settings->StickerDoubleClickAction = action;
    QVERIFY(settings->Save());
    StickerWindow* sticker = Sticker(Filled(30, 30, Qt::white));
    sticker->show();
    sticker->HandleDoubleClickAction();
    QCOMPARE(sticker->IsClosed(), closes);
}

void tst_StickerWindow::visibleBoundsLeaveTheBakedShadowBandOut()
{
    // A card of 80x60 inside a faint shadow band of 10 px.
    QImage picture(100, 80, QImage::Format_ARGB32);
    picture.fill(QColor(0, 0, 0, 30));
    for (int y = 10; y < 70; ++y) {
        for (int x = 10; x < 90; ++x)
            picture.setPixelColor(x, y, Qt::white);
    }
    auto* sticker = Sticker(picture);
    QCOMPARE(sticker->GetVisibleSourceBounds(picture), QRectF(0, 0, 100, 80));
    sticker->ApplyBakedCaptureEffects({}, true, 10);
    QCOMPARE(sticker->GetVisibleSourceBounds(picture), QRectF(10, 10, 80, 60));
    QCOMPARE(sticker->GetVisibleImageBounds(QRectF(0, 0, 200, 160)), QRectF(20, 20, 160, 120));
}

QTEST_MAIN(tst_StickerWindow)
#include "tst_StickerWindow.moc"
