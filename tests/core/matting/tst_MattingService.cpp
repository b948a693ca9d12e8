#include "base/util/OperationCanceledError.h"
#include "core/matting/MattingService.h"
#include "core/onnx/OnnxRuntime.h"
#include "core/settings/AppSettings.h"
#include "support/ComponentStaging.h"
#include "support/MattingModels.h"
#include "support/TestSupport.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using Ostrane::Core::AppSettings;
using Ostrane::Core::MattingModelType;
using Ostrane::Core::MattingModelUnavailableError;
using Ostrane::Core::MattingResult;
using Ostrane::Core::MattingService;
using Ostrane::Core::OperationCanceledError;
using Ostrane::Core::Onnx::OnnxRuntimeError;
using Tamrix::Test::LogWatch;

Q_DECLARE_METATYPE(MattingModelType)

namespace {

QString ComponentFolder()
{
    return Tamrix::Test::StagedPackageDir(u"matting"_qs);
}

QImage Halves(QColor left, QColor right, QSize size = QSize(64, 64))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(right);
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width() / 2, size.height(), left);
    return image;
}

// Runs the task to its end; its exception, if any, reaches the caller.
MattingResult Await(QCoro::Task<MattingResult> task)
{
    std::optional<MattingResult> result;
    std::exception_ptr error;
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        try {
            result = co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
    }());
    if (error)
        std::rethrow_exception(error);
    return *result;
}

MattingResult Cutout(MattingService& service, const QImage& source, MattingModelType type,
                     std::stop_token cancellation = {})
{
    return Await(service.CutoutAsync(source, type, cancellation));
}

} // namespace

class tst_MattingService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void cutsOutTheSubject_data();
    void cutsOutTheSubject();
    void uniformPictures_data();
    void uniformPictures();
    void portraitInputSize_data();
    void portraitInputSize();
    void badInput();
    void missingComponentFailsUntilInstalled();
    void brokenModels();
    void sessionsAreSharedAndUnloaded();
    void cancellation();
    void disposed();

private:
    void Install(const QString& generatedName, const QString& componentName);
    QTemporaryDir m_generated;
};

void tst_MattingService::initTestCase()
{
    QVERIFY(Tamrix::Test::MakeMattingModels(m_generated.path()));
}

void tst_MattingService::init()
{
    QDir(ComponentFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(ComponentFolder()));
    Install(u"modnet.onnx"_qs, u"modnet.onnx"_qs);
    Install(u"u2netp.onnx"_qs, u"u2netp.onnx"_qs);
}

void tst_MattingService::Install(const QString& generatedName, const QString& componentName)
{
    QVERIFY(Tamrix::Test::StageComponentFile(u"matting"_qs, componentName, m_generated.filePath(generatedName)));
}

void tst_MattingService::cutsOutTheSubject_data()
{
    QTest::addColumn<MattingModelType>("type");
    QTest::addColumn<QColor>("left");
    QTest::addColumn<QColor>("right");
    for (const auto type : {MattingModelType::Portrait, MattingModelType::General}) {
        const char* kind = type == MattingModelType::Portrait ? "portrait" : "general";
        QTest::addRow("%s, white and black", kind) << type << QColor(Qt::white) << QColor(Qt::black);
        // Only the red channel drives the stand-ins: a swapped channel order inverts the mask.
        QTest::addRow("%s, red and blue", kind) << type << QColor(Qt::red) << QColor(Qt::blue);
    }
}

void tst_MattingService::cutsOutTheSubject()
{
    QFETCH(MattingModelType, type);
    QFETCH(QColor, left);
    QFETCH(QColor, right);
    MattingService service;
    const QImage source = Halves(left, right);
    const QImage untouched = source.copy();
    const MattingResult result = Cutout(service, source, type);
    QVERIFY2(result.Success(), qPrintable(result.Error().value_or(QString())));
    QCOMPARE(source, untouched);
    const QImage& cut = result.Bitmap();
    QCOMPARE(cut.size(), source.size());
    QCOMPARE(cut.format(), QImage::Format_ARGB32);
    for (const int y : {0, 31, 63}) {
        QCOMPARE(cut.pixel(4, y), left.rgba());
        QCOMPARE(cut.pixel(59, y), 0u);
    }
}

