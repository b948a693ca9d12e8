#pragma once

#include "core/capture/ocr/OcrLineRecognizer.h"
#include "core/capture/ocr/OcrQuad.h"

#include <QImage>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <opencv2/core/mat.hpp>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace Ostrane::Core::Onnx {
class OnnxSession;
}

namespace Ostrane::Core::Capture {

// A failure of the engine itself whose text is meant for the user.
class OcrEngineError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The local text-recognition engine: the detection and recognition models of
// the downloadable component "ocr" run through ONNX Runtime on the CPU.
// Making one loads nothing; the models load on the first run and stay until
// Dispose. Runs and the disposal take the engine's lock, so runs never
// overlap and a disposal waits for a running recognition. Any thread.
class PaddleOcrService final : public OcrLineRecognizer, public std::enable_shared_from_this<PaddleOcrService>
{
public:
    static inline const QString NotReadyError = QStringLiteral("OCR 识别引擎未就绪（组件尚未下载）");
    static inline const QString DictionaryMismatchError = QStringLiteral("OCR 字典与模型不匹配，请重新下载 OCR 组件");
    static inline const QString FailureMessage = QStringLiteral("PP-OCRv6 识别异常");
    static inline const QString LinesFailureMessage = QStringLiteral("PP-OCRv6 ExtractLinesWithBoxesAsync 异常");
    static inline const QString RegionsFailureMessage = QStringLiteral("PP-OCRv6 ExtractTextRegionsAsync 异常");
    static inline const QString SessionFailureMessage = QStringLiteral("创建 ONNX Runtime 会话失败");

    static inline const QString DetectionModelFile = QStringLiteral("PP-OCRv6_small_det_infer.onnx");
    static inline const QString RecognitionModelFile = QStringLiteral("PP-OCRv6_small_rec_infer.onnx");
    static inline const QString DictionaryFile = QStringLiteral("ppocr_keys_v6.txt");

    PaddleOcrService();
    ~PaddleOcrService() override;
    PaddleOcrService(const PaddleOcrService&) = delete;
    PaddleOcrService& operator=(const PaddleOcrService&) = delete;

    QFuture<OcrResultData> ExtractFullResultAsync(const QImage& bitmap) override;
    QFuture<QList<OcrLineRegion>> ExtractLinesWithBoxesAsync(const QImage& bitmap) override;
    QFuture<QList<OcrWordRegion>> ExtractTextRegionsAsync(const QImage& bitmap) override;
    // Page preparation, detection and reading order only: needs the
    // detection model alone, and reads the bitmap as it is.
    QFuture<QList<QRectF>> DetectLineBoundsAsync(const QImage& bitmap) override;
    // Idempotent; waits for a running recognition.
    void Dispose() override;
    bool IsDisposed() const;

    // Ends leftover processes of the older, out-of-process engine. This
    // build never starts one, so none can be left over.
    static void KillStaleOcrProcesses();

    // Whether the bitmap has a pixel that is not fully opaque; formats other
    // than 32-bit (premultiplied) ARGB with alpha always count.
    static bool HasPartialAlpha(const QImage& bitmap);
    // An opaque copy over the colour.
    static QImage FlattenAlpha(const QImage& bitmap, const QColor& colour);

    // The ONNX Runtime library could not be loaded or used.
    static bool IsNativeRuntimeFailure(const std::exception& error);
    // The failure text for the user.
    static QString DescribeError(const std::exception* error);
    // The guide to a broken runtime, written once per process.
    static void LogVcRuntimeGuide(const std::exception& error);

    // 2 to 4: half the processors.
    static int SessionThreadCount();

    // Told on the run's thread once a run has ended and its lock is free:
    // the run's page-sized working tensors are freed then, but the allocator
    // keeps their pages until it is trimmed. Any thread; empty for none.
    static void SetRunEndedHandler(std::function<void()> handler);

private:
    OcrResultData RunLocked(const QImage& bitmap);
    void EnsureInitialized();
    void EnsureDetection();
    QList<QRectF> RunDetectionOnly(const QImage& bitmap);
    void CreateSessions(const QString& detectionPath, const QString& recognitionPath);
    OcrResultData RunOcrPipeline(const QImage& bitmap);
    OcrResultData RunOcrPipelineCore(const QImage& bitmap);
    OcrResultData RunOcrPipelineCoreImpl(const QImage& bitmap);
    QList<OcrQuad> RunDetection(const cv::Mat& padded) const;
    struct Reading
    {
        QString Text;
        float Confidence = 0.0f;
        std::optional<QList<float>> Edges;
    };
    Reading RunRecognition(const cv::Mat& crop) const;

    mutable QMutex m_lock;
    std::unique_ptr<Onnx::OnnxSession> m_detection;
    std::unique_ptr<Onnx::OnnxSession> m_recognition;
    std::optional<QStringList> m_dictionary;
    bool m_disposed = false;
};

} // namespace Ostrane::Core::Capture
