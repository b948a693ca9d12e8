#include "core/deps/DependencyManager.h"

#include "base/logging/LogPrivacy.h"
#include "core/deps/DependencyCatalog.h"
#include "core/deps/DependencyEvents.h"
#include "core/matting/MattingService.h"
#include "core/settings/AppSettings.h"
#include "core/update/ReleaseChannel.h"
#include "support/ComponentStaging.h"
#include "support/DepPackageFixtures.h"
#include "support/LoopbackHttpServer.h"
#include "support/MattingModels.h"
#include "support/TestSupport.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using Ostrane::Core::AppSettings;
using Ostrane::Core::DependencyCatalog;
using Ostrane::Core::DependencyManager;
using Ostrane::Core::DepState;
using Ostrane::Core::ReleaseChannel;
using Tamrix::Test::DepManifestJson;
using Tamrix::Test::DepTestPackage;
using Tamrix::Test::LogWatch;
using Tamrix::Test::LoopbackHttpServer;
using Tamrix::Test::MakeDepPackage;
using Reply = LoopbackHttpServer::Reply;
using Request = LoopbackHttpServer::Request;

namespace {

// As the log keeps it: paths are redacted.
QString Logged(const QString& message)
{
    return Ostrane::Core::LogPrivacy::Redact(message);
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

QString LegacyDir(const QString& id)
{
    return QDir(AppSettings::SettingsDirectory()).filePath(id);
}

QString Import(const QString& zip)
{
    return QCoro::waitFor(DependencyManager::ImportPackageAsync(zip));
}

DependencyManager::UninstallResult Uninstall(const QString& id)
{
    return QCoro::waitFor(DependencyManager::UninstallAsync(id));
}

void Adopt()
{
    QFuture<void> adoption = DependencyManager::StartAdoption();
    QTRY_VERIFY_WITH_TIMEOUT(adoption.isFinished(), 20000);
}

QString SourceOf(const QString& id)
{
    const Ostrane::Core::DepLockTable table = DependencyCatalog::LoadLock();
    const auto* entry = table.Find(id);
    return entry ? entry->Source : QString();
}

// Makes a folder that even root cannot empty: read-only for a user, immutable
// for root. False when this file system offers neither.
bool MakeUnremovable(const QString& folder, bool on)
{
    if (::geteuid() == 0) {
        return QProcess::execute(u"chattr"_qs, {on ? u"+i"_qs : u"-i"_qs, folder}) == 0;
    }
    return QFile::setPermissions(folder, on ? QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                            : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Counts Changed per id.
class ChangedLog
{
public:
    ChangedLog()
    {
        m_connection = QObject::connect(
            DependencyManager::Events(), &Ostrane::Core::DependencyEvents::Changed, DependencyManager::Events(),
            [this](const QString& id) {
                QMutexLocker lock(&m_mutex);
                m_ids.append(id);
            },
            Qt::DirectConnection);
    }
    ~ChangedLog() { QObject::disconnect(m_connection); }
    qsizetype Count(const QString& id) const
    {
        QMutexLocker lock(&m_mutex);
        return m_ids.count(id);
    }

private:
    mutable QMutex m_mutex;
    QStringList m_ids;
    QMetaObject::Connection m_connection;
};

} // namespace

class tst_DependencyManagerOffline : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void adoptsAMatchingLegacyFile();
    void aWrongHashStaysWhereItIs();
    void aReadyComponentIsNotTouched();
    void aCompleteFolderWithoutARecordIsRecordedAgain();
    void legacyDirsFor_data();
    void legacyDirsFor();

    void importFailures_data();
    void importFailures();
    void importOverAnInstalledOneRewritesIt();
    void anActiveRunRefusesImportAndUninstall();

    void uninstallNeverInstalled();
    void uninstallRemovesEveryTrace();
    void uninstallKeepsGoingPastAPathThatStays();
    void uninstallingMattingReleasesItsModels();

    void setupPackagesAreImportedWithoutAManifest();

private:
    void Offer(const QList<QJsonObject>& packages);
    void ServeNormally();
    QString ZipFile(const DepTestPackage& package);

    LoopbackHttpServer m_server;
    QByteArray m_manifest;
    DepTestPackage m_ocr;
    DepTestPackage m_ffmpeg;
    QString m_offline;
    // The setup's folder, where the staged engine library comes from.
    QByteArray m_setupComponents;
};

void tst_DependencyManagerOffline::ServeNormally()
{
    m_server.SetResponder([this](const Request& request) {
        if (request.Path == "/deps/deps.json" && !m_manifest.isEmpty())
            return Reply::Body(200, m_manifest);
        if (request.Path == "/deps/ocr-1.0.zip")
            return Tamrix::Test::ServeWithRanges(m_ocr.Zip, request);
        return Reply::Body(404, "no such file", "text/plain");
    });
}

void tst_DependencyManagerOffline::initTestCase()
{
    QVERIFY(m_server.IsListening());
    ReleaseChannel::SetBasesForTesting(m_server.Url(u"/update/"_qs), m_server.Url(u"/deps/"_qs));
    QByteArray model(300000, '\0');
    for (qsizetype i = 0; i < model.size(); ++i)
        model[i] = char(i * 11 % 251);
    m_ocr = MakeDepPackage(u"ocr"_qs, u"1.0"_qs, {{u"det.onnx"_qs, model}, {u"keys.txt"_qs, "a\nb\n"}});
    m_ffmpeg = MakeDepPackage(u"ffmpeg"_qs, u"7.1"_qs, {{u"ffmpeg"_qs, "#!/bin/sh\necho ffmpeg\n"}});
    // The folder the setup writes its packages into.
    m_offline = Tamrix::Test::ScratchPath(u"components"_qs);
    m_setupComponents = qgetenv("TAMRIX_COMPONENTS_DIR");
    qputenv("TAMRIX_COMPONENTS_DIR", QFile::encodeName(m_offline));
}

void tst_DependencyManagerOffline::init()
{
    QDir(DependencyCatalog::ComponentsRoot()).removeRecursively();
    QDir(m_offline).removeRecursively();
    for (const QString& id : {u"ocr"_qs, u"ffmpeg"_qs, u"matting"_qs})
        QDir(LegacyDir(id)).removeRecursively();
    Offer({m_ocr.Json(), m_ffmpeg.Json()});
    ServeNormally();
    DependencyManager::ResetForTesting();
}

void tst_DependencyManagerOffline::cleanup()
{
    for (const QString& id : {u"ocr"_qs, u"ffmpeg"_qs}) {
        DependencyManager::Cancel(id);
        QTRY_VERIFY_WITH_TIMEOUT(DependencyManager::Get(id).State != DepState::Queued &&
                                     DependencyManager::Get(id).State != DepState::Downloading &&
                                     DependencyManager::Get(id).State != DepState::Verifying,
                                 20000);
    }
}

void tst_DependencyManagerOffline::Offer(const QList<QJsonObject>& packages)
{
    m_manifest = packages.isEmpty() ? QByteArray() : DepManifestJson(packages);
}

QString tst_DependencyManagerOffline::ZipFile(const DepTestPackage& package)
{
    const QString path = Tamrix::Test::ScratchPath(u"picked/"_qs + package.File());
    if (!WriteAll(path, package.Zip))
        return {};
    return path;
}

void tst_DependencyManagerOffline::adoptsAMatchingLegacyFile()
{
    const QString source = QDir(LegacyDir(u"ffmpeg"_qs)).filePath(u"ffmpeg"_qs);
    QVERIFY(WriteAll(source, m_ffmpeg.Files[0].second));
    const ChangedLog changed;
    const LogWatch log;
    Adopt();

    const QString target = QDir(m_ffmpeg.Folder()).filePath(u"ffmpeg"_qs);
    QCOMPARE(ReadAll(target), m_ffmpeg.Files[0].second);
    QVERIFY(!QFileInfo::exists(source));
    QCOMPARE(SourceOf(u"ffmpeg"_qs), u"adoption"_qs);
    QCOMPARE(DependencyManager::Get(u"ffmpeg"_qs).State, DepState::Ready);
    QCOMPARE(DependencyManager::FilePath(u"ffmpeg"_qs, u"ffmpeg"_qs), std::optional<QString>(target));
    QVERIFY(changed.Count(u"ffmpeg"_qs) >= 1);
    const QStringList info = log.Messages(u"INFO"_qs);
    QVERIFY2(info.contains(Logged(u"Deps: 收编 ffmpeg 0 MB ← "_qs + source)), qPrintable(info.join(u'\n')));
    QVERIFY(info.contains(u"Deps: 老组件收编完成，1 个包零字节落位"_qs));
    // The manifest was fetched; no package was downloaded.
    for (const Request& request : m_server.Requests())
        QVERIFY2(!request.Path.endsWith(".zip"), request.Path.constData());
    // Once per process: the later call gets the finished run.
    QVERIFY(DependencyManager::StartAdoption().isFinished());
}

void tst_DependencyManagerOffline::aWrongHashStaysWhereItIs()
{
    QByteArray wrong = m_ffmpeg.Files[0].second;
    wrong[0] = 'X';
    const QString source = QDir(LegacyDir(u"ffmpeg"_qs)).filePath(u"ffmpeg"_qs);
    QVERIFY(WriteAll(source, wrong));
    const LogWatch log;
    Adopt();
    QCOMPARE(ReadAll(source), wrong);
    QVERIFY(!QFileInfo::exists(m_ffmpeg.Folder()));
    QVERIFY(!DependencyManager::IsReady(u"ffmpeg"_qs));
    QCOMPARE(SourceOf(u"ffmpeg"_qs), QString());
    QVERIFY(!log.Contains(u"INFO"_qs, u"Deps: 老组件收编完成"_qs));
}

void tst_DependencyManagerOffline::aReadyComponentIsNotTouched()
{
    QCOMPARE(Import(ZipFile(m_ffmpeg)), QString());
    const QString source = QDir(LegacyDir(u"ffmpeg"_qs)).filePath(u"ffmpeg"_qs);
    QVERIFY(WriteAll(source, m_ffmpeg.Files[0].second));
    const LogWatch log;
    Adopt();
    QVERIFY(QFileInfo::exists(source));
    QCOMPARE(SourceOf(u"ffmpeg"_qs), u"import"_qs);
    QVERIFY(!log.Contains(u"INFO"_qs, u"Deps: 收编 "_qs));
}

void tst_DependencyManagerOffline::aCompleteFolderWithoutARecordIsRecordedAgain()
{
    for (const auto& [name, content] : m_ocr.Files)
        QVERIFY(WriteAll(QDir(m_ocr.Folder()).filePath(name), content));
    QVERIFY(!DependencyManager::IsReady(u"ocr"_qs));
    Adopt();
    QCOMPARE(SourceOf(u"ocr"_qs), u"adoption"_qs);
    QVERIFY(DependencyManager::IsReady(u"ocr"_qs));
    for (const auto& [name, content] : m_ocr.Files)
        QCOMPARE(ReadAll(QDir(m_ocr.Folder()).filePath(name)), content);
}

void tst_DependencyManagerOffline::legacyDirsFor_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("listed");
    QTest::newRow("ocr") << u"ocr"_qs << true;
    QTest::newRow("matting") << u"matting"_qs << true;
    QTest::newRow("ffmpeg") << u"ffmpeg"_qs << true;
    QTest::newRow("case differs") << u"FFmpeg"_qs << false;
    QTest::newRow("other") << u"tesseract"_qs << false;
}

void tst_DependencyManagerOffline::legacyDirsFor()
{
    QFETCH(QString, id);
    QFETCH(bool, listed);
    QCOMPARE(DependencyManager::LegacyDirsFor(id), listed ? QStringList{LegacyDir(id)} : QStringList{});
}

void tst_DependencyManagerOffline::importFailures_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    QTest::newRow("gone") << u"gone"_qs << u"文件不存在或已被移走。"_qs;
    QTest::newRow("no manifest") << u"no manifest"_qs << u"还没有拿到组件清单，先联网打开这一页再导入。"_qs;
    QTest::newRow("unknown hash") << u"unknown hash"_qs << u"这个压缩包不是本程序的组件包（校验值与清单对不上）。"_qs;
    QTest::newRow("missing entry") << u"missing entry"_qs << u"压缩包内缺少 keys.txt"_qs;
    QTest::newRow("bad file") << u"bad file"_qs << u"导入后逐文件校验不通过，这个压缩包内容不完整。"_qs;
    QTest::newRow("not a zip") << u"not a zip"_qs << u"导入失败：组件包无法打开："_qs;
}

