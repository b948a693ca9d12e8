// Full-screen grab time next to a plain copy of the same bytes into a mapped
// shared segment, so the grab's overhead reads as a ratio. Starts its own
// Xvfb for each size (no display needed):
//   build/bench/bench_ScreenCapturer [rounds] [WIDTHxHEIGHT ...]
// Defaults: 30 rounds at 1920x1080 and 3840x2160.

#include "core/capture/ScreenCapturer.h"
#include "platform/x11/OpaquePixels.h"
#include "platform/x11/SharedMemoryBlock.h"
#include "platform/x11/X11ScreenGrabber.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSize>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

using Ostrane::Core::Capture::CapturedFrame;
using Ostrane::Core::Capture::ScreenCapturer;
using Ostrane::Platform::X11ScreenGrabber;
using Ostrane::Platform::X11::OpaquePixels;
using Ostrane::Platform::X11::SharedMemoryBlock;

namespace {

// Samples of one kind of work, in milliseconds.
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

    double Median() const { return Sorted()[m_values.size() / 2]; }
    double Best() const { return Sorted().front(); }

private:
    std::vector<double> Sorted() const
    {
        std::vector<double> sorted = m_values;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

    std::vector<double> m_values;
};

// An Xvfb of one screen size, the display of this process while it lives.
class VirtualServer
{
public:
    explicit VirtualServer(const QSize& size)
    {
        const QString screen = QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height());
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                        QStringLiteral("0"), screen});
        QByteArray number;
        while (!number.endsWith('\n') && m_server.waitForReadyRead(10'000))
            number += m_server.readAllStandardOutput();
        if (number.trimmed().isEmpty())
            throw std::runtime_error("Xvfb did not start");
        qputenv("DISPLAY", ':' + number.trimmed());
        // Some colour, so the server has pixels to send.
        QProcess::execute(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("#336699")});
    }

    ~VirtualServer()
    {
        X11ScreenGrabber::CloseConnection();
        m_server.terminate();
        m_server.waitForFinished();
    }

    VirtualServer(const VirtualServer&) = delete;
    VirtualServer& operator=(const VirtualServer&) = delete;

private:
    QProcess m_server;
};

void Print(const char* label, const Samples& samples, const Samples& baseline)
{
    std::printf("  %-40s median %8.3f ms  best %8.3f ms   x%.2f / x%.2f\n", label, samples.Median(), samples.Best(),
                samples.Median() / baseline.Median(), samples.Best() / baseline.Best());
}

void Run(const QSize& size, int rounds)
{
    const VirtualServer server(size);
    const ScreenCapturer capturer;
    const size_t bytes = static_cast<size_t>(size.width()) * static_cast<size_t>(size.height()) * 4;
    const std::vector<unsigned char> source(bytes, 0x5a);
    SharedMemoryBlock mapped(bytes);
    mapped.MarkForRemoval();
    if (!mapped.IsMapped())
        throw std::runtime_error("no shared memory on this system");
    std::memset(mapped.Address(), 0, bytes);

    // Warm-up: connection, two segments in the pool, first page faults.
    {
        const CapturedFrame first = capturer.CaptureVirtualScreen();
        const CapturedFrame second = capturer.CaptureVirtualScreen();
        if (first.VirtualRect().size() != size)
            throw std::runtime_error("the server's screen is not of the asked size");
    }

    // Interleaved, so that load on the machine weighs on every kind alike.
    Samples baseline, opaque, steady, whileHeld;
    for (int round = 0; round < rounds; ++round) {
        baseline.Time([&] { std::memcpy(mapped.Address(), source.data(), bytes); });
        opaque.Time([&] {
            OpaquePixels::Force(reinterpret_cast<quint32*>(mapped.Address()), qsizetype{size.width()} * size.height());
        });
        steady.Time([&] { const CapturedFrame frame = capturer.CaptureVirtualScreen(); });
        const CapturedFrame previous = capturer.CaptureVirtualScreen();
        std::optional<CapturedFrame> next;
        whileHeld.Time([&] { next.emplace(capturer.CaptureVirtualScreen()); });
    }

    // Each round on a connection of its own: new segment, new pages.
    Samples fresh;
    for (int round = 0; round < rounds; ++round) {
        X11ScreenGrabber::CloseConnection();
        fresh.Time([&] { const CapturedFrame frame = capturer.CaptureVirtualScreen(); });
    }

    std::printf("screen %dx%d, %.1f MiB per frame, %d rounds (ratios: median / best against the baseline)\n",
                size.width(), size.height(), static_cast<double>(bytes) / (1024.0 * 1024.0), rounds);
    Print("baseline: memcpy into a mapped segment", baseline, baseline);
    Print("opaque pass (servers without Render)", opaque, baseline);
    Print("grab, previous frame released", steady, baseline);
    Print("grab, previous frame still held", whileHeld, baseline);
    Print("first grab on a new connection", fresh, baseline);
}

std::optional<QSize> ParseSize(const char* text)
{
    const QList<QByteArray> parts = QByteArray(text).split('x');
    if (parts.size() != 2)
        return std::nullopt;
    const QSize size(parts[0].toInt(), parts[1].toInt());
    return size.isEmpty() ? std::nullopt : std::optional(size);
}

} // namespace

int main(int argc, char* argv[])
{
    const QCoreApplication application(argc, argv);
    int rounds = 30;
    std::vector<QSize> sizes;
    for (int i = 1; i < argc; ++i) {
        if (const std::optional<QSize> size = ParseSize(argv[i]))
            sizes.push_back(*size);
        else
            rounds = std::max(1, std::atoi(argv[i]));
    }
    if (sizes.empty())
        sizes = {QSize(1920, 1080), QSize(3840, 2160)};
    try {
        for (const QSize& size : sizes)
            Run(size, rounds);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
