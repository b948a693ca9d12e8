// Local text recognition on two PNG pages (1280 x 720 with 8 lines and
// 1920 x 1080 with 40, Noto Sans CJK SC 22 px): the warm median wall time of
// ExtractFullResultAsync beside the summed ONNX Runtime Run time of the same
// recognition (target: wall / Run at most 1.15); detection at 960 x 544 with
// the CPU arena off (kept), on, and off with glibc mallopt thresholds; the
// resident memory before, during and after the idle eviction; what the loaded
// models and the runs keep, with the arena and memory patterns off and on.
// Recognition is timed with glibc's own thresholds and again with the fixed
// mmap threshold the program sets at start; a digest of every line's text,
// corners, edges and confidence shows whether two builds recognise alike. The
// PP-OCRv4 models of the components cache stand in for the component.
// The reading order and the paragraph joining on a synthetic 2,000-line page.
//   build/bench/bench_OcrPipeline [rounds] [png folder]
// The PNGs stay in the folder for bench/ocr-peer (the peer comparison).

#include "OcrBenchEnvironment.h"
#include "app/memory/MemoryCleanup.h"
#include "core/capture/ocr/OcrNaturalFlow.h"
#include "core/capture/ocr/OcrReadingOrder.h"
#include "core/capture/ocr/PaddleOcrService.h"
#include "core/onnx/OnnxRuntime.h"
#include "core/onnx/OnnxSession.h"
#include "core/settings/AppSettings.h"
#include "services/capture/CaptureSession.h"
#include "support/ComponentStaging.h"
#include "support/OcrModels.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Ostrane;
using Core::Capture::OcrResultData;
using Core::Capture::PaddleOcrService;

namespace {

const QStringList Phrases{
    u"屏幕截图与文字识别"_qs,        u"Local text recognition"_qs, u"今天天气很好我们去公园散步"_qs,
    u"The quick brown fox jumps"_qs, u"中文和English混合排版"_qs,  u"识别结果包含每个字符的位置"_qs,
    u"Capture the screen 2026"_qs,   u"春眠不觉晓处处闻啼鸟"_qs,
};

QImage Page(QSize size, int lines)
{
    QImage page(size, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font(u"Noto Sans CJK SC"_qs);
    font.setPixelSize(22);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const int columns = lines > 20 ? 2 : 1;
    const int perColumn = (lines + columns - 1) / columns;
    const int pitch = (size.height() - 40) / perColumn;
    for (int i = 0; i < lines; ++i) {
        const int column = i / perColumn;
        const QRect box(40 + column * size.width() / 2, 20 + (i % perColumn) * pitch, size.width() / 2 - 60, pitch);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, Phrases.at(i % Phrases.size()));
    }
    return page;
}

double Milliseconds(std::chrono::nanoseconds span)
{
    return static_cast<double>(span.count()) / 1e6;
}

double MedianOf(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

double ResidentMiB()
{
    QFile statm(u"/proc/self/statm"_qs);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

// Every value of the result, bit for bit.
QByteArray DigestOf(const OcrResultData& result)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const auto addFloat = [&hash](double value) {
        const auto single = static_cast<float>(value);
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(&single), sizeof single));
    };
    hash.addData(result.Text.toUtf8());
    for (const Core::Capture::OcrResultBox& line : result.Lines) {
        hash.addData(line.Text.toUtf8());
        for (const QPointF& point : line.Points) {
            addFloat(point.x());
            addFloat(point.y());
        }
        for (const float edge : line.CharEdges.value_or(QList<float>{}))
            addFloat(edge);
        addFloat(line.Confidence);
    }
    return hash.result().toHex().left(12);
}

// trimBefore: the heap trimmed before every run, as the memory clean-up that
// follows a recognition does at most once in 5 s; the run maps its pages anew.
void RecognitionFigures(PaddleOcrService& engine, const QString& path, int rounds, bool trimBefore = false)
{
    const QImage page(path);
    engine.ExtractFullResultAsync(page).waitForFinished(); // warm-up (and the session load)
    std::vector<double> walls;
    std::vector<double> runs;
    std::vector<double> ratios;
    qsizetype lines = 0;
    QByteArray digest;
    for (int i = 0; i < rounds; ++i) {
        const QImage decoded(path);
        if (trimBefore)
            malloc_trim(0);
        const auto before = Core::Onnx::OnnxSession::TotalRunTime();
        QElapsedTimer timer;
        timer.start();
        QFuture<OcrResultData> run = engine.ExtractFullResultAsync(decoded);
        run.waitForFinished();
        const double wall = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        const double inference = Milliseconds(Core::Onnx::OnnxSession::TotalRunTime() - before);
        lines = run.result().Lines.size();
        digest = DigestOf(run.result());
        walls.push_back(wall);
        runs.push_back(inference);
        ratios.push_back(wall / inference);
    }
    std::printf("%-28s %5lld lines  wall %8.1f ms  Run %8.1f ms  wall/Run %.3f (target <= 1.15)  results %s%s\n",
                qPrintable(QFileInfo(path).fileName()), static_cast<long long>(lines), MedianOf(walls), MedianOf(runs),
                MedianOf(ratios), digest.constData(), trimBefore ? "  (heap trimmed before each run)" : "");
}

