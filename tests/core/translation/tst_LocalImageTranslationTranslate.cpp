#include "base/util/OperationCanceledError.h"
#include "core/net/HttpClient.h"
#include "core/translation/LocalImageTranslation.h"
#include "core/translation/TranslationLanguage.h"
#include "core/translation/TranslationResults.h"
#include "core/translation/TranslationService.h"
#include "core/translation/providers/BilibiliIndexTranslationProvider.h"
#include "support/FreeServiceAnswer.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <QtEndian>

#include <sys/resource.h>

using Ostrane::Core::ImageTranslationFailure;
using Ostrane::Core::ImageTranslationResult;
using Ostrane::Core::LocalImageTranslation;
using Ostrane::Core::OperationCanceledError;
using Ostrane::Core::TranslationConfig;
using Ostrane::Core::TranslationLanguage;
using Ostrane::Core::TranslationProvider;
using Ostrane::Core::TranslationRegionMismatchError;
using Ostrane::Core::TranslationService;
using Ostrane::Core::Capture::OcrLineRegion;
using Tamrix::Test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;
using Regions = LocalImageTranslation::Regions;

namespace {

const QRectF LineBox(20, 20, 160, 30);

QByteArray Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A grey page with a black bar inside every box.
QImage Page(const QList<QRectF>& boxes = {LineBox})
{
    QImage page(240, 120, QImage::Format_ARGB32);
    page.fill(qRgb(200, 200, 200));
    QPainter painter(&page);
    for (const QRectF& box : boxes)
        painter.fillRect(box.adjusted(10, 8, -10, -8), Qt::black);
    return page;
}

// Every pixel tells its own position, so a tile shows where it was cut.
QImage CoordinatePicture(QSize size)
{
    QImage picture(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = 0xff000000u | (static_cast<quint32>(x) << 12) | static_cast<quint32>(y);
    }
    return picture;
}

QRect TileOf(const QImage& tile)
{
    const quint32 origin = tile.pixel(0, 0) & 0xffffffu;
    return {static_cast<int>(origin >> 12), static_cast<int>(origin & 0xfffu), tile.width(), tile.height()};
}

quint32 Crc(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray Chunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(data.size()), chunk.data());
    const QByteArray body = type + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(Crc(body), crc.data());
    return chunk + body + crc;
}

// A PNG that declares its size and carries no pixels: its only data chunk
// is a bare stream header.
QByteArray HeaderOnlyPng(quint32 width, quint32 height)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 6; // RGBA
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", QByteArray("\x78\x9c", 2)) +
           Chunk("IEND", {});
}

qint64 PeakResidentKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

OcrLineRegion Line(const QString& text, const QRectF& bounds, float confidence = 1.0f)
{
    OcrLineRegion line;
    line.Text = text;
    line.Bounds = bounds;
    line.Confidence = confidence;
    line.Points = QList<QPointF>{bounds.topLeft(), bounds.topRight(), bounds.bottomRight(), bounds.bottomLeft()};
    line.CharEdges = QList<float>{static_cast<float>(bounds.left()), static_cast<float>(bounds.right())};
    return line;
}

template<typename T> QFuture<T> Finished(QFuture<T> future)
{
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 60000))
        qFatal("the translation did not finish");
    return future;
}

// The texts of a segment request and the language it asks for.
struct SegmentRequest
{
    QStringList Texts;
    QString Prompt;
};

SegmentRequest ReadSegmentRequest(const QByteArray& body)
{
    SegmentRequest request;
    request.Prompt =
        QJsonDocument::fromJson(body)[u"messages"_qs].toArray().first().toObject().value(u"content"_qs).toString();
    const qsizetype start = request.Prompt.indexOf(u"\n原文：\n"_qs);
    const QJsonArray items = QJsonDocument::fromJson(request.Prompt.mid(start + 5).toUtf8()).array();
    for (const QJsonValue& item : items)
        request.Texts.append(item[u"text"_qs].toString());
    return request;
}

} // namespace

