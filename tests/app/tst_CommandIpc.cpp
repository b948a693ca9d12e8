#include "app/CommandIpc.h"
#include "base/logging/AppLogger.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QMutex>
#include <QMutexLocker>
#include <QTest>

#include <future>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

using namespace std::chrono_literals;
using Ostrane::App::CommandIpc;
using Ostrane::Core::AppLogger;

namespace {

qsizetype CountLogLines(const QString& level, const QString& messageStart)
{
    qsizetype count = 0;
    for (const auto& entry : AppLogger::GetSnapshot()) {
        if (entry.Level == level && entry.Message.startsWith(messageStart))
            ++count;
    }
    return count;
}

qsizetype CountDropWarnings()
{
    return CountLogLines(u"WARN"_qs, u"IPC: 客户端未及时结束指令，已断开；其他连接继续接收"_qs);
}

// The texts the server handed over, how many silent clients had been dropped
// when each arrived, and whether any came on the test's own thread (they must
// not: the callback runs on the pipe's thread).
class Received
{
public:
    CommandIpc::CommandCallback Callback()
    {
        return [this](const QString& text) {
            const qsizetype drops = CountDropWarnings();
            QMutexLocker locker(&m_lock);
            m_texts.append(text);
            m_dropsBefore.append(drops);
            m_onCallerThread = m_onCallerThread || QThread::currentThread() == m_callerThread;
        };
    }

    QStringList Texts() const
    {
        QMutexLocker locker(&m_lock);
        return m_texts;
    }

    QList<qsizetype> DropsBefore() const
    {
        QMutexLocker locker(&m_lock);
        return m_dropsBefore;
    }

    bool OnCallerThread() const
    {
        QMutexLocker locker(&m_lock);
        return m_onCallerThread;
    }

private:
    mutable QMutex m_lock;
    QStringList m_texts;
    QList<qsizetype> m_dropsBefore;
    QThread* const m_callerThread = QThread::currentThread();
    bool m_onCallerThread = false;
};

// Writes bytes the way any local client could, bypassing Send's checks.
void WriteRaw(const QString& pipeName, const QByteArray& bytes)
{
    QLocalSocket socket;
    socket.connectToServer(CommandIpc::PipePath(pipeName), QIODevice::WriteOnly);
    QVERIFY(socket.waitForConnected(5000));
    socket.write(bytes);
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(5000)) {
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(5000);
}

std::unique_ptr<QLocalSocket> ConnectSilently(const QString& pipeName)
{
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(CommandIpc::PipePath(pipeName));
    return socket->waitForConnected(5000) ? std::move(socket) : nullptr;
}

QByteArray Utf16(const QString& text, QSysInfo::Endian order)
{
    QByteArray bytes;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes.append(order == QSysInfo::LittleEndian ? low : high);
        bytes.append(order == QSysInfo::LittleEndian ? high : low);
    }
    return bytes;
}

} // namespace

class tst_CommandIpc : public QObject
{
    Q_OBJECT

private slots:
    void dispatchesOneTextPerConnection_data();
    void dispatchesOneTextPerConnection();
    void dropsBlankAndOversizedTexts_data();
    void dropsBlankAndOversizedTexts();
    void sendKeepsTheLimitBeforeConnecting();
    void silentClientsDoNotBlockOthers();
    void ninthClientWaitsForAFreeSlot();
    void silentClientIsDroppedAfterTheReadTime();
    void sendWaitsForTheServerToAppear();
    void sendWithoutServerTimesOut();
    void replacesStaleSocketAndRemovesItOnDispose();
};

void tst_CommandIpc::dispatchesOneTextPerConnection_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    const QString text = u"Tamrix.screenShot('Pin'); // 截图"_qs;
    QTest::newRow("utf-8") << text.toUtf8() << text;
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << text;
    QTest::newRow("utf-16 little-endian mark") << QByteArray("\xFF\xFE") + Utf16(text, QSysInfo::LittleEndian) << text;
    QTest::newRow("utf-16 big-endian mark") << QByteArray("\xFE\xFF") + Utf16(text, QSysInfo::BigEndian) << text;
    QTest::newRow("utf-32 little-endian mark")
        << QByteArray("\xFF\xFE\x00\x00h\x00\x00\x00i\x00\x00\x00", 12) << u"hi"_qs;
    QTest::newRow("malformed utf-8") << QByteArray("a\xFF"
                                                   "b")
                                     << u"a\uFFFDb"_qs;
    QTest::newRow("action text kept as sent") << QByteArray("action: Area \n") << u"action: Area \n"_qs;
    QTest::newRow("exactly the limit") << QByteArray(CommandIpc::MaxCommandChars, 'x')
                                       << QString(CommandIpc::MaxCommandChars, u'x');
}

void tst_CommandIpc::dispatchesOneTextPerConnection()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    Received received;
    const CommandIpc server(received.Callback(), u"ipc-dispatch"_qs);

    WriteRaw(u"ipc-dispatch"_qs, bytes);

    QTRY_COMPARE(received.Texts(), QStringList{expected});
    QVERIFY(!received.OnCallerThread());
}

void tst_CommandIpc::dropsBlankAndOversizedTexts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("logsReadFailure");

    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("white space") << QByteArray(" \r\n\t ") << false;
    QTest::newRow("one character over") << QByteArray(CommandIpc::MaxCommandChars + 1, 'x') << true;
    QTest::newRow("far too many bytes") << QByteArray(4 * CommandIpc::MaxCommandChars + 16, 'x') << true;
}

