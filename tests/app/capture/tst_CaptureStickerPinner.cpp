#include "app/capture/CaptureStickerPinner.h"

#include "controls/StickerShadowLayer.h"
#include "windows/sticker/StickerFocusManager.h"
#include "windows/sticker/StickerRegistry.h"
#include "windows/sticker/StickerWindow.h"

#include <QApplication>
#include <QTest>

using Ostrane::App::CaptureStickerPinner;
using Ostrane::Services::StickerPinRequest;
using Ostrane::Windows::StickerFocusManager;
using Ostrane::Windows::StickerRegistry;
using Ostrane::Windows::StickerWindow;

class tst_CaptureStickerPinner : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void bakedShadowCardShowsNoLiveHalo();
    void captureShadowIntentHidesOnlyTheIdleHalo();
};

namespace {

StickerPinRequest Request()
{
    StickerPinRequest request;
    request.Image = QImage(200, 150, QImage::Format_ARGB32_Premultiplied);
    request.Image.fill(Qt::white);
    request.ScreenPosition = QPoint(100, 100);
    request.CountsAsPinned = false;
    return request;
}

} // namespace

void tst_CaptureStickerPinner::cleanup()
{
    for (StickerWindow* sticker : StickerRegistry::All())
        delete sticker;
}

void tst_CaptureStickerPinner::bakedShadowCardShowsNoLiveHalo()
{
    StickerPinRequest request = Request();
    request.CaptureShadowIntent = true;
    request.BakedCard = Ostrane::Core::Capture::CardGeometry{8.0f, 2.0f};
    request.BakedShadow = true;
    request.EffectMargin = 40;
    CaptureStickerPinner().Pin(request);
    QCOMPARE(StickerRegistry::All().size(), 1);
    StickerWindow* sticker = StickerRegistry::All().first();
    QVERIFY(sticker->HasBakedShadowBand());
    QCOMPARE(sticker->BakedBandWidth(), 40);
    QVERIFY(!sticker->ShadowLayer()->IsShadowEnabled());
}

void tst_CaptureStickerPinner::captureShadowIntentHidesOnlyTheIdleHalo()
{
    StickerPinRequest request = Request();
    request.CaptureShadowIntent = true;
    CaptureStickerPinner().Pin(request);
    StickerWindow* sticker = StickerRegistry::All().first();
    QCOMPARE(StickerFocusManager::Focused(), sticker);
    QVERIFY(sticker->ShadowLayer()->IsShadowEnabled());
    StickerFocusManager::ClearFocus(sticker);
    QVERIFY(!sticker->ShadowLayer()->IsShadowEnabled());
}

QTEST_MAIN(tst_CaptureStickerPinner)
#include "tst_CaptureStickerPinner.moc"
