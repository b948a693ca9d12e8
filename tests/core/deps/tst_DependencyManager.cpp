#include "core/deps/DependencyManager.h"

#include "core/deps/DepDownloadErrors.h"
#include "core/deps/DependencyCatalog.h"
#include "core/deps/DependencyEvents.h"
#include "core/update/ReleaseChannel.h"
#include "platform/native/InvalidOperationError.h"
#include "support/DepPackageFixtures.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"
#include "support/ZipFixtures.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTest>

#include <functional>
#include <optional>

using Ostrane::Core::DependencyCatalog;
using Ostrane::Core::DependencyManager;
using Ostrane::Core::DepState;
using Ostrane::Core::DiskWriteError;
using Ostrane::Core::HttpRequestError;
using Ostrane::Core::ReleaseChannel;
using Ostrane::Core::RequestTimeoutError;
using Ostrane::Core::UtcTimestamp;
using Ostrane::Platform::InvalidOperationError;
using Tamrix::Test::LogWatch;
using Tamrix::Test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;
using Request = LoopbackHttpServer::Request;

namespace {

QString Hex(const QByteArray& bytes)
{
    return Tamrix::Test::Sha256Hex(bytes);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

using Package = Tamrix::Test::DepTestPackage;

Package MakePackage(const QString& id, const QString& version, const QList<std::pair<QString, QByteArray>>& files)
{
    return Tamrix::Test::MakeDepPackage(id, version, files);
}

QByteArray Manifest(const QList<QJsonObject>& packages)
{
    return Tamrix::Test::DepManifestJson(packages);
}

Reply Serve(const QByteArray& bytes, const Request& request)
{
    return Tamrix::Test::ServeWithRanges(bytes, request);
}

bool Ensure(const QString& id, std::stop_token cancel = {})
{
    return QCoro::waitFor(DependencyManager::EnsureReadyAsync(id, cancel));
}

// Every Changed event with the state it announced, in order.
class EventLog
{
public:
    EventLog()
    {
        m_connection = QObject::connect(
            DependencyManager::Events(), &Ostrane::Core::DependencyEvents::Changed, DependencyManager::Events(),
            [this](const QString& id) {
                const DepState state = DependencyManager::Get(id).State;
                QMutexLocker lock(&m_mutex);
                m_events.append({id, state});
            },
            Qt::DirectConnection);
    }
    ~EventLog() { QObject::disconnect(m_connection); }

    QList<DepState> States(const QString& id) const
    {
        QMutexLocker lock(&m_mutex);
        QList<DepState> states;
        for (const auto& [eventId, state] : m_events) {
            if (eventId == id)
                states.append(state);
        }
        return states;
    }
    qsizetype Count() const
    {
        QMutexLocker lock(&m_mutex);
        return m_events.size();
    }

private:
    mutable QMutex m_mutex;
    QList<std::pair<QString, DepState>> m_events;
    QMetaObject::Connection m_connection;
};

} // namespace

Q_DECLARE_METATYPE(DepState)

class tst_DependencyManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void downloadsVerifiesUnpacksAndRecords();
    void readyWithAManifestAnswersAtOnceWithoutAnEvent();
    void beforeAnyManifestAnInstalledComponentIsFetchedAgain();
    void twoCallersShareOneRun();
    void aSecondComponentWaitsQueued();
    void cancelWhileQueued();
    void cancelDuringUnpack();
    void aJoinersTokenEndsOnlyItsWait();
    void theStartersTokenCancelsTheRun();
    void unknownIdWithAManifestFailsAtOnce();
    void unknownIdWithoutAManifestFailsTheRun();
    void noManifestAndNoNetwork();
    void manifestFetchedOnceWithinTenMinutes();
    void aRejectedManifestKeepsTheOldOne();
    void aHandDeletedFileTurnsReadyIntoAbsent();
    void failedSurvivesRefreshes();
    void download_data();
    void download();
    void aCompleteZipIsReusedWithoutARequest();
    void aMissingEntryFailsTheRun();
    void freeSpace_data();
    void freeSpace();
    void refusedConnection();
    void unknownCertificateIsRefused();
    void progressTicksAreThrottled();
    void shortOuter_data();
    void shortOuter();
    void formatMb_data();
    void formatMb();
    void dirBytesLeavesOutTheDownloads();

private:
    void Serve(const QList<Package>& packages);

    LoopbackHttpServer m_server;
    QByteArray m_manifest;
    QList<Package> m_packages;
    // Answers a request before the normal serving when it returns a reply.
    std::function<std::optional<Reply>(const Request&)> m_override;
    Package m_ocr;
    Package m_matting;
};