void tst_MattingService::uniformPictures_data()
{
    QTest::addColumn<MattingModelType>("type");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("alpha");
    // (128 - 127.5) / 127.5 = 0.0039 -> (c + 1) / 2 = 0.502 -> refined 0.502 -> 128.
    QTest::newRow("portrait, mid grey") << MattingModelType::Portrait << u"modnet.onnx"_qs << QColor(128, 128, 128)
                                        << 128;
    // A half-transparent subject keeps its transparency: 255 * 128 / 255.
    QTest::newRow("portrait, half transparent white")
        << MattingModelType::Portrait << u"modnet.onnx"_qs << QColor(255, 255, 255, 128) << 128;
    // A flat general output takes its largest value: (128/255 - 0.485) / 0.229 = 0.0741 -> refined 0.0564 -> 14.
    QTest::newRow("general, mid grey is flat")
        << MattingModelType::General << u"u2netp.onnx"_qs << QColor(128, 128, 128) << 14;
    // 0.7 -> (0.7 - 0.02) / 0.96 = 0.7083 -> 181.
    QTest::newRow("general, flat model") << MattingModelType::General << u"u2netp-flat.onnx"_qs << QColor(10, 200, 30)
                                         << 181;
    // log of channel 0 gives -inf and NaN: they count as 0.
    QTest::newRow("portrait, non-finite output")
        << MattingModelType::Portrait << u"modnet-nonfinite.onnx"_qs << QColor(0, 0, 0) << 0;
}

void tst_MattingService::uniformPictures()
{
    QFETCH(MattingModelType, type);
    QFETCH(QString, model);
    QFETCH(QColor, colour);
    QFETCH(int, alpha);
    Install(model, type == MattingModelType::Portrait ? u"modnet.onnx"_qs : u"u2netp.onnx"_qs);
    MattingService service;
    QImage source(40, 30, QImage::Format_ARGB32);
    source.fill(colour);
    const MattingResult result = Cutout(service, source, type);
    QVERIFY(result.Success());
    const QRgb expected = alpha == 0 ? 0u : qRgba(colour.red(), colour.green(), colour.blue(), alpha);
    QCOMPARE(result.Bitmap().pixel(0, 0), expected);
    QCOMPARE(result.Bitmap().pixel(39, 29), expected);
}

void tst_MattingService::portraitInputSize_data()
{
    QTest::addColumn<qint64>("width");
    QTest::addColumn<qint64>("height");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("300x200") << qint64(300) << qint64(200) << QSize(768, 512);
    QTest::newRow("1920x1080") << qint64(1920) << qint64(1080) << QSize(896, 512);
    QTest::newRow("4000x400") << qint64(4000) << qint64(400) << QSize(4000, 384);
    QTest::newRow("20000x3000") << qint64(20000) << qint64(3000) << QSize(3392, 512);
    QTest::newRow("1x1") << qint64(1) << qint64(1) << QSize(512, 512);
    QTest::newRow("0x5") << qint64(0) << qint64(5) << QSize(512, 512);
    // The pixel budget holds; a side may then exceed 8192.
    QTest::newRow("1000x60000") << qint64(1000) << qint64(60000) << QSize(256, 15840);
    QTest::newRow("600x700") << qint64(600) << qint64(700) << QSize(512, 576);
    QTest::newRow("400x900 kept") << qint64(400) << qint64(900) << QSize(384, 896);
}

void tst_MattingService::portraitInputSize()
{
    QFETCH(qint64, width);
    QFETCH(qint64, height);
    QFETCH(QSize, expected);
    QCOMPARE(MattingService::CalculateModnetInputDimensions(width, height), expected);
}

void tst_MattingService::badInput()
{
    MattingService service;
    QCOMPARE(Cutout(service, QImage(), MattingModelType::Portrait).Error().value_or(QString()), u"输入图像为空"_qs);
    const MattingResult tiny = Cutout(service, Halves(Qt::white, Qt::white, QSize(1, 1)), MattingModelType::Portrait);
    QVERIFY(tiny.Success());
    QCOMPARE(tiny.Bitmap().size(), QSize(1, 1));
    QCOMPARE(tiny.Bitmap().pixel(0, 0), qRgba(255, 255, 255, 255));
}

void tst_MattingService::missingComponentFailsUntilInstalled()
{
    QVERIFY(QFile::remove(QDir(ComponentFolder()).filePath(u"u2netp.onnx"_qs)));
    MattingService service;
    QVERIFY_THROWS_EXCEPTION(MattingModelUnavailableError,
                             Cutout(service, Halves(Qt::white, Qt::black), MattingModelType::General));
    try {
        Cutout(service, Halves(Qt::white, Qt::black), MattingModelType::General);
    } catch (const MattingModelUnavailableError& error) {
        QCOMPARE(QString::fromUtf8(error.what()), u"抠图模型未就绪（组件尚未下载）"_qs);
    }
    Install(u"u2netp.onnx"_qs, u"u2netp.onnx"_qs);
    QVERIFY(Cutout(service, Halves(Qt::white, Qt::black), MattingModelType::General).Success());
}

