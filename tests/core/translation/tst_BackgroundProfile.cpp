#include "core/translation/BackgroundProfile.h"

#include <QTest>

using Ostrane::Core::BackgroundKind;
using Ostrane::Core::BackgroundProfile;

Q_DECLARE_METATYPE(BackgroundProfile)

class tst_BackgroundProfile : public QObject
{
    Q_OBJECT

private slots:
    void describe_data();
    void describe();
};

namespace {

BackgroundProfile Measured(BackgroundKind kind, int flatness, int flatnessP95, int residual, int residualP95, int slope,
                           int period, int strength, int amplitude, int ringInk, double inkRatio, bool trusted)
{
    BackgroundProfile profile;
    profile.Kind = kind;
    profile.Flatness = flatness;
    profile.FlatnessP95 = flatnessP95;
    profile.PlaneResidual = residual;
    profile.PlaneResidualP95 = residualP95;
    profile.PlaneSlope = slope;
    profile.Period = period;
    profile.PeriodStrength = strength;
    profile.PeriodAmplitude = amplitude;
    profile.RingInkPercent = ringInk;
    profile.InkRatio = inkRatio;
    profile.Trusted = trusted;
    return profile;
}

} // namespace

void tst_BackgroundProfile::describe_data()
{
    QTest::addColumn<BackgroundProfile>("profile");
    QTest::addColumn<QString>("text");
    QTest::newRow("placeholder") << BackgroundProfile()
                                 << QStringLiteral("类别=Complex 平坦=255 平坦P95=255 斜面残差=255/255 斜率=0 "
                                                   "周期=0(0%×0) 环外墨=100% 墨占比=1.00 可信=False");
    QTest::newRow("solid") << Measured(BackgroundKind::Solid, 0, 1, 0, 2, 3, 0, 0, 1, 0, 1.0 / 3, true)
                           << QStringLiteral("类别=Solid 平坦=0 平坦P95=1 斜面残差=0/2 斜率=3 周期=0(0%×1) "
                                             "环外墨=0% 墨占比=0.33 可信=True");
    QTest::newRow("gradient") << Measured(BackgroundKind::Gradient, 7, 13, 1, 4, 2, 0, 0, 0, 12, 0.2468, true)
                              << QStringLiteral("类别=Gradient 平坦=7 平坦P95=13 斜面残差=1/4 斜率=2 周期=0(0%×0) "
                                                "环外墨=12% 墨占比=0.25 可信=True");
    QTest::newRow("texture") << Measured(BackgroundKind::Texture, 16, 16, 8, 8, 0, 12, 87, 9, 4, 0.056, false)
                             << QStringLiteral("类别=Texture 平坦=16 平坦P95=16 斜面残差=8/8 斜率=0 周期=12(87%×9) "
                                               "环外墨=4% 墨占比=0.06 可信=False");
    QTest::newRow("no ink") << Measured(BackgroundKind::Solid, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0, false)
                            << QStringLiteral("类别=Solid 平坦=0 平坦P95=0 斜面残差=0/0 斜率=0 周期=0(0%×0) "
                                              "环外墨=0% 墨占比=0.00 可信=False");
}

void tst_BackgroundProfile::describe()
{
    QFETCH(BackgroundProfile, profile);
    QFETCH(QString, text);
    QCOMPARE(profile.Describe(), text);
}

QTEST_APPLESS_MAIN(tst_BackgroundProfile)
#include "tst_BackgroundProfile.moc"