void tst_DependencyManager::initTestCase()
{
    QVERIFY(m_server.IsListening());
    m_server.SetResponder([this](const Request& request) {
        if (m_override) {
            if (std::optional<Reply> reply = m_override(request))
                return *reply;
        }
        if (request.Path == "/deps/deps.json")
            return Reply::Body(200, m_manifest);
        for (const Package& package : m_packages) {
            if (request.Path == "/deps/" + QUrl::toPercentEncoding(package.File()))
                return ::Serve(package.Zip, request);
        }
        return Reply::Body(404, "no such file", "text/plain");
    });
    ReleaseChannel::SetBasesForTesting(m_server.Url(u"/update/"_qs), m_server.Url(u"/deps/"_qs));
    QByteArray model(200000, '\0');
    for (qsizetype i = 0; i < model.size(); ++i)
        model[i] = char(i * 7 % 253);
    m_ocr = MakePackage(u"ocr"_qs, u"1.0"_qs, {{u"det.onnx"_qs, model}, {u"keys.txt"_qs, "a\nb\n"}});
    m_matting = MakePackage(u"matting"_qs, u"2"_qs, {{u"modnet.onnx"_qs, "portrait model"}});
}

void tst_DependencyManager::init()
{
    QDir(DependencyCatalog::ComponentsRoot()).removeRecursively();
    m_override = nullptr;
    DependencyManager::SetClockForTesting({});
    DependencyManager::SetLimitsForTesting({});
    DependencyManager::SetFreeSpaceForTesting({});
    DependencyManager::ResetForTesting();
    Serve({m_ocr, m_matting});
}

void tst_DependencyManager::cleanup()
{
    // No run may outlast its test.
    for (const QString& id : {u"ocr"_qs, u"matting"_qs, u"ffmpeg"_qs}) {
        DependencyManager::Cancel(id);
        QTRY_VERIFY_WITH_TIMEOUT(DependencyManager::Get(id).State != DepState::Queued &&
                                     DependencyManager::Get(id).State != DepState::Downloading &&
                                     DependencyManager::Get(id).State != DepState::Verifying,
                                 20000);
    }
}

void tst_DependencyManager::Serve(const QList<Package>& packages)
{
    m_packages = packages;
    QList<QJsonObject> entries;
    for (const Package& package : packages)
        entries.append(package.Json());
    m_manifest = Manifest(entries);
}

void tst_DependencyManager::downloadsVerifiesUnpacksAndRecords()
{
    const EventLog events;
    const LogWatch log;
    QVERIFY(Ensure(u"ocr"_qs));
    QCOMPARE(events.States(u"ocr"_qs),
             (QList<DepState>{DepState::Queued, DepState::Downloading, DepState::Verifying, DepState::Ready}));
    QVERIFY(log.Contains(u"INFO"_qs, u"Deps: 清单已更新（2 个包，generated=g1）"_qs));
    QVERIFY2(log.Contains(u"INFO"_qs, u"Deps: ocr 1.0 已就绪（落盘 0 MB）"_qs), qPrintable(log.Lines().join(u'\n')));
    QCOMPARE(ReadAll(DependencyCatalog::ManifestCachePath()), m_manifest);
    for (const auto& [name, content] : m_ocr.Files)
        QCOMPARE(ReadAll(QDir(m_ocr.Folder()).filePath(name)), content);
    QVERIFY(!QFileInfo::exists(m_ocr.ZipPath()));
    QVERIFY(!QFileInfo::exists(m_ocr.PartPath()));
    QCOMPARE(DependencyCatalog::LoadLock().Find(u"ocr"_qs)->Source, u"download"_qs);
    QCOMPARE(DependencyCatalog::LoadLock().Find(u"ocr"_qs)->Sha256, Hex(m_ocr.Zip).toUpper());

    QVERIFY(DependencyManager::IsReady(u"OCR"_qs));
    QCOMPARE(DependencyManager::FilePath(u"ocr"_qs, u"det.onnx"_qs),
             std::optional<QString>(QDir(m_ocr.Folder()).filePath(u"det.onnx"_qs)));
    QCOMPARE(DependencyManager::FilePath(u"ocr"_qs, u"missing.onnx"_qs), std::nullopt);
    QCOMPARE(DependencyManager::FilePath(u"ocr"_qs, u"../1.0/det.onnx"_qs), std::nullopt);
    QCOMPARE(DependencyManager::FilePath(u"matting"_qs, u"modnet.onnx"_qs), std::nullopt);
    const auto snapshot = DependencyManager::Get(u"ocr"_qs);
    QCOMPARE(snapshot.State, DepState::Ready);
    QCOMPARE(snapshot.Version, u"1.0"_qs);
    QCOMPARE(snapshot.InstalledBytes, m_ocr.Installed());
    QCOMPARE(snapshot.TotalBytes, m_ocr.Zip.size());
    QCOMPARE(snapshot.DoneBytes, 0);
    QVERIFY(snapshot.Error.isEmpty());

    // Downloading again over the record.
    const LogWatch again;
    QVERIFY(QCoro::waitFor(DependencyManager::RedownloadAsync(u"ocr"_qs)));
    QCOMPARE(DependencyCatalog::LoadLock().Find(u"ocr"_qs)->Source, u"redownload"_qs);
    QVERIFY(again.Contains(u"INFO"_qs, u"Deps: ocr 新包已到货，旧落盘件已撤，开始解包"_qs));
    QVERIFY(DependencyManager::IsReady(u"ocr"_qs));
    QVERIFY(!QCoro::waitFor(DependencyManager::RedownloadAsync(u"nothing"_qs)));
}

