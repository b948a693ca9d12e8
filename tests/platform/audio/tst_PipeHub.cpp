#include "platform/audio/PipeHub.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using Ostrane::Platform::PipeHub;
using Tamrix::Test::ScratchPath;

namespace {

int OpenReader(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

bool WaitsInPoll(pid_t thread)
{
    QFile syscall(QStringLiteral("/proc/self/task/%1/syscall").arg(thread));
    return thread != 0 && syscall.open(QIODevice::ReadOnly) && syscall.readAll().startsWith("7 ");
}

} // namespace

class tst_PipeHub : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void isAPrivateFifoInTheFolder();
    void connectsOnceTheReaderOpens();
    void carriesTheBytesWithARaisedBuffer();
    void aWriteAfterTheReaderLeftFails();
    void disposeWakesAWriteOnAFullPipe();

private:
    QString m_folder;
};

void tst_PipeHub::init()
{
    m_folder = ScratchPath(QStringLiteral("pipes-") + QString::fromLatin1(QTest::currentTestFunction()));
    QVERIFY(QDir().mkpath(m_folder));
}

void tst_PipeHub::isAPrivateFifoInTheFolder()
{
    QString path;
    {
        PipeHub hub(m_folder);
        path = hub.Path();
        QVERIFY2(QRegularExpression(QStringLiteral("^Tamrix_rec_[0-9a-f]{32}$"))
                     .match(QFileInfo(path).fileName())
                     .hasMatch(),
                 qPrintable(path));
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(m_folder).absoluteFilePath());
        struct stat info
        {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
        QCOMPARE(int(info.st_mode & 0777), 0600);
        QVERIFY(!hub.TryConnect());
        QVERIFY(!hub.Write("x", 1));
    }
    QVERIFY(!QFileInfo::exists(path));
}

void tst_PipeHub::connectsOnceTheReaderOpens()
{
    PipeHub hub(m_folder);
    QVERIFY(!hub.TryConnect());
    QVERIFY(!hub.IsConnected());
    const int reader = OpenReader(hub.Path());
    QVERIFY(reader >= 0);
    QVERIFY(hub.TryConnect());
    QVERIFY(hub.IsConnected());
    ::close(reader);
}

void tst_PipeHub::carriesTheBytesWithARaisedBuffer()
{
    PipeHub hub(m_folder);
    const int reader = OpenReader(hub.Path());
    QVERIFY(hub.TryConnect());
    QCOMPARE(::fcntl(reader, F_GETPIPE_SZ), PipeHub::PipeBufferBytes);
    // A block a page: 64 blocks go in without a reader taking anything.
    const std::vector<char> block(3840, 'a');
    for (int i = 0; i < PipeHub::PipeBufferBytes / 4096; ++i)
        QVERIFY(hub.Write(block.data(), qsizetype(block.size())));
    std::vector<char> read(3840);
    QCOMPARE(::read(reader, read.data(), read.size()), ssize_t(3840));
    QCOMPARE(read, block);
    ::close(reader);
}

void tst_PipeHub::aWriteAfterTheReaderLeftFails()
{
    PipeHub hub(m_folder);
    const int reader = OpenReader(hub.Path());
    QVERIFY(hub.TryConnect());
    QVERIFY(hub.Write("abc", 3));
    ::close(reader);
    // EPIPE, not SIGPIPE: the test lives on.
    QVERIFY(!hub.Write("abc", 3));
    QVERIFY(!hub.Write("abc", 3));
}

void tst_PipeHub::disposeWakesAWriteOnAFullPipe()
{
    PipeHub hub(m_folder);
    const int reader = OpenReader(hub.Path());
    QVERIFY(hub.TryConnect());
    const std::vector<char> block(3840, 'b');
    std::atomic<int> writes{0};
    std::atomic<bool> lastResult{true};
    std::atomic<pid_t> writerId{0};
    std::thread writer([&] {
        writerId = ::gettid();
        for (;;) {
            const bool ok = hub.Write(block.data(), qsizetype(block.size()));
            ++writes;
            if (!ok) {
                lastResult = false;
                return;
            }
        }
    });
    // The writer fills the pipe and then waits in poll (system call 7).
    QTRY_VERIFY(writes.load() >= PipeHub::PipeBufferBytes / 4096);
    QTRY_VERIFY(WaitsInPoll(writerId.load()));
    hub.Dispose();
    writer.join();
    QVERIFY(!lastResult.load());
    ::close(reader);
}

QTEST_GUILESS_MAIN(tst_PipeHub)
#include "tst_PipeHub.moc"
