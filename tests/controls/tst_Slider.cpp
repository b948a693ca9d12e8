#include "controls/Slider.h"
#include "controls/SliderTrackTapBehavior.h"
#include "controls/StyleClasses.h"
#include "themes/ThemeResolver.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

using namespace Ostrane::Controls;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;

namespace {

// A compact slider 200 long with a 20-long thumb over 0..100.
std::unique_ptr<Slider> CompactSlider()
{
    auto slider = std::make_unique<Slider>();
    StyleClasses::Set(slider.get(), QStringLiteral("compactSlider"));
    slider->SetThumbLength(20);
    slider->setFixedWidth(200);
    slider->SetRange(0, 100);
    slider->SetTickFrequency(1);
    slider->SetSnapToTickEnabled(true);
    slider->resize(200, 28);
    return slider;
}

} // namespace

class tst_Slider : public QObject
{
    Q_OBJECT

private slots:
    void trackTapJumpsToThePress_data();
    void trackTapJumpsToThePress();
    void thumbPressAndRightButtonMoveNothing();
    void trackTapFollowsTheDrag();
    void valuesSetInCodeAreClampedNotSnapped();
    void onlyRealChangesAreReported();
    void plainSliderIgnoresTrackPresses();
    void compactLook_data();
    void compactLook();
    void compactRail_data();
    void compactRail();
};

void tst_Slider::trackTapJumpsToThePress_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<double>("expected");
    QTest::newRow("left end") << 10 << 0.0;
    QTest::newRow("middle") << 100 << 50.0;
    QTest::newRow("right end") << 190 << 100.0;
    QTest::newRow("beyond the left") << 2 << 0.0;
    QTest::newRow("a quarter, snapped") << 55 << 25.0;
}

void tst_Slider::trackTapJumpsToThePress()
{
    QFETCH(int, x);
    QFETCH(double, expected);
    auto slider = CompactSlider();
    QVERIFY(SliderTrackTapBehavior::IsWired(slider.get()));
    slider->SetValue(x < 100 ? 100 : 0);
    QTest::mousePress(slider.get(), Qt::LeftButton, {}, QPoint(x, 14));
    QCOMPARE(slider->Value(), expected);
    QVERIFY(SliderTrackTapBehavior::IsDragging(slider.get()));
    QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, QPoint(x, 14));
    QVERIFY(!SliderTrackTapBehavior::IsDragging(slider.get()));
}

void tst_Slider::thumbPressAndRightButtonMoveNothing()
{
    auto slider = CompactSlider();
    slider->SetValue(50);
    QSignalSpy changed(slider.get(), &Slider::ValueChanged);
    // The thumb spans 90..110; its edges belong to it.
    for (const int x : {90, 100, 110}) {
        QTest::mousePress(slider.get(), Qt::LeftButton, {}, QPoint(x, 14));
        QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, QPoint(x, 14));
    }
    QTest::mousePress(slider.get(), Qt::RightButton, {}, QPoint(20, 14));
    QTest::mouseRelease(slider.get(), Qt::RightButton, {}, QPoint(20, 14));
    QCOMPARE(slider->Value(), 50.0);
    QCOMPARE(changed.size(), 0);
}

void tst_Slider::trackTapFollowsTheDrag()
{
    auto slider = CompactSlider();
    QTest::mousePress(slider.get(), Qt::LeftButton, {}, QPoint(10, 14));
    QMouseEvent move(QEvent::MouseMove, QPointF(145, 14), slider->mapToGlobal(QPointF(145, 14)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider.get(), &move);
    QCOMPARE(slider->Value(), 75.0);
    // Outside the slider it keeps clamping.
    QMouseEvent away(QEvent::MouseMove, QPointF(400, 14), slider->mapToGlobal(QPointF(400, 14)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider.get(), &away);
    QCOMPARE(slider->Value(), 100.0);
    QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, QPoint(400, 14));
}

void tst_Slider::valuesSetInCodeAreClampedNotSnapped()
{
    auto slider = CompactSlider();
    slider->SetValue(12.5);
    QCOMPARE(slider->Value(), 12.5);
    slider->SetValue(250);
    QCOMPARE(slider->Value(), 100.0);
    slider->SetRange(20, 60);
    QCOMPARE(slider->Value(), 60.0);
    QCOMPARE(slider->Snap(33.4), 33.0);
}

void tst_Slider::onlyRealChangesAreReported()
{
    auto slider = CompactSlider();
    slider->SetValue(40);
    QSignalSpy changed(slider.get(), &Slider::ValueChanged);
    slider->SetValue(40);
    slider->SetValue(400);
    slider->SetValue(100);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toDouble(), 100.0);
}