void tst_DependencyManager::readyWithAManifestAnswersAtOnceWithoutAnEvent()
{
    QVERIFY(Ensure(u"matting"_qs));
    const qsizetype requests = m_server.Requests().size();
    const EventLog events;
    auto task = DependencyManager::EnsureReadyAsync(u"matting"_qs);
    // Completed before any event loop ran.
    QVERIFY(task.isReady());
    QVERIFY(QCoro::waitFor(std::move(task)));
    QCOMPARE(events.Count(), 0);
    QCOMPARE(m_server.Requests().size(), requests);
}

void tst_DependencyManager::beforeAnyManifestAnInstalledComponentIsFetchedAgain()
{
    QVERIFY(Ensure(u"ocr"_qs));
    const QString first = QDir(m_ocr.Folder()).filePath(u"det.onnx"_qs);
    const QDateTime written = QFileInfo(first).lastModified();
    DependencyManager::ResetForTesting();
    QVERIFY(Ensure(u"ocr"_qs));
    QCOMPARE(DependencyCatalog::LoadLock().Find(u"ocr"_qs)->Source, u"redownload"_qs);
    // Files that already match stay as they are.
    QCOMPARE(QFileInfo(first).lastModified(), written);
}

void tst_DependencyManager::twoCallersShareOneRun()
{
    const qsizetype before = m_server.Requests().size();
    auto first = DependencyManager::EnsureReadyAsync(u"ocr"_qs);
    auto second = DependencyManager::EnsureReadyAsync(u"ocr"_qs);
    QVERIFY(QCoro::waitFor(std::move(first)));
    QVERIFY(QCoro::waitFor(std::move(second)));
    qsizetype zipRequests = 0;
    for (const Request& request : m_server.Requests().mid(before))
        zipRequests += request.Path.endsWith(".zip") ? 1 : 0;
    QCOMPARE(zipRequests, 1);
}

