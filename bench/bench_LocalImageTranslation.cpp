// The local picture translation on a 1920 x 1080 and a 3840 x 2160 page of
// Noto Sans CJK SC lines, recognised by the PP-OCRv4 models of the
// components cache on the shared engine and translated by a loopback free
// service: the pipeline's own stage times (median of the rounds) and the
// back-fill plus PNG encoding time as a share of the recognition time
// (target: at most 0.2). Then the PNG encoding of the translated pages at
// the zlib levels Qt's quality maps to, the recognition time beside them.
//   build/bench/bench_LocalImageTranslation [rounds]

#include "OcrBenchEnvironment.h"
#include "base/logging/AppLogger.h"
#include "core/net/HttpClient.h"
#include "core/translation/LanguageDetector.h"
#include "core/translation/LocalImageTranslation.h"
#include "core/translation/TranslationResults.h"
#include "core/translation/TranslationService.h"
#include "core/translation/providers/BilibiliIndexTranslationProvider.h"
#include "services/capture/CaptureSession.h"
#include "support/ComponentStaging.h"
#include "support/FreeServiceAnswer.h"
#include "support/LoopbackHttpServer.h"
#include "support/OcrModels.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Ostrane;
using Tamrix::Test::LoopbackHttpServer;

namespace {

const QStringList Phrases{
    u"屏幕截图与文字识别"_qs,        u"Local text recognition"_qs, u"今天天气很好我们去公园散步"_qs,
    u"The quick brown fox jumps"_qs, u"中文和English混合排版"_qs,  u"识别结果包含每个字符的位置"_qs,
    u"Capture the screen 2026"_qs,   u"春眠不觉晓处处闻啼鸟"_qs,
};

// A light page with lines of text in three columns, some on coloured bands.
QImage Page(QSize size)
{
    QImage page(size, QImage::Format_RGB32);
    page.fill(QColor(248, 248, 244));
    QPainter painter(&page);
    QFont font(u"Noto Sans CJK SC"_qs);
    const int pixelSize = size.height() / 40;
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    const int pitch = pixelSize * 3;
    const int columnWidth = size.width() / 3;
    int n = 0;
    for (int column = 0; column < 3; ++column) {
        for (int y = pixelSize; y + pitch < size.height(); y += pitch, ++n) {
            const QRect box(column * columnWidth + pixelSize, y, columnWidth - 2 * pixelSize, pitch);
            if (n % 5 == 0)
                painter.fillRect(box.adjusted(-4, pixelSize / 2, 4, -pixelSize / 2), QColor(220, 232, 250));
            painter.setPen(n % 7 == 0 ? QColor(160, 30, 30) : QColor(20, 20, 20));
            painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, Phrases.at(n % Phrases.size()));
        }
    }
    return page;
}

