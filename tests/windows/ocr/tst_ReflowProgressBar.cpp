#include "windows/ocr/ReflowProgressBar.h"

#include "controls/StyleClasses.h"

#include <QTest>
#include <QVariantAnimation>

using Ostrane::Controls::StyleClasses;
using Ostrane::Windows::ReflowProgressBar;

namespace {

QImage Paint(ReflowProgressBar& bar)
{
    QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class tst_ReflowProgressBar : public QObject
{
    Q_OBJECT

private slots:
    void sweepsWithoutEnd();
    void zeroShowsOnlyTheTrack();
    void bandIsClippedByTheFilledPart();
};

void tst_ReflowProgressBar::sweepsWithoutEnd()
{
    ReflowProgressBar bar;
    QVERIFY(StyleClasses::Has(&bar, u"rfProg"_qs));
    QCOMPARE(bar.minimum(), 0);
    QCOMPARE(bar.maximum(), 100);
    QCOMPARE(bar.height(), 6);
    QVariantAnimation* sweep = bar.Sweep();
    QCOMPARE(sweep->state(), QAbstractAnimation::Running);
    QCOMPARE(sweep->loopCount(), -1);
    QCOMPARE(sweep->duration(), 1400);
    QCOMPARE(sweep->startValue().toDouble(), -80.0);
    QCOMPARE(sweep->endValue().toDouble(), 260.0);
    sweep->setCurrentTime(700);
    QCOMPARE(bar.BandOffset(), 90.0);
}

void tst_ReflowProgressBar::zeroShowsOnlyTheTrack()
{
    ReflowProgressBar bar;
    bar.resize(200, 6);
    bar.setValue(0);
    bar.Sweep()->setCurrentTime(500);
    const QImage image = Paint(bar);
    const QColor track = image.pixelColor(100, 3);
    for (int x = 4; x < 196; x += 8)
        QCOMPARE(image.pixelColor(x, 3), track);
}

void tst_ReflowProgressBar::bandIsClippedByTheFilledPart()
{
    ReflowProgressBar bar;
    bar.resize(200, 6);
    bar.setValue(50);
    bar.Sweep()->pause();
    // The band's centre at 100 lies just beyond the filled 100 pixels.
    bar.Sweep()->setCurrentTime(int(1400 * (60.0 + 80) / 340));
    const QImage lit = Paint(bar);
    bar.Sweep()->setCurrentTime(0);
    const QImage dark = Paint(bar);
    // Inside the filled part the band brightens the gradient.
    QVERIFY(lit.pixelColor(90, 3).lightness() > dark.pixelColor(90, 3).lightness());
    // Beyond it the track stays as it was.
    QCOMPARE(lit.pixelColor(110, 3), dark.pixelColor(110, 3));
    QCOMPARE(lit.pixelColor(150, 3), dark.pixelColor(150, 3));
}

QTEST_MAIN(tst_ReflowProgressBar)
#include "tst_ReflowProgressBar.moc"