void tst_Slider::plainSliderIgnoresTrackPresses()
{
    Slider slider;
    slider.resize(200, 28);
    slider.SetRange(0, 100);
    QVERIFY(!SliderTrackTapBehavior::IsWired(&slider));
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(150, 14));
    QCOMPARE(slider.Value(), 0.0);
}

void tst_Slider::compactLook_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::newRow("light") << ThemeVariant::Light;
    QTest::newRow("dark") << ThemeVariant::Dark;
}

void tst_Slider::compactLook()
{
    QFETCH(ThemeVariant, variant);
    ThemeResolver::Instance().SetActualVariant(variant);
    Slider slider;
    StyleClasses::Set(&slider, QStringLiteral("compactSlider"));
    slider.SetRange(0, 100);
    slider.resize(216, 28);
    slider.SetValue(50);
    QCOMPARE(slider.height(), 28);
    QCOMPARE(slider.ThumbLength(), 16.0);
    QImage image(slider.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    slider.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QPoint centre = slider.ThumbRect().center().toPoint();
    const ThemeResolver& resolver = ThemeResolver::Instance();
    QCOMPARE(image.pixelColor(centre), QColor(Qt::white));
    QCOMPARE(image.pixelColor(centre + QPoint(6, 0)),
             resolver.ResolveBrush(QStringLiteral("OztAccentBrush"), variant)->color());
    QCOMPARE(image.pixelColor(20, 14), resolver.ResolveBrush(QStringLiteral("OztBorderBrush"), variant)->color());
    QCOMPARE(image.pixelColor(20, 11).alpha(), 0); // the rail is 4 high
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
}

void tst_Slider::compactRail_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<bool>("recoloured");
    for (const ThemeVariant variant : {ThemeVariant::Light, ThemeVariant::Dark}) {
        const char* name = variant == ThemeVariant::Light ? "light" : "dark";
        QTest::addRow("%s", name) << variant << Qt::Horizontal << false;
        QTest::addRow("%s, own border brush", name) << variant << Qt::Horizontal << true;
        QTest::addRow("%s, vertical", name) << variant << Qt::Vertical << false;
    }
}

// One colour along the whole rail, the thumb 8 in from either end, and the
// rail a horizontal bar 4 high in a 28-high slider whatever the orientation.
void tst_Slider::compactRail()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(Qt::Orientation, orientation);
    QFETCH(bool, recoloured);
    ThemeResolver::Instance().SetActualVariant(variant);
    Slider slider;
    StyleClasses::Set(&slider, QStringLiteral("compactSlider"));
    slider.SetOrientation(orientation);
    slider.SetRange(0, 100);
    slider.resize(160, 40);
    if (recoloured)
        slider.SetBorderBrush(QColor::fromRgba(0xFF20A040));
    const QColor rail =
        recoloured ? QColor::fromRgba(0xFF20A040)
                   : ThemeResolver::Instance().ResolveBrush(QStringLiteral("OztBorderBrush"), variant)->color();
    QCOMPARE(slider.height(), 28);
    QCOMPARE(slider.focusPolicy(), Qt::NoFocus);
    const auto rendered = [&slider] {
        QImage image(slider.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        slider.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    for (const double value : {0.0, 100.0}) {
        slider.SetValue(value);
        const QPointF centre = slider.ThumbRect().center();
        if (orientation == Qt::Horizontal)
            QCOMPARE(centre.x(), value == 0 ? 8.0 : 152.0);
        else
            QCOMPARE(centre.y(), value == 0 ? 8.0 : 20.0);
    }
    slider.SetValue(50);
    const QImage image = rendered();
    const QRectF thumb = slider.ThumbRect();
    for (int x : {2, 40, 120, 157}) {
        if (x >= thumb.left() - 1 && x <= thumb.right() + 1)
            continue;
        QCOMPARE(image.pixelColor(x, 14), rail);
        QCOMPARE(image.pixelColor(x, 12), rail);
        QCOMPARE(image.pixelColor(x, 11).alpha(), 0);
        QCOMPARE(image.pixelColor(x, 16).alpha(), 0);
    }
}

QTEST_MAIN(tst_Slider)
#include "tst_Slider.moc"
