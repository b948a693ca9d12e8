// The long-scroll capture's per-frame work and its final composition, each
// beside a plain memcpy of the same bytes in the same run, so the overhead
// reads as a ratio. Starts its own Xvfb (no display needed):
//   build/bench/bench_LongScrollCapture [rounds]
// One changed frame (grab of the held region, compare with the last one,
// copy into a pooled bitmap): target at most 4x one frame's memcpy.
// Composing 1920x20000 from its strips: target at most 2x a memcpy of its bytes.

#include "longscroll/LongScrollBudget.h"
#include "longscroll/LongScrollFrameComparer.h"
#include "longscroll/LongScrollOptions.h"
#include "longscroll/StitchedStrip.h"
#include "longscroll/stitching/LongScrollComposer.h"
#include "platform/x11/X11ScreenGrabber.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace Ostrane::LongScroll;
using Ostrane::Platform::X11ScreenGrabber;

namespace {

class Samples
{
public:
    void Time(const std::function<void()>& work)
    {
        QElapsedTimer timer;
        timer.start();
        work();
        m_values.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    double Median() const
    {
        std::vector<double> sorted = m_values;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }

private:
    std::vector<double> m_values;
};

class VirtualServer
{
public:
    explicit VirtualServer(const QSize& size)
    {
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height())});
        QByteArray number;
        while (!number.endsWith('\n') && m_server.waitForReadyRead(10'000))
            number += m_server.readAllStandardOutput();
        if (number.trimmed().isEmpty())
            throw std::runtime_error("Xvfb did not start");
        qputenv("DISPLAY", ':' + number.trimmed());
        QProcess::execute(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("#336699")});
    }
    ~VirtualServer()
    {
        X11ScreenGrabber::CloseConnection();
        m_server.terminate();
        m_server.waitForFinished();
    }

private:
    QProcess m_server;
};

void Print(const char* label, const Samples& samples, const Samples& baseline, double target)
{
    const double ratio = samples.Median() / baseline.Median();
    std::printf("  %-44s median %8.3f ms  x%.2f (target <= %.0fx) %s\n", label, samples.Median(), ratio, target,
                ratio <= target ? "ok" : "OVER");
}

void CaptureFrames(int rounds)
{
    const QSize size(1920, 1080);
    const VirtualServer server(size);
    X11ScreenGrabber grabber;
    grabber.HoldRegion(QRect(QPoint(0, 0), size));
    const size_t bytes = static_cast<size_t>(size.width()) * size.height() * 4;
    std::vector<unsigned char> source(bytes, 0x5a);
    std::vector<unsigned char> target(bytes, 0);
    QImage pooled(size, QImage::Format_RGB32);
    QByteArray snapshot;
    grabber.ReadHeldRegion();
    LongScrollFrameComparer::Update(grabber.HeldPixels(), size.width(), size.height(), snapshot, false);

    Samples baseline, frame;
    for (int round = 0; round < rounds; ++round) {
        baseline.Time([&] { std::memcpy(target.data(), source.data(), bytes); });
        // The last pixel differs: the whole frame is compared, then kept.
        snapshot[snapshot.size() - 2] = static_cast<char>(snapshot[snapshot.size() - 2] ^ 0x40);
        frame.Time([&] {
            if (!grabber.ReadHeldRegion())
                throw std::runtime_error("the grab failed");
            if (LongScrollFrameComparer::Update(grabber.HeldPixels(), size.width(), size.height(), snapshot, true))
                throw std::runtime_error("the frame should count as changed");
            std::memcpy(pooled.bits(), grabber.HeldPixels(), bytes);
        });
    }
    std::printf("capture at %dx%d, %s, %d rounds\n", size.width(), size.height(),
                grabber.UsedSharedMemory() ? "shared memory" : "GetImage", rounds);
    Print("baseline: one-frame memcpy", baseline, baseline, 1);
    Print("one changed frame: grab, compare, pooled copy", frame, baseline, 4);
}

void Compose(int rounds)
{
    LongScrollBudget::SetAvailableBytesSource([] { return qint64(8) * 1024 * 1024 * 1024; });
    const int width = 1920;
    const int length = 20000;
    LongScrollOptions options(QRect(0, 0, width, 1080));
    std::vector<std::unique_ptr<StitchedStrip>> strips;
    for (int offset = 0; offset < length; offset += 1000) {
        auto bitmap = std::make_shared<QImage>(width, 1080, QImage::Format_RGB32);
        bitmap->fill(qRgb(offset / 100 % 256, 80, 120));
        strips.push_back(std::make_unique<StitchedStrip>(bitmap, offset, width, std::min(1000, length - offset), 0,
                                                         ScrollAxis::Vertical, true));
    }
    std::vector<const StitchedStrip*> view;
    for (const auto& strip : strips)
        view.push_back(strip.get());
    const size_t bytes = static_cast<size_t>(width) * length * 4;
    std::vector<unsigned char> source(bytes, 0x5a);
    std::vector<unsigned char> target(bytes, 0);

    Samples baseline, compose;
    for (int round = 0; round < rounds; ++round) {
        baseline.Time([&] { std::memcpy(target.data(), source.data(), bytes); });
        compose.Time([&] {
            const QImage image =
                LongScrollComposer::Compose(view, length, QImage(), QImage(), ScrollAxis::Vertical, &options);
            if (image.height() != length)
                throw std::runtime_error("wrong output");
        });
    }
    std::printf("compose %dx%d from %zu strips, %d rounds\n", width, length, strips.size(), rounds);
    Print("baseline: memcpy of the output's bytes", baseline, baseline, 1);
    Print("compose", compose, baseline, 2);
}

} // namespace

int main(int argc, char* argv[])
{
    const QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    try {
        CaptureFrames(rounds);
        Compose(std::max(3, rounds / 5));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
