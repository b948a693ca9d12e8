#include "core/capture/ocr/PaddleOcrService.h"
#include "core/deps/ComponentNames.h"

#include "base/logging/AppLogger.h"
#include "core/capture/ocr/OcrDetection.h"
#include "core/capture/ocr/OcrDictionary.h"
#include "core/capture/ocr/OcrNaturalFlow.h"
#include "core/capture/ocr/OcrReadingOrder.h"
#include "core/capture/ocr/OcrRecognition.h"
#include "core/deps/DependencyManager.h"
#include "core/onnx/OnnxSession.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QPainter>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <typeinfo>

namespace Ostrane::Core::Capture {

namespace {

QString Fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QString JoinDims(const std::vector<std::int64_t>& dims)
{
    QStringList parts;
    for (const std::int64_t dim : dims)
        parts.append(QString::number(dim));
    return parts.join(QStringLiteral(", "));
}

std::size_t ElementCountOf(const std::vector<std::int64_t>& dims, std::size_t rank, const char* what)
{
    if (dims.size() != rank)
        throw OcrEngineError(
            QStringLiteral("%1模型输出维度异常: [%2]").arg(QString::fromLatin1(what), JoinDims(dims)).toStdString());
    std::size_t count = 1;
    for (const std::int64_t dim : dims) {
        if (dim <= 0)
            throw OcrEngineError(QStringLiteral("%1模型输出维度异常: [%2]")
                                     .arg(QString::fromLatin1(what), JoinDims(dims))
                                     .toStdString());
        count *= static_cast<std::size_t>(dim);
    }
    return count;
}

// The loader's own words for a library it could not use.
const QStringList NativeFailureMarkers{
    QStringLiteral("0x462"),
    QStringLiteral("0x7e)"),
    QStringLiteral("0x7f)"),
    QStringLiteral("Win32 1114"),
    QStringLiteral("initialization routine failed"),
    QStringLiteral("DLL 初始化"),
    QStringLiteral("wrong ELF class"),
    QStringLiteral("invalid ELF header"),
    QStringLiteral("cannot open shared object file"),
    QStringLiteral("version `GLIBC"),
    QStringLiteral("undefined symbol"),
};

// The failure of the library load in the chain, innermost last.
const std::exception* NativeFailureIn(const std::exception& error)
{
    if (dynamic_cast<const Onnx::OnnxRuntimeLoadError*>(&error))
        return &error;
    const QString message = QString::fromUtf8(error.what());
    for (const QString& marker : NativeFailureMarkers)
        if (message.contains(marker, Qt::CaseInsensitive))
            return &error;
    const auto* nested = dynamic_cast<const std::nested_exception*>(&error);
    if (!nested || !nested->nested_ptr())
        return nullptr;
    try {
        nested->rethrow_nested();
    } catch (const std::exception& inner) {
        // Only this frame's copy of the exception lives past the catch, so
        // the answer is the outer error when the inner one qualifies.
        return NativeFailureIn(inner) ? &error : nullptr;
    } catch (...) {
    }
    return nullptr;
}

QString TypeNameOf(const std::exception& error)
{
    const char* mangled = typeid(error).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    const qsizetype colon = name.lastIndexOf(QStringLiteral("::"));
    return colon >= 0 ? name.mid(colon + 2) : name;
}

// The quad's corners in bitmap pixels, inside the bitmap.
QList<QPointF> ToBitmapPoints(const OcrQuad& quad, float pad, float scale, float maxX, float maxY)
{
    QList<QPointF> points;
    for (const cv::Point2f& point : quad)
        points.append(
            QPointF(std::clamp((point.x - pad) / scale, 0.0f, maxX), std::clamp((point.y - pad) / scale, 0.0f, maxY)));
    return points;
}

// Single-precision bounds of the corners; null when they enclose no area.
QRectF BoundsOf(const QList<QPointF>& points, float maxX, float maxY)
{
    float minX = maxX, minY = maxY, highX = 0.0f, highY = 0.0f;
    for (const QPointF& point : points) {
        const auto x = static_cast<float>(point.x());
        const auto y = static_cast<float>(point.y());
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        highX = std::max(highX, x);
        highY = std::max(highY, y);
    }
    if (minX < highX && minY < highY)
        return QRectF(minX, minY, highX - minX, highY - minY);
    return {};
}

struct RunEndedHook
{
    QMutex Lock;
    std::function<void()> Handler;
};

RunEndedHook& Hook()
{
    static RunEndedHook hook;
    return hook;
}

// Calls the run-ended handler as the scope ends, once armed. Made before the
// engine's lock is taken, so it runs after the lock is given back.
class RunEndedNotice
{
public:
    RunEndedNotice() = default;
    RunEndedNotice(const RunEndedNotice&) = delete;
    RunEndedNotice& operator=(const RunEndedNotice&) = delete;
    ~RunEndedNotice()
    {
        if (!m_armed)
            return;
        std::function<void()> handler;
        {
            QMutexLocker locker(&Hook().Lock);
            handler = Hook().Handler;
        }
        if (handler)
            handler();
    }

