#include "core/matting/MattingService.h"

#include "base/logging/AppLogger.h"
#include "base/util/OperationCanceledError.h"
#include "core/deps/DependencyManager.h"
#include "core/onnx/OnnxSession.h"

#include <QCoroFuture>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>
#include <QtConcurrent>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <vector>

namespace Ostrane::Core {
namespace {

constexpr int GeneralSide = 320;
constexpr qint64 PortraitPixelBudget = 4'194'304;

QString KindName(MattingModelType type)
{
    switch (type) {
    case MattingModelType::Portrait:
        return QStringLiteral("Portrait");
    case MattingModelType::General:
        return QStringLiteral("General");
    }
    return QString::number(static_cast<int>(type));
}

// A cancellation noticed inside the picture step.
struct PictureStepCanceled
{};

void ThrowIfPictureStepCanceled(const std::stop_token& cancellation)
{
    if (cancellation.stop_requested())
        throw PictureStepCanceled();
}

QString GetModelPath(MattingModelType type)
{
    QString fileName;
    switch (type) {
    case MattingModelType::Portrait:
        fileName = QStringLiteral("modnet.onnx");
        break;
    case MattingModelType::General:
        fileName = QStringLiteral("u2netp.onnx");
        break;
    default:
        throw std::invalid_argument("unknown matting model kind");
    }
    const std::optional<QString> path = DependencyManager::FilePath(QStringLiteral("matting"), fileName);
    if (!path)
        throw MattingModelUnavailableError();
    return *path;
}

int SessionThreads()
{
    return std::clamp(QThread::idealThreadCount() / 2, 2, 4);
}

// The source's straight-alpha bytes (B, G, R, A) and a B, G, R copy.
struct SourcePixels
{
    QImage Straight;
    cv::Mat Bgr;
};

SourcePixels BitmapToMat(const QImage& source)
{
    SourcePixels pixels;
    pixels.Straight = source.convertToFormat(QImage::Format_ARGB32);
    if (pixels.Straight.isNull())
        throw std::bad_alloc();
    const cv::Mat bgra(pixels.Straight.height(), pixels.Straight.width(), CV_8UC4,
                       const_cast<uchar*>(pixels.Straight.constBits()),
                       static_cast<size_t>(pixels.Straight.bytesPerLine()));
    cv::cvtColor(bgra, pixels.Bgr, cv::COLOR_BGRA2BGR);
    return pixels;
}

// NCHW floats, channel 0 red, each channel mapped by its own scale and offset.
std::vector<float> ToTensor(const cv::Mat& bgr, const float scale[3], const float offset[3])
{
    const int height = bgr.rows;
    const int width = bgr.cols;
    const size_t plane = static_cast<size_t>(height) * static_cast<size_t>(width);
    std::vector<float> data(plane * 3);
    for (int y = 0; y < height; ++y) {
        const uchar* row = bgr.ptr<uchar>(y);
        for (int x = 0; x < width; ++x) {
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            for (int channel = 0; channel < 3; ++channel) {
                const float value = row[x * 3 + (2 - channel)];
                data[plane * static_cast<size_t>(channel) + at] = value * scale[channel] + offset[channel];
            }
        }
    }
    return data;
}

std::vector<float> RunModel(const Onnx::OnnxSession& session, std::vector<float> input, int height, int width,
                            const QByteArray& inputName, const QByteArray& outputName,
                            const std::stop_token& cancellation)
{
    const Onnx::OnnxTensor tensor =
        Onnx::OnnxTensor::FromFloats(session.Runtime(), std::move(input), {1, 3, height, width});
    ThrowIfPictureStepCanceled(cancellation);
    const std::vector<Onnx::OnnxTensor> outputs = session.Run({{inputName, &tensor}}, {outputName});
    const size_t count = static_cast<size_t>(height) * static_cast<size_t>(width);
    const float* values = outputs.front().FloatData(count);
    return std::vector<float>(values, values + count);
}

cv::Mat ResizeMatte(std::vector<float>& values, int height, int width, const cv::Size& target)
{
    const cv::Mat small(height, width, CV_32FC1, values.data());
    cv::Mat matte;
    cv::resize(small, matte, target, 0, 0, cv::INTER_LINEAR);
    return matte;
}

cv::Mat RunModnetInference(const Onnx::OnnxSession& session, const cv::Mat& bgr, const std::stop_token& cancellation)
{
    const QSize size = MattingService::CalculateModnetInputDimensions(bgr.cols, bgr.rows);
    cv::Mat resized;
    cv::resize(bgr, resized, cv::Size(size.width(), size.height()), 0, 0, cv::INTER_LINEAR);
    const float scale[3] = {1.0f / 127.5f, 1.0f / 127.5f, 1.0f / 127.5f};
    const float offset[3] = {-1.0f, -1.0f, -1.0f};
    std::vector<float> values = RunModel(session, ToTensor(resized, scale, offset), size.height(), size.width(),
                                         QByteArrayLiteral("input"), QByteArrayLiteral("output"), cancellation);
    ThrowIfPictureStepCanceled(cancellation);
    for (float& value : values)
        value = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
    return ResizeMatte(values, size.height(), size.width(), bgr.size());
}

cv::Mat RunU2NetpInference(const Onnx::OnnxSession& session, const cv::Mat& bgr, const std::stop_token& cancellation)
{
    cv::Mat resized;
    cv::resize(bgr, resized, cv::Size(GeneralSide, GeneralSide), 0, 0, cv::INTER_LINEAR);
    const float mean[3] = {0.485f, 0.456f, 0.406f};
    const float deviation[3] = {0.229f, 0.224f, 0.225f};
    float scale[3];
    float offset[3];
    for (int channel = 0; channel < 3; ++channel) {
        scale[channel] = 1.0f / 255.0f / deviation[channel];
        offset[channel] = -mean[channel] / deviation[channel];
    }
    std::vector<float> values = RunModel(session, ToTensor(resized, scale, offset), GeneralSide, GeneralSide,
                                         QByteArrayLiteral("input.1"), QByteArrayLiteral("1959"), cancellation);
    ThrowIfPictureStepCanceled(cancellation);

    bool anyFinite = false;
    float smallest = 0.0f;
    float largest = 0.0f;
    for (const float value : values) {
        if (!std::isfinite(value))
            continue;
        smallest = anyFinite ? std::min(smallest, value) : value;
        largest = anyFinite ? std::max(largest, value) : value;
        anyFinite = true;
    }
    const float range = largest - smallest;
    if (anyFinite && range > 1e-6f) {
        for (float& value : values)
            value = std::isfinite(value) ? std::clamp((value - smallest) / range, 0.0f, 1.0f) : 0.0f;
    } else {
        const float flat = anyFinite ? std::clamp(largest, 0.0f, 1.0f) : 0.0f;
        std::fill(values.begin(), values.end(), flat);
    }
    return ResizeMatte(values, GeneralSide, GeneralSide, bgr.size());
}

QImage ComposeAlphaBitmap(const QImage& straight, const cv::Mat& matte)
{
    QImage result(straight.size(), QImage::Format_ARGB32);
    if (result.isNull())
        throw std::bad_alloc();
    for (int y = 0; y < straight.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        const float* mask = matte.ptr<float>(y);
        for (int x = 0; x < straight.width(); ++x) {
            float m = mask[x];
            if (m <= 0.02f)
                m = 0.0f;
            else if (m >= 0.98f)
                m = 1.0f;
            else
                m = (m - 0.02f) * 1.0416666f;
            int alpha = static_cast<int>(m * 255.0f + 0.5f);
            const int sourceAlpha = qAlpha(in[x]);
            if (sourceAlpha < 255)
                alpha = alpha * sourceAlpha / 255;
            out[x] = alpha == 0 ? 0u : qRgba(qRed(in[x]), qGreen(in[x]), qBlue(in[x]), alpha);
        }
    }
    return result;
}

// What the pool worker hands back to the awaiting coroutine: exceptions do
// not cross QFuture unchanged.
struct WorkerOutcome
{
    std::optional<MattingResult> Result;
    std::exception_ptr Error;
};

} // namespace

MattingModelUnavailableError::MattingModelUnavailableError()
    : std::runtime_error(QStringLiteral("抠图模型未就绪（组件尚未下载）").toStdString())
{}

MattingService& MattingService::Instance()
{
    static MattingService service;
    return service;
}

MattingService::~MattingService() = default;

QSize MattingService::CalculateModnetInputDimensions(qint64 width, qint64 height)
{
    if (width <= 0 || height <= 0)
        return QSize(512, 512);
    qint64 w = width;
    qint64 h = height;
    if (std::max(width, height) < 512 || std::min(width, height) > 512) {
        if (width < height) {
            w = 512;
            h = height * 512 / width;
        } else {
            w = width * 512 / height;
            h = 512;
        }
    }
    const auto toMultiple = [](qint64 side) { return std::max<qint64>(32, side / 32 * 32); };
    w = toMultiple(w);
    h = toMultiple(h);
    if (w > 8192 || h > 8192 || w * h > PortraitPixelBudget) {
        const double s = std::sqrt(static_cast<double>(PortraitPixelBudget) / (static_cast<double>(w) * h));
        w = toMultiple(static_cast<qint64>(static_cast<double>(w) * s));
        h = toMultiple(static_cast<qint64>(static_cast<double>(h) * s));
    }
    return QSize(static_cast<int>(w), static_cast<int>(h));
}

std::shared_ptr<const Onnx::OnnxSession> MattingService::GetOrCreateSession(MattingModelType modelType)
{
    if (const auto cached = m_sessions.find(modelType); cached != m_sessions.end())
        return cached->second;
    const QString path = GetModelPath(modelType);
    Onnx::OnnxSession::Options options;
    options.IntraOpThreads = options.InterOpThreads = SessionThreads();
    options.GraphOptimizationLevel = Onnx::Ort::GraphOptimizationAll;
    options.CpuMemArena = false;
    options.MemPattern = false;
    auto session = std::make_shared<const Onnx::OnnxSession>(Onnx::OnnxRuntime::Shared(), path, options);
    m_sessions[modelType] = session;
    AppLogger::Info(QStringLiteral("抠图模型 [") + KindName(modelType) +
                    QStringLiteral("] ONNX Runtime 会话初始化成功"));
    return session;
}

QCoro::Task<MattingResult> MattingService::CutoutAsync(QImage source, MattingModelType modelType,
                                                       std::stop_token cancellation)
{
    if (source.isNull())
        co_return MattingResult::Fail(QStringLiteral("输入图像为空"));
    if (source.width() < 1 || source.height() < 1)
        co_return MattingResult::Fail(QStringLiteral("输入图像尺寸非法"));

    // A named future: GCC 12 destroys a lambda's captures twice when the
    // lambda is a temporary inside the co_await expression.
    QFuture<WorkerOutcome> work = QtConcurrent::run([this, source, modelType, cancellation] {
        WorkerOutcome worker;
        try {
            worker.Result = Work(source, modelType, cancellation);
        } catch (...) {
            worker.Error = std::current_exception();
        }
        return worker;
    });
    WorkerOutcome outcome = co_await work;
    if (outcome.Error)
        std::rethrow_exception(outcome.Error);
    co_return std::move(*outcome.Result);
}

MattingResult MattingService::Work(const QImage& source, MattingModelType modelType, std::stop_token cancellation)
{
    if (cancellation.stop_requested())
        throw OperationCanceledError();
    QElapsedTimer stopwatch;
    stopwatch.start();

    std::shared_ptr<const Onnx::OnnxSession> session;
    {
        QMutexLocker locker(&m_lock);
        if (m_disposed)
            return MattingResult::Fail(QStringLiteral("抠图服务已释放"));
        session = GetOrCreateSession(modelType);
    }
    if (cancellation.stop_requested())
        throw OperationCanceledError();

    try {
        const SourcePixels pixels = BitmapToMat(source);
        ThrowIfPictureStepCanceled(cancellation);
        const cv::Mat matte = modelType == MattingModelType::Portrait
                                  ? RunModnetInference(*session, pixels.Bgr, cancellation)
                                  : RunU2NetpInference(*session, pixels.Bgr, cancellation);
        ThrowIfPictureStepCanceled(cancellation);
        QImage bitmap = ComposeAlphaBitmap(pixels.Straight, matte);
        const qint64 elapsed = stopwatch.elapsed();
        AppLogger::Info(QStringLiteral("智能抠图完成 [%1], 尺寸=%2x%3, 耗时=%4ms")
                            .arg(KindName(modelType))
                            .arg(source.width())
                            .arg(source.height())
                            .arg(elapsed));
        return MattingResult::Ok(std::move(bitmap), elapsed);
    } catch (const PictureStepCanceled&) {
        return MattingResult::Fail(QStringLiteral("用户取消了抠图操作"));
    } catch (const std::bad_alloc&) {
        const std::runtime_error error("内存不足");
        AppLogger::Error(QStringLiteral("智能抠图异常 [") + KindName(modelType) + u']', error);
        return MattingResult::Fail(QStringLiteral("抠图失败: 内存不足"));
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("智能抠图异常 [") + KindName(modelType) + u']', error);
        return MattingResult::Fail(QStringLiteral("抠图失败: ") + QString::fromUtf8(error.what()));
    }
}

void MattingService::UnloadModels()
{
    QMutexLocker locker(&m_lock);
    // Running cut-outs hold their session; it goes when the last one ends.
    m_sessions.clear();
}

void MattingService::Dispose()
{
    QMutexLocker locker(&m_lock);
    if (m_disposed)
        return;
    m_disposed = true;
    m_sessions.clear();
}

} // namespace Ostrane::Core
