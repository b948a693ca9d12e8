#include "platform/media/WindowsFramePump.h"

#include "base/util/OperationCanceledError.h"
#include "platform/native/InvalidOperationError.h"

#include "ClipFixtures.h"
#include "support/FfmpegFixtures.h"
#include "support/TestSupport.h"

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

using Ostrane::Core::OperationCanceledError;
using Ostrane::Platform::BoundedQueue;
using Ostrane::Platform::ClipInfo;
using Ostrane::Platform::InvalidOperationError;
using Ostrane::Platform::ShowFrame;
using Ostrane::Platform::WindowsFramePump;
using Ostrane::Platform::WindowsPcmPipe;
using Tamrix::Test::MakeFfmpegMaster;
using Tamrix::Test::RunSystemFfmpeg;
using Tamrix::Test::ScratchPath;

namespace {

constexpr int Chunk = 9600;

ClipInfo Info(int width, int height)
{
    ClipInfo info;
    info.Width = width;
    info.Height = height;
    return info;
}

// 64x48 at the rate for the length, red before 1 s and blue after; with a
// 440 Hz sine when sound is asked for.
QString Clip(int fps, double seconds, bool sound)
{
    const QString path =
        ScratchPath(QStringLiteral("pump-%1-%2-%3.mp4").arg(fps).arg(seconds).arg(sound ? u"sound" : u"mute"));
    if (!QFile::exists(path) &&
        !MakeFfmpegMaster(path, 64, 48, fps, seconds, sound ? QList<double>{440.0} : QList<double>{}))
        return {};
    return path;
}

// waitFor never returns from a task that throws, so the error is carried out.
std::optional<ShowFrame> ReadUpTo(WindowsFramePump& pump, double seconds, std::stop_token token = {})
{
    std::optional<ShowFrame> result;
    std::exception_ptr error;
    const auto run = [&]() -> QCoro::Task<void> {
        try {
            QCoro::Task<std::optional<ShowFrame>> read = pump.ReadUpToAsync(seconds, token);
            result = co_await read;
        } catch (...) {
            error = std::current_exception();
        }
    };
    QCoro::waitFor(run());
    if (error)
        std::rethrow_exception(error);
    return result;
}

// Reads until a frame comes; none only past the deadline.
std::optional<ShowFrame> NextFrame(WindowsFramePump& pump, double seconds)
{
    QDeadlineTimer deadline(20'000);
    while (!deadline.hasExpired()) {
        if (std::optional<ShowFrame> frame = ReadUpTo(pump, seconds))
            return frame;
    }
    return std::nullopt;
}

struct PcmRun
{
    std::vector<QByteArray> Chunks;
    int Ends = 0;
    QStringList Log;
};

PcmRun ReadSound(const QString& clip, double start)
{
    PcmRun run;
    BoundedQueue<QByteArray> queue(4);
    std::thread reader([&] {
        WindowsPcmPipe::Read(
            clip, start, queue, Chunk, {}, [&] { ++run.Ends; }, [&](const QString& line) { run.Log << line; });
    });
    while (std::optional<QByteArray> chunk = queue.Take({}))
        run.Chunks.push_back(*chunk);
    reader.join();
    return run;
}

} // namespace

class tst_WindowsFramePump : public QObject
{
    Q_OBJECT

private slots:
    void aSeekBackNeverShowsTheOldFrames();
    void aFrameTooNewIsKeptForTheNextRequest();
    void anEndedEmptyPumpGivesNone();
    void aConsumerThatKeepsItsFramesStallsTheDecoder();
    void aDecoderErrorFailsTheRead();
    void seeksAndReadsOnSeveralThreads();
    void skipBytes_data();
    void skipBytes();
    void soundEndsWithAPaddedChunk();
    void soundFromAStartTime();
    void aCancelledPipeSendsNoMore();
    void aClipWithoutSoundFailsThePipe();
};

void tst_WindowsFramePump::aSeekBackNeverShowsTheOldFrames()
{
    const QString clip = Clip(10, 12.0, false);
    QVERIFY(!clip.isEmpty());
    WindowsFramePump pump(clip, Info(64, 48));
    pump.Seek(10.0);
    // Three frames queued and the fourth waiting for room.
    QTRY_COMPARE(pump.FreeBuffers(), 0);
    pump.Seek(2.0);
    std::optional<ShowFrame> frame = NextFrame(pump, 2.5);
    QVERIFY(frame);
    QVERIFY2(frame->Pts() >= 1.999 && frame->Pts() <= 2.5, qPrintable(frame->Text()));
    QVERIFY(frame->Lends());
    frame.reset();
    for (double t = 2.6; t < 3.5; t += 0.1) {
        const std::optional<ShowFrame> next = ReadUpTo(pump, t);
        if (next)
            QVERIFY2(next->Pts() < 3.5, qPrintable(next->Text()));
    }
    pump.Dispose();
    QCOMPARE(pump.FreeBuffers(), WindowsFramePump::PoolBuffers);
}

void tst_WindowsFramePump::aFrameTooNewIsKeptForTheNextRequest()
{
    const QString clip = Clip(5, 2.0, false);
    QVERIFY(!clip.isEmpty());
    WindowsFramePump pump(clip, Info(64, 48));
    pump.Seek(0.6); // the first frame kept is the one at 0.6
    QTRY_COMPARE(pump.FreeBuffers(), 0);
    QVERIFY(!ReadUpTo(pump, 0.5));
    const std::optional<ShowFrame> frame = ReadUpTo(pump, 0.7);
    QVERIFY(frame);
    QCOMPARE(frame->Pts(), 0.6);
}

void tst_WindowsFramePump::anEndedEmptyPumpGivesNone()
{
    const QString clip = Clip(10, 1.0, false);
    QVERIFY(!clip.isEmpty());
    WindowsFramePump pump(clip, Info(64, 48));
    pump.Seek(0.0);
    double last = -1;
    QDeadlineTimer deadline(20'000);
    while (!deadline.hasExpired()) {
        std::optional<ShowFrame> frame = ReadUpTo(pump, 100.0);
        if (!frame)
            break;
        last = frame->Pts();
    }
    QVERIFY2(qAbs(last - 0.9) < 1e-6, qPrintable(QString::number(last)));
    QVERIFY(!ReadUpTo(pump, 100.0));
    QCOMPARE(pump.FreeBuffers(), WindowsFramePump::PoolBuffers);
}

void tst_WindowsFramePump::aConsumerThatKeepsItsFramesStallsTheDecoder()
{
    const QString clip = Clip(10, 2.0, false);
    QVERIFY(!clip.isEmpty());
    WindowsFramePump pump(clip, Info(64, 48));
    pump.Seek(0.0);
    std::vector<ShowFrame> kept;
    for (int k = 0; k < 4; ++k) {
        std::optional<ShowFrame> frame = NextFrame(pump, k / 10.0 + 0.001);
        QVERIFY(frame);
        QCOMPARE(qRound(frame->Pts() * 10), k);
        kept.push_back(std::move(*frame));
    }
    QCOMPARE(pump.FreeBuffers(), 0);
    // Nothing more comes however long the request waits.
    std::stop_source giveUp;
    QTimer::singleShot(100, [&] { giveUp.request_stop(); });
    QVERIFY_THROWS_EXCEPTION(OperationCanceledError, ReadUpTo(pump, 0.401, giveUp.get_token()));
    kept.front().Dispose();
    const std::optional<ShowFrame> next = NextFrame(pump, 0.401);
    QVERIFY(next);
    QCOMPARE(qRound(next->Pts() * 10), 4);
}

void tst_WindowsFramePump::aDecoderErrorFailsTheRead()
{
    const QString notAClip = ScratchPath(QStringLiteral("not-a-clip.mp4"));
    QFile file(notAClip);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("plain text, no media");
    file.close();
    QStringList log;
    std::mutex logLock;
    WindowsFramePump pump(notAClip, Info(64, 48), [&](const QString& line) {
        std::lock_guard lock(logLock);
        log << line;
    });
    pump.Seek(0.0);
    QString message;
    QDeadlineTimer deadline(20'000);
    while (message.isEmpty() && !deadline.hasExpired()) {
        try {
            ReadUpTo(pump, 1.0);
        } catch (const InvalidOperationError& error) {
            message = error.Message();
        }
    }
    QVERIFY(message.startsWith(QStringLiteral("Windows 媒体接口失败（")));
    // A stopped pump stays failed; a later seek does not leave a read waiting.
    pump.Seek(0.5);
    QVERIFY_THROWS_EXCEPTION(InvalidOperationError, ReadUpTo(pump, 1.0));
    std::lock_guard lock(logLock);
    QCOMPARE(log, QStringList{QStringLiteral("Windows 视频解码失败：") + message});
}

void tst_WindowsFramePump::seeksAndReadsOnSeveralThreads()
{
    const QString clip = Clip(10, 3.0, false);
    QVERIFY(!clip.isEmpty());
    WindowsFramePump pump(clip, Info(64, 48));
    pump.Seek(0.0);
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::thread seeker([&] {
        for (int i = 0; i < 30; ++i) {
            const int after = reads.load() + 3;
            while (reads.load() < after)
                std::this_thread::yield();
            pump.Seek((i * 7 % 29) / 10.0);
        }
        done = true;
    });
    std::vector<ShowFrame> held;
    double clock = 0.0;
    while (!done.load()) {
        clock = std::fmod(clock + 0.05, 3.0);
        std::optional<ShowFrame> frame = ReadUpTo(pump, clock);
        ++reads;
        if (frame) {
            QCOMPARE(frame->Buffer().size(), 64 * 48 * 4);
            held.push_back(std::move(*frame));
            if (held.size() > 2)
                held.erase(held.begin());
        }
    }
    seeker.join();
    held.clear();
    pump.Dispose();
    QCOMPARE(pump.FreeBuffers(), WindowsFramePump::PoolBuffers);
}

void tst_WindowsFramePump::skipBytes_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<qint64>("timestamp");
    QTest::addColumn<qint64>("skip");
    QTest::newRow("50 ms early") << 1.5 << qint64(14'500'000) << qint64(9'600);
    QTest::newRow("on time") << 1.5 << qint64(15'000'000) << qint64(0);
    QTest::newRow("later") << 1.5 << qint64(16'000'000) << qint64(0);
    QTest::newRow("part of a frame") << 0.0 << qint64(-300) << qint64(4);
}

void tst_WindowsFramePump::skipBytes()
{
    QFETCH(double, start);
    QFETCH(qint64, timestamp);
    QTEST(WindowsPcmPipe::SkipBytes(start, timestamp), "skip");
}

void tst_WindowsFramePump::soundEndsWithAPaddedChunk()
{
    const QString clip = Clip(10, 5.01, true);
    QVERIFY(!clip.isEmpty());
    const PcmRun run = ReadSound(clip, 0.0);
    QVERIFY2(run.Log.isEmpty(), qPrintable(run.Log.join(u'\n')));
    QCOMPARE(run.Ends, 1);
    QVERIFY2(run.Chunks.size() >= 100 && run.Chunks.size() <= 102, qPrintable(QString::number(run.Chunks.size())));
    for (const QByteArray& chunk : run.Chunks)
        QCOMPARE(chunk.size(), Chunk);
    const QByteArray& last = run.Chunks.back();
    QCOMPARE(last.right(400), QByteArray(400, '\0'));
}

void tst_WindowsFramePump::soundFromAStartTime()
{
    const QString clip = Clip(10, 5.01, true);
    QVERIFY(!clip.isEmpty());
    const PcmRun whole = ReadSound(clip, 0.0);
    const PcmRun late = ReadSound(clip, 1.5);
    QCOMPARE(late.Ends, 1);
    const qsizetype dropped = qsizetype(whole.Chunks.size() - late.Chunks.size()) * Chunk;
    QVERIFY2(qAbs(dropped - 1.5 * 192'000) <= Chunk, qPrintable(QString::number(dropped)));
}

void tst_WindowsFramePump::aCancelledPipeSendsNoMore()
{
    const QString clip = Clip(10, 5.01, true);
    QVERIFY(!clip.isEmpty());
    BoundedQueue<QByteArray> queue(2);
    std::stop_source stop;
    std::atomic<int> ends{0};
    QStringList log;
    std::thread reader([&] {
        WindowsPcmPipe::Read(
            clip, 0.0, queue, Chunk, stop.get_token(), [&] { ++ends; }, [&](const QString& line) { log << line; });
    });
    QVERIFY(queue.Take({}));
    stop.request_stop();
    reader.join();
    QVERIFY(queue.IsCompleted());
    int rest = 0;
    while (std::optional<QByteArray> chunk = queue.TryTake()) {
        QCOMPARE(chunk->size(), Chunk);
        ++rest;
    }
    QVERIFY(rest <= 2);
    QCOMPARE(ends.load(), 0);
    QVERIFY(log.isEmpty());
}

void tst_WindowsFramePump::aClipWithoutSoundFailsThePipe()
{
    const QString clip = Clip(10, 1.0, false);
    QVERIFY(!clip.isEmpty());
    const PcmRun run = ReadSound(clip, 0.0);
    QCOMPARE(run.Log, QStringList{QStringLiteral("Windows 音频解码失败：指定音轨不存在")});
    QVERIFY(run.Chunks.empty());
    QCOMPARE(run.Ends, 0);
}

QTEST_GUILESS_MAIN(tst_WindowsFramePump)
#include "tst_WindowsFramePump.moc"
