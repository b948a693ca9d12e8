#include "core/recording/QualityProfile.h"

#include <QTest>

using namespace Ostrane::Core;

class tst_QualityProfile : public QObject
{
    Q_OBJECT

private slots:
    void scaledDims_data();
    void scaledDims();
};

void tst_QualityProfile::scaledDims_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<int>("maxHeight");
    QTest::addColumn<QSize>("scaled");
    QTest::newRow("taller than the cap") << QSize(1000, 1500) << 1080 << QSize(720, 1080);
    QTest::newRow("no cap, odd sizes go even") << QSize(1921, 1081) << 0 << QSize(1920, 1080);
    QTest::newRow("one pixel is two") << QSize(1, 1) << 1080 << QSize(2, 2);
    QTest::newRow("as tall as the cap is not scaled") << QSize(1280, 720) << 720 << QSize(1280, 720);
    QTest::newRow("scaled width rounds, then goes even") << QSize(1279, 721) << 720 << QSize(1276, 720);
    QTest::newRow("half rounds to even") << QSize(5, 200) << 100 << QSize(2, 100);
    QTest::newRow("never enlarged") << QSize(640, 480) << 2160 << QSize(640, 480);
}

void tst_QualityProfile::scaledDims()
{
    QFETCH(QSize, source);
    QFETCH(int, maxHeight);
    QFETCH(QSize, scaled);
    QualityProfile profile;
    profile.MaxHeight = maxHeight;
    QCOMPARE(QualityProfiles::ScaledDims(profile, source.width(), source.height()), scaled);
}

QTEST_GUILESS_MAIN(tst_QualityProfile)
#include "tst_QualityProfile.moc"
