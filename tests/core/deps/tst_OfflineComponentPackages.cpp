// The first start of a freshly set-up machine without any network: the
// packages the setup wrote are the only source of the components.
#include "core/capture/ocr/PaddleOcrService.h"
#include "core/deps/DependencyCatalog.h"
#include "core/deps/DependencyManager.h"
#include "core/onnx/OnnxRuntime.h"
#include "core/update/ReleaseChannel.h"
#include "support/LoopbackHttpServer.h"
#include "support/OcrModels.h"
#include "support/TestSupport.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

using Ostrane::Core::DependencyCatalog;
using Ostrane::Core::DependencyManager;
using Ostrane::Core::Capture::PaddleOcrService;
using Tamrix::Test::LogWatch;
using Tamrix::Test::LoopbackHttpServer;

namespace {

void Start()
{
    QFuture<void> adoption = DependencyManager::StartAdoption();
    QTRY_VERIFY_WITH_TIMEOUT(adoption.isFinished(), 120000);
}

} // namespace

class tst_OfflineComponentPackages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void theFirstStartImportsThePackagesAndRecognisesText();
    void theSecondStartImportsNothing();

private:
    // Answers nothing but 404: no component server is reachable.
    LoopbackHttpServer m_server;
    QString m_version;
};

void tst_OfflineComponentPackages::initTestCase()
{
    QVERIFY(m_server.IsListening());
    Ostrane::Core::ReleaseChannel::SetBasesForTesting(m_server.Url(u"/update/"_qs), m_server.Url(u"/deps/"_qs));
    const QString manifest = QDir(DependencyCatalog::OfflinePackagesDir()).filePath(u"deps.json"_qs);
    QVERIFY2(QFileInfo(manifest).isFile(), qPrintable(manifest + u" is missing: run scripts/setup"_qs));
    QVERIFY(!QFileInfo::exists(DependencyCatalog::ManifestCachePath()));
}

void tst_OfflineComponentPackages::theFirstStartImportsThePackagesAndRecognisesText()
{
    const LogWatch log;
    Start();
    QCOMPARE(log.Messages(u"INFO"_qs).filter(u"Deps: 未取得组件清单，采用本机离线组件包清单"_qs).size(), 1);
    const Ostrane::Core::DepLockTable lock = DependencyCatalog::LoadLock();
    const auto* entry = lock.Find(u"ocr"_qs);
    QVERIFY2(entry, qPrintable(log.Lines().join(u'\n')));
    QCOMPARE(entry->Source, u"import"_qs);
    m_version = entry->Version;
    const QString folder = QDir(DependencyCatalog::ComponentsRoot()).filePath(u"ocr/"_qs + m_version);
    for (const QString& name : {u"libonnxruntime.so.1"_qs, PaddleOcrService::DetectionModelFile,
                                PaddleOcrService::RecognitionModelFile, PaddleOcrService::DictionaryFile}) {
        const std::optional<QString> path = DependencyManager::FilePath(u"ocr"_qs, name);
        QCOMPARE(path, std::optional<QString>(QDir(folder).filePath(name)));
        // A copy of its own, not a link into the setup's folder.
        QVERIFY(!QFileInfo(*path).isSymLink());
    }
    QCOMPARE(Ostrane::Core::Onnx::OnnxRuntime::DefaultLibraryPath(), QDir(folder).filePath(u"libonnxruntime.so.1"_qs));

    PaddleOcrService engine;
    QFuture<Ostrane::Core::Capture::OcrResultData> reading =
        engine.ExtractFullResultAsync(Tamrix::Test::CentredTextPage(u"你好世界 2026"_qs));
    QTRY_VERIFY_WITH_TIMEOUT(reading.isFinished(), 120000);
    const auto result = reading.result();
    QVERIFY2(!result.Error, qPrintable(result.Error.value_or(QString())));
    QCOMPARE(QString(result.Text).remove(u' '), u"你好世界2026"_qs);
    engine.Dispose();

    // The encoder came along when the setup had one.
    if (const auto* ffmpeg = lock.Find(u"ffmpeg"_qs)) {
        QCOMPARE(ffmpeg->Source, u"import"_qs);
        const std::optional<QString> path = DependencyManager::FilePath(u"ffmpeg"_qs, u"ffmpeg"_qs);
        QVERIFY(path);
        QCOMPARE(QProcess::execute(*path, {u"-hide_banner"_qs, u"-version"_qs}), 0);
    }
}

void tst_OfflineComponentPackages::theSecondStartImportsNothing()
{
    DependencyManager::ResetForTesting();
    const LogWatch log;
    Start();
    QVERIFY(!log.Contains(QString(), u"Deps: 离线导入"_qs));
    QVERIFY(!log.Contains(QString(), u"Deps: 未取得组件清单"_qs));
    QVERIFY(DependencyManager::IsReady(u"ocr"_qs));
    QCOMPARE(DependencyCatalog::LoadLock().Find(u"ocr"_qs)->Version, m_version);
}

QTEST_MAIN(tst_OfflineComponentPackages)
#include "tst_OfflineComponentPackages.moc"
