// Full-screen grab time next to a plain copy of the same number of bytes into
// shared memory, so the grab's overhead reads as a ratio. Needs an X display:
//   tests/support/run-test --x11 -- build/bench/bench_ScreenCapturer [rounds]

#include "core/capture/ScreenCapturer.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <vector>

using Ostrane::Core::Capture::CapturedFrame;
using Ostrane::Core::Capture::ScreenCapturer;

namespace {

struct Timing
{
    double MedianMs = 0;
    double BestMs = 0;
};

Timing Measure(int rounds, const std::function<void()>& work)
{
    work(); // warm-up: connection, tables, first page faults
    std::vector<double> samples;
    samples.reserve(static_cast<size_t>(rounds));
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        samples.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples.front()};
}

// A System V segment, mapped until destroyed.
class Segment
{
public:
    explicit Segment(size_t bytes)
    {
        const int id = ::shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id < 0)
            return;
        void* address = ::shmat(id, nullptr, 0);
        ::shmctl(id, IPC_RMID, nullptr);
        if (address != reinterpret_cast<void*>(-1))
            m_address = address;
    }
    ~Segment()
    {
        if (m_address)
            ::shmdt(m_address);
    }
    Segment(const Segment&) = delete;
    Segment& operator=(const Segment&) = delete;

    void* Address() const { return m_address; }

private:
    void* m_address = nullptr;
};

void Print(const char* label, const Timing& timing)
{
    std::printf("%-42s median %8.3f ms   best %8.3f ms\n", label, timing.MedianMs, timing.BestMs);
}

} // namespace

int main(int argc, char* argv[])
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    try {
        const ScreenCapturer capturer;
        const CapturedFrame probe = capturer.CaptureVirtualScreen();
        const QRect rect = probe.VirtualRect();
        const size_t bytes = static_cast<size_t>(rect.width()) * static_cast<size_t>(rect.height()) * 4;
        std::printf("screen %dx%d, %.1f MiB per frame, %d rounds\n", rect.width(), rect.height(),
                    static_cast<double>(bytes) / (1024.0 * 1024.0), rounds);

        const Timing grab = Measure(rounds, [&] { const CapturedFrame frame = capturer.CaptureVirtualScreen(); });

        const std::vector<unsigned char> source(bytes, 0x5a);
        const Segment warm(bytes);
        if (!warm.Address()) {
            std::fprintf(stderr, "no shared memory on this system\n");
            return 1;
        }
        const Timing warmCopy = Measure(rounds, [&] { std::memcpy(warm.Address(), source.data(), bytes); });
        // Each grab gets a segment of its own, so its pages are new every time.
        const Timing freshCopy = Measure(rounds, [&] {
            const Segment fresh(bytes);
            std::memcpy(fresh.Address(), source.data(), bytes);
        });

        Print("ScreenCapturer.CaptureVirtualScreen", grab);
        Print("memcpy into a mapped shared segment", warmCopy);
        Print("memcpy into a new shared segment", freshCopy);
        std::printf("grab / mapped copy  %.2fx\n", grab.MedianMs / warmCopy.MedianMs);
        std::printf("grab / new-segment copy  %.2fx\n", grab.MedianMs / freshCopy.MedianMs);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
