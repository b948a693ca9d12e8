#include "core/capture/BitmapConversion.h"
#include "core/capture/CapturedFrame.h"
#include "base/logging/AppLogger.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QTest>

#include <vector>

using Ostrane::Core::AppLogger;
using Ostrane::Core::Capture::BitmapConversion;
using Ostrane::Core::Capture::CapturedFrame;

namespace {

const QString TargetLinePrefix = QStringLiteral("PERF BitmapConversion.CaptureTarget ");

QStringList TargetLines()
{
    QStringList lines;
    for (const auto& entry : AppLogger::GetSnapshot()) {
        if (entry.Level == u"DEBUG" && entry.Message.startsWith(TargetLinePrefix))
            lines.append(entry.Message.mid(TargetLinePrefix.size()));
    }
    return lines;
}

// An opaque screen picture whose every pixel differs from its neighbours.
QImage ScreenPicture(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb(x & 0xff, y & 0xff, (x + y) & 0xff);
    }
    return image;
}

// Converts a frame of size and gives the conversion's log line ("" without).
QString ConvertFrame(const QSize& size, QImage* result = nullptr)
{
    const qsizetype before = TargetLines().size();
    const CapturedFrame frame(ScreenPicture(size), QRect(QPoint(0, 0), size), 1.0);
    const QImage image = BitmapConversion::ToAvaloniaCaptureBitmap(frame);
    if (result)
        *result = image;
    const QStringList lines = TargetLines();
    return lines.size() > before ? lines.last() : QString();
}

QString Reused(bool reused, const QSize& size)
{
    return u"reused=" + (reused ? QStringLiteral("True") : QStringLiteral("False")) + u" size=" +
           QString::number(size.width()) + u'x' + QString::number(size.height()) + u" opaqueDib=True";
}

int RunScenario(const QString& scenario)
{
    const QSize size(64, 48);
    if (scenario == u"shutdown empties the slot") {
        BitmapConversion::PrepareCaptureTarget(size);
        BitmapConversion::ShutdownCaptureTargetPreparation();
        Tamrix::Test::EmitLine(ConvertFrame(size));
        BitmapConversion::PrepareCaptureTarget(size); // made and dropped again
        Tamrix::Test::EmitLine(ConvertFrame(size));
        return 0;
    }
    return 2;
}

} // namespace

class tst_BitmapConversion : public QObject
{
    Q_OBJECT

private slots:
    void captureRoadCopiesTheFrame();
    void preparedTargetServesOneCapture_data();
    void preparedTargetServesOneCapture();
    void laterPreparationReplacesTheEarlier();
    void frameWithoutOpaquePixelsTakesTheGeneralRoad();
    void generalRoadPremultiplies_data();
    void generalRoadPremultiplies();
    void emptyPictures();
    void rowCopy_data();
    void rowCopy();
    void shutdownIsFinal();
};

void tst_BitmapConversion::captureRoadCopiesTheFrame()
{
    const QSize size(33, 17);
    QImage image;
    QCOMPARE(ConvertFrame(size, &image), Reused(false, size));
    QCOMPARE(image.format(), QImage::Format_RGB32);
    QCOMPARE(image, ScreenPicture(size));
    QCOMPARE(image.dotsPerMeterX(), 3780); // 96 DPI
    QCOMPARE(image.dotsPerMeterY(), 3780);
}

void tst_BitmapConversion::preparedTargetServesOneCapture_data()
{
    QTest::addColumn<QSize>("prepared");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<bool>("reused");

    QTest::newRow("same size") << QSize(320, 200) << false << QSize(320, 200) << true;
    QTest::newRow("resolution changed") << QSize(2560, 1440) << false << QSize(3840, 2160) << false;
    QTest::newRow("cancelled") << QSize(320, 200) << true << QSize(320, 200) << false;
    QTest::newRow("no width") << QSize(0, 200) << false << QSize(320, 200) << false;
    QTest::newRow("exactly 64 MiB") << QSize(4096, 4096) << false << QSize(4096, 4096) << true;
    QTest::newRow("one column over 64 MiB") << QSize(4097, 4096) << false << QSize(4097, 4096) << false;
}

void tst_BitmapConversion::preparedTargetServesOneCapture()
{
    QFETCH(QSize, prepared);
    QFETCH(bool, cancelled);
    QFETCH(QSize, frame);
    QFETCH(bool, reused);

    std::stop_source cancellation;
    if (cancelled)
        cancellation.request_stop();
    BitmapConversion::PrepareCaptureTarget(prepared, cancellation.get_token());

    QImage image;
    QCOMPARE(ConvertFrame(frame, &image), Reused(reused, frame));
    QCOMPARE(image.size(), frame);
    QCOMPARE(image.pixel(frame.width() - 1, frame.height() - 1),
             ScreenPicture(frame).pixel(frame.width() - 1, frame.height() - 1));
    // Taken whether it fitted or not: the next capture allocates its own.
    QCOMPARE(ConvertFrame(frame), Reused(false, frame));
}

void tst_BitmapConversion::laterPreparationReplacesTheEarlier()
{
    BitmapConversion::PrepareCaptureTarget(QSize(100, 100));
    BitmapConversion::PrepareCaptureTarget(QSize(200, 100));
    QCOMPARE(ConvertFrame(QSize(200, 100)), Reused(true, QSize(200, 100)));
}

