// Counting from 8 threads at once, beside a bare mutex-guarded increment loop
// in the same run, and the writes one burst of counts makes. Writes only
// into a private temporary settings folder.
#include "core/statistics/UsageStatistics.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using Ostrane::Core::UsageStatistics;

namespace {

constexpr int Threads = 8;
constexpr int CountsPerThread = 1'000'000;
constexpr int Rounds = 5;

// Counts per second of body run CountsPerThread times on each of the threads,
// all released together.
double Throughput(const std::function<void()>& body)
{
    std::atomic<bool> go{false};
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&] {
            ready.fetch_add(1);
            while (!go.load(std::memory_order_acquire))
                std::this_thread::yield();
            for (int i = 0; i < CountsPerThread; ++i)
                body();
        });
    }
    while (ready.load() < Threads)
        std::this_thread::yield();
    QElapsedTimer timer;
    timer.start();
    go.store(true, std::memory_order_release);
    for (std::thread& thread : threads)
        thread.join();
    return double(Threads) * CountsPerThread / (double(timer.nsecsElapsed()) / 1e9);
}

// Waits up to timeoutMs for the write count to pass seen; the time waited.
qint64 WaitForWrite(quint64 seen, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (UsageStatistics::FileWrites() == seen && timer.elapsed() < timeoutMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return timer.elapsed();
}

} // namespace

int main(int argc, char* argv[])
{
    QTemporaryDir config;
    if (!config.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    std::mutex bareLock;
    qint64 bareCounter = 0;
    const auto bare = [&] {
        const std::lock_guard<std::mutex> guard(bareLock);
        ++bareCounter;
    };
    int series = 0;
    const std::function<void()> counts[] = {
        [] { UsageStatistics::RecordScreenshot(); }, [] { UsageStatistics::RecordOcr(); },
        [] { UsageStatistics::RecordTranslate(); }, [] { UsageStatistics::RecordSticker(); },
        [] { UsageStatistics::RecordAiChat(); }};

    // Loaded before timing, as after the first count of a session.
    (void)UsageStatistics::TotalCount();
    std::vector<double> bareRates;
    std::vector<double> storeRates;
    for (int round = 0; round < Rounds; ++round) {
        bareRates.push_back(Throughput(bare));
        storeRates.push_back(Throughput(counts[series++ % 5]));
    }
    std::sort(bareRates.begin(), bareRates.end());
    std::sort(storeRates.begin(), storeRates.end());
    const double bareMedian = bareRates[Rounds / 2];
    const double storeMedian = storeRates[Rounds / 2];
    const qint64 expected = qint64(Rounds) * Threads * CountsPerThread;
    out << "threads: " << Threads << ", counts per thread and round: " << CountsPerThread << ", rounds: " << Rounds
        << "\n";
    out << "bare mutex increment: " << qint64(bareMedian) << " counts/s (median)\n";
    out << "UsageStatistics record: " << qint64(storeMedian) << " counts/s (median)\n";
    out << "ratio: " << QString::number(storeMedian / bareMedian, 'f', 2) << " (target at least 0.80)\n";
    out << "counts kept: " << UsageStatistics::TotalCount() << " of " << expected << "\n";

    // Let the throughput runs' own write land before the burst.
    UsageStatistics::Flush();
    std::this_thread::sleep_for(UsageStatistics::FlushDelay + std::chrono::milliseconds(500));

    const quint64 before = UsageStatistics::FileWrites();
    std::vector<std::thread> burst;
    for (int t = 0; t < Threads; ++t) {
        burst.emplace_back([] {
            for (int i = 0; i < 10000; ++i)
                UsageStatistics::RecordScreenshot();
        });
    }
    for (std::thread& thread : burst)
        thread.join();
    const quint64 afterBurst = UsageStatistics::FileWrites();
    const qint64 waited = WaitForWrite(afterBurst, 10000);
    // Anything more would come within another delay.
    std::this_thread::sleep_for(UsageStatistics::FlushDelay * 2);
    out << "burst of " << Threads * 10000 << " counts: " << (afterBurst - before) << " writes while counting, "
        << (UsageStatistics::FileWrites() - before) << " write(s) in all, the first " << waited
        << " ms after the last count\n";
    out.flush();
    const bool ok = storeMedian >= 0.8 * bareMedian && UsageStatistics::FileWrites() - before == 1 &&
                    UsageStatistics::TotalCount() == expected + Threads * 10000;
    return ok ? 0 : 1;
}
