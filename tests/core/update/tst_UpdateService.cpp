#include "core/update/ReleaseChannel.h"
#include "core/update/UpdateService.h"

#include "support/LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

#include <stdexcept>

using Ostrane::Core::ReleaseChannel;
using Ostrane::Core::UpdateInfo;
using Ostrane::Core::UpdateService;
using Tamrix::Test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;

namespace {

// The failure's message, empty when the task succeeded.
template<class T> QString ErrorOf(QCoro::Task<T> task, T* result = nullptr)
{
    QString message = u"(unfinished)"_qs;
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        try {
            T value = co_await std::move(task);
            if (result)
                *result = value;
            message.clear();
        } catch (const std::exception& error) {
            message = QString::fromUtf8(error.what());
        }
    }());
    return message;
}

QString ErrorOfVoid(QCoro::Task<void> task)
{
    QString message = u"(unfinished)"_qs;
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        try {
            co_await std::move(task);
            message.clear();
        } catch (const std::exception& error) {
            message = QString::fromUtf8(error.what());
        }
    }());
    return message;
}

QByteArray Pattern(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char((i * 131 + i / 7) & 0xff);
    return data;
}

QString Sha256Of(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

} // namespace

// The update check against a loopback update server, the download with its
// digest, and the swap of an executable.
class tst_UpdateService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase() { ReleaseChannel::SetBasesForTesting({}, {}); }
    void manifest_data();
    void manifest();
    void manifestStatusFails();
    void invalidDigestFailsBeforeAnyRequest_data();
    void invalidDigestFailsBeforeAnyRequest();
    void upperCaseDigestMatches();
    void shortBodyIsIncomplete();
    void bodyWithoutLengthIsAccepted();
    void progressEveryHalfMebibyteAndAtTheEnd();
    void wrongDigestFails();
    void replacesAndStartsTheExecutable();
    void refusesAFileThatCannotRunHere_data();
    void refusesAFileThatCannotRunHere();

private:
    std::unique_ptr<LoopbackHttpServer> m_server;

    UpdateInfo Served(const QByteArray& body, const QString& digest)
    {
        Reply reply = Reply::Body(200, body, "application/octet-stream");
        m_server->Enqueue(reply);
        UpdateInfo info;
        info.DownloadUrl = m_server->Url(u"/Tamrix"_qs).toString();
        info.Sha256 = digest;
        return info;
    }
};

void tst_UpdateService::initTestCase()
{
    QCoreApplication::setApplicationVersion(u"1.6.5"_qs);
    QCOMPARE(UpdateService::CurrentVersion(), u"1.6.5"_qs);
    QCOMPARE(UpdateService::CurrentBuildNumber(), 10605);
}

void tst_UpdateService::init()
{
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->IsListening());
    ReleaseChannel::SetBasesForTesting(m_server->Url(u"/update/"_qs), {});
}

void tst_UpdateService::manifest_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("build");
    QTest::addColumn<bool>("newer");
    QTest::addColumn<QString>("changelog");
    QTest::addColumn<bool>("force");
    QTest::newRow("same build") << QByteArray(R"({"build":10605,"version":"1.6.5"})") << QString() << 10605 << false
                                << QString() << false;
    QTest::newRow("newer build") << QByteArray(R"({"build":10606,"changelog":"- fix"})") << QString() << 10606 << true
                                 << u"- fix"_qs << false;
    QTest::newRow("build as text") << QByteArray(R"({"build":"10606"})") << QString() << 0 << false << QString()
                                   << false;
    QTest::newRow("build with a fraction")
        << QByteArray(R"({"build":10606.5})") << u"build"_qs << 0 << false << QString() << false;
    QTest::newRow("build too large") << QByteArray(R"({"build":4294967296})") << u"build"_qs << 0 << false << QString()
                                     << false;
    QTest::newRow("changelog null") << QByteArray(R"({"build":1,"changelog":null})") << QString() << 1 << false
                                    << QString() << false;
    QTest::newRow("changelog a number") << QByteArray(R"({"changelog":5})") << u"changelog"_qs << 0 << false
                                        << QString() << false;
    QTest::newRow("force as text") << QByteArray(R"({"force_update":"true"})") << QString() << 0 << false << QString()
                                   << false;
    QTest::newRow("force true") << QByteArray(R"({"force_update":true})") << QString() << 0 << false << QString()
                                << true;
    QTest::newRow("not an object") << QByteArray("[1]") << u"版本清单格式无效"_qs << 0 << false << QString() << false;
}

