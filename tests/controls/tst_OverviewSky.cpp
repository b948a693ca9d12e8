#include "controls/OverviewSky.h"
#include "themes/ThemeResolver.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Ostrane::Controls;
using Ostrane::Services::WeatherScene;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;

namespace {

constexpr qint64 Second = 1'000'000'000;

// A sky whose motion time the test moves by hand.
struct TimedSky
{
    TimedSky()
        : sky(std::make_unique<OverviewSky>([this] { return now; }))
    {
        sky->resize(720, 220);
    }

    void Advance(double seconds) { now += static_cast<qint64>(seconds * Second); }

    QList<SkyLayer> Gradients() const
    {
        QList<SkyLayer> gradients;
        for (const SkyLayer& layer : sky->CurrentFrame())
            if (layer.Kind == SkyLayerKind::Gradient)
                gradients.append(layer);
        return gradients;
    }

    qint64 now = 5 * Second;
    std::unique_ptr<OverviewSky> sky;
};

// Colours without alpha have no colour left to compare.
bool Near(const QColor& a, const QColor& b)
{
    if (a.alpha() == 0 || b.alpha() == 0)
        return a.alpha() == b.alpha();
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2 && std::abs(a.alpha() - b.alpha()) <= 2;
}

} // namespace

class tst_OverviewSky : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light); }
    void periodAt_data();
    void periodAt();
    void timerRunsOnlyShownAndAnimated();
    void standsStillWhileHiddenAndResumes();
    void sceneChangeCrossFades();
    void sceneChangeWithoutMotionSwitchesAtOnce();
    void gradientEnds_data();
    void gradientEnds();
    void emptySizePaintsNothing();
};

void tst_OverviewSky::periodAt_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<QString>("period");
    QTest::newRow("5") << 5 << u"Night"_qs;
    QTest::newRow("6") << 6 << u"Day"_qs;
    QTest::newRow("16") << 16 << u"Day"_qs;
    QTest::newRow("17") << 17 << u"Dusk"_qs;
    QTest::newRow("18") << 18 << u"Dusk"_qs;
    QTest::newRow("19") << 19 << u"Night"_qs;
    QTest::newRow("0") << 0 << u"Night"_qs;
}

void tst_OverviewSky::periodAt()
{
    QFETCH(int, hour);
    QFETCH(QString, period);
    QCOMPARE(OverviewSky::PeriodAt(hour), period);
}

void tst_OverviewSky::timerRunsOnlyShownAndAnimated()
{
    TimedSky timed;
    OverviewSky& sky = *timed.sky;
    sky.SetIsAnimated(true);
    QVERIFY(!sky.FrameTimer() || !sky.FrameTimer()->isActive());
    QVERIFY(!sky.IsMotionRunning());

    sky.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sky));
    QVERIFY(sky.FrameTimer());
    QVERIFY(sky.FrameTimer()->isActive());
    QCOMPARE(sky.FrameTimer()->interval(), 40);
    QVERIFY(sky.IsMotionRunning());

    sky.SetIsAnimated(false);
    QVERIFY(!sky.FrameTimer()->isActive());
    QVERIFY(!sky.IsMotionRunning());
    sky.SetIsAnimated(true);
    QVERIFY(sky.FrameTimer()->isActive());

    sky.hide();
    QVERIFY(!sky.FrameTimer()->isActive());
    QVERIFY(!sky.IsMotionRunning());
    // A tick of the running timer asks for a frame.
    sky.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sky));
    QSignalSpy ticks(sky.FrameTimer(), &QTimer::timeout);
    QVERIFY(ticks.wait(5000));
}

