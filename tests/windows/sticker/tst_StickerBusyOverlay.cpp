#include "themes/ThemeResolver.h"
#include "windows/sticker/StickerBusyOverlay.h"
#include "windows/sticker/StickerLayer.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>

using namespace Ostrane::Windows;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeScope;
using Ostrane::Themes::ThemeVariant;

class tst_StickerBusyOverlay : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light); }
    void plateTakesTheStickerOverlayColours_data();
    void plateTakesTheStickerOverlayColours();
};

void tst_StickerBusyOverlay::plateTakesTheStickerOverlayColours_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<QRgb>("plate");
    QTest::newRow("light") << ThemeVariant::Light << 0xFFFFFFFFu;
    QTest::newRow("dark") << ThemeVariant::Dark << 0xFF302C3Bu;
}

void tst_StickerBusyOverlay::plateTakesTheStickerOverlayColours()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(QRgb, plate);
    ThemeResolver::Instance().SetActualVariant(variant);
    // The sticker window includes the overlay brushes.
    QWidget sticker;
    ThemeResolver::SetScope(&sticker, ThemeScope::StickerOverlay);
    StickerLayer overlay;
    StickerLayer image;
    image.Geometry = QRectF(0, 0, 300, 120);
    StickerBusyOverlay busy(overlay, image, {}, &sticker);
    busy.Show(QStringLiteral("翻译中…"));

    QImage frame(300, 120, QImage::Format_ARGB32);
    frame.fill(Qt::transparent);
    {
        QPainter painter(&frame);
        overlay.Paint(painter, overlay);
    }
    // The plate's left edge on the middle row, then a point inside it before the dot.
    int left = 0;
    while (left < frame.width() && qAlpha(frame.pixel(left, 60)) < 255)
        ++left;
    QVERIFY(left < 150);
    QCOMPARE(frame.pixelColor(left + 5, 60), QColor::fromRgba(plate));
}

QTEST_MAIN(tst_StickerBusyOverlay)
#include "tst_StickerBusyOverlay.moc"