void tst_DependencyManager::aSecondComponentWaitsQueued()
{
    // The first download gets no answer and holds the slot.
    m_override = [](const Request& request) -> std::optional<Reply> {
        if (request.Path.endsWith("ocr-1.0.zip")) {
            Reply silent;
            silent.NoAnswer = true;
            return silent;
        }
        return std::nullopt;
    };
    const qsizetype before = m_server.Requests().size();
    auto ocr = DependencyManager::EnsureReadyAsync(u"ocr"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(DependencyManager::Get(u"ocr"_qs).State, DepState::Downloading, 20000);
    // The manifest, then the ZIP that gets no answer.
    QTRY_VERIFY_WITH_TIMEOUT(m_server.Requests().size() == before + 2, 20000);
    auto matting = DependencyManager::EnsureReadyAsync(u"matting"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(DependencyManager::Get(u"matting"_qs).State, DepState::Queued, 20000);
    DependencyManager::Cancel(u"ocr"_qs);
    QVERIFY(!QCoro::waitFor(std::move(ocr)));
    QVERIFY(QCoro::waitFor(std::move(matting)));
    QCOMPARE(DependencyManager::Get(u"ocr"_qs).State, DepState::Absent);
}

void tst_DependencyManager::cancelWhileQueued()
{
    m_override = [](const Request& request) -> std::optional<Reply> {
        if (request.Path.endsWith("ocr-1.0.zip")) {
            Reply silent;
            silent.NoAnswer = true;
            return silent;
        }
        return std::nullopt;
    };
    auto ocr = DependencyManager::EnsureReadyAsync(u"ocr"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(DependencyManager::Get(u"ocr"_qs).State, DepState::Downloading, 20000);
    const EventLog events;
    const LogWatch log;
    auto matting = DependencyManager::EnsureReadyAsync(u"matting"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(DependencyManager::Get(u"matting"_qs).State, DepState::Queued, 20000);
    DependencyManager::Cancel(u"matting"_qs);
    QVERIFY(!QCoro::waitFor(std::move(matting)));
    QCOMPARE(events.States(u"matting"_qs), (QList<DepState>{DepState::Queued, DepState::Absent}));
    QVERIFY(log.Contains(u"INFO"_qs, u"Deps: matting 下载已取消（旧落盘件没动，下一次点「下载」接着续传）"_qs));
    QCOMPARE(DependencyManager::Get(u"matting"_qs).Error, QString());
    DependencyManager::Cancel(u"ocr"_qs);
    QVERIFY(!QCoro::waitFor(std::move(ocr)));
}

void tst_DependencyManager::cancelDuringUnpack()
{
    const QMetaObject::Connection cancelAtUnpack = connect(
        DependencyManager::Events(), &Ostrane::Core::DependencyEvents::Changed, DependencyManager::Events(),
        [](const QString& id) {
            if (DependencyManager::Get(id).State == DepState::Verifying)
                DependencyManager::Cancel(id);
        },
        Qt::DirectConnection);
    const LogWatch log;
    const bool ready = Ensure(u"ocr"_qs);
    disconnect(cancelAtUnpack);
    QVERIFY(!ready);
    QCOMPARE(DependencyManager::Get(u"ocr"_qs).State, DepState::Absent);
    QVERIFY(log.Contains(u"INFO"_qs, u"Deps: ocr 在解包阶段被取消（整包已在本机，再点一次「下载」即刻装回）"_qs));
    // The whole ZIP is kept and put back without a download.
    QVERIFY(QFileInfo::exists(m_ocr.ZipPath()));
    const qsizetype requests = m_server.Requests().size();
    QVERIFY(Ensure(u"ocr"_qs));
    QCOMPARE(m_server.Requests().size(), requests);
}

void tst_DependencyManager::aJoinersTokenEndsOnlyItsWait()
{
    m_override = [](const Request& request) -> std::optional<Reply> {
        if (request.Path.endsWith("matting-2.zip")) {
            Reply silent;
            silent.NoAnswer = true;
            return silent;
        }
        return std::nullopt;
    };
    // Matting holds the slot, so the ocr run stays queued.
    auto blocker = DependencyManager::EnsureReadyAsync(u"matting"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(DependencyManager::Get(u"matting"_qs).State, DepState::Downloading, 20000);
    auto starter = DependencyManager::EnsureReadyAsync(u"ocr"_qs);
    std::stop_source joinerToken;
    auto joiner = DependencyManager::EnsureReadyAsync(u"ocr"_qs, joinerToken.get_token());
    QTRY_COMPARE_WITH_TIMEOUT(DependencyManager::Get(u"ocr"_qs).State, DepState::Queued, 20000);
    joinerToken.request_stop();
    QVERIFY(!QCoro::waitFor(std::move(joiner)));
    QCOMPARE(DependencyManager::Get(u"ocr"_qs).State, DepState::Queued);
    DependencyManager::Cancel(u"matting"_qs);
    QVERIFY(!QCoro::waitFor(std::move(blocker)));
    QVERIFY(QCoro::waitFor(std::move(starter)));
    QCOMPARE(DependencyManager::Get(u"ocr"_qs).State, DepState::Ready);
}

void tst_DependencyManager::theStartersTokenCancelsTheRun()
{
    m_override = [](const Request& request) -> std::optional<Reply> {
        if (request.Path.endsWith("ocr-1.0.zip")) {
            Reply silent;
            silent.NoAnswer = true;
            return silent;
        }
        return std::nullopt;
    };
    std::stop_source starterToken;
    auto starter = DependencyManager::EnsureReadyAsync(u"ocr"_qs, starterToken.get_token());
    auto joiner = DependencyManager::EnsureReadyAsync(u"ocr"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(DependencyManager::Get(u"ocr"_qs).State, DepState::Downloading, 20000);
    const LogWatch log;
    starterToken.request_stop();
    QVERIFY(!QCoro::waitFor(std::move(starter)));
    QVERIFY(!QCoro::waitFor(std::move(joiner)));
    QCOMPARE(DependencyManager::Get(u"ocr"_qs).State, DepState::Absent);
    QVERIFY(log.Contains(u"INFO"_qs, u"Deps: ocr 下载已取消"_qs));
}

void tst_DependencyManager::unknownIdWithAManifestFailsAtOnce()
{
    QVERIFY(DependencyManager::CurrentManifest() == nullptr);
    QVERIFY(QCoro::waitFor(DependencyManager::RefreshManifestAsync(true)));
    const EventLog events;
    QString message;
    auto task = DependencyManager::EnsureReadyAsync(u"ffmpeg"_qs);
    // Failed before any event loop ran.
    QVERIFY(task.isReady());
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (const InvalidOperationError& error) {
            message = error.Message();
        }
    }());
    QCOMPARE(message, u"清单里没有该依赖"_qs);
    QCOMPARE(events.Count(), 0);
}

void tst_DependencyManager::unknownIdWithoutAManifestFailsTheRun()
{
    const LogWatch log;
    QVERIFY(!Ensure(u"ffmpeg"_qs));
    const auto snapshot = DependencyManager::Get(u"ffmpeg"_qs);
    QCOMPARE(snapshot.State, DepState::Failed);
    QCOMPARE(snapshot.Error, u"组件清单里没有这一项，请更新程序后重试"_qs);
    QVERIFY(log.Contains(u"WARN"_qs, u"Deps: ffmpeg 下载失败：组件清单里没有这一项，请更新程序后重试"_qs));
}

void tst_DependencyManager::noManifestAndNoNetwork()
{
    m_override = [](const Request&) -> std::optional<Reply> { return Reply::Body(503, "down", "text/plain"); };
    const LogWatch log;
    QVERIFY(!Ensure(u"ocr"_qs));
    QCOMPARE(DependencyManager::Get(u"ocr"_qs).Error, u"无法获取组件清单：网络连接失败"_qs);
    QVERIFY(log.Contains(u"WARN"_qs, u"Deps: 拉取清单失败：服务器返回 HTTP 503"_qs));
}

void tst_DependencyManager::manifestFetchedOnceWithinTenMinutes()
{
    std::atomic<qint64> now = UtcTimestamp::Now().Ticks();
    DependencyManager::SetClockForTesting([&now] { return UtcTimestamp::FromTicks(now); });
    const auto fetches = [this] {
        qsizetype count = 0;
        for (const Request& request : m_server.Requests())
            count += request.Path.endsWith("deps.json") ? 1 : 0;
        return count;
    };
    const qsizetype before = fetches();
    QVERIFY(QCoro::waitFor(DependencyManager::RefreshManifestAsync(false)));
    now += 599 * UtcTimestamp::TicksPerSecond;
    QVERIFY(QCoro::waitFor(DependencyManager::RefreshManifestAsync(false)));
    QCOMPARE(fetches(), before + 1);
    QVERIFY(QCoro::waitFor(DependencyManager::RefreshManifestAsync(true)));
    QCOMPARE(fetches(), before + 2);
    now += 601 * UtcTimestamp::TicksPerSecond;
    QVERIFY(QCoro::waitFor(DependencyManager::RefreshManifestAsync(false)));
    QCOMPARE(fetches(), before + 3);
}

void tst_DependencyManager::aRejectedManifestKeepsTheOldOne()
{
    QVERIFY(QCoro::waitFor(DependencyManager::RefreshManifestAsync(true)));
    const auto old = DependencyManager::CurrentManifest();
    QVERIFY(old);
    m_manifest = R"({"schema":2,"deps":[]})";
    const LogWatch log;
    QVERIFY(!QCoro::waitFor(DependencyManager::RefreshManifestAsync(true)));
    QVERIFY(log.Contains(u"WARN"_qs, u"Deps: 清单解析失败（结构不合法或 schema 不支持），沿用本地缓存"_qs));
    QCOMPARE(DependencyManager::CurrentManifest(), old);
    QVERIFY(DependencyCatalog::LoadCachedManifest());
}

void tst_DependencyManager::aHandDeletedFileTurnsReadyIntoAbsent()
{
    QVERIFY(Ensure(u"ocr"_qs));
    QCOMPARE(DependencyManager::Get(u"ocr"_qs).State, DepState::Ready);
    const EventLog events;
    QVERIFY(QFile::remove(QDir(m_ocr.Folder()).filePath(u"keys.txt"_qs)));
    QCOMPARE(DependencyManager::Get(u"ocr"_qs).State, DepState::Absent);
    QVERIFY(!DependencyManager::IsReady(u"ocr"_qs));
    QCOMPARE(DependencyManager::FilePath(u"ocr"_qs, u"det.onnx"_qs), std::nullopt);
    QCOMPARE(events.Count(), 0);
    QVERIFY(DependencyCatalog::LoadLock().Find(u"ocr"_qs));
}

void tst_DependencyManager::failedSurvivesRefreshes()
{
    m_override = [](const Request& request) -> std::optional<Reply> {
        if (request.Path.endsWith(".zip"))
            return Reply::Body(500, "broken", "text/plain");
        return std::nullopt;
    };
    QVERIFY(!Ensure(u"ocr"_qs));
    QVERIFY(QCoro::waitFor(DependencyManager::RefreshManifestAsync(true)));
    const auto snapshot = DependencyManager::Get(u"ocr"_qs);
    QCOMPARE(snapshot.State, DepState::Failed);
    QCOMPARE(snapshot.Error, u"服务器返回 HTTP 500"_qs);
    QCOMPARE(DependencyManager::Get(u"matting"_qs).State, DepState::Absent);
    // A new run clears the error once it gets there.
    m_override = nullptr;
    QVERIFY(Ensure(u"ocr"_qs));
    QCOMPARE(DependencyManager::Get(u"ocr"_qs).Error, QString());
}

void tst_DependencyManager::download_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<qint64>("partial");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QList<QByteArray>>("ranges");
    // partial: bytes of the right ZIP already in the ".part" file; -1 none,
    // -2 one byte longer than the package.
    const QByteArray none;
    QTest::newRow("fresh") << u"plain"_qs << qint64(-1) << QString() << QList<QByteArray>{none};
    QTest::newRow("resumed with Range") << u"plain"_qs << qint64(1000) << QString() << QList<QByteArray>{"bytes=1000-"};
    QTest::newRow("Range ignored: 200 rewrites from 0")
        << u"ignore range"_qs << qint64(1000) << QString() << QList<QByteArray>{"bytes=1000-"};
    QTest::newRow("partial as long as the package: 416, then from zero")
        << u"plain"_qs << qint64(-3) << QString() << QList<QByteArray>{"bytes=SIZE-", none};
    QTest::newRow("416 twice") << u"always 416"_qs << qint64(1000) << u"组件包已更新，请重试"_qs
                               << QList<QByteArray>{"bytes=1000-", none, none, none};
    QTest::newRow("partial longer than the package")
        << u"plain"_qs << qint64(-2) << QString() << QList<QByteArray>{none};
    QTest::newRow("206 without a length")
        << u"no length"_qs << qint64(1000) << QString() << QList<QByteArray>{"bytes=1000-"};
    QTest::newRow("cut body") << u"cut"_qs << qint64(-1) << u"连接中断"_qs << QList<QByteArray>{none, none};
    QTest::newRow("wrong hash once") << u"corrupt once"_qs << qint64(-1) << QString() << QList<QByteArray>{none, none};
    QTest::newRow("wrong hash twice") << u"corrupt"_qs << qint64(-1)
                                      << u"组件包校验不通过（下载内容不完整），正在重试"_qs
                                      << QList<QByteArray>{none, none};
    QTest::newRow("server error") << u"500"_qs << qint64(-1) << u"服务器返回 HTTP 500"_qs
                                  << QList<QByteArray>{none, none};
    QTest::newRow("no headers in time") << u"silent"_qs << qint64(1000) << u"下载失败：连接超时"_qs
                                        << QList<QByteArray>{"bytes=1000-"};
    QTest::newRow("a body that stalls") << u"stall"_qs << qint64(-1) << u"下载失败：连接超时"_qs
                                        << QList<QByteArray>{none};
    QTest::newRow("more body than announced")
        << u"endless"_qs << qint64(-1) << u"组件包校验不通过（下载内容不完整），正在重试"_qs
        << QList<QByteArray>{none, none};
}

void tst_DependencyManager::download()
{
    QFETCH(QString, scenario);
    QFETCH(qint64, partial);
    QFETCH(QString, error);
    QFETCH(QList<QByteArray>, ranges);
    const QByteArray zip = m_ocr.Zip;
    QByteArray corrupt = zip;
    corrupt[corrupt.size() / 2] = char(corrupt[corrupt.size() / 2] ^ 0x55);
    if (partial == -2)
        QVERIFY(WriteAll(m_ocr.PartPath(), zip + "x"));
    else if (partial == -3)
        QVERIFY(WriteAll(m_ocr.PartPath(), zip));
    else if (partial >= 0)
        QVERIFY(WriteAll(m_ocr.PartPath(), zip.left(partial)));
    for (QByteArray& range : ranges)
        range.replace("SIZE", QByteArray::number(zip.size()));

    Ostrane::Core::DependencyManager::Limits limits;
    limits.Download.HeaderTimeout = std::chrono::milliseconds(400);
    limits.Download.IdleTimeout = std::chrono::milliseconds(400);
    DependencyManager::SetLimitsForTesting(limits);
    auto zipRequests = std::make_shared<int>(0);
    m_override = [=](const Request& request) -> std::optional<Reply> {
        if (!request.Path.endsWith(".zip"))
            return std::nullopt;
        ++*zipRequests;
        if (scenario == u"ignore range")
            return Reply::Body(200, zip, "application/zip");
        if (scenario == u"always 416")
            return Reply::Body(416, {}, "application/zip");
        if (scenario == u"no length") {
            Reply reply = ::Serve(zip, request);
            reply.NoLength = true;
            return reply;
        }
        if (scenario == u"cut") {
            Reply reply = Reply::Body(200, zip.left(zip.size() / 2), "application/zip");
            reply.CloseMidBody = true;
            return reply;
        }
        if (scenario == u"corrupt" || (scenario == u"corrupt once" && *zipRequests == 1))
            return Reply::Body(200, corrupt, "application/zip");
        if (scenario == u"500")
            return Reply::Body(500, "broken", "text/plain");
        if (scenario == u"silent") {
            Reply silent;
            silent.NoAnswer = true;
            return silent;
        }
        if (scenario == u"stall") {
            Reply reply;
            reply.ReplyHeaders.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/zip")});
            reply.Chunks.append({zip.left(500), 0});
            reply.Chunks.append({zip.mid(500), 60000});
            return reply;
        }
        if (scenario == u"endless") {
            Reply reply = Reply::Body(200, zip + QByteArray(4096, 'z'), "application/zip");
            return reply;
        }
        return ::Serve(zip, request);
    };

    const qsizetype before = m_server.Requests().size();
    const LogWatch log;
    const bool ready = Ensure(u"ocr"_qs);
    QVERIFY2(ready == error.isEmpty(), qPrintable(log.Lines().join(u'\n')));
    QList<QByteArray> sent;
    for (const Request& request : m_server.Requests().mid(before)) {
        if (request.Path.endsWith(".zip"))
            sent.append(request.Header("Range"));
    }
    QVERIFY2(sent == ranges,
             qPrintable(log.Lines().join(u'\n') + u" sent: "_qs + QString::fromLatin1(sent.join(" | "))));
    if (ready) {
        QVERIFY(DependencyManager::IsReady(u"ocr"_qs));
        QVERIFY(!QFileInfo::exists(m_ocr.PartPath()));
        return;
    }
    QCOMPARE(DependencyManager::Get(u"ocr"_qs).State, DepState::Failed);
    QCOMPARE(DependencyManager::Get(u"ocr"_qs).Error, error);
    if (scenario == u"silent")
        QCOMPARE(ReadAll(m_ocr.PartPath()), zip.left(partial));
    if (scenario == u"stall")
        QCOMPARE(ReadAll(m_ocr.PartPath()), zip.left(500));
}

void tst_DependencyManager::aCompleteZipIsReusedWithoutARequest()
{
    QVERIFY(QCoro::waitFor(DependencyManager::RefreshManifestAsync(true)));
    QVERIFY(WriteAll(m_ocr.ZipPath(), m_ocr.Zip));
    const qsizetype requests = m_server.Requests().size();
    const LogWatch log;
    QVERIFY(Ensure(u"ocr"_qs));
    QCOMPARE(m_server.Requests().size(), requests);
    QVERIFY(log.Contains(u"INFO"_qs, u"Deps: ocr 本机已有完整组件包，跳过下载直接解包"_qs));
}

void tst_DependencyManager::aMissingEntryFailsTheRun()
{
    m_manifest = Manifest({m_ocr.Json(u"keys.txt"_qs)});
    QVERIFY(!Ensure(u"ocr"_qs));
    QCOMPARE(DependencyManager::Get(u"ocr"_qs).Error, u"组件包内缺少 keys.txt"_qs);
    // The ZIP stays for the next run.
    QVERIFY(QFileInfo::exists(m_ocr.ZipPath()));
}

void tst_DependencyManager::freeSpace_data()
{
    QTest::addColumn<qint64>("spare");
    QTest::addColumn<bool>("passes");
    QTest::newRow("exactly need + 64 MiB") << qint64(0) << true;
    QTest::newRow("one byte less") << qint64(-1) << false;
}

void tst_DependencyManager::freeSpace()
{
    QFETCH(qint64, spare);
    QFETCH(bool, passes);
    const qint64 need = m_ocr.Installed() + m_ocr.Zip.size();
    QString asked;
    DependencyManager::SetFreeSpaceForTesting([&](const QString& folder) -> std::optional<qint64> {
        asked = folder;
        return need + DependencyManager::FreeSpaceMargin + spare;
    });
    QCOMPARE(Ensure(u"ocr"_qs), passes);
    QCOMPARE(asked, DependencyCatalog::ComponentsRoot());
    if (!passes) {
        QCOMPARE(DependencyManager::Get(u"ocr"_qs).Error, u"磁盘剩余空间不足（需 "_qs +
                                                              DependencyManager::FormatMb(need + 64 * 1024 * 1024) +
                                                              u"），请清理后重试"_qs);
        QVERIFY(DependencyManager::Get(u"ocr"_qs).Error.contains(u"64.2 MB"_qs));
    }
}

void tst_DependencyManager::refusedConnection()
{
    QVERIFY(QCoro::waitFor(DependencyManager::RefreshManifestAsync(true)));
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    ReleaseChannel::SetBasesForTesting({}, QUrl(u"http://127.0.0.1:%1/deps/"_qs.arg(port)));
    const bool ready = Ensure(u"ocr"_qs);
    ReleaseChannel::SetBasesForTesting(m_server.Url(u"/update/"_qs), m_server.Url(u"/deps/"_qs));
    QVERIFY(!ready);
    QCOMPARE(DependencyManager::Get(u"ocr"_qs).Error, u"下载失败：网络不可达"_qs);
}

void tst_DependencyManager::unknownCertificateIsRefused()
{
    QVERIFY(QCoro::waitFor(DependencyManager::RefreshManifestAsync(true)));
    const QString key = Tamrix::Test::ScratchPath(u"key.pem"_qs);
    const QString certificate = Tamrix::Test::ScratchPath(u"cert.pem"_qs);
    QProcess openssl;
    openssl.start(u"openssl"_qs,
                  {u"req"_qs, u"-x509"_qs, u"-newkey"_qs, u"rsa:2048"_qs, u"-nodes"_qs, u"-keyout"_qs, key, u"-out"_qs,
                   certificate, u"-days"_qs, u"1"_qs, u"-subj"_qs, u"/CN=127.0.0.1"_qs});
    QVERIFY(openssl.waitForFinished(60000));
    QCOMPARE(openssl.exitCode(), 0);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPrivateKey(QSslKey(ReadAll(key), QSsl::Rsa));
    configuration.setLocalCertificate(QSslCertificate(ReadAll(certificate)));
    QSslServer server;
    server.setSslConfiguration(configuration);
    QVERIFY(server.listen(QHostAddress::LocalHost));
    ReleaseChannel::SetBasesForTesting({}, QUrl(u"https://127.0.0.1:%1/deps/"_qs.arg(server.serverPort())));
    const bool ready = Ensure(u"ocr"_qs);
    ReleaseChannel::SetBasesForTesting(m_server.Url(u"/update/"_qs), m_server.Url(u"/deps/"_qs));
    QVERIFY(!ready);
    QCOMPARE(DependencyManager::Get(u"ocr"_qs).Error, u"下载失败：安全连接建立失败"_qs);
}

void tst_DependencyManager::progressTicksAreThrottled()
{
    // A frozen clock: after the first event none is due again.
    const qint64 frozen = UtcTimestamp::Now().Ticks();
    DependencyManager::SetClockForTesting([frozen] { return UtcTimestamp::FromTicks(frozen); });
    QList<std::pair<qint64, qint64>> seen;
    QMutex mutex;
    const QMetaObject::Connection ticks = connect(
        DependencyManager::Events(), &Ostrane::Core::DependencyEvents::ProgressTick, DependencyManager::Events(),
        [&](const QString& id) {
            const auto snapshot = DependencyManager::Get(id);
            QMutexLocker lock(&mutex);
            seen.append({snapshot.DoneBytes, snapshot.TotalBytes});
        },
        Qt::DirectConnection);
    QVERIFY(Ensure(u"ocr"_qs));
    disconnect(ticks);
    QCOMPARE(seen.size(), 1);
    QVERIFY(seen.first().first > 0);
    QCOMPARE(seen.first().second, m_ocr.Zip.size());
}

void tst_DependencyManager::shortOuter_data()
{
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("reason");
    const QString eighty = QString(80, u'错');
    QTest::newRow("SSL") << std::make_exception_ptr(HttpRequestError(u"SSL handshake failed"_qs))
                         << u"安全连接建立失败"_qs;
    QTest::newRow("certificate") << std::make_exception_ptr(HttpRequestError(u"the certificate is self-signed"_qs))
                                 << u"安全连接建立失败"_qs;
    QTest::newRow("ssl in lower case is not matched")
        << std::make_exception_ptr(HttpRequestError(u"ssl"_qs)) << u"网络不可达"_qs;
    QTest::newRow("refused") << std::make_exception_ptr(HttpRequestError(u"Connection refused"_qs)) << u"网络不可达"_qs;
    QTest::newRow("time-out") << std::make_exception_ptr(RequestTimeoutError(u"late"_qs)) << u"连接超时"_qs;
    QTest::newRow("disk") << std::make_exception_ptr(DiskWriteError(u"full"_qs)) << u"磁盘写入失败"_qs;
    QTest::newRow("system error") << std::make_exception_ptr(
                                         std::system_error(std::make_error_code(std::errc::no_space_on_device)))
                                  << u"磁盘写入失败"_qs;
    QTest::newRow("80 characters stay") << std::make_exception_ptr(std::runtime_error(eighty.toStdString())) << eighty;
    QTest::newRow("81 characters are cut to 80")
        << std::make_exception_ptr(std::runtime_error(QString(eighty + u'尾').toStdString())) << eighty;
}

void tst_DependencyManager::shortOuter()
{
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, reason);
    QCOMPARE(DependencyManager::ShortOuter(error), reason);
}

void tst_DependencyManager::formatMb_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("one and a half") << qint64(1572864) << u"1.5 MB"_qs;
    QTest::newRow("whole") << qint64(12) * 1024 * 1024 << u"12 MB"_qs;
    QTest::newRow("zero") << qint64(0) << u"0 MB"_qs;
    QTest::newRow("half a tenth rounds up") << qint64(1.25 * 1024 * 1024) << u"1.3 MB"_qs;
    QTest::newRow("no grouping") << qint64(12345) * 1024 * 1024 << u"12345 MB"_qs;
}

void tst_DependencyManager::formatMb()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(DependencyManager::FormatMb(bytes), text);
}

void tst_DependencyManager::dirBytesLeavesOutTheDownloads()
{
    const QString root = DependencyCatalog::ComponentsRoot();
    QVERIFY(WriteAll(root + u"/ocr/1.0/a"_qs, QByteArray(10, 'a')));
    QVERIFY(WriteAll(root + u"/ocr/1.0/sub/b"_qs, QByteArray(20, 'b')));
    QVERIFY(WriteAll(root + u"/_download/ocr.zip"_qs, QByteArray(400, 'z')));
    QVERIFY(WriteAll(root + u"/_download/deep/x.part"_qs, QByteArray(800, 'z')));
    QVERIFY(WriteAll(root + u"/not_download/c"_qs, QByteArray(5, 'c')));
    QCOMPARE(DependencyManager::DirBytes(root), 1235);
    QCOMPARE(DependencyManager::DirBytes(root, u"_download"_qs), 35);
    QCOMPARE(DependencyManager::DirBytes(root + u"/missing"_qs), 0);
}

QTEST_GUILESS_MAIN(tst_DependencyManager)
#include "tst_DependencyManager.moc"