void tst_MattingService::brokenModels()
{
    MattingService service;
    Install(u"corrupt.onnx"_qs, u"modnet.onnx"_qs);
    QVERIFY_THROWS_EXCEPTION(OnnxRuntimeError,
                             Cutout(service, Halves(Qt::white, Qt::black), MattingModelType::Portrait));
    // Nothing was cached: the renamed model loads and fails the picture step.
    Install(u"modnet-renamed.onnx"_qs, u"modnet.onnx"_qs);
    LogWatch log;
    const MattingResult renamed = Cutout(service, Halves(Qt::white, Qt::black), MattingModelType::Portrait);
    QVERIFY(!renamed.Success());
    QVERIFY(renamed.Bitmap().isNull());
    QVERIFY2(renamed.Error().value_or(QString()).startsWith(u"抠图失败: "_qs), qPrintable(*renamed.Error()));
    QVERIFY(log.Contains(u"ERROR"_qs, u"智能抠图异常 [Portrait]"_qs));
    // After unloading, a good file works.
    service.UnloadModels();
    Install(u"modnet.onnx"_qs, u"modnet.onnx"_qs);
    QVERIFY(Cutout(service, Halves(Qt::white, Qt::black), MattingModelType::Portrait).Success());
}

void tst_MattingService::sessionsAreSharedAndUnloaded()
{
    MattingService service;
    const QString sessionLine = u"抠图模型 [General] ONNX Runtime 会话初始化成功"_qs;
    LogWatch first;
    // Two cut-outs at once load the model once; unloading while they run
    // leaves them their session.
    auto a = service.CutoutAsync(Halves(Qt::white, Qt::black, QSize(1600, 1200)), MattingModelType::General);
    auto b = service.CutoutAsync(Halves(Qt::white, Qt::black, QSize(1600, 1200)), MattingModelType::General);
    service.UnloadModels();
    const MattingResult resultA = Await(std::move(a));
    const MattingResult resultB = Await(std::move(b));
    QVERIFY(resultA.Success() && resultB.Success());
    QVERIFY(first.Messages(u"INFO"_qs).count(sessionLine) >= 1);
    QVERIFY(first.Contains(u"INFO"_qs, u"智能抠图完成 [General], 尺寸=1600x1200, 耗时="_qs));

    service.UnloadModels();
    LogWatch second;
    QVERIFY(Cutout(service, Halves(Qt::white, Qt::black), MattingModelType::General).Success());
    QVERIFY(Cutout(service, Halves(Qt::white, Qt::black), MattingModelType::General).Success());
    QCOMPARE(second.Messages(u"INFO"_qs).count(sessionLine), 1);
}

void tst_MattingService::cancellation()
{
    MattingService service;
    std::stop_source before;
    before.request_stop();
    QVERIFY_THROWS_EXCEPTION(OperationCanceledError, Cutout(service, Halves(Qt::white, Qt::black),
                                                            MattingModelType::Portrait, before.get_token()));

    // A stop while the work runs: either the task ends as cancelled or the
    // result says so; never a picture.
    std::stop_source during;
    auto task = service.CutoutAsync(Halves(Qt::white, Qt::black, QSize(3000, 2000)), MattingModelType::Portrait,
                                    during.get_token());
    during.request_stop();
    try {
        const MattingResult result = Await(std::move(task));
        QVERIFY(!result.Success());
        QCOMPARE(result.Error().value_or(QString()), u"用户取消了抠图操作"_qs);
    } catch (const OperationCanceledError&) {
    }
}

void tst_MattingService::disposed()
{
    MattingService service;
    QVERIFY(Cutout(service, Halves(Qt::white, Qt::black), MattingModelType::Portrait).Success());
    service.Dispose();
    service.Dispose();
    QCOMPARE(Cutout(service, Halves(Qt::white, Qt::black), MattingModelType::Portrait).Error().value_or(QString()),
             u"抠图服务已释放"_qs);
}

QTEST_GUILESS_MAIN(tst_MattingService)
#include "tst_MattingService.moc"