// The engine's own thread counts, with the allocator choices under test.
Core::Onnx::OnnxSession::Options SessionOptions(bool arena, bool memPattern)
{
    Core::Onnx::OnnxSession::Options options;
    options.IntraOpThreads = PaddleOcrService::SessionThreadCount();
    options.InterOpThreads = options.IntraOpThreads;
    options.CpuMemArena = arena;
    options.MemPattern = memPattern;
    return options;
}

double DetectionMedian(const QString& model, bool arena, int rounds)
{
    const Core::Onnx::OnnxSession::Options options = SessionOptions(arena, false);
    const auto runtime = Core::Onnx::OnnxRuntime::Shared();
    const Core::Onnx::OnnxSession session(runtime, model, options);
    std::vector<double> samples;
    for (int i = 0; i <= rounds; ++i) {
        const Core::Onnx::OnnxTensor input = Core::Onnx::OnnxTensor::FromFloats(
            runtime, std::vector<float>(std::size_t(3) * 544 * 960, 0.5f), {1, 3, 544, 960});
        QElapsedTimer timer;
        timer.start();
        session.Run({{QByteArrayLiteral("x"), &input}}, {session.OutputNames().constFirst()});
        if (i > 0)
            samples.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return MedianOf(samples);
}

// The process's anonymous resident memory (heap, thread arenas, the
// libraries' written pages) in MiB, with the freed heap pages given back first
// unless asked not to.
double AnonymousMiB(bool trim = true)
{
    if (trim)
        malloc_trim(0);
    QFile status(u"/proc/self/status"_qs);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// What both sessions keep while idle: the loaded models (against their
// files' sizes), and what detection at 960 x 544 and recognition of lines
// 120 to 960 wide leave behind, before the memory cleanup's trim and after.
void EngineMemoryFigures(bool arenaAndPatterns, int rounds)
{
    const QDir models(Tamrix::Test::OcrModelSource());
    const QString detectionPath = models.filePath(u"ch_PP-OCRv4_det_infer.onnx"_qs);
    const QString recognitionPath = models.filePath(u"ch_PP-OCRv4_rec_infer.onnx"_qs);
    const double fileMiB =
        static_cast<double>(QFileInfo(detectionPath).size() + QFileInfo(recognitionPath).size()) / (1024.0 * 1024.0);
    const Core::Onnx::OnnxSession::Options options = SessionOptions(arenaAndPatterns, arenaAndPatterns);
    const auto runtime = Core::Onnx::OnnxRuntime::Shared();
    const double before = AnonymousMiB();
    double loaded = 0;
    double ranUntrimmed = 0;
    double ran = 0;
    {
        const Core::Onnx::OnnxSession detection(runtime, detectionPath, options);
        const Core::Onnx::OnnxSession recognition(runtime, recognitionPath, options);
        loaded = AnonymousMiB();
        const std::vector<std::int64_t> widths{320, 160, 480, 640, 120, 960};
        for (int i = 0; i < rounds; ++i) {
            const Core::Onnx::OnnxTensor page = Core::Onnx::OnnxTensor::FromFloats(
                runtime, std::vector<float>(std::size_t(3) * 544 * 960, 0.5f), {1, 3, 544, 960});
            detection.Run({{QByteArrayLiteral("x"), &page}}, {detection.OutputNames().constFirst()});
            for (const std::int64_t width : widths) {
                const Core::Onnx::OnnxTensor line = Core::Onnx::OnnxTensor::FromFloats(
                    runtime, std::vector<float>(std::size_t(3) * 48 * width, 0.5f), {1, 3, 48, width});
                recognition.Run({{QByteArrayLiteral("x"), &line}}, {recognition.OutputNames().constFirst()});
            }
        }
        ranUntrimmed = AnonymousMiB(false);
        ran = AnonymousMiB();
    }
    std::printf("engine memory with the CPU arena and memory patterns %s: models %+.1f MiB (files %.1f MiB), "
                "after the runs %+.1f MiB until trimmed, %+.1f MiB trimmed; released %+.1f MiB\n",
                arenaAndPatterns ? "on (not kept)" : "off (kept)", loaded - before, fileMiB, ranUntrimmed - loaded,
                ran - loaded, AnonymousMiB() - before);
}

// A dense two-column page of 2,000 lines on 40,000 rows, reversed so the
// sort has work: the layout analysis and the paragraph joining alone.
void LayoutFigures(int rounds)
{
    using Core::Capture::OcrQuad;
    QList<OcrQuad> boxes;
    QList<Core::Capture::OcrResultBox> lines;
    for (int i = 1000; i-- > 0;) {
        for (const float x : {40.0f, 1000.0f}) {
            const float y = 20.0f + 40.0f * static_cast<float>(i);
            boxes.append(
                {cv::Point2f(x, y), cv::Point2f(x + 880, y), cv::Point2f(x + 880, y + 28), cv::Point2f(x, y + 28)});
            Core::Capture::OcrResultBox line;
            line.Text = i % 7 == 0 ? u"第一节。"_qs : u"The quick brown fox jumps over the lazy dog"_qs;
            line.Bounds = QRectF(x, y, 880, 28);
            lines.append(line);
        }
    }
    std::vector<double> sorts;
    std::vector<double> texts;
    for (int i = 0; i < rounds; ++i) {
        QList<OcrQuad> copy = boxes;
        QElapsedTimer timer;
        timer.start();
        Core::Capture::OcrReadingOrder::SortBoxesByReadingOrder(copy);
        sorts.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        const QString text = Core::Capture::OcrNaturalFlow::FormatNaturalText(lines);
        texts.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("layout of 2000 lines: reading order %.2f ms, natural text %.2f ms\n", MedianOf(sorts),
                MedianOf(texts));
}

} // namespace

int main(int argc, char* argv[])
{
    QTemporaryDir settings;
    Tamrix::Bench::PrepareOcrBenchEnvironment(settings);
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 9;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : settings.filePath(u"pages"_qs);
    QDir().mkpath(folder);

    if (!Tamrix::Test::StageOcrModels()) {
        std::fprintf(stderr, "the OCR models are missing under %s\n", qPrintable(Tamrix::Test::OcrModelSource()));
        return 1;
    }
    const QString small = QDir(folder).filePath(u"page-1280x720-8-lines.png"_qs);
    const QString large = QDir(folder).filePath(u"page-1920x1080-40-lines.png"_qs);
    Page(QSize(1280, 720), 8).save(small);
    Page(QSize(1920, 1080), 40).save(large);

    std::printf("ONNX Runtime %s, %d session threads, %d rounds, pages in %s\n",
                qPrintable(Core::Onnx::OnnxRuntime::Shared()->Version()), PaddleOcrService::SessionThreadCount(),
                rounds, qPrintable(folder));
    LayoutFigures(rounds);
    const double residentBefore = ResidentMiB();
    {
        const std::shared_ptr<Core::Capture::OcrLineRecognizer> shared =
            Services::CaptureSession::GetSharedOcrService();
        auto& engine = dynamic_cast<PaddleOcrService&>(*shared);
        std::printf("glibc's own mmap threshold:\n");
        RecognitionFigures(engine, small, rounds);
        RecognitionFigures(engine, large, rounds);
        // Once set, the threshold stays: what follows runs as the program does.
        App::MemoryCleanup::FixAllocatorThreshold();
        std::printf("mmap threshold fixed at %d KiB, as the program sets it at start:\n",
                    App::MemoryCleanup::AllocatorMmapThreshold / 1024);
        RecognitionFigures(engine, small, rounds);
        RecognitionFigures(engine, large, rounds);
        RecognitionFigures(engine, large, rounds, true);
    }
    const double residentLoaded = ResidentMiB();
    Services::CaptureSession::TryEvictIdleOcr(std::chrono::seconds(0));
    QThreadPool::globalInstance()->waitForDone();
    const double residentEvicted = ResidentMiB();
    // The shell's memory cleanup that follows an idle eviction.
    malloc_trim(0);
    const double residentTrimmed = ResidentMiB();

    EngineMemoryFigures(false, rounds);
    EngineMemoryFigures(true, rounds);
    const QString detection = QDir(Tamrix::Test::OcrModelSource()).filePath(u"ch_PP-OCRv4_det_infer.onnx"_qs);
    std::printf("detection 960x544 with the program's threshold: arena off (kept) %.1f ms, arena on %.1f ms",
                DetectionMedian(detection, false, rounds), DetectionMedian(detection, true, rounds));
    mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    std::printf(", arena off with mallopt 512 MiB / 1 GiB %.1f ms (not kept)\n",
                DetectionMedian(detection, false, rounds));
    std::printf("resident memory: %.0f MiB before, %.0f MiB with the engine, %.0f MiB after the idle eviction, "
                "%.0f MiB after the memory cleanup (malloc_trim)\n",
                residentBefore, residentLoaded, residentEvicted, residentTrimmed);
    return 0;
}