class tst_LocalImageTranslationTranslate : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_server = std::make_unique<LoopbackHttpServer>();
        TranslationService::SetProviderFactory([this](const TranslationConfig&) {
            return std::make_shared<Ostrane::Core::BilibiliIndexTranslationProvider>(&m_client, 20000, m_server->Url());
        });
        m_recognitions = 0;
        m_tiles.clear();
    }

    void cleanup() { TranslationService::SetProviderFactory({}); }

    void theTranslationIsWrittenOverItsLine()
    {
        m_server->Enqueue(Tamrix::Test::FreeServiceAnswer(u"{\"0\":\"你好世界\"}"_qs));
        const QImage before = Page();
        const Tamrix::Test::LogWatch log;
        const ImageTranslationResult result =
            Finished(LocalImageTranslation::TranslateAsync(Png(before), Service(),
                                                           Recognizer({Line(u"Hello world"_qs, LineBox)})))
                .result();
        QVERIFY2(result.Success, qPrintable(result.ToString()));
        QCOMPARE(result.UnfilledCount, 0);
        QCOMPARE(result.UserMessage(), u"翻译完成"_qs);
        QCOMPARE(m_recognitions, 1);
        QCOMPARE(m_tiles, QList<QRect>{QRect(0, 0, 240, 120)});
        QCOMPARE(m_server->Requests().size(), 1);
        const QImage after = QImage::fromData(result.ImageBytes, "PNG").convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(after.size(), before.size());
        // Outside the line nothing moved; inside it the black bar is gone.
        QCOMPARE(after.pixel(230, 110), before.pixel(230, 110));
        QCOMPARE(after.pixel(5, 100), before.pixel(5, 100));
        QVERIFY(after.copy(LineBox.toRect()) != before.copy(LineBox.toRect()));

        const QStringList infos = log.Messages(u"INFO"_qs).filter(u"[本机图片翻译]"_qs);
        QCOMPARE(infos.size(), 1);
        static const QRegularExpression completion(
            uR"(^\[本机图片翻译\] 完成 尺寸=240x120 区域=1 去重=1 扩展排版=\d+ 跳过=0 解码=\d+ms OCR=\d+ms )"
            uR"(联网=\d+ms 回填编码=\d+ms 总计=\d+ms$)"_qs);
        QVERIFY2(completion.match(infos.first()).hasMatch(), qPrintable(infos.first()));
        for (const QString& line : log.Lines())
            QVERIFY2(!line.contains(u"Hello"_qs) && !line.contains(u"你好"_qs), qPrintable(line));
    }

    void eachDistinctTextIsSentOnceAndEveryCopyGetsIt()
    {
        m_server->Enqueue(Tamrix::Test::FreeServiceAnswer(u"{\"0\":\"甲\",\"1\":\"乙\"}"_qs));
        const QList<QRectF> boxes{QRectF(10, 10, 100, 30), QRectF(130, 10, 100, 30), QRectF(10, 70, 100, 30)};
        const ImageTranslationResult result =
            Finished(
                LocalImageTranslation::TranslateAsync(
                    Png(Page(boxes)), Service(),
                    Recognizer({Line(u"Alpha"_qs, boxes[0]), Line(u"Beta"_qs, boxes[2]), Line(u"Alpha"_qs, boxes[1])})))
                .result();
        QVERIFY2(result.Success, qPrintable(result.ToString()));
        QCOMPARE(m_server->Requests().size(), 1);
        QCOMPARE(ReadSegmentRequest(m_server->Requests().first().Body).Texts, (QStringList{u"Alpha"_qs, u"Beta"_qs}));
        // Both places of the same line look alike once translated.
        const QImage after = QImage::fromData(result.ImageBytes, "PNG");
        QCOMPARE(after.copy(boxes[0].toRect()), after.copy(boxes[1].toRect()));
    }

    void theLanguagePairFollowsThePicture_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("source");
        QTest::newRow("Chinese goes to the secondary target") << u"你好世界"_qs << u"en"_qs << u"zh"_qs;
        QTest::newRow("English goes to the target") << u"Hello world"_qs << u"zh"_qs << u"auto"_qs;
    }

    void theLanguagePairFollowsThePicture()
    {
        QFETCH(QString, text);
        QFETCH(QString, target);
        QFETCH(QString, source);
        m_server->Enqueue(Tamrix::Test::FreeServiceAnswer(u"{\"0\":\"X\"}"_qs));
        const ImageTranslationResult result =
            Finished(LocalImageTranslation::TranslateAsync(Png(Page()), Service(u"auto"_qs),
                                                           Recognizer({Line(text, LineBox)})))
                .result();
        QVERIFY2(result.Success, qPrintable(result.ToString()));
        QCOMPARE(result.DetectedLanguage, source);
        const QString prompt = ReadSegmentRequest(m_server->Requests().first().Body).Prompt;
        QVERIFY2(prompt.startsWith(u"把以下 JSON 数组中的每项 text 翻译成"_qs +
                                   TranslationLanguage::GetDisplayName(target) + u"。"_qs),
                 qPrintable(prompt));
    }

    void noLineGivesNoTextWithoutAskingTheService()
    {
        const ImageTranslationResult result =
            Finished(
                LocalImageTranslation::TranslateAsync(
                    Png(Page()), Service(),
                    Recognizer({Line(u"  "_qs, LineBox), Line(QString(), LineBox), Line(u"weak"_qs, LineBox, 0.64f)})))
                .result();
        QVERIFY(!result.Success);
        QCOMPARE(result.Failure, ImageTranslationFailure::NoText);
        QCOMPARE(result.UserMessage(), u"未识别到可翻译的文字"_qs);
        QVERIFY(m_server->Requests().isEmpty());
    }

    void aServiceFailureIsPassedOn_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("rate limited") << Reply::Body(429, "{}") << u"翻译失败: 免费翻译接口请求过于频繁，请稍后重试"_qs;
        QTest::newRow("server error") << Reply::Body(500, "{}") << QString();
    }

    void aServiceFailureIsPassedOn()
    {
        QFETCH(Reply, reply);
        QFETCH(QString, message);
        for (int i = 0; i < 4; ++i)
            m_server->Enqueue(reply);
        const Tamrix::Test::LogWatch log;
        const ImageTranslationResult result =
            Finished(LocalImageTranslation::TranslateAsync(Png(Page()), Service(),
                                                           Recognizer({Line(u"Hello world"_qs, LineBox)})))
                .result();
        QVERIFY(!result.Success);
        QCOMPARE(result.Failure, ImageTranslationFailure::Unknown);
        QVERIFY(!result.ErrorMessage.isEmpty());
        if (!message.isNull())
            QCOMPARE(result.UserMessage(), message);
        QVERIFY2(log.Contains(u"WARN"_qs, u"[本机图片翻译] 翻译未完成 区域=1 去重=1 OCR="_qs),
                 qPrintable(log.Lines().join(u'\n')));
    }

    void linesThatFitNowhereAreCounted_data()
    {
        QTest::addColumn<bool>("withFreeLine");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        QTest::newRow("some skipped") << true << true << u"翻译完成，2 处未能回填"_qs;
        QTest::newRow("all skipped") << false << false << u"翻译失败: 译文无法放入图片现有空白，请使用图片到文本"_qs;
    }

    void linesThatFitNowhereAreCounted()
    {
        QFETCH(bool, withFreeLine);
        QFETCH(bool, success);
        QFETCH(QString, message);
        // Two different lines over each other: neither can be written back.
        QList<QRectF> boxes{LineBox, LineBox.translated(4, 2)};
        if (withFreeLine)
            boxes.append(LineBox.translated(0, 55));
        Regions lines{Line(u"Hello"_qs, boxes[0]), Line(u"World"_qs, boxes[1])};
        if (withFreeLine)
            lines.append(Line(u"Third"_qs, boxes[2]));
        m_server->Enqueue(Tamrix::Test::FreeServiceAnswer(withFreeLine
                                                              ? u"{\"0\":\"你好\",\"1\":\"世界\",\"2\":\"第三\"}"_qs
                                                              : u"{\"0\":\"你好\",\"1\":\"世界\"}"_qs));
        const Tamrix::Test::LogWatch log;
        const ImageTranslationResult result =
            Finished(LocalImageTranslation::TranslateAsync(Png(Page(boxes)), Service(), Recognizer(lines))).result();
        QCOMPARE(result.Success, success);
        QCOMPARE(result.UserMessage(), message);
        QCOMPARE(log.Contains(u"WARN"_qs, u"[本机图片翻译] 失败 阶段=本机回填 区域=2 全部放不下"_qs), !success);
    }

    void anErrorBecomesAFailureResult_data()
    {
        QTest::addColumn<bool>("invalidOperation");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("type");
        QTest::newRow("invalid operation")
            << true << u"翻译区域对应关系不完整，请重试"_qs << u"TranslationRegionMismatchError"_qs;
        QTest::newRow("other") << false << u"本机图片处理失败，请重试或使用图片到文本"_qs << u"runtime_error"_qs;
    }

    void anErrorBecomesAFailureResult()
    {
        QFETCH(bool, invalidOperation);
        QFETCH(QString, message);
        QFETCH(QString, type);
        const LocalImageTranslation::Recognizer failing = [invalidOperation](const QImage&) -> QFuture<Regions> {
            if (invalidOperation)
                throw TranslationRegionMismatchError();
            return QtFuture::makeExceptionalFuture<Regions>(std::make_exception_ptr(std::runtime_error("engine")));
        };
        const Tamrix::Test::LogWatch log;
        const ImageTranslationResult result =
            Finished(LocalImageTranslation::TranslateAsync(Png(Page()), Service(), failing)).result();
        QVERIFY(!result.Success);
        QCOMPARE(result.Failure, ImageTranslationFailure::Unknown);
        QCOMPARE(result.ErrorMessage, message);
        QCOMPARE(result.ElapsedMs, 0);
        QVERIFY2(log.Contains(u"WARN"_qs, u"[本机图片翻译] 失败 阶段=OCR 类型="_qs + type + u" 总计="_qs),
                 qPrintable(log.Lines().join(u'\n')));
        QVERIFY(log.Contains(u"WARN"_qs, u"[本机图片翻译] 调用位置="_qs));
        QVERIFY(m_server->Requests().isEmpty());
    }

    void theSizeIsCheckedBeforeDecoding_data()
    {
        QTest::addColumn<quint32>("width");
        QTest::addColumn<quint32>("height");
        QTest::addColumn<QString>("message");
        QTest::newRow("60000 x 60000") << 60000u << 60000u << u"图片像素过多，请分段翻译"_qs;
        QTest::newRow("one pixel too many") << 754717u << 53u << u"图片像素过多，请分段翻译"_qs;
        // Passes the limit, then fails to decode: there are no pixels.
        QTest::newRow("at the limit") << 8000u << 5000u << u"本机图片处理失败，请重试或使用图片到文本"_qs;
    }

    void theSizeIsCheckedBeforeDecoding()
    {
        QFETCH(quint32, width);
        QFETCH(quint32, height);
        QFETCH(QString, message);
        const qint64 peakBefore = PeakResidentKb();
        const ImageTranslationResult result =
            Finished(LocalImageTranslation::TranslateAsync(HeaderOnlyPng(width, height), Service(),
                                                           Recognizer({Line(u"Hello"_qs, LineBox)})))
                .result();
        QVERIFY(!result.Success);
        QCOMPARE(result.UserMessage(), u"翻译失败: "_qs + message);
        QCOMPARE(m_recognitions, 0);
        // Decoded, the largest would take 14 GB.
        QVERIFY(PeakResidentKb() - peakBefore < 100 * 1024);
    }

    void aFiredTokenEndsCancelled()
    {
        std::stop_source cancel;
        cancel.request_stop();
        QFuture<ImageTranslationResult> result = Finished(LocalImageTranslation::TranslateAsync(
            Png(Page()), Service(), Recognizer({Line(u"Hello world"_qs, LineBox)}), cancel.get_token()));
        QVERIFY_THROWS_EXCEPTION(OperationCanceledError, result.waitForFinished());
        QCOMPARE(m_recognitions, 0);
        QVERIFY(m_server->Requests().isEmpty());
    }

    void cancellingDuringRecognitionEndsCancelled()
    {
        std::stop_source cancel;
        const LocalImageTranslation::Recognizer recognize = [this, &cancel](const QImage&) {
            ++m_recognitions;
            cancel.request_stop();
            return QtFuture::makeReadyFuture(Regions{Line(u"Hello world"_qs, LineBox)});
        };
        QFuture<ImageTranslationResult> result =
            Finished(LocalImageTranslation::TranslateAsync(Png(Page()), Service(), recognize, cancel.get_token()));
        QVERIFY_THROWS_EXCEPTION(OperationCanceledError, result.waitForFinished());
        QCOMPARE(m_recognitions, 1);
        QVERIFY(m_server->Requests().isEmpty());

        // Stopped while the service answers: nothing is drawn.
        std::stop_source late;
        m_server->SetResponder([&late](const LoopbackHttpServer::Request&) {
            late.request_stop();
            return Tamrix::Test::FreeServiceAnswer(u"{\"0\":\"你好世界\"}"_qs);
        });
        QFuture<ImageTranslationResult> translated = Finished(LocalImageTranslation::TranslateAsync(
            Png(Page()), Service(), Recognizer({Line(u"Hello world"_qs, LineBox)}), late.get_token()));
        QVERIFY_THROWS_EXCEPTION(OperationCanceledError, translated.waitForFinished());
        QCOMPARE(m_server->Requests().size(), 1);

        // In tiles, the next tile is never recognised.
        std::stop_source tiled;
        m_recognitions = 0;
        const LocalImageTranslation::Recognizer stopping = [this, &tiled](const QImage&) {
            ++m_recognitions;
            tiled.request_stop();
            return QtFuture::makeReadyFuture(Regions{});
        };
        QFuture<Regions> regions = Finished(LocalImageTranslation::RecognizeTiledAsync(
            QImage(2049, 100, QImage::Format_ARGB32), stopping, tiled.get_token()));
        QVERIFY_THROWS_EXCEPTION(OperationCanceledError, regions.waitForFinished());
        QCOMPARE(m_recognitions, 1);
    }

    void largePicturesAreRecognisedInTiles_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<QRect>>("tiles");
        QTest::newRow("2048 x 3072 whole") << QSize(2048, 3072) << QList<QRect>{QRect(0, 0, 2048, 3072)};
        QTest::newRow("2049 wide") << QSize(2049, 100)
                                   << QList<QRect>{QRect(0, 0, 1600, 100), QRect(1536, 0, 513, 100)};
        QTest::newRow("3073 high") << QSize(100, 3073)
                                   << QList<QRect>{QRect(0, 0, 100, 1600), QRect(0, 1536, 100, 1537)};
        QTest::newRow("3200 x 3200") << QSize(3200, 3200)
                                     << QList<QRect>{QRect(0, 0, 1600, 1600),       QRect(1536, 0, 1600, 1600),
                                                     QRect(3072, 0, 128, 1600),     QRect(0, 1536, 1600, 1600),
                                                     QRect(1536, 1536, 1600, 1600), QRect(3072, 1536, 128, 1600),
                                                     QRect(0, 3072, 1600, 128),     QRect(1536, 3072, 1600, 128),
                                                     QRect(3072, 3072, 128, 128)};
    }

    void largePicturesAreRecognisedInTiles()
    {
        QFETCH(QSize, size);
        QFETCH(QList<QRect>, tiles);
        const QImage picture = CoordinatePicture(size);
        qint64 wholeKey = 0;
        bool allArgb = true;
        const LocalImageTranslation::Recognizer recognize = [this, &wholeKey, &allArgb](const QImage& tile) {
            allArgb = allArgb && tile.format() == QImage::Format_ARGB32;
            m_tiles.append(TileOf(tile));
            wholeKey = tile.cacheKey();
            return QtFuture::makeReadyFuture(Regions{});
        };
        QVERIFY(Finished(LocalImageTranslation::RecognizeTiledAsync(picture, recognize)).result().isEmpty());
        QCOMPARE(m_tiles, tiles);
        QVERIFY(allArgb);
        // One call gets the bitmap itself, not a copy.
        if (tiles.size() == 1)
            QCOMPARE(wholeKey, picture.cacheKey());
    }

    void linesAreFilteredMovedAndSorted()
    {
        // Two tiles at x 0 and 1536; the second sees the first's right end again.
        const LocalImageTranslation::Recognizer recognize = [](const QImage& tile) {
            if (TileOf(tile).x() == 0) {
                return QtFuture::makeReadyFuture(Regions{
                    Line(u"low"_qs, QRectF(10, 60, 100, 20)),
                    Line(u"shared"_qs, QRectF(1540, 10, 50, 20)),
                    Line(u"weak"_qs, QRectF(10, 100, 100, 20), 0.64f),
                    Line(u"just"_qs, QRectF(200, 100, 100, 20), 0.65f),
                    Line(u"thin"_qs, QRectF(10, 130, 100, 3)),
                    Line(u"clipped"_qs, QRectF(10, 197, 100, 20)),
                    Line(u"four"_qs, QRectF(300, 130, 100, 4)),
                    Line(u" \t"_qs, QRectF(10, 150, 100, 20)),
                });
            }
            return QtFuture::makeReadyFuture(Regions{
                Line(u"shared"_qs, QRectF(4, 10, 50, 20)),
                Line(u"shared"_qs, QRectF(200, 10, 50, 20)),
                Line(u"first"_qs, QRectF(300, 10, 50, 20)),
            });
        };
        const QImage picture = CoordinatePicture(QSize(2049, 200));
        const Regions regions = Finished(LocalImageTranslation::RecognizeTiledAsync(picture, recognize)).result();
        QStringList texts;
        QList<int> indexes;
        for (const OcrLineRegion& region : regions) {
            texts.append(region.Text);
            indexes.append(region.Index);
        }
        QCOMPARE(texts, (QStringList{u"shared"_qs, u"shared"_qs, u"first"_qs, u"low"_qs, u"just"_qs, u"four"_qs}));
        QCOMPARE(indexes, (QList<int>{1, 4, 5, 0, 2, 3}));
        const OcrLineRegion& moved = regions.at(1);
        QCOMPARE(moved.Bounds, QRectF(1736, 10, 50, 20));
        QCOMPARE(moved.Points->first(), QPointF(1736, 10));
        QCOMPARE(moved.CharEdges, (QList<float>{1736, 1786}));
    }

    void shiftKeepsAMissingArrayMissing()
    {
        QVERIFY(!LocalImageTranslation::Shift(std::nullopt, 3, 4));
        QVERIFY(!LocalImageTranslation::ShiftX(std::nullopt, 3));
        QCOMPARE(*LocalImageTranslation::Shift(QList<QPointF>{{1, 2}}, 3, 4), QList<QPointF>{QPointF(4, 6)});
    }

private:
    std::shared_ptr<TranslationService> Service(const QString& source = u"en"_qs)
    {
        TranslationConfig config;
        config.Provider = TranslationProvider::BilibiliIndex;
        config.SourceLanguage = source;
        config.TargetLanguage = u"zh"_qs;
        config.SecondaryTargetLanguage = u"en"_qs;
        // The retry after rate limiting waits for nothing.
        return std::make_shared<TranslationService>(
            config, [](std::chrono::milliseconds, std::stop_token) -> QCoro::Task<void> { co_return; });
    }

    // The lines a recognition of the picture gave.
    LocalImageTranslation::Recognizer Recognizer(const QList<OcrLineRegion>& lines)
    {
        return [this, lines](const QImage& bitmap) {
            ++m_recognitions;
            m_tiles.append(bitmap.rect());
            return QtFuture::makeReadyFuture(Regions(lines));
        };
    }

    Ostrane::Core::Net::HttpClient m_client;
    std::unique_ptr<LoopbackHttpServer> m_server;
    int m_recognitions = 0;
    QList<QRect> m_tiles;
};

QTEST_MAIN(tst_LocalImageTranslationTranslate)
#include "tst_LocalImageTranslationTranslate.moc"