    void Arm() { m_armed = true; }

private:
    bool m_armed = false;
};

} // namespace

void PaddleOcrService::SetRunEndedHandler(std::function<void()> handler)
{
    QMutexLocker locker(&Hook().Lock);
    Hook().Handler = std::move(handler);
}

PaddleOcrService::PaddleOcrService() = default;

PaddleOcrService::~PaddleOcrService()
{
    Dispose();
}

int PaddleOcrService::SessionThreadCount()
{
    return std::clamp(QThread::idealThreadCount() / 2, 2, 4);
}

QFuture<OcrResultData> PaddleOcrService::ExtractFullResultAsync(const QImage& bitmap)
{
    // An engine held by a shared pointer stays alive until its run ends.
    std::shared_ptr<PaddleOcrService> self = weak_from_this().lock();
    return QtConcurrent::run([this, self, bitmap] {
        RunEndedNotice notice;
        QMutexLocker locker(&m_lock);
        if (m_disposed)
            return OcrResultData{};
        notice.Arm();
        try {
            return RunLocked(bitmap);
        } catch (const std::exception& error) {
            AppLogger::Error(FailureMessage, error);
            OcrResultData failed;
            failed.Error = DescribeError(&error);
            return failed;
        }
    });
}

namespace {

QList<OcrLineRegion> LineRegionsOf(const OcrResultData& result)
{
    QList<OcrLineRegion> lines;
    lines.reserve(result.Lines.size());
    for (const OcrResultBox& box : result.Lines)
        lines.append(OcrLineRegion{box.Text, box.Points, box.CharEdges, box.Index, box.Confidence, box.Bounds});
    return lines;
}

} // namespace

QFuture<QList<OcrLineRegion>> PaddleOcrService::ExtractLinesWithBoxesAsync(const QImage& bitmap)
{
    std::shared_ptr<PaddleOcrService> self = weak_from_this().lock();
    return QtConcurrent::run([this, self, bitmap] {
        RunEndedNotice notice;
        QMutexLocker locker(&m_lock);
        if (m_disposed)
            return QList<OcrLineRegion>{};
        notice.Arm();
        try {
            const OcrResultData result = RunLocked(bitmap);
            return LineRegionsOf(result);
        } catch (const std::exception& error) {
            AppLogger::Error(LinesFailureMessage, error);
            return QList<OcrLineRegion>{};
        }
    });
}

QFuture<QList<OcrWordRegion>> PaddleOcrService::ExtractTextRegionsAsync(const QImage& bitmap)
{
    std::shared_ptr<PaddleOcrService> self = weak_from_this().lock();
    return QtConcurrent::run([this, self, bitmap] {
        RunEndedNotice notice;
        QMutexLocker locker(&m_lock);
        if (m_disposed)
            return QList<OcrWordRegion>{};
        notice.Arm();
        try {
            const OcrResultData result = RunLocked(bitmap);
            OcrWordRegion::Placement placement;
            QList<OcrWordRegion> regions = OcrWordRegion::FromLines(LineRegionsOf(result), &placement);
            AppLogger::Debug(QStringLiteral("PP-OCRv6 字框定位：%1 行按 CTC 帧位、%2 行按字数均分")
                                 .arg(placement.ByFrames)
                                 .arg(placement.Evenly));
            return regions;
        } catch (const std::exception& error) {
            AppLogger::Error(RegionsFailureMessage, error);
            return QList<OcrWordRegion>{};
        }
    });
}

QFuture<QList<QRectF>> PaddleOcrService::DetectLineBoundsAsync(const QImage& bitmap)
{
    std::shared_ptr<PaddleOcrService> self = weak_from_this().lock();
    return QtConcurrent::run([this, self, bitmap] {
        RunEndedNotice notice;
        QMutexLocker locker(&m_lock);
        if (m_disposed)
            return QList<QRectF>{};
        notice.Arm();
        EnsureDetection();
        return RunDetectionOnly(bitmap);
    });
}

void PaddleOcrService::Dispose()
{
    QMutexLocker locker(&m_lock);
    if (m_disposed)
        return;
    m_detection.reset();
    m_recognition.reset();
    m_disposed = true;
}

bool PaddleOcrService::IsDisposed() const
{
    QMutexLocker locker(&m_lock);
    return m_disposed;
}

void PaddleOcrService::KillStaleOcrProcesses()
{
    AppLogger::Debug(QStringLiteral("PaddleOcrService.KillStaleOcrProcesses: 无旧版 OCR 进程"));
}

OcrResultData PaddleOcrService::RunLocked(const QImage& bitmap)
{
    EnsureInitialized();
    return RunOcrPipeline(bitmap);
}

void PaddleOcrService::EnsureInitialized()
{
    if (m_detection && m_recognition)
        return;
    const std::optional<QString> detectionPath = DependencyManager::FilePath(OcrComponent, DetectionModelFile);
    const std::optional<QString> recognitionPath = DependencyManager::FilePath(OcrComponent, RecognitionModelFile);
    const std::optional<QString> dictionaryPath = DependencyManager::FilePath(OcrComponent, DictionaryFile);
    if (!detectionPath || !recognitionPath || !dictionaryPath)
        throw OcrEngineError(NotReadyError.toStdString());
    if (!m_dictionary) {
        m_dictionary = OcrDictionary::LoadDictionary(*dictionaryPath);
        AppLogger::Debug(QStringLiteral("PP-OCRv6 字典加载完成，共 %1 个字符").arg(m_dictionary->size()));
    }
    try {
        CreateSessions(*detectionPath, *recognitionPath);
    } catch (const std::exception& error) {
        AppLogger::Error(SessionFailureMessage, error);
        if (IsNativeRuntimeFailure(error))
            LogVcRuntimeGuide(error);
        throw;
    }
}

void PaddleOcrService::EnsureDetection()
{
    if (m_detection)
        return;
    const std::optional<QString> detectionPath = DependencyManager::FilePath(OcrComponent, DetectionModelFile);
    if (!detectionPath)
        throw OcrEngineError(NotReadyError.toStdString());
    Onnx::OnnxSession::Options options;
    options.IntraOpThreads = SessionThreadCount();
    options.InterOpThreads = options.IntraOpThreads;
    options.GraphOptimizationLevel = Onnx::Ort::GraphOptimizationAll;
    options.CpuMemArena = false;
    options.MemPattern = false;
    m_detection = std::make_unique<Onnx::OnnxSession>(Onnx::OnnxRuntime::Shared(), *detectionPath, options);
}

QList<QRectF> PaddleOcrService::RunDetectionOnly(const QImage& bitmap)
{
    const QImage bgr = bitmap.isNull() ? QImage() : bitmap.convertToFormat(QImage::Format_BGR888);
    if (bgr.isNull() || bgr.width() == 0 || bgr.height() == 0)
        return {};
    const cv::Mat page(bgr.height(), bgr.width(), CV_8UC3, const_cast<uchar*>(bgr.constBits()),
                       static_cast<std::size_t>(bgr.bytesPerLine()));
    const OcrDetection::PreparedPage prepared = OcrDetection::PreparePage(page);
    const auto scale = static_cast<float>(prepared.Scale);
    const auto pad = static_cast<float>(OcrDetection::Pad);
    const auto maxX = static_cast<float>(bitmap.width());
    const auto maxY = static_cast<float>(bitmap.height());
    QList<QRectF> bounds;
    for (const OcrQuad& quad : RunDetection(prepared.Padded)) {
        const QRectF box = BoundsOf(ToBitmapPoints(quad, pad, scale, maxX, maxY), maxX, maxY);
        if (!box.isNull())
            bounds.append(box);
    }
    return bounds;
}

void PaddleOcrService::CreateSessions(const QString& detectionPath, const QString& recognitionPath)
{
    Onnx::OnnxSession::Options options;
    options.IntraOpThreads = SessionThreadCount();
    options.InterOpThreads = options.IntraOpThreads;
    options.GraphOptimizationLevel = Onnx::Ort::GraphOptimizationAll;
    options.CpuMemArena = false;
    options.MemPattern = false;

    m_detection.reset();
    m_recognition.reset();
    const std::shared_ptr<Onnx::OnnxRuntime> runtime = Onnx::OnnxRuntime::Shared();
    m_detection = std::make_unique<Onnx::OnnxSession>(runtime, detectionPath, options);
    m_recognition = std::make_unique<Onnx::OnnxSession>(runtime, recognitionPath, options);

    const std::optional<std::vector<std::int64_t>> shape =
        m_recognition->OutputNames().isEmpty() ? std::nullopt : m_recognition->OutputShape(0);
    if (shape && shape->size() == 3 && shape->back() > 0) {
        const std::int64_t classes = shape->back();
        const auto entries = static_cast<std::int64_t>(m_dictionary->size());
        if (classes == entries + 2) {
            AppLogger::Debug(
                QStringLiteral("字典校验通过: %1 = 1(blank) + %2(字典) + 1(空格)").arg(classes).arg(entries));
        } else {
            AppLogger::Error(
                QStringLiteral("字典字符数(%1)与模型类别数(%2)不匹配（应为 类别数-2），识别结果将整体错位！")
                    .arg(entries)
                    .arg(classes));
            // Shifted characters would pass for a result: keep nothing that
            // skips this check, so a repaired component is read afresh.
            m_detection.reset();
            m_recognition.reset();
            m_dictionary.reset();
            throw OcrEngineError(DictionaryMismatchError.toStdString());
        }
    }
    AppLogger::Info(QStringLiteral("PP-OCRv6 ONNX Runtime 会话初始化完成"));
}

bool PaddleOcrService::HasPartialAlpha(const QImage& bitmap)
{
    if (!bitmap.hasAlphaChannel())
        return false;
    if (bitmap.format() != QImage::Format_ARGB32 && bitmap.format() != QImage::Format_ARGB32_Premultiplied)
        return true;
    for (int y = 0; y < bitmap.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(bitmap.constScanLine(y));
        for (int x = 0; x < bitmap.width(); ++x)
            if (qAlpha(row[x]) < 255)
                return true;
    }
    return false;
}

QImage PaddleOcrService::FlattenAlpha(const QImage& bitmap, const QColor& colour)
{
    QImage flat(bitmap.size(), QImage::Format_RGB32);
    flat.fill(colour);
    QPainter painter(&flat);
    painter.drawImage(0, 0, bitmap);
    return flat;
}

OcrResultData PaddleOcrService::RunOcrPipeline(const QImage& bitmap)
{
    if (!HasPartialAlpha(bitmap))
        return RunOcrPipelineCore(bitmap);
    OcrResultData overWhite = RunOcrPipelineCore(FlattenAlpha(bitmap, Qt::white));
    if (!overWhite.Lines.isEmpty())
        return overWhite;
    return RunOcrPipelineCore(FlattenAlpha(bitmap, Qt::black));
}

OcrResultData PaddleOcrService::RunOcrPipelineCore(const QImage& bitmap)
{
    QElapsedTimer timer;
    timer.start();
    std::optional<OcrResultData> result;
    const auto logTiming = [&] {
        const bool success = result && (!result->Error || result->Error->isEmpty());
        AppLogger::Info(QStringLiteral("PERF OCR.Pipeline elapsed=%1ms input=%2x%3 lines=%4 success=%5")
                            .arg(Fixed(static_cast<double>(timer.nsecsElapsed()) / 1e6, 2))
                            .arg(bitmap.width())
                            .arg(bitmap.height())
                            .arg(result ? result->Lines.size() : 0)
                            .arg(success ? QStringLiteral("True") : QStringLiteral("False")));
        // This runtime keeps no per-thread allocation or heap generation counts.
        AppLogger::Debug(QStringLiteral("PERF OCR.Allocations threadAllocated=0.000MB gc0=0 gc1=0 gc2=0 "
                                        "(GC计数为进程级，分配为当前线程托管内存，不含模型初始化和原生堆)"));
    };
    try {
        result = RunOcrPipelineCoreImpl(bitmap);
    } catch (...) {
        logTiming();
        throw;
    }
    logTiming();
    return std::move(*result);
}

OcrResultData PaddleOcrService::RunOcrPipelineCoreImpl(const QImage& bitmap)
{
    const int width = bitmap.width();
    const int height = bitmap.height();
    AppLogger::Debug(QStringLiteral("========== OCR 开始 =========="));
    AppLogger::Debug(QStringLiteral("输入图像: %1x%2").arg(width).arg(height));

    const QImage bgr = bitmap.isNull() ? QImage() : bitmap.convertToFormat(QImage::Format_BGR888);
    if (bgr.isNull() || bgr.width() == 0 || bgr.height() == 0) {
        AppLogger::Warn(QStringLiteral("图像解码失败"));
        return {};
    }
    // Read in place: the image stays alive for the whole run.
    const cv::Mat page(bgr.height(), bgr.width(), CV_8UC3, const_cast<uchar*>(bgr.constBits()),
                       static_cast<std::size_t>(bgr.bytesPerLine()));
    const OcrDetection::PreparedPage prepared = OcrDetection::PreparePage(page);
    const QList<OcrQuad> quads = RunDetection(prepared.Padded);
    if (quads.isEmpty())
        return {};

    const auto scale = static_cast<float>(prepared.Scale);
    const auto pad = static_cast<float>(OcrDetection::Pad);
    const auto maxX = static_cast<float>(width);
    const auto maxY = static_cast<float>(height);
    OcrResultData result;
    OcrReadingOrder::RecognitionCounts counts;
    for (const OcrQuad& quad : quads) {
        const cv::Mat crop = OcrDetection::CropRegion(prepared.Padded, quad);
        if (crop.empty())
            continue;
        ++counts.Recognised;
        Reading reading;
        if (OcrRecognition::IsVertical(crop)) {
            ++counts.Vertical;
            cv::Mat clockwise;
            cv::Mat counterClockwise;
            cv::rotate(crop, clockwise, cv::ROTATE_90_CLOCKWISE);
            cv::rotate(crop, counterClockwise, cv::ROTATE_90_COUNTERCLOCKWISE);
            Reading cw = RunRecognition(clockwise);
            Reading ccw = RunRecognition(counterClockwise);
            const bool takeClockwise = cw.Confidence >= ccw.Confidence;
            AppLogger::Debug(QStringLiteral("竖向文本行: CW字符=%1(%2) / CCW字符=%3(%4) → 采用%5")
                                 .arg(cw.Text.size())
                                 .arg(Fixed(cw.Confidence, 3))
                                 .arg(ccw.Text.size())
                                 .arg(Fixed(ccw.Confidence, 3))
                                 .arg(takeClockwise ? QStringLiteral("CW") : QStringLiteral("CCW")));
            ++(takeClockwise ? counts.Clockwise : counts.CounterClockwise);
            reading = takeClockwise ? std::move(cw) : std::move(ccw);
            reading.Edges.reset();
        } else {
            reading = RunRecognition(crop);
        }
        if (reading.Text.trimmed().isEmpty())
            continue;

        OcrResultBox box;
        box.Text = reading.Text;
        box.Points = ToBitmapPoints(quad, pad, scale, maxX, maxY);
        box.Bounds = BoundsOf(box.Points, maxX, maxY);
        box.Confidence = reading.Confidence;
        box.CharEdges = OcrRecognition::MapCharEdgesToOriginal(quad, crop.cols, reading.Edges, pad, scale, maxX);
        box.Index = static_cast<int>(result.Lines.size());
        result.Lines.append(std::move(box));
    }
    OcrReadingOrder::OrderVerticalLayout(result.Lines, counts);
    result.Text = OcrNaturalFlow::FormatNaturalText(result.Lines);
    AppLogger::Debug(QStringLiteral("========== OCR 完成 =========="));
    AppLogger::Debug(QStringLiteral("共识别 %1 行, 字符数=%2").arg(result.Lines.size()).arg(result.Text.size()));
    return result;
}

QList<OcrQuad> PaddleOcrService::RunDetection(const cv::Mat& padded) const
{
    if (!m_detection || m_detection->OutputNames().isEmpty())
        return {};
    OcrDetection::DetectionInput input = OcrDetection::PreprocessDet(padded);
    const bool verbose = AppLogger::IsVerbose();
    if (verbose)
        AppLogger::Debug(QStringLiteral("DET 输入: image=%1x%2, resize=%3x%4, ratio=%5")
                             .arg(padded.cols)
                             .arg(padded.rows)
                             .arg(input.ResizedWidth)
                             .arg(input.ResizedHeight)
                             .arg(Fixed(input.Ratio, 3)));
    const Onnx::OnnxTensor tensor = Onnx::OnnxTensor::FromFloats(m_detection->Runtime(), std::move(input.Tensor),
                                                                 {1, 3, input.ResizedHeight, input.ResizedWidth});
    const std::vector<Onnx::OnnxTensor> outputs =
        m_detection->Run({{QByteArrayLiteral("x"), &tensor}}, {m_detection->OutputNames().constFirst()});
    const std::vector<std::int64_t> dims = outputs.at(0).Shape();
    const std::size_t count = ElementCountOf(dims, 4, "检测");
    const float* data = outputs.at(0).FloatData(count);
    const int rows = static_cast<int>(dims[2]);
    const int columns = static_cast<int>(dims[3]);
    // Batch 0, channel 0, read in place.
    const cv::Mat map(rows, columns, CV_32FC1, const_cast<float*>(data));
    if (verbose) {
        AppLogger::Debug(QStringLiteral("DET 输出 shape: [%1]").arg(JoinDims(dims)));
        double low = 1.0, high = 0.0;
        cv::minMaxLoc(map, &low, &high);
        AppLogger::Debug(QStringLiteral("DET 概率图: %1x%2, min=%3 max=%4 thresh=%5")
                             .arg(columns)
                             .arg(rows)
                             .arg(Fixed(std::min(low, 1.0), 3))
                             .arg(Fixed(std::max(high, 0.0), 3))
                             .arg(OcrDetection::BinaryThreshold));
    }
    const float scaleX = static_cast<float>(padded.cols) / static_cast<float>(columns);
    const float scaleY = static_cast<float>(padded.rows) / static_cast<float>(rows);
    QList<OcrQuad> boxes = OcrDetection::PostprocessDet(map, scaleX, scaleY, padded.cols, padded.rows);
    if (verbose) {
        AppLogger::Debug(QStringLiteral("DET 后处理: 检测到 %1 个文本框").arg(boxes.size()));
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            const OcrQuad& b = boxes.at(i);
            AppLogger::Debug(QStringLiteral("  框[%1]: (%2,%3) (%4,%5) (%6,%7) (%8,%9)")
                                 .arg(i)
                                 .arg(Fixed(b[0].x, 0), Fixed(b[0].y, 0), Fixed(b[1].x, 0), Fixed(b[1].y, 0),
                                      Fixed(b[2].x, 0), Fixed(b[2].y, 0), Fixed(b[3].x, 0), Fixed(b[3].y, 0)));
        }
    }
    return boxes;
}

