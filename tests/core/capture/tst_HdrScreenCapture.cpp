#include "core/capture/HdrScreenCapture.h"

#include "CaptureTestSupport.h"
#include "support/TestSupport.h"

#include <QTest>

#include <stdexcept>
#include <vector>

using Ostrane::Core::Capture::HdrScreenCapture;

class tst_HdrScreenCapture : public QObject
{
    Q_OBJECT

private slots:
    void findsNoHdrOutput_data();
    void findsNoHdrOutput();
    void snapshotLeavesThePixelsAsTheyAre();
    void copyRefusesABadDestination_data();
    void copyRefusesABadDestination();
    void copyAfterDisposeIsAnError();
};

void tst_HdrScreenCapture::findsNoHdrOutput_data()
{
    QTest::addColumn<QRect>("region");
    QTest::newRow("screen") << QRect(0, 0, 1280, 800);
    QTest::newRow("left of the primary") << QRect(-1920, -200, 1920, 1080);
    QTest::newRow("empty") << QRect(0, 0, 0, 10);
}

void tst_HdrScreenCapture::findsNoHdrOutput()
{
    QFETCH(QRect, region);
    bool retry = true;
    QCOMPARE(HdrScreenCapture::TryCreate(region, {}, retry).get(), nullptr);
    QVERIFY(!retry);
    bool incomplete = true;
    QVERIFY(HdrScreenCapture::ReadDisplays(incomplete).isEmpty());
    QVERIFY(!incomplete);
}

void tst_HdrScreenCapture::snapshotLeavesThePixelsAsTheyAre()
{
    std::vector<uchar> pixels(4 * 3 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uchar>(i);
    const std::vector<uchar> before = pixels;
    const Tamrix::Test::LogWatch log;

    HdrScreenCapture::CopySnapshot(QRect(0, 0, 4, 3), pixels.data(), 16);

    QVERIFY(pixels == before);
    QVERIFY(log.Entries().isEmpty());
}

void tst_HdrScreenCapture::copyRefusesABadDestination_data()
{
    QTest::addColumn<bool>("nullDestination");
    QTest::addColumn<qsizetype>("stride");
    QTest::newRow("null") << true << qsizetype(40);
    QTest::newRow("stride below width x 4") << false << qsizetype(39);
}

void tst_HdrScreenCapture::copyRefusesABadDestination()
{
    QFETCH(bool, nullDestination);
    QFETCH(qsizetype, stride);
    std::vector<uchar> pixels(400);
    HdrScreenCapture capture(QRect(0, 0, 10, 10));
    try {
        capture.TryCopyTo(nullDestination ? nullptr : pixels.data(), stride);
        QFAIL("no error");
    } catch (const std::invalid_argument& error) {
        QCOMPARE(QString::fromUtf8(error.what()), u"HDR 目标 DIB 非法"_qs);
    }
    QVERIFY(!capture.TryCopyTo(pixels.data(), 40));
}

void tst_HdrScreenCapture::copyAfterDisposeIsAnError()
{
    std::vector<uchar> pixels(400);
    HdrScreenCapture capture(QRect(0, 0, 10, 10));
    capture.Dispose();
    capture.Dispose();
    QVERIFY_THROWS_EXCEPTION(std::logic_error, capture.TryCopyTo(pixels.data(), 40));
}

QTEST_GUILESS_MAIN(tst_HdrScreenCapture)
#include "tst_HdrScreenCapture.moc"