void tst_OverviewSky::standsStillWhileHiddenAndResumes()
{
    TimedSky timed;
    OverviewSky& sky = *timed.sky;
    sky.SetIsAnimated(true);
    sky.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sky));
    QCOMPARE(sky.MotionSeconds(), 0.0);
    timed.Advance(2);
    QCOMPARE(sky.MotionSeconds(), 2.0);

    sky.hide();
    timed.Advance(30);
    QCOMPARE(sky.MotionSeconds(), 2.0);
    sky.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sky));
    QCOMPARE(sky.MotionSeconds(), 2.0);
    timed.Advance(0.5);
    QCOMPARE(sky.MotionSeconds(), 2.5);
}

void tst_OverviewSky::sceneChangeCrossFades()
{
    TimedSky timed;
    OverviewSky& sky = *timed.sky;
    sky.SetIsAnimated(true);
    sky.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sky));
    // The first frame shows no fade.
    QCOMPARE(timed.Gradients().size(), 1);

    timed.Advance(1);
    sky.SetScene(WeatherScene::Rain);
    timed.Advance(0.4);
    const QList<SkyLayer> fading = timed.Gradients();
    QCOMPARE(fading.size(), 2);
    QCOMPARE(fading[0].EndPart, u"DayEnd"_qs);
    QCOMPARE(fading[0].Opacity, 1.0);
    QCOMPARE(fading[1].EndPart, u"DayStorm"_qs);
    QVERIFY(std::abs(fading[1].Opacity - 0.5) < 1e-9);

    timed.Advance(0.4);
    const QList<SkyLayer> done = timed.Gradients();
    QCOMPARE(done.size(), 1);
    QCOMPARE(done[0].EndPart, u"DayStorm"_qs);
    QCOMPARE(done[0].Opacity, 1.0);
}

void tst_OverviewSky::sceneChangeWithoutMotionSwitchesAtOnce()
{
    TimedSky timed;
    OverviewSky& sky = *timed.sky;
    sky.SetScene(WeatherScene::Snow);
    const QList<SkyLayer> gradients = timed.Gradients();
    QCOMPARE(gradients.size(), 1);
    QCOMPARE(gradients[0].EndPart, u"DayStorm"_qs);
}

void tst_OverviewSky::gradientEnds_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<QString>("period");

    for (const ThemeVariant variant : {ThemeVariant::Light, ThemeVariant::Dark}) {
        const char* name = variant == ThemeVariant::Light ? "light" : "dark";
        QTest::addRow("%s day", name) << variant << u"Day"_qs;
        QTest::addRow("%s night", name) << variant << u"Night"_qs;
        QTest::addRow("%s lower-case night", name) << variant << u"night"_qs;
    }
}

void tst_OverviewSky::gradientEnds()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(QString, period);

    ThemeResolver::Instance().SetActualVariant(variant);
    OverviewSky sky;
    // Tall and narrow: the bottom left lies before the gradient's start
    // offset 0.45, the top right beyond its end, both away from sun, moon,
    // stars and clouds.
    sky.resize(120, 400);
    sky.SetPeriod(period);
    QImage image(sky.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    sky.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    const auto color = [&](const QString& part) {
        return ThemeResolver::Instance()
            .ResolveColor(OverviewSkyScene::ColorKey(period + part), variant)
            .value_or(QColor::fromRgba(0x00FFFFFF));
    };
    const QColor start = image.pixelColor(0, 399);
    const QColor end = image.pixelColor(119, 0);
    QVERIFY2(Near(start, color(u"Start"_qs)), qPrintable(start.name(QColor::HexArgb)));
    QVERIFY2(Near(end, color(u"End"_qs)), qPrintable(end.name(QColor::HexArgb)));
    if (period == u"night"_qs)
        QCOMPARE(start.alpha(), 0);
    else
        QVERIFY(start != end);
}

void tst_OverviewSky::emptySizePaintsNothing()
{
    OverviewSky sky;
    sky.resize(0, 220);
    QVERIFY(sky.CurrentFrame().isEmpty());
    QImage image(10, 10, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    sky.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(image.pixelColor(5, 5).alpha(), 0);
}

QTEST_MAIN(tst_OverviewSky)
#include "tst_OverviewSky.moc"