PaddleOcrService::Reading PaddleOcrService::RunRecognition(const cv::Mat& crop) const
{
    Reading reading;
    if (!m_recognition || !m_dictionary || m_recognition->OutputNames().isEmpty())
        return reading;
    std::optional<OcrRecognition::RecognitionInput> input = OcrRecognition::PreprocessRec(crop);
    if (!input)
        return reading;
    const bool verbose = AppLogger::IsVerbose();
    if (verbose)
        AppLogger::Debug(QStringLiteral("REC 输入: crop=%1x%2, tensor=[1, 3, %3, %4]")
                             .arg(crop.cols)
                             .arg(crop.rows)
                             .arg(OcrRecognition::TensorHeight)
                             .arg(input->TensorWidth));
    const Onnx::OnnxTensor tensor = Onnx::OnnxTensor::FromFloats(
        m_recognition->Runtime(), std::move(input->Tensor), {1, 3, OcrRecognition::TensorHeight, input->TensorWidth});
    const std::vector<Onnx::OnnxTensor> outputs =
        m_recognition->Run({{QByteArrayLiteral("x"), &tensor}}, {m_recognition->OutputNames().constFirst()});
    const std::vector<std::int64_t> dims = outputs.at(0).Shape();
    const std::size_t count = ElementCountOf(dims, 3, "识别");
    const float* data = outputs.at(0).FloatData(count);
    const int steps = static_cast<int>(dims[1]);
    const int classes = static_cast<int>(dims[2]);
    if (verbose)
        AppLogger::Debug(QStringLiteral("REC 输出 shape: [%1], T=%2, C=%3, dictCount=%4")
                             .arg(JoinDims(dims))
                             .arg(steps)
                             .arg(classes)
                             .arg(m_dictionary->size()));
    OcrRecognition::Decoded decoded = OcrRecognition::CtcDecode(data, steps, classes, *m_dictionary);
    AppLogger::Debug(QStringLiteral("REC argmax 步数=%1").arg(steps));
    reading.Edges =
        OcrRecognition::CharEdgesFromRuns(decoded.Runs, steps, input->TensorWidth, input->ResizedWidth, crop.cols);
    AppLogger::Debug(
        QStringLiteral("REC 解码字符数=%1 (置信度 %2)").arg(decoded.Text.size()).arg(Fixed(decoded.Confidence, 3)));
    reading.Text = std::move(decoded.Text);
    reading.Confidence = decoded.Confidence;
    return reading;
}