void tst_CommandIpc::dropsBlankAndOversizedTexts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, logsReadFailure);
    Received received;
    const CommandIpc server(received.Callback(), u"ipc-drop"_qs);
    const qsizetype failuresBefore = CountLogLines(u"ERROR"_qs, u"IPC: 读取命令失败\r\n"_qs);

    WriteRaw(u"ipc-drop"_qs, bytes);
    if (logsReadFailure)
        QTRY_COMPARE(CountLogLines(u"ERROR"_qs, u"IPC: 读取命令失败\r\n"_qs), failuresBefore + 1);
    CommandIpc::Send(u"after"_qs, u"ipc-drop"_qs);

    QTRY_COMPARE(received.Texts(), QStringList{u"after"_qs});
    QCOMPARE(CountLogLines(u"ERROR"_qs, u"IPC: 读取命令失败\r\n"_qs), failuresBefore + (logsReadFailure ? 1 : 0));
}

void tst_CommandIpc::sendKeepsTheLimitBeforeConnecting()
{
    // No server: a text over the limit fails at once instead of waiting for one.
    QVERIFY_THROWS_EXCEPTION(std::length_error,
                             CommandIpc::Send(QString(CommandIpc::MaxCommandChars + 1, u'x'), u"ipc-nobody"_qs));

    Received received;
    const CommandIpc server(received.Callback(), u"ipc-limit"_qs);
    const QString largest(CommandIpc::MaxCommandChars, u'界');
    CommandIpc::Send(largest, u"ipc-limit"_qs);
    QTRY_COMPARE(received.Texts().size(), 1);
    QCOMPARE(received.Texts().constFirst(), largest);
}

void tst_CommandIpc::silentClientsDoNotBlockOthers()
{
    Received received;
    const CommandIpc server(received.Callback(), u"ipc-silent"_qs, 1h);

    // Eight connections are read at once: seven silent ones leave room for one.
    std::vector<std::unique_ptr<QLocalSocket>> silent;
    for (int index = 0; index < 7; ++index) {
        silent.push_back(ConnectSilently(u"ipc-silent"_qs));
        QVERIFY(silent.back());
    }
    CommandIpc::Send(u"first"_qs, u"ipc-silent"_qs);
    QTRY_COMPARE(received.Texts(), QStringList{u"first"_qs});
    for (const auto& socket : silent)
        QCOMPARE(socket->state(), QLocalSocket::ConnectedState);
}

void tst_CommandIpc::ninthClientWaitsForAFreeSlot()
{
    Received received;
    const CommandIpc server(received.Callback(), u"ipc-ninth"_qs, 200ms);
    const qsizetype dropsBefore = CountDropWarnings();

    std::vector<std::unique_ptr<QLocalSocket>> silent;
    for (int index = 0; index < 8; ++index) {
        silent.push_back(ConnectSilently(u"ipc-ninth"_qs));
        QVERIFY(silent.back());
    }
    // The send itself completes: the text waits in the socket's queue.
    CommandIpc::Send(u"ninth"_qs, u"ipc-ninth"_qs);
    QTRY_COMPARE(received.Texts(), QStringList{u"ninth"_qs});
    QVERIFY(received.DropsBefore().constFirst() > dropsBefore);
}

void tst_CommandIpc::silentClientIsDroppedAfterTheReadTime()
{
    Received received;
    const CommandIpc server(received.Callback(), u"ipc-timeout"_qs, 50ms);
    const qsizetype warningsBefore = CountDropWarnings();

    const auto socket = ConnectSilently(u"ipc-timeout"_qs);
    QVERIFY(socket);
    socket->write("never finished");
    QTRY_COMPARE(socket->state(), QLocalSocket::UnconnectedState);

    QCOMPARE(CountLogLines(u"WARN"_qs, u"IPC: 客户端未及时结束指令，已断开；其他连接继续接收"_qs), warningsBefore + 1);
    CommandIpc::Send(u"next"_qs, u"ipc-timeout"_qs);
    QTRY_COMPARE(received.Texts(), QStringList{u"next"_qs});
}

void tst_CommandIpc::sendWaitsForTheServerToAppear()
{
    auto sending = std::async(std::launch::async, [] { CommandIpc::Send(u"early"_qs, u"ipc-late"_qs); });
    Received received;
    const CommandIpc server(received.Callback(), u"ipc-late"_qs);
    sending.get();
    QTRY_COMPARE(received.Texts(), QStringList{u"early"_qs});
}

void tst_CommandIpc::sendWithoutServerTimesOut()
{
    try {
        CommandIpc::Send(u"lost"_qs, u"ipc-absent"_qs);
        QFAIL("Send succeeded without a server");
    } catch (const std::system_error& error) {
        QCOMPARE(error.code(), std::make_error_code(std::errc::timed_out));
    }
}

void tst_CommandIpc::replacesStaleSocketAndRemovesItOnDispose()
{
    const QString path = CommandIpc::PipePath(u"ipc-stale"_qs);
    {
        QFile leftover(path);
        QVERIFY(leftover.open(QIODevice::WriteOnly));
    }
    Received received;
    CommandIpc server(received.Callback(), u"ipc-stale"_qs);
    CommandIpc::Send(u"fresh"_qs, u"ipc-stale"_qs);
    QTRY_COMPARE(received.Texts(), QStringList{u"fresh"_qs});

    server.Dispose();
    server.Dispose();
    QTRY_VERIFY(!QFileInfo::exists(path));
}

QTEST_GUILESS_MAIN(tst_CommandIpc)
#include "tst_CommandIpc.moc"