void tst_BitmapConversion::frameWithoutOpaquePixelsTakesTheGeneralRoad()
{
    QImage picture = ScreenPicture(QSize(8, 8)).convertToFormat(QImage::Format_ARGB32);
    const qsizetype before = TargetLines().size();
    CapturedFrame frame(picture, QRect(0, 0, 8, 8), 1.0);
    const QImage image = BitmapConversion::ToAvaloniaCaptureBitmap(frame);
    QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(image.convertToFormat(QImage::Format_RGB32), ScreenPicture(QSize(8, 8)));
    QCOMPARE(TargetLines().size(), before); // no line for the general road

    frame.Dispose();
    QVERIFY(BitmapConversion::ToAvaloniaCaptureBitmap(frame).isNull());
}

void tst_BitmapConversion::generalRoadPremultiplies_data()
{
    QTest::addColumn<QImage>("source");
    QTest::addColumn<QRgb>("expected");

    QImage straight(3, 2, QImage::Format_ARGB32);
    straight.fill(qRgba(255, 0, 0, 128));
    QTest::newRow("straight alpha") << straight << qRgba(128, 0, 0, 128);

    QImage rgb(3, 2, QImage::Format_RGB888); // rows padded to 12 bytes
    rgb.fill(qRgb(10, 20, 30));
    QTest::newRow("24-bit with padded rows") << rgb << qRgb(10, 20, 30);

    QImage indexed(5, 3, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(1, 2, 3), qRgba(0, 0, 255, 0)});
    indexed.fill(1);
    QTest::newRow("indexed, transparent entry") << indexed << qRgba(0, 0, 0, 0);

    QImage gray(2, 2, QImage::Format_Grayscale8);
    gray.fill(200);
    QTest::newRow("grayscale") << gray << qRgb(200, 200, 200);
}

void tst_BitmapConversion::generalRoadPremultiplies()
{
    QFETCH(QImage, source);
    QFETCH(QRgb, expected);
    const QImage image = BitmapConversion::ToAvaloniaBitmap(source);
    QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(image.size(), source.size());
    QCOMPARE(image.dotsPerMeterX(), 3780);
    const auto* lastRow = reinterpret_cast<const QRgb*>(image.constScanLine(image.height() - 1));
    QCOMPARE(lastRow[image.width() - 1], expected);
    QCOMPARE(reinterpret_cast<const QRgb*>(image.constScanLine(0))[0], expected);
}

void tst_BitmapConversion::emptyPictures()
{
    QVERIFY(BitmapConversion::ToAvaloniaBitmap(QImage()).isNull());
    QVERIFY(BitmapConversion::ToAvaloniaBitmapCore(QImage()).isNull());
}

void tst_BitmapConversion::rowCopy_data()
{
    QTest::addColumn<bool>("bottomUp");
    QTest::addColumn<int>("sourceStride");
    QTest::addColumn<int>("destinationStride");
    QTest::addColumn<QByteArray>("expected");

    // Source rows "aaaa", "bbbb", "cccc" (plus padding where the stride is wider).
    QTest::newRow("equal strides") << false << 4 << 4 << QByteArray("aaaabbbbcccc");
    QTest::newRow("bottom-up source comes out top-down") << true << 4 << 4 << QByteArray("aaaabbbbcccc");
    QTest::newRow("padded source rows") << false << 6 << 4 << QByteArray("aaaabbbbcccc");
    QTest::newRow("wider destination keeps its padding") << false << 4 << 5 << QByteArray("aaaa.bbbb.cccc.");
}

void tst_BitmapConversion::rowCopy()
{
    QFETCH(bool, bottomUp);
    QFETCH(int, sourceStride);
    QFETCH(int, destinationStride);
    QFETCH(QByteArray, expected);

    const QList<QByteArray> rows{"aaaa", "bbbb", "cccc"};
    QByteArray memory;
    // A bottom-up picture keeps its top row last in memory.
    for (qsizetype i = 0; i < rows.size(); ++i)
        memory += rows.at(bottomUp ? rows.size() - 1 - i : i).leftJustified(sourceStride, '-');
    const auto* source = reinterpret_cast<const uchar*>(memory.constData());
    qsizetype stride = sourceStride;
    if (bottomUp) {
        source += (rows.size() - 1) * sourceStride;
        stride = -sourceStride;
    }

    QByteArray destination(destinationStride * rows.size(), '.');
    BitmapConversion::CopyPixelRows(source, stride, reinterpret_cast<uchar*>(destination.data()), destinationStride,
                                    static_cast<int>(rows.size()));
    QCOMPARE(destination, expected);
}

void tst_BitmapConversion::shutdownIsFinal()
{
    const auto child = Tamrix::Test::RunScenario(QStringLiteral("shutdown empties the slot"));
    QCOMPARE(child.ExitCode, 0);
    QCOMPARE(child.Lines, (QStringList{Reused(false, QSize(64, 48)), Reused(false, QSize(64, 48))}));
}

TAMRIX_TEST_MAIN_WITH_SCENARIOS(tst_BitmapConversion, RunScenario)
#include "tst_BitmapConversion.moc"