void tst_UpdateService::manifest()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    QFETCH(int, build);
    QFETCH(bool, newer);
    QFETCH(QString, changelog);
    QFETCH(bool, force);
    m_server->Enqueue(Reply::Body(200, json));
    UpdateInfo info;
    const QString message = ErrorOf(UpdateService::CheckAsync(), &info);
    QCOMPARE(m_server->Requests().size(), 1);
    QCOMPARE(m_server->Requests().first().Path, QByteArray("/update/version.json"));
    if (!error.isEmpty()) {
        QVERIFY2(message.contains(error), qPrintable(message));
        return;
    }
    QCOMPARE(message, QString());
    QCOMPARE(info.Build, build);
    QCOMPARE(UpdateService::HasNewer(info), newer);
    QCOMPARE(info.Changelog, changelog);
    QCOMPARE(info.ForceUpdate, force);
    QVERIFY(!UpdateService::HasNewer(std::nullopt));
}

void tst_UpdateService::manifestStatusFails()
{
    m_server->Enqueue(Reply::Body(404, "gone", "text/plain"));
    QCOMPARE(ErrorOf(UpdateService::CheckAsync()), u"版本服务器返回 HTTP 404"_qs);
}

void tst_UpdateService::invalidDigestFailsBeforeAnyRequest_data()
{
    QTest::addColumn<QString>("digest");
    QTest::newRow("empty") << QString();
    QTest::newRow("63 digits") << QString(63, u'a');
    QTest::newRow("not hex") << QString(63, u'a') + u'g';
}

void tst_UpdateService::invalidDigestFailsBeforeAnyRequest()
{
    QFETCH(QString, digest);
    const QTemporaryDir folder;
    const UpdateInfo info = Served("abc", digest);
    QCOMPARE(ErrorOfVoid(UpdateService::DownloadAsync(info, folder.filePath(u"x"_qs))),
             UpdateService::InvalidDigestText);
    QVERIFY(m_server->Requests().isEmpty());
}

void tst_UpdateService::upperCaseDigestMatches()
{
    const QTemporaryDir folder;
    const QByteArray body = Pattern(1000000);
    const UpdateInfo info = Served(body, Sha256Of(body).toUpper());
    const QString target = folder.filePath(u"sub/new"_qs);
    QCOMPARE(ErrorOfVoid(UpdateService::DownloadAsync(info, target)), QString());
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), body);
}

void tst_UpdateService::shortBodyIsIncomplete()
{
    const QTemporaryDir folder;
    const QByteArray body = Pattern(999999);
    Reply reply;
    reply.Status = 200;
    reply.ReplyHeaders = {{QByteArrayLiteral("Content-Length"), QByteArrayLiteral("1000000")}};
    // A paced body ends where the server closes the connection.
    reply.Chunks = {{body, 1, false}};
    m_server->Enqueue(reply);
    UpdateInfo info;
    info.DownloadUrl = m_server->Url(u"/Tamrix"_qs).toString();
    info.Sha256 = Sha256Of(body);
    QCOMPARE(ErrorOfVoid(UpdateService::DownloadAsync(info, folder.filePath(u"new"_qs))),
             UpdateService::IncompleteText);
}

void tst_UpdateService::bodyWithoutLengthIsAccepted()
{
    const QTemporaryDir folder;
    const QByteArray body = Pattern(700000);
    Reply reply = Reply::Body(200, body, "application/octet-stream");
    reply.NoLength = true;
    m_server->Enqueue(reply);
    UpdateInfo info;
    info.DownloadUrl = m_server->Url(u"/Tamrix"_qs).toString();
    info.Sha256 = Sha256Of(body);
    QList<std::pair<qint64, qint64>> reports;
    QCOMPARE(ErrorOfVoid(UpdateService::DownloadAsync(info, folder.filePath(u"new"_qs),
                                                      [&](qint64 done, qint64 total) {
                                                          reports.append({done, total});
                                                      })),
             QString());
    QVERIFY(!reports.isEmpty());
    QCOMPARE(reports.last(), (std::pair<qint64, qint64>(700000, -1)));
}