void tst_DependencyManagerOffline::importFailures()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);
    QString zip = ZipFile(m_ocr);
    if (situation == u"gone") {
        QVERIFY(QFile::remove(zip));
    } else if (situation == u"no manifest") {
        Offer({});
    } else if (situation == u"unknown hash") {
        zip = ZipFile(m_ffmpeg);
        Offer({m_ocr.Json()});
    } else if (situation == u"missing entry") {
        Offer({m_ocr.Json(u"keys.txt"_qs)});
    } else if (situation == u"bad file") {
        QJsonObject entry = m_ocr.Json();
        QJsonArray files = entry[u"files"_qs].toArray();
        QJsonObject first = files[0].toObject();
        first[u"sha256"_qs] = Tamrix::Test::Sha256Hex("something else");
        files[0] = first;
        entry[u"files"_qs] = files;
        Offer({entry});
    } else if (situation == u"not a zip") {
        const QByteArray text = "plain text, no archive";
        QVERIFY(WriteAll(zip, text));
        QJsonObject entry = m_ocr.Json();
        entry[u"sha256"_qs] = Tamrix::Test::Sha256Hex(text);
        Offer({entry});
    }
    const QByteArray zipBytes = ReadAll(zip);
    const LogWatch log;
    const QString result = Import(zip);
    QVERIFY2(result.startsWith(message), qPrintable(result));
    QVERIFY(!QFileInfo::exists(m_ocr.Folder()));
    QVERIFY(!DependencyCatalog::LoadLock().Find(u"ocr"_qs));
    QCOMPARE(ReadAll(zip), zipBytes);
    QCOMPARE(log.Contains(u"ERROR"_qs, u"Deps: 离线导入异常"_qs), situation == u"not a zip");
}

