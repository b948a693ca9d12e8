#pragma once

#include "core/capture/ocr/OcrLineRecognizer.h"
#include "core/history/CaptureHistoryItem.h"
#include "core/history/CaptureHistorySource.h"

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace Ostrane::Services {

// Background text recognition of captures recorded into the history, so
// that the history's search finds them by their text. One worker at a time
// reads the queued captures in arrival order on the shared engine; tall
// long-scroll captures are read in overlapping segments, and between two
// segments the worker steps back while another feature recognises. Static,
// for the life of the process; it reports only to the log.
class CaptureAutoOcrService
{
public:
    struct Job
    {
        QString Id;
        Core::CaptureHistorySource Source = Core::CaptureHistorySource::Save;

        bool operator==(const Job& other) const = default;
    };

    struct Recognition
    {
        QString Text;
        QList<Core::Capture::OcrLineRegion> Boxes;
    };

    using Delay = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    static constexpr int MinSegmentHeight = 960;
    static constexpr int MaxSegmentHeight = 4096;
    static constexpr int Overlap = 80;
    static constexpr int SegmentLimit = 6;
    static constexpr int TextLimit = 1000;
    static constexpr int EmptySegmentLimit = 2;
    static constexpr std::chrono::milliseconds QuietStep{2500};
    // Long captures are far beyond the image reader's default limit.
    static constexpr int LoadAllocationLimitMb = 2048;

    CaptureAutoOcrService() = delete;

    // The handler of CaptureHistoryStore::ItemRecorded, on the store's
    // writer thread: queues captures without text while "CaptureAutoOcr"
    // is on. Never throws.
    static void OnItemRecorded(const Core::CaptureHistoryItemPtr& item);
    // Starts the worker on the UI thread unless one runs. Any thread.
    static void EnsureWorker();
    static bool IsWorkerRunning();

    // Recognises one job's image and stores its text and line boxes.
    static QCoro::Task<void> ProcessAsync(Job job);
    // The text of a tall capture read in segments; no line boxes.
    static QCoro::Task<Recognition> RecognizeLongScrollAsync(std::shared_ptr<Core::Capture::OcrLineRecognizer> engine,
                                                             QImage bitmap, QString id);
    // Completes once a whole quiet step passed without a new request of the
    // shared engine.
    static QCoro::Task<void> WaitUntilOcrQuietAsync();

    // The image width clamped to 960 ... 4096.
    static int SegmentHeight(int width);
    // The image file, however tall; null when it cannot be read.
    static QImage LoadBitmap(const QString& path);

    // The waits of the quiet step; without one they are real timers.
    static void SetDelay(Delay delay);

private:
    static QCoro::Task<void> RunWorker();
};

} // namespace Ostrane::Services