bool PaddleOcrService::IsNativeRuntimeFailure(const std::exception& error)
{
    return NativeFailureIn(error) != nullptr;
}

QString PaddleOcrService::DescribeError(const std::exception* error)
{
    if (!error)
        return QStringLiteral("未知错误");
    const QString message = QString::fromUtf8(error->what());
    if (IsNativeRuntimeFailure(*error))
        return QStringLiteral("OCR 原生运行库（ONNX Runtime）无法加载，请重新下载 OCR 组件后重试；详情：") + message;
    return message.isEmpty() ? QStringLiteral("未知错误") : message;
}

void PaddleOcrService::LogVcRuntimeGuide(const std::exception& error)
{
    static std::atomic_bool written{false};
    if (written.exchange(true))
        return;
    const QStringList lines{
        QStringLiteral("【OCR 启动失败：ONNX Runtime 原生库无法加载】"),
        QStringLiteral("原始错误：") + TypeNameOf(error),
        QStringLiteral("原因：OCR 组件里的 libonnxruntime.so.1 缺失、已损坏、不是本机的 64 位 x86 版本，"
                       "或需要比本机更新的 glibc（GLIBC_ 版本或符号缺失），也可能不提供本程序所需的接口版本 30。"),
        QStringLiteral("处置：在设置的组件页重新下载 OCR 组件后重试；若仍失败，请把本日志发给支持人员。"),
    };
    AppLogger::Error(lines.join(QStringLiteral("\r\n")), error);
}

} // namespace Ostrane::Core::Capture