void tst_DependencyManagerOffline::importOverAnInstalledOneRewritesIt()
{
    const QString zip = ZipFile(m_ocr);
    const ChangedLog changed;
    const LogWatch log;
    QCOMPARE(Import(zip), QString());
    QVERIFY(log.Contains(u"INFO"_qs, Logged(u"Deps: 离线导入 ocr 1.0 ← "_qs + zip)));
    QCOMPARE(changed.Count(u"ocr"_qs), 1);
    QCOMPARE(DependencyManager::Get(u"ocr"_qs).State, DepState::Ready);
    // A damaged file of the installed package comes back from the ZIP.
    const QString keys = QDir(m_ocr.Folder()).filePath(u"keys.txt"_qs);
    QVERIFY(WriteAll(keys, "x\ny\n"));
    DependencyCatalog::WriteLock(u"ocr"_qs, *DependencyManager::CurrentManifest()->Find(u"ocr"_qs), u"download"_qs);
    QCOMPARE(Import(zip), QString());
    QCOMPARE(ReadAll(keys), QByteArray("a\nb\n"));
    QCOMPARE(SourceOf(u"ocr"_qs), u"import"_qs);
    QCOMPARE(ReadAll(zip), m_ocr.Zip);
}

void tst_DependencyManagerOffline::anActiveRunRefusesImportAndUninstall()
{
    // The download hangs after its first bytes.
    m_server.SetResponder([this](const Request& request) {
        if (request.Path == "/deps/deps.json")
            return Reply::Body(200, m_manifest);
        Reply reply;
        reply.ReplyHeaders.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/zip")});
        reply.Chunks.append({m_ocr.Zip.left(100), 0});
        reply.Chunks.append({m_ocr.Zip.mid(100), 0, true});
        return reply;
    });
    (void)DependencyManager::EnsureReadyAsync(u"ocr"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(DependencyManager::Get(u"ocr"_qs).State, DepState::Downloading, 20000);
    // The run's partial file appears with its first bytes, after the state.
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(DependencyCatalog::DownloadDir()).entryList(QDir::Files).isEmpty(), 20000);
    const QStringList before = QDir(DependencyCatalog::DownloadDir()).entryList(QDir::Files);

    const QString imported = Import(ZipFile(m_ocr));
    QVERIFY2(imported.startsWith(u"导入失败："_qs), qPrintable(imported));
    QVERIFY(!QFileInfo::exists(m_ocr.Folder()));
    const DependencyManager::UninstallResult uninstalled = Uninstall(u"ocr"_qs);
    QVERIFY(!uninstalled.Error.isEmpty());
    QCOMPARE(uninstalled.FreedBytes, 0);
    QCOMPARE(QDir(DependencyCatalog::DownloadDir()).entryList(QDir::Files), before);

    DependencyManager::Cancel(u"ocr"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(DependencyManager::Get(u"ocr"_qs).State, DepState::Absent, 20000);
}

void tst_DependencyManagerOffline::uninstallNeverInstalled()
{
    const ChangedLog changed;
    const DependencyManager::UninstallResult result = Uninstall(u"ffmpeg"_qs);
    QCOMPARE(result.Error, QString());
    QCOMPARE(result.FreedBytes, 0);
    QCOMPARE(changed.Count(u"ffmpeg"_qs), 1);
}

void tst_DependencyManagerOffline::uninstallRemovesEveryTrace()
{
    QCOMPARE(Import(ZipFile(m_ocr)), QString());
    const QString older = QDir(DependencyCatalog::ComponentsRoot()).filePath(u"ocr/0.9/old.onnx"_qs);
    QVERIFY(WriteAll(older, "old"));
    QVERIFY(WriteAll(m_ocr.ZipPath(), m_ocr.Zip));
    QVERIFY(WriteAll(m_ocr.PartPath(), "part"));
    QVERIFY(WriteAll(QDir(LegacyDir(u"ocr"_qs)).filePath(u"det.onnx"_qs), "legacy"));
    const QString versions = QDir(DependencyCatalog::ComponentsRoot()).filePath(u"ocr"_qs);
    const QStringList paths{versions, m_ocr.ZipPath(), m_ocr.PartPath(), LegacyDir(u"ocr"_qs)};
    QCOMPARE(DependencyManager::UninstallPaths(u"ocr"_qs), paths);
    const qint64 bytes = m_ocr.Installed() + 3 + m_ocr.Zip.size() + 4 + 6;
    QCOMPARE(DependencyManager::UninstallBytes(u"ocr"_qs), bytes);
    QCOMPARE(DependencyManager::PathBytes(m_ocr.PartPath()), 4);
    QCOMPARE(DependencyManager::SafeLen(versions + u"/nothing"_qs), 0);

    const LogWatch log;
    const DependencyManager::UninstallResult result = Uninstall(u"ocr"_qs);
    QCOMPARE(result.Error, QString());
    QCOMPARE(result.FreedBytes, bytes);
    for (const QString& path : paths)
        QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    QVERIFY(!DependencyCatalog::LoadLock().Find(u"ocr"_qs));
    QCOMPARE(DependencyManager::Get(u"ocr"_qs).State, DepState::Absent);
    QVERIFY(log.Contains(u"INFO"_qs, u"Deps: ocr 已卸载，释放 "_qs + DependencyManager::FormatMb(bytes)));
    QVERIFY(DependencyManager::UninstallPaths(u"ocr"_qs).isEmpty());
    QVERIFY(DependencyManager::UninstallPaths(u"unknown"_qs).isEmpty());
}

void tst_DependencyManagerOffline::uninstallKeepsGoingPastAPathThatStays()
{
    QCOMPARE(Import(ZipFile(m_ocr)), QString());
    QVERIFY(WriteAll(m_ocr.ZipPath(), m_ocr.Zip));
    const QString stuck = QDir(m_ocr.Folder()).filePath(u"stuck"_qs);
    QVERIFY(WriteAll(QDir(stuck).filePath(u"held.bin"_qs), "held"));
    const auto restore = qScopeGuard([&] { MakeUnremovable(stuck, false); });
    QFile probe(QDir(stuck).filePath(u"probe"_qs));
    if (!MakeUnremovable(stuck, true) || probe.open(QIODevice::WriteOnly))
        QSKIP("this file system cannot keep a folder from being emptied");

    const LogWatch log;
    const DependencyManager::UninstallResult result = Uninstall(u"ocr"_qs);
    QVERIFY2(result.Error.startsWith(u"ocr："_qs), qPrintable(result.Error));
    QVERIFY(!result.Error.contains(u"；"_qs));
    QVERIFY(!QFileInfo::exists(m_ocr.ZipPath()));
    QCOMPARE(result.FreedBytes, m_ocr.Zip.size());
    QVERIFY(log.Contains(u"WARN"_qs, Logged(u"Deps: 卸载 ocr 跳过 "_qs +
                                            QDir(DependencyCatalog::ComponentsRoot()).filePath(u"ocr"_qs) + u"："_qs)));
    // The package lost its files, so its record went too.
    QVERIFY(!DependencyCatalog::AllFilesPresentWithSize(*DependencyManager::CurrentManifest()->Find(u"ocr"_qs)));
    QVERIFY(!DependencyCatalog::LoadLock().Find(u"ocr"_qs));
    QVERIFY(!DependencyManager::IsReady(u"ocr"_qs));
}

void tst_DependencyManagerOffline::uninstallingMattingReleasesItsModels()
{
    using Ostrane::Core::MattingModelType;
    using Ostrane::Core::MattingService;
    QTemporaryDir models;
    QVERIFY(Tamrix::Test::MakeMattingModels(models.path()));
    qputenv("TAMRIX_COMPONENTS_DIR", m_setupComponents);
    const bool staged = Tamrix::Test::StageComponentFile(u"matting"_qs, u"modnet.onnx"_qs,
                                                         QDir(models.path()).filePath(u"modnet.onnx"_qs));
    qputenv("TAMRIX_COMPONENTS_DIR", QFile::encodeName(m_offline));
    QVERIFY(staged);
    QImage picture(64, 48, QImage::Format_ARGB32);
    picture.fill(Qt::black);
    QPainter(&picture).fillRect(0, 0, 32, 48, Qt::white);
    // Whether a cut-out ran, or found no model.
    const auto cutout = [&picture]() -> std::optional<bool> {
        std::optional<bool> ran;
        QCoro::waitFor([&]() -> QCoro::Task<void> {
            try {
                QCoro::Task<Ostrane::Core::MattingResult> cutting =
                    MattingService::Instance().CutoutAsync(picture, MattingModelType::Portrait);
                ran = (co_await std::move(cutting)).Success();
            } catch (const Ostrane::Core::MattingModelUnavailableError&) {
                ran = false;
            }
        }());
        return ran;
    };
    QCOMPARE(cutout(), std::optional<bool>(true));

    const DependencyManager::UninstallResult result = Uninstall(u"matting"_qs);
    QCOMPARE(result.Error, QString());
    QVERIFY(!QFileInfo::exists(Tamrix::Test::StagedPackageDir(u"matting"_qs)));
    // No model stayed loaded: the next cut-out looks for the file and finds none.
    QCOMPARE(cutout(), std::optional<bool>(false));
}

void tst_DependencyManagerOffline::setupPackagesAreImportedWithoutAManifest()
{
    Offer({});
    const QString folder = QDir(m_offline).filePath(u"packages"_qs);
    QVERIFY(WriteAll(QDir(folder).filePath(m_ocr.File()), m_ocr.Zip));
    QVERIFY(WriteAll(QDir(folder).filePath(m_ffmpeg.File()), m_ffmpeg.Zip));
    const QByteArray manifest = DepManifestJson({m_ocr.Json(), m_ffmpeg.Json()});
    QVERIFY(WriteAll(QDir(folder).filePath(u"deps.json"_qs), manifest));

    const LogWatch first;
    Adopt();
    QCOMPARE(first.Messages(u"INFO"_qs).filter(u"采用本机离线组件包清单"_qs).size(), 1);
    QCOMPARE(ReadAll(DependencyCatalog::ManifestCachePath()), manifest);
    for (const QString& id : {u"ocr"_qs, u"ffmpeg"_qs}) {
        QCOMPARE(SourceOf(id), u"import"_qs);
        QVERIFY(DependencyManager::IsReady(id));
    }
    QCOMPARE(DependencyManager::FilePath(u"ocr"_qs, u"det.onnx"_qs),
             std::optional<QString>(QDir(m_ocr.Folder()).filePath(u"det.onnx"_qs)));

    // The next start has its cached manifest and installed packages.
    DependencyManager::ResetForTesting();
    const LogWatch second;
    Adopt();
    QVERIFY(!second.Contains(u"INFO"_qs, u"Deps: 离线导入"_qs));
    QVERIFY(!second.Contains(u"INFO"_qs, u"Deps: 未取得组件清单"_qs));
}

QTEST_GUILESS_MAIN(tst_DependencyManagerOffline)
#include "tst_DependencyManagerOffline.moc"
