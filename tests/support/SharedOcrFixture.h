#pragma once

#include "core/capture/ocr/OcrLineRecognizer.h"
#include "services/capture/CaptureSession.h"

#include <QDateTime>
#include <QFuture>
#include <QImage>
#include <QThreadPool>

#include <atomic>
#include <chrono>

namespace Tamrix::Test {

// The shared recognition engine's clock, moved by hand.
struct ManualUtcClock
{
    QDateTime Now = QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);

    void Advance(std::chrono::seconds span) { Now = Now.addSecs(span.count()); }
};

// Each test case starts without a shared engine, on a clock moved by hand,
// and leaves none behind.
struct SharedOcrOnManualClock
{
    ManualUtcClock Clock;

    void Start()
    {
        Clock = ManualUtcClock();
        Ostrane::Services::CaptureSession::SetSharedOcrClock([this] { return Clock.Now; });
        Ostrane::Services::CaptureSession::ShutdownSharedOcr();
    }

    void Stop()
    {
        Ostrane::Services::CaptureSession::ShutdownSharedOcr();
        QThreadPool::globalInstance()->waitForDone();
        Ostrane::Services::CaptureSession::SetSharedOcrClock({});
    }
};

// An engine that recognises nothing and notes its disposal.
class CountingOcrEngine final : public Ostrane::Core::Capture::OcrLineRecognizer
{
public:
    QFuture<QList<Ostrane::Core::Capture::OcrLineRegion>> ExtractLinesWithBoxesAsync(const QImage&) override
    {
        return QtFuture::makeReadyFuture(QList<Ostrane::Core::Capture::OcrLineRegion>{});
    }
    void Dispose() override { ++Disposals; }

    std::atomic_int Disposals{0};
};

} // namespace Tamrix::Test