void tst_UpdateService::progressEveryHalfMebibyteAndAtTheEnd()
{
    const QTemporaryDir folder;
    const qint64 size = 3 * 1024 * 1024;
    const QByteArray body = Pattern(size);
    const UpdateInfo info = Served(body, Sha256Of(body));
    QList<std::pair<qint64, qint64>> reports;
    QCOMPARE(ErrorOfVoid(UpdateService::DownloadAsync(info, folder.filePath(u"new"_qs),
                                                      [&](qint64 done, qint64 total) {
                                                          reports.append({done, total});
                                                      })),
             QString());
    // Six steps of at least 512 KiB reach the total; the last comes once more.
    QCOMPARE(reports.size(), 7);
    qint64 last = 0;
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(reports[i].second, size);
        const qint64 step = reports[i].first - last;
        QVERIFY2(step >= UpdateService::ReportStepBytes || reports[i].first == size, qPrintable(QString::number(step)));
        QVERIFY(step < UpdateService::ReportStepBytes + UpdateService::ChunkBytes);
        last = reports[i].first;
    }
    QCOMPARE(reports[5], (std::pair<qint64, qint64>(size, size)));
    QCOMPARE(reports[6], (std::pair<qint64, qint64>(size, size)));
}

void tst_UpdateService::wrongDigestFails()
{
    const QTemporaryDir folder;
    const UpdateInfo info = Served(Pattern(5000), Sha256Of("something else"));
    QCOMPARE(ErrorOfVoid(UpdateService::DownloadAsync(info, folder.filePath(u"new"_qs))),
             UpdateService::DigestMismatchText);
}

void tst_UpdateService::replacesAndStartsTheExecutable()
{
    const QString helperPath = QProcessEnvironment::systemEnvironment().value(u"UPDATE_RELAY_HELPER"_qs);
    QFile helper(helperPath);
    QVERIFY2(helper.open(QIODevice::ReadOnly), qPrintable(helperPath));
    const QByteArray served = helper.readAll();
    const QTemporaryDir scratch;
    const QString folder = scratch.filePath(u"it's $HOME"_qs);
    QVERIFY(QDir().mkpath(folder));
    const QString executable = folder + u"/Tamrix"_qs;
    QFile old(executable);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old build");
    old.close();

    const UpdateInfo info = Served(served, Sha256Of(served));
    const QString download = scratch.filePath(u"tamrix_update_website_0123456789abcdef0123456789abcdef"_qs);
    QCOMPARE(ErrorOfVoid(UpdateService::DownloadAsync(info, download)), QString());
    QVERIFY(QFile::copy(download, executable + u".new"_qs));
    UpdateService::LaunchSelfReplace(executable);

    QVERIFY(!QFile::exists(executable + u".new"_qs));
    QFile replaced(executable);
    QVERIFY(replaced.open(QIODevice::ReadOnly));
    QCOMPARE(Sha256Of(replaced.readAll()), Sha256Of(served));
    QVERIFY(QFileInfo(executable).isExecutable());
    QFile marker(folder + u"/marker"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(marker.exists() && marker.size() > 0, 20000);
    QVERIFY(marker.open(QIODevice::ReadOnly));
    QCOMPARE(marker.readAll(), QByteArray("-restart-relay\n"));
}

void tst_UpdateService::refusesAFileThatCannotRunHere_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("text") << QByteArray("#!/bin/sh\necho hi\n");
    QByteArray arm("\x7f"
                   "ELF\x02\x01\x01",
                   7);
    arm += QByteArray(9, '\0');
    arm += QByteArray("\x02\x00\xb7\x00", 4); // an aarch64 executable
    arm += QByteArray(100, '\0');
    QTest::newRow("another machine") << arm;
    QTest::newRow("empty") << QByteArray();
}

void tst_UpdateService::refusesAFileThatCannotRunHere()
{
    QFETCH(QByteArray, content);
    const QTemporaryDir scratch;
    const QString executable = scratch.filePath(u"Tamrix"_qs);
    QFile old(executable);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old build");
    old.close();
    QFile fresh(executable + u".new"_qs);
    QVERIFY(fresh.open(QIODevice::WriteOnly));
    fresh.write(content);
    fresh.close();
    bool started = false;
    QString message;
    try {
        UpdateService::LaunchSelfReplace(executable, [&](const QString&) { return started = true; });
    } catch (const std::runtime_error& error) {
        message = QString::fromUtf8(error.what());
    }
    QCOMPARE(message, UpdateService::NotExecutableText);
    QVERIFY(!started);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old build"));
}

QTEST_GUILESS_MAIN(tst_UpdateService)
#include "tst_UpdateService.moc"
