#include "core/recording/PcmPipe.h"

#include "platform/process/ChildProcessLauncher.h"

#include "support/FfmpegFixtures.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <thread>

using Ostrane::Core::PcmPipe;
using Ostrane::Platform::BoundedQueue;
using Ostrane::Platform::ChildProcessLauncher;
using Ostrane::Platform::ProcessArguments;
using Tamrix::Test::ScratchPath;
using Tamrix::Test::WriteScript;

namespace {

constexpr int Chunk = 9600;

QByteArray Pattern(int length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(1 + i % 251);
    return bytes;
}

bool StartProgram(QProcess& process, const QString& program, const QStringList& arguments = {})
{
    ProcessArguments list;
    list.Add(arguments);
    return ChildProcessLauncher::Start(process, program, list);
}

} // namespace

class tst_PcmPipe : public QObject
{
    Q_OBJECT

private slots:
    void aShortLastChunkIsPaddedWithSilence();
    void aCancellationSendsNoPartialChunk();
    void aReadErrorIsLogged();
};

void tst_PcmPipe::aShortLastChunkIsPaddedWithSilence()
{
    const QByteArray pcm = Pattern(10'000);
    const QString path = ScratchPath(QStringLiteral("ten-thousand.pcm"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(pcm);
    file.close();

    QProcess process;
    QVERIFY(StartProgram(process, QStringLiteral("/bin/cat"), {path}));
    BoundedQueue<QByteArray> queue(8);
    int ends = 0;
    QStringList log;
    PcmPipe::Read(
        process, queue, Chunk, {}, [&](const QString& line) { log << line; }, [&] { ++ends; });

    QVERIFY(queue.IsCompleted());
    QCOMPARE(queue.Count(), std::size_t{2});
    const QByteArray first = *queue.TryTake();
    const QByteArray second = *queue.TryTake();
    QCOMPARE(first, pcm.left(Chunk));
    QCOMPARE(second.size(), Chunk);
    QCOMPARE(second.left(400), pcm.mid(Chunk));
    QCOMPARE(second.mid(400), QByteArray(Chunk - 400, '\0'));
    QCOMPARE(ends, 1);
    QVERIFY2(log.isEmpty(), qPrintable(log.join(u'\n')));
}

void tst_PcmPipe::aCancellationSendsNoPartialChunk()
{
    // One whole chunk and half of the next, then silence from a child that
    // stays alive until it is killed.
    const QString script = WriteScript(ScratchPath(QStringLiteral("pcm-then-wait")),
                                       QStringLiteral("head -c 14400 /dev/zero | tr '\\000' 'a'\nexec sleep 60\n"));
    BoundedQueue<QByteArray> queue(8);
    std::stop_source stop;
    std::atomic<int> ends{0};
    std::atomic<qint64> childId{0};
    QStringList log;
    std::thread reader([&] {
        QProcess process;
        if (!StartProgram(process, script)) {
            queue.Complete();
            return;
        }
        childId = process.processId();
        PcmPipe::Read(
            process, queue, Chunk, stop.get_token(), [&](const QString& line) { log << line; }, [&] { ++ends; });
    });
    const std::optional<QByteArray> first = queue.Take({});
    QVERIFY(first);
    QCOMPARE(*first, QByteArray(Chunk, 'a'));
    stop.request_stop();
    reader.join();
    QVERIFY(queue.IsCompleted());
    QVERIFY(!queue.TryTake());
    QCOMPARE(ends.load(), 0);
    QVERIFY2(log.isEmpty(), qPrintable(log.join(u'\n')));
    QVERIFY(childId.load() > 1);
    QVERIFY(!QFile::exists(QStringLiteral("/proc/%1/cmdline").arg(childId.load())) ||
            QFile(QStringLiteral("/proc/%1/cmdline").arg(childId.load())).size() == 0);
}

void tst_PcmPipe::aReadErrorIsLogged()
{
    QProcess neverStarted;
    BoundedQueue<QByteArray> queue(2);
    int ends = 0;
    QStringList log;
    PcmPipe::Read(
        neverStarted, queue, Chunk, {}, [&](const QString& line) { log << line; }, [&] { ++ends; });
    QCOMPARE(log.size(), 1);
    QVERIFY2(log.first().startsWith(QStringLiteral("[音频] 读线程异常：")), qPrintable(log.first()));
    QVERIFY(queue.IsCompleted());
    QVERIFY(!queue.TryTake());
    QCOMPARE(ends, 0);
}

QTEST_GUILESS_MAIN(tst_PcmPipe)
#include "tst_PcmPipe.moc"