QByteArray Png(const QImage& image, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// A translation for every id of the segment request.
LoopbackHttpServer::Reply Translate(const LoopbackHttpServer::Request& request)
{
    const QString prompt = QJsonDocument::fromJson(request.Body)[u"messages"_qs]
                               .toArray()
                               .first()
                               .toObject()
                               .value(u"content"_qs)
                               .toString();
    const QJsonArray items = QJsonDocument::fromJson(prompt.mid(prompt.indexOf(u"\n原文：\n"_qs) + 5).toUtf8()).array();
    QJsonObject answer;
    for (const QJsonValue& item : items) {
        const int id = item[u"id"_qs].toInt();
        answer.insert(QString::number(id), id % 2 == 0 ? u"这是翻译后的文字"_qs : u"Translated words here"_qs);
    }
    return Tamrix::Test::FreeServiceAnswer(QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
}

template<typename T> T Wait(QFuture<T> future)
{
    QFutureWatcher<T> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<T>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
    return future.result();
}

struct Stages
{
    double Ocr = 0;
    double Network = 0;
    double BackfillEncode = 0;
    double Total = 0;
    int Regions = 0;
    int Skipped = 0;
};

// The stage times of the newest completion line.
Stages ReadCompletion()
{
    static const QRegularExpression line(
        uR"(完成 尺寸=\S+ 区域=(\d+) 去重=\d+ 扩展排版=\d+ 跳过=(\d+) 解码=\d+ms OCR=(\d+)ms 联网=(\d+)ms )"
        uR"(回填编码=(\d+)ms 总计=(\d+)ms)"_qs);
    const QList<Core::LogEntry> entries = Core::AppLogger::GetSnapshot();
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        const QRegularExpressionMatch match = line.match(entry->Message);
        if (match.hasMatch())
            return {match.captured(3).toDouble(), match.captured(4).toDouble(), match.captured(5).toDouble(),
                    match.captured(6).toDouble(), match.captured(1).toInt(),    match.captured(2).toInt()};
    }
    return {};
}

double MedianOf(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

double EncodeMs(const QImage& image, int quality, int rounds, qsizetype* size)
{
    std::vector<double> samples;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        *size = Png(image, quality).size();
        samples.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return MedianOf(samples);
}

} // namespace

int main(int argc, char* argv[])
{
    QTemporaryDir settings;
    Tamrix::Bench::PrepareOcrBenchEnvironment(settings);
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    if (!Tamrix::Test::StageOcrModels()) {
        std::fprintf(stderr, "the OCR models are missing under %s\n", qPrintable(Tamrix::Test::OcrModelSource()));
        return 1;
    }

    LoopbackHttpServer server;
    server.SetResponder(Translate);
    Core::Net::HttpClient client;
    Core::TranslationService::SetProviderFactory([&](const Core::TranslationConfig&) {
        return std::make_shared<Core::BilibiliIndexTranslationProvider>(&client, 60000, server.Url());
    });
    Core::TranslationConfig config;
    config.Provider = Core::TranslationProvider::BilibiliIndex;
    const auto service = std::make_shared<Core::TranslationService>(config);
    const auto recognize = [](const QImage& bitmap) {
        return Services::CaptureSession::GetSharedOcrService()->ExtractLinesWithBoxesAsync(bitmap);
    };

    std::printf("%d rounds after one warm-up run each; PNG quality of the pipeline as built\n", rounds);
    for (const QSize size : {QSize(1920, 1080), QSize(3840, 2160)}) {
        const QImage page = Page(size);
        const QByteArray bytes = Png(page);
        std::vector<double> ocr, network, backfill, total;
        Stages last;
        QByteArray translated;
        for (int round = 0; round <= rounds; ++round) {
            const Core::ImageTranslationResult result =
                Wait(Core::LocalImageTranslation::TranslateAsync(bytes, service, recognize));
            if (!result.Success) {
                std::fprintf(stderr, "translation failed: %s\n", qPrintable(result.ToString()));
                return 1;
            }
            last = ReadCompletion();
            translated = result.ImageBytes;
            if (round == 0)
                continue;
            ocr.push_back(last.Ocr);
            network.push_back(last.Network);
            backfill.push_back(last.BackfillEncode);
            total.push_back(last.Total);
        }
        const double ocrMs = MedianOf(ocr);
        const double backfillMs = MedianOf(backfill);
        std::printf("%dx%d: %d regions, %d skipped; OCR %.0f ms, network %.0f ms, back-fill + PNG %.0f ms, "
                    "total %.0f ms; back-fill + PNG / OCR = %.3f (target <= 0.2)\n",
                    size.width(), size.height(), last.Regions, last.Skipped, ocrMs, MedianOf(network), backfillMs,
                    MedianOf(total), backfillMs / ocrMs);
        // The drawing alone, on this thread, with the regions of one recognition.
        const Core::LocalImageTranslation::Regions regions = Wait(
            Core::LocalImageTranslation::RecognizeTiledAsync(page.convertToFormat(QImage::Format_ARGB32), recognize));
        QStringList translations;
        QStringList texts;
        for (qsizetype i = 0; i < regions.size(); ++i) {
            translations.append(i % 2 == 0 ? u"这是翻译后的文字"_qs : u"Translated words here"_qs);
            texts.append(regions.at(i).Text);
        }
        // The target the pipeline resolved for this page.
        const QString target =
            Core::LanguageDetector::ResolveLanguages(texts.join(u'\n'), config.SourceLanguage, config.TargetLanguage,
                                                     config.SecondaryTargetLanguage)
                .To;
        std::vector<double> drawing;
        for (int round = 0; round <= rounds; ++round) {
            QImage bitmap = page.convertToFormat(QImage::Format_ARGB32);
            std::vector<quint32> pixels = Core::LocalImageTranslation::ReadPixels(bitmap);
            QElapsedTimer timer;
            timer.start();
            Core::LocalImageTranslation::Render(bitmap, pixels, regions, translations, target);
            if (round > 0)
                drawing.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
        std::printf("  Render alone, on the main thread, target %s: %.0f ms\n", qPrintable(target), MedianOf(drawing));
        const QImage picture = QImage::fromData(translated, "PNG").convertToFormat(QImage::Format_ARGB32);
        std::printf("  PNG encoding of the translated page (OCR %.0f ms):", ocrMs);
        for (const int quality : {-1, 80, 50, 0}) {
            qsizetype bytesOut = 0;
            const double ms = EncodeMs(picture, quality, rounds, &bytesOut);
            std::printf(" quality %d %.0f ms %.0f KiB;", quality, ms, static_cast<double>(bytesOut) / 1024.0);
        }
        const QImage opaque = picture.convertToFormat(QImage::Format_RGB32);
        for (const int quality : {80, 70}) {
            qsizetype bytesOut = 0;
            const double ms = EncodeMs(opaque, quality, rounds, &bytesOut);
            std::printf(" opaque quality %d %.0f ms %.0f KiB;", quality, ms, static_cast<double>(bytesOut) / 1024.0);
        }
        std::printf("\n");
    }
    Core::TranslationService::SetProviderFactory({});
    Services::CaptureSession::ShutdownSharedOcr();
    return 0;
}
