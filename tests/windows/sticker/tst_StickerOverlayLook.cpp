// The translation bubble in the sticker's overlay look: a white or dark
// plate on its frame's thin edge, found only inside a sticker.
#include "themes/ThemeResolver.h"
#include "themes/WorkspaceSticker.h"
#include "windows/sticker/StickerTranslationBubble.h"

#include <QTest>

using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;
using Ostrane::Windows::StickerTranslationBubble;

class tst_StickerOverlayLook : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light); }
    void bubblePlateOnItsFrame_data();
    void bubblePlateOnItsFrame();
    void keysOnlyInsideASticker();
};

void tst_StickerOverlayLook::bubblePlateOnItsFrame_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<QRgb>("plate");
    QTest::addColumn<QRgb>("frame");
    QTest::newRow("light") << ThemeVariant::Light << QRgb(0xFFFFFFFF) << QRgb(0xFFE3DFED);
    QTest::newRow("dark") << ThemeVariant::Dark << QRgb(0xFF302C3B) << QRgb(0xFF403A4E);
}

void tst_StickerOverlayLook::bubblePlateOnItsFrame()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(QRgb, plate);
    QFETCH(QRgb, frame);
    ThemeResolver::Instance().SetActualVariant(variant);
    QWidget sticker;
    Ostrane::Themes::WorkspaceSticker::IncludeInto(&sticker);
    sticker.resize(400, 300);
    auto* bubble = new StickerTranslationBubble(&sticker, QPointF());
    bubble->resize(220, 90);
    const QImage shot = bubble->grab().toImage();
    QCOMPARE(shot.pixelColor(bubble->width() / 2, 0).rgba(), frame);
    QCOMPARE(shot.pixelColor(bubble->width() / 2, 3).rgba(), plate);
    QCOMPARE(shot.pixelColor(3, bubble->height() / 2).rgba(), plate);
}

void tst_StickerOverlayLook::keysOnlyInsideASticker()
{
    QWidget sticker;
    Ostrane::Themes::WorkspaceSticker::IncludeInto(&sticker);
    QWidget other;
    ThemeResolver::SetScope(&other, Ostrane::Themes::ThemeScope::Workspace);
    for (const char* key : {"OztStickerOverlayFrameBrush", "OztStickerOverlayPlateBrush", "OztStickerOverlayTextBrush",
                            "OztStickerOverlayMutedBrush"}) {
        QVERIFY(ThemeResolver::Instance().ResolveBrush(&sticker, QString::fromLatin1(key)));
        QVERIFY(!ThemeResolver::Instance().ResolveBrush(&other, QString::fromLatin1(key)));
    }
}

QTEST_MAIN(tst_StickerOverlayLook)
#include "tst_StickerOverlayLook.moc"
