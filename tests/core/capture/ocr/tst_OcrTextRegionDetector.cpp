#include "base/util/OperationCanceledError.h"
#include "core/capture/ocr/OcrTextRegionDetector.h"
#include "core/capture/ocr/PaddleOcrService.h"
#include "support/ComponentStaging.h"
#include "support/OcrModels.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QPainter>
#include <QTest>
#include <QUnhandledException>

#include <cmath>
#include <limits>

using Ostrane::Core::OperationCanceledError;
using Ostrane::Core::Capture::OcrLineRecognizer;
using Ostrane::Core::Capture::OcrTextRegionDetector;
using Ostrane::Core::Capture::PaddleOcrService;

namespace {

const QStringList PageLines{u"Screen capture and text"_qs, u"屏幕截图与文字识别"_qs, u"The quick brown fox 2026"_qs};

// One line every 70 pixels from y = 30, black on white.
QImage Page()
{
    QImage page(900, 260, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font(u"Noto Sans CJK SC"_qs);
    font.setPixelSize(26);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (qsizetype i = 0; i < PageLines.size(); ++i)
        painter.drawText(QRect(40, 30 + 70 * int(i), 800, 40), Qt::AlignLeft | Qt::AlignVCenter, PageLines.at(i));
    return page;
}

// The page's colours kept, every pixel fully transparent.
QImage Transparent(const QImage& page)
{
    QImage image = page.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] &= 0x00FFFFFFu;
    }
    return image;
}

bool StageDetectionModelOnly()
{
    const QString folder = Tamrix::Test::StagedPackageDir(u"ocr"_qs);
    QDir(folder).removeRecursively();
    return Tamrix::Test::StageComponentFile(
        u"ocr"_qs, PaddleOcrService::DetectionModelFile,
        QDir(Tamrix::Test::OcrModelSource()).filePath(u"ch_PP-OCRv4_det_infer.onnx"_qs), true);
}

bool Unstage()
{
    const QString folder = Tamrix::Test::StagedPackageDir(u"ocr"_qs);
    return QDir(folder).removeRecursively() && QDir().mkpath(folder) && Tamrix::Test::StageComponent(u"ocr"_qs);
}

template<typename T> T Await(const QFuture<T>& future)
{
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 300000))
        qFatal("the detection did not finish");
    return future.result();
}

// The message the detection failed with, pool wrapping removed.
QString FailureOf(QFuture<QList<QRectF>> future)
{
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 300000))
        qFatal("the detection did not finish");
    try {
        future.waitForFinished();
    } catch (const QUnhandledException& wrapped) {
        try {
            std::rethrow_exception(wrapped.exception());
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

class tst_OcrTextRegionDetector : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_engine = std::make_shared<PaddleOcrService>();
        m_requests = 0;
    }

    void cleanup() { m_engine->Dispose(); }

    void lineBoxesBecomeWidenedCallerRects_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("scale 2") << 2.0 << QRectF(49, 24, 52, 12);
        QTest::newRow("scale 1") << 1.0 << QRectF(98, 48, 104, 24);
        QTest::newRow("zero counts as 1") << 0.0 << QRectF(98, 48, 104, 24);
        QTest::newRow("negative counts as 1") << -1.0 << QRectF(98, 48, 104, 24);
        QTest::newRow("NaN counts as 1") << std::numeric_limits<double>::quiet_NaN() << QRectF(98, 48, 104, 24);
    }

    void lineBoxesBecomeWidenedCallerRects()
    {
        QFETCH(double, scale);
        QFETCH(QRectF, expected);
        QCOMPARE(OcrTextRegionDetector::ToCallerRect(QRectF(QPointF(100, 50), QPointF(200, 70)), scale), expected);
    }

    void nothingToLookAtEndsAtOnceWithoutTheEngine_data()
    {
        QTest::addColumn<bool>("modelStaged");
        QTest::addColumn<QImage>("image");
        QTest::newRow("empty image") << true << QImage();
        QTest::newRow("no detection model") << false << Page();
    }

    void nothingToLookAtEndsAtOnceWithoutTheEngine()
    {
        QFETCH(bool, modelStaged);
        QFETCH(QImage, image);
        QVERIFY(modelStaged ? StageDetectionModelOnly() : Unstage());
        const QFuture<QList<QRectF>> found = Detector()->DetectTextRegionsAsync(image, 1.0);
        QVERIFY(found.isFinished());
        QVERIFY(found.result().isEmpty());
        QCOMPARE(m_requests, 0);
    }

    void aCancelledTokenKeepsTheWorkFromStarting()
    {
        QVERIFY(StageDetectionModelOnly());
        std::stop_source cancel;
        cancel.request_stop();
        QFuture<QList<QRectF>> found = Detector()->DetectTextRegionsAsync(Page(), 1.0, cancel.get_token());
        QVERIFY(found.isFinished());
        QVERIFY_THROWS_EXCEPTION(OperationCanceledError, found.waitForFinished());
        QCOMPARE(m_requests, 0);
    }

    void findsEveryLineOfARenderedSelection_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<double>("scale");
        QTest::newRow("opaque") << Page() << 1.0;
        // Recognition would flatten this onto white and see nothing.
        QTest::newRow("transparent read as opaque") << Transparent(Page()) << 1.0;
        QTest::newRow("scale 2") << Page() << 2.0;
    }

    void findsEveryLineOfARenderedSelection()
    {
        QFETCH(QImage, image);
        QFETCH(double, scale);
        // Detection needs its own model alone.
        QVERIFY(StageDetectionModelOnly());
        const QList<QRectF> lines = Await(Detector()->DetectTextRegionsAsync(image, scale));
        QCOMPARE(lines.size(), PageLines.size());
        const QRectF bounds(QPointF(0, 0), QSizeF(image.size()) / scale);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QRectF line = lines.at(i);
            QVERIFY2(bounds.contains(line), qPrintable(u"line %1"_qs.arg(i)));
            // In reading order, each over its own drawn line.
            const QPointF inside(100 / scale, (50 + 70 * double(i)) / scale);
            QVERIFY2(line.contains(inside), qPrintable(u"line %1"_qs.arg(i)));
        }
        QCOMPARE(m_requests, 1);
    }

    void anEngineBusyBeyondTheLimitTimesOut()
    {
        QVERIFY(Tamrix::Test::StageOcrModels());
        // A whole recognition holds the engine's lock while the limit passes.
        const QFuture<QList<Ostrane::Core::Capture::OcrLineRegion>> busy = m_engine->ExtractLinesWithBoxesAsync(Page());
        const auto detector = OcrTextRegionDetector::Create(
            [this] { return Engine(); }, [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; },
            std::chrono::milliseconds(1));
        QCOMPARE(FailureOf(detector->DetectTextRegionsAsync(Page(), 1.0)), OcrTextRegionDetector::TimedOutMessage);
        Await(busy);
    }

private:
    std::shared_ptr<OcrLineRecognizer> Engine()
    {
        ++m_requests;
        return m_engine;
    }

    // The real engine under the sanitizers on a loaded machine takes longer
    // than the product's limit; the limit has its own test.
    std::shared_ptr<OcrTextRegionDetector> Detector()
    {
        return OcrTextRegionDetector::Create([this] { return Engine(); }, {}, std::chrono::minutes(10));
    }

    std::shared_ptr<PaddleOcrService> m_engine;
    int m_requests = 0;
};

QTEST_MAIN(tst_OcrTextRegionDetector)
#include "tst_OcrTextRegionDetector.moc"
