#pragma once

#include "core/capture/OcrLineRecognizer.h"

#include <QMutex>
#include <QString>

#include <memory>

namespace Ostrane::Core::Capture {

// The local text-recognition engine. Making one loads nothing; the models
// of the downloadable component "ocr" are needed only when it runs. Runs
// and the disposal take the engine's lock, so a disposal waits for a running
// recognition. Any thread.
class PaddleOcrService final : public OcrLineRecognizer, public std::enable_shared_from_this<PaddleOcrService>
{
public:
    static inline const QString NotReadyError = QStringLiteral("OCR 识别引擎未就绪（组件尚未下载）");
    static inline const QString FailureMessage = QStringLiteral("PP-OCRv6 识别异常");

    PaddleOcrService() = default;
    ~PaddleOcrService() override;
    PaddleOcrService(const PaddleOcrService&) = delete;
    PaddleOcrService& operator=(const PaddleOcrService&) = delete;

    // Empty once disposed. A missing component is logged as an error and
    // gives an empty list.
    QFuture<QList<OcrLineRegion>> ExtractLinesWithBoxesAsync(const QImage& bitmap) override;
    // Idempotent; waits for a running recognition.
    void Dispose() override;
    bool IsDisposed() const;

    // Ends leftover processes of the older, out-of-process engine. This
    // build never starts one, so none can be left over.
    static void KillStaleOcrProcesses();

private:
    QList<OcrLineRegion> ExtractLines(const QImage& bitmap);

    mutable QMutex m_lock;
    bool m_disposed = false;
};

} // namespace Ostrane::Core::Capture
