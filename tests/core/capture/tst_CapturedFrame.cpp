#include "core/capture/CapturedFrame.h"

#include <QTest>

#include <stdexcept>
#include <vector>

using Ostrane::Core::Capture::CapturedFrame;

namespace {

// 3 x 2 opaque pixels whose bytes count up from 1.
QImage CountingImage()
{
    QImage image(3, 2, QImage::Format_RGB32);
    for (int i = 0; i < 24; ++i)
        image.bits()[i] = static_cast<uchar>(i + 1);
    return image;
}

} // namespace

class tst_CapturedFrame : public QObject
{
    Q_OBJECT

private slots:
    void keepsRectangleScaleAndUtcTime_data();
    void keepsRectangleScaleAndUtcTime();
    void copiesIntoCallerBuffers_data();
    void copiesIntoCallerBuffers();
    void refusesShortBuffers_data();
    void refusesShortBuffers();
    void otherFormatsOfferNoPixelBlock();
    void disposeTwiceDoesNothing();
};

void tst_CapturedFrame::keepsRectangleScaleAndUtcTime_data()
{
    QTest::addColumn<double>("given");
    QTest::addColumn<double>("stored");
    QTest::newRow("150%") << 1.5 << 1.5;
    QTest::newRow("zero") << 0.0 << 1.0;
    QTest::newRow("negative") << -2.0 << 1.0;
}

void tst_CapturedFrame::keepsRectangleScaleAndUtcTime()
{
    QFETCH(double, given);
    QFETCH(double, stored);
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const CapturedFrame frame(CountingImage(), QRect(-3, -2, 3, 2), given);
    QCOMPARE(frame.VirtualRect(), QRect(-3, -2, 3, 2));
    QCOMPARE(frame.DpiScale(), stored);
    QCOMPARE(frame.CapturedAtUtc().timeSpec(), Qt::UTC);
    QVERIFY(frame.CapturedAtUtc() >= before && frame.CapturedAtUtc() <= QDateTime::currentDateTimeUtc());
    QVERIFY(frame.HasOpaqueDib());
    QCOMPARE(frame.Stride(), 12);
}

void tst_CapturedFrame::copiesIntoCallerBuffers_data()
{
    QTest::addColumn<int>("stride");
    QTest::newRow("same stride: one block") << 12;
    QTest::newRow("wider rows") << 20;
}

void tst_CapturedFrame::copiesIntoCallerBuffers()
{
    QFETCH(int, stride);
    const CapturedFrame frame(CountingImage(), QRect(0, 0, 3, 2), 1);
    std::vector<uchar> buffer(static_cast<size_t>(stride) * 2, 0xEE);
    QVERIFY(frame.TryCopyOpaqueDibTo(buffer.data(), stride, 2));
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < 12; ++i)
            QCOMPARE(buffer[row * stride + i], uchar(row * 12 + i + 1));
        for (int i = 12; i < stride; ++i)
            QCOMPARE(buffer[row * stride + i], uchar(0xEE));
    }
}

void tst_CapturedFrame::refusesShortBuffers_data()
{
    QTest::addColumn<bool>("nullBuffer");
    QTest::addColumn<int>("stride");
    QTest::addColumn<int>("rows");
    QTest::newRow("null") << true << 12 << 2;
    QTest::newRow("narrow rows") << false << 11 << 2;
    QTest::newRow("too few rows") << false << 12 << 1;
}

void tst_CapturedFrame::refusesShortBuffers()
{
    QFETCH(bool, nullBuffer);
    QFETCH(int, stride);
    QFETCH(int, rows);
    const CapturedFrame frame(CountingImage(), QRect(0, 0, 3, 2), 1);
    std::vector<uchar> buffer(48, 0xEE);
    try {
        frame.TryCopyOpaqueDibTo(nullBuffer ? nullptr : buffer.data(), stride, rows);
        QFAIL("no error");
    } catch (const std::invalid_argument& error) {
        QCOMPARE(QString::fromUtf8(error.what()), u"目标缓冲区不足以容纳截图像素"_qs);
    }
    QCOMPARE(std::count(buffer.begin(), buffer.end(), uchar(0xEE)), qsizetype(48));
}

void tst_CapturedFrame::otherFormatsOfferNoPixelBlock()
{
    const CapturedFrame frame(CountingImage().convertToFormat(QImage::Format_ARGB32), QRect(0, 0, 3, 2), 1);
    QVERIFY(!frame.HasOpaqueDib());
    std::vector<uchar> buffer(24);
    QVERIFY(!frame.TryCopyOpaqueDibTo(buffer.data(), 12, 2));
}

void tst_CapturedFrame::disposeTwiceDoesNothing()
{
    bool released = false;
    std::vector<uchar> pixels(24);
    QImage wrapped(
        pixels.data(), 3, 2, 12, QImage::Format_RGB32, [](void* flag) { *static_cast<bool*>(flag) = true; }, &released);
    CapturedFrame frame(std::move(wrapped), QRect(0, 0, 3, 2), 1);
    frame.Dispose();
    QVERIFY(released);
    frame.Dispose();
    QVERIFY(!frame.HasOpaqueDib());
    std::vector<uchar> buffer(24);
    QVERIFY_THROWS_EXCEPTION(std::logic_error, frame.TryCopyOpaqueDibTo(buffer.data(), 12, 2));
}

QTEST_GUILESS_MAIN(tst_CapturedFrame)
#include "tst_CapturedFrame.moc"
