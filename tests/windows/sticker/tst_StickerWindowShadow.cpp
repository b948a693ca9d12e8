#include "support/TestSupport.h"

#include "controls/StickerCardHighlightLayer.h"
#include "controls/StickerShadowLayer.h"
#include "core/settings/AppSettings.h"
#include "windows/sticker/StickerLayer.h"
#include "windows/sticker/StickerRegistry.h"
#include "windows/sticker/StickerStyling.h"
#include "windows/sticker/StickerWindow.h"

#include <QApplication>
#include <QTest>

using Ostrane::Core::AppSettings;
using Ostrane::Core::Capture::CardGeometry;
using Ostrane::Windows::StickerRegistry;
using Ostrane::Windows::StickerStyling;
using Ostrane::Windows::StickerWindow;

namespace {

QImage Filled(int width, int height, const QColor& color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

void SetCurrent(const std::function<void(AppSettings&)>& change)
{
    const std::shared_ptr<AppSettings> settings = AppSettings::Load();
    change(*settings);
    QVERIFY(settings->Save());
    AppSettings::Reload();
}

} // namespace

class tst_StickerWindowShadow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void bakedCardGetsTheHighlightInItsStateColour();
    void strokedCardInsetsTheHalo();
    void checkerboardShowsUnderTransparentPixelsOnly();
};

void tst_StickerWindowShadow::cleanup()
{
    for (StickerWindow* sticker : StickerRegistry::All())
        delete sticker;
}

// A capture that baked its own shadow shows no live halo; its body gets an
// outline highlight while focused, locked or click-through instead.
void tst_StickerWindowShadow::bakedCardGetsTheHighlightInItsStateColour()
{
    auto* sticker = new StickerWindow(Filled(300, 200, Qt::white));
    sticker->ApplyBakedCaptureEffects(CardGeometry{10.0f, 2.3f}, true);
    QCOMPARE(sticker->BakedBandWidth(), 41);
    const auto& highlight = sticker->CardHighlightLayer()->Values();
    QVERIFY(!highlight.Visible);
    QVERIFY(!sticker->ShadowLayer()->IsShadowEnabled());

    sticker->NotifyFocused();
    QVERIFY(highlight.Visible);
    QCOMPARE(highlight.Colour, StickerStyling::FocusedColor());
    QCOMPARE(highlight.Rect, QRectF(41, 41, 300 - 82, 200 - 82));
    QCOMPARE(highlight.Radius, 10.0);
    QCOMPARE(highlight.Stroke, double(2.3f));
    QVERIFY(!sticker->ShadowLayer()->IsShadowEnabled());

    sticker->ToggleLock();
    QCOMPARE(highlight.Colour, StickerStyling::LockedColor());
    sticker->NotifyUnfocused();
    QVERIFY(highlight.Visible);
    sticker->ToggleLock();
    QVERIFY(!highlight.Visible);
}

void tst_StickerWindowShadow::strokedCardInsetsTheHalo()
{
    auto* sticker = new StickerWindow(Filled(300, 200, Qt::white));
    sticker->ApplyBakedCaptureEffects(CardGeometry{12.0f, 2.0f}, false);
    const Ostrane::Controls::StickerShadowLayer* shadow = sticker->ShadowLayer();
    QVERIFY(shadow->IsShadowEnabled());
    QCOMPARE(shadow->ShadowColor(), StickerStyling::IdleColor());
    QCOMPARE(shadow->Inset(), 3.0);
    QCOMPARE(shadow->CornerRadius(), 12.0);
    QCOMPARE(shadow->StrokeWidth(), 2.0);
    sticker->NotifyFocused();
    QCOMPARE(shadow->ShadowColor(), StickerStyling::FocusedColor());
    QVERIFY(!sticker->CardHighlightLayer()->Values().Visible);
}

void tst_StickerWindowShadow::checkerboardShowsUnderTransparentPixelsOnly()
{
    auto* clear = new StickerWindow(Filled(100, 80, QColor(255, 0, 0, 100)));
    auto* opaque = new StickerWindow(Filled(100, 80, Qt::red));
    QVERIFY(clear->Layer(u"CheckerboardBg"_qs)->Visible);
    QVERIFY(!opaque->Layer(u"CheckerboardBg"_qs)->Visible);
    // Baked effects without a band never show one.
    clear->ApplyBakedCaptureEffects(CardGeometry{4.0f, 0.0f}, false);
    QVERIFY(!clear->Layer(u"CheckerboardBg"_qs)->Visible);

    SetCurrent([](AppSettings& s) { s.StickerTransparentCheckerboard = false; });
    auto* another = new StickerWindow(Filled(100, 80, QColor(0, 0, 255, 10)));
    QVERIFY(!another->Layer(u"CheckerboardBg"_qs)->Visible);
    SetCurrent([](AppSettings& s) { s.StickerTransparentCheckerboard = true; });
    another->ApplyShadow();
    QVERIFY(another->Layer(u"CheckerboardBg"_qs)->Visible);
}

QTEST_MAIN(tst_StickerWindowShadow)
#include "tst_StickerWindowShadow.moc"
