#include "core/capture/CaptureMetadata.h"

#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <limits>

using Ostrane::Core::Capture::CaptureMetadata;

namespace {

QDateTime Utc(int year, int month, int day, int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC);
}

} // namespace

class tst_CaptureMetadata : public QObject
{
    Q_OBJECT

private slots:
    void textValue_data();
    void textValue();
    void textValueIgnoresTheCurrentLocale();
    void equality_data();
    void equality();
};

void tst_CaptureMetadata::textValue_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("text");
    const QDateTime march = Utc(2025, 3, 4, 5, 6, 7);
    QTest::newRow("example") << 100 << -20 << 640 << 480 << 1.5 << march
                             << u"v=1;x=100;y=-20;w=640;h=480;dpi=1.5;ts=2025-03-04T05:06:07Z"_qs;
    QTest::newRow("scale 1 has no point")
        << 0 << 0 << 1 << 1 << 1.0 << march << u"v=1;x=0;y=0;w=1;h=1;dpi=1;ts=2025-03-04T05:06:07Z"_qs;
    QTest::newRow("six decimals at most")
        << 0 << 0 << 1 << 1 << 4.0 / 3.0 << march << u"v=1;x=0;y=0;w=1;h=1;dpi=1.333333;ts=2025-03-04T05:06:07Z"_qs;
    QTest::newRow("rounded to six") << 0 << 0 << 1 << 1 << 1.9999999 << march
                                    << u"v=1;x=0;y=0;w=1;h=1;dpi=2;ts=2025-03-04T05:06:07Z"_qs;
    QTest::newRow("no group separators") << -12345 << 0 << 38400 << 2160 << 1.25 << march
                                         << u"v=1;x=-12345;y=0;w=38400;h=2160;dpi=1.25;ts=2025-03-04T05:06:07Z"_qs;
    QTest::newRow("no fraction of a second") << 0 << 0 << 1 << 1 << 1.0 << Utc(2024, 12, 31, 23, 59, 59, 999)
                                             << u"v=1;x=0;y=0;w=1;h=1;dpi=1;ts=2024-12-31T23:59:59Z"_qs;
    QTest::newRow("time written as it stands")
        << 0 << 0 << 1 << 1 << 1.0 << QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), QTimeZone(3600))
        << u"v=1;x=0;y=0;w=1;h=1;dpi=1;ts=2025-01-02T03:04:05Z"_qs;
}

void tst_CaptureMetadata::textValue()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, dpi);
    QFETCH(QDateTime, time);
    QFETCH(QString, text);
    QCOMPARE(CaptureMetadata(x, y, width, height, dpi, time).ToTextValue(), text);
}

void tst_CaptureMetadata::textValueIgnoresTheCurrentLocale()
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = CaptureMetadata(1000, 2000, 3000, 4000, 1.25, Utc(2025, 3, 4, 5, 6, 7)).ToTextValue();
    QLocale::setDefault(previous);
    QCOMPARE(text, u"v=1;x=1000;y=2000;w=3000;h=4000;dpi=1.25;ts=2025-03-04T05:06:07Z"_qs);
}

void tst_CaptureMetadata::equality_data()
{
    QTest::addColumn<double>("leftDpi");
    QTest::addColumn<QDateTime>("leftTime");
    QTest::addColumn<double>("rightDpi");
    QTest::addColumn<QDateTime>("rightTime");
    QTest::addColumn<bool>("equal");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QDateTime time = Utc(2025, 3, 4, 5, 6, 7, 8);
    QTest::newRow("same") << 1.5 << time << 1.5 << time << true;
    QTest::newRow("both NaN") << nan << time << nan << time << true;
    QTest::newRow("one NaN") << nan << time << 1.0 << time << false;
    QTest::newRow("other scale") << 1.5 << time << 1.25 << time << false;
    QTest::newRow("other millisecond") << 1.0 << time << 1.0 << time.addMSecs(1) << false;
    QTest::newRow("same clock, other time spec")
        << 1.0 << time << 1.0 << QDateTime(time.date(), time.time(), Qt::LocalTime) << true;
}

void tst_CaptureMetadata::equality()
{
    QFETCH(double, leftDpi);
    QFETCH(QDateTime, leftTime);
    QFETCH(double, rightDpi);
    QFETCH(QDateTime, rightTime);
    QFETCH(bool, equal);
    QCOMPARE(CaptureMetadata(1, 2, 3, 4, leftDpi, leftTime) == CaptureMetadata(1, 2, 3, 4, rightDpi, rightTime), equal);
    QVERIFY(!(CaptureMetadata(1, 2, 3, 4, leftDpi, leftTime) == CaptureMetadata(9, 2, 3, 4, leftDpi, leftTime)));
}

QTEST_GUILESS_MAIN(tst_CaptureMetadata)
#include "tst_CaptureMetadata.moc"
