#include "core/deps/DependencyGate.h"

#include "core/deps/DepCardPresenter.h"
#include "core/deps/DependencyCatalog.h"
#include "core/deps/DependencyManager.h"
#include "core/update/ReleaseChannel.h"
#include "platform/native/InvalidOperationError.h"
#include "support/ComponentStaging.h"
#include "support/DepPackageFixtures.h"
#include "support/LoopbackHttpServer.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>

using Ostrane::Core::DepCardPresenter;
using Ostrane::Core::DependencyCatalog;
using Ostrane::Core::DependencyGate;
using Ostrane::Core::DependencyManager;
using Ostrane::Core::DepState;
using Tamrix::Test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;
using Request = LoopbackHttpServer::Request;

namespace {

// What the gate asked of the cards, and on which thread.
class RecordingPresenter final : public DepCardPresenter
{
public:
    void ShowCard(const QString& componentId) override
    {
        Shown.append(componentId);
        OnUiThread = OnUiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    }
    void ShowFailure(const QString& componentId, const QString& message) override
    {
        Failures.append({componentId, message});
        OnUiThread = OnUiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    }

    QStringList Shown;
    QList<std::pair<QString, QString>> Failures;
    bool OnUiThread = true;
};

// Whether the gate's task faulted with the manager's refusal.
QCoro::Task<bool> FaultsWithInvalidOperation(QString id)
{
    try {
        QCoro::Task<bool> ensuring = DependencyGate::EnsureAsync(id);
        co_await std::move(ensuring);
    } catch (const Ostrane::Platform::InvalidOperationError&) {
        co_return true;
    }
    co_return false;
}

} // namespace

class tst_DependencyGate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aReadyComponentAnswersAtOnceWithoutACard();
    void twoWaitersShareOneCardAndOneRun();
    void aFailedRunAnswersFalse();
    void anIdTheManifestLacksShowsItsFailureAndFaults();
    void kickOffStartsTheRunWithoutWaiting();
    void showCardFromAnotherThreadReachesTheUiThread();

private:
    qsizetype ZipRequests() const;

    LoopbackHttpServer m_server;
    Tamrix::Test::DepTestPackage m_ocr;
    QByteArray m_manifest;
    bool m_serveZip = true;
    std::shared_ptr<RecordingPresenter> m_presenter;
};

void tst_DependencyGate::initTestCase()
{
    QVERIFY(m_server.IsListening());
    m_server.SetResponder([this](const Request& request) {
        if (request.Path == "/deps/deps.json")
            return Reply::Body(200, m_manifest);
        if (request.Path == "/deps/ocr-1.0.zip" && m_serveZip)
            return Tamrix::Test::ServeWithRanges(m_ocr.Zip, request);
        return Reply::Body(404, "no such file", "text/plain");
    });
    Ostrane::Core::ReleaseChannel::SetBasesForTesting(m_server.Url(u"/update/"_qs), m_server.Url(u"/deps/"_qs));
    m_ocr = Tamrix::Test::MakeDepPackage(u"ocr"_qs, u"1.0"_qs, {{u"det.onnx"_qs, QByteArray(50000, 'd')}});
    m_manifest = Tamrix::Test::DepManifestJson({m_ocr.Json()});
}

void tst_DependencyGate::init()
{
    QDir(DependencyCatalog::ComponentsRoot()).removeRecursively();
    DependencyManager::ResetForTesting();
    m_serveZip = true;
    m_presenter = std::make_shared<RecordingPresenter>();
    DependencyGate::SetCardPresenter(m_presenter);
}

void tst_DependencyGate::cleanup()
{
    DependencyGate::SetCardPresenter({});
    DependencyManager::Cancel(u"ocr"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(DependencyManager::Get(u"ocr"_qs).State == DepState::Absent ||
                                 DependencyManager::Get(u"ocr"_qs).State == DepState::Ready ||
                                 DependencyManager::Get(u"ocr"_qs).State == DepState::Failed,
                             20000);
}

qsizetype tst_DependencyGate::ZipRequests() const
{
    qsizetype count = 0;
    for (const Request& request : m_server.Requests())
        count += request.Path.endsWith(".zip") ? 1 : 0;
    return count;
}

void tst_DependencyGate::aReadyComponentAnswersAtOnceWithoutACard()
{
    QVERIFY(QDir().mkpath(Tamrix::Test::StagedPackageDir(u"ffmpeg"_qs)));
    QVERIFY(Tamrix::Test::StageComponentFile(u"ffmpeg"_qs, u"ffmpeg"_qs, QCoreApplication::applicationFilePath()));
    QCoro::Task<bool> ensuring = DependencyGate::EnsureAsync(u"ffmpeg"_qs);
    // Done before any event ran.
    QVERIFY(ensuring.isReady());
    QVERIFY(QCoro::waitFor(std::move(ensuring)));
    QCoreApplication::processEvents();
    QVERIFY(m_presenter->Shown.isEmpty());
}

void tst_DependencyGate::twoWaitersShareOneCardAndOneRun()
{
    const qsizetype before = ZipRequests();
    QCoro::Task<bool> first = DependencyGate::EnsureAsync(u"ocr"_qs);
    QCoro::Task<bool> second = DependencyGate::EnsureAsync(u"ocr"_qs);
    QVERIFY(QCoro::waitFor(std::move(first)));
    QVERIFY(QCoro::waitFor(std::move(second)));
    QCOMPARE(ZipRequests() - before, 1);
    // Both asked for the card; the presenter keeps one per id.
    QCOMPARE(m_presenter->Shown, (QStringList{u"ocr"_qs, u"ocr"_qs}));
    QVERIFY(m_presenter->OnUiThread);
    QVERIFY(DependencyManager::FilePath(u"ocr"_qs, u"det.onnx"_qs));
}

void tst_DependencyGate::aFailedRunAnswersFalse()
{
    m_serveZip = false;
    QVERIFY(!QCoro::waitFor(DependencyGate::EnsureAsync(u"ocr"_qs)));
    QCOMPARE(DependencyManager::Get(u"ocr"_qs).State, DepState::Failed);
    // The run reports its own failure to the card.
    QVERIFY(m_presenter->Failures.isEmpty());
}

void tst_DependencyGate::anIdTheManifestLacksShowsItsFailureAndFaults()
{
    QVERIFY(QCoro::waitFor(DependencyManager::RefreshManifestAsync(true)));
    QVERIFY(QCoro::waitFor(FaultsWithInvalidOperation(u"matting"_qs)));
    QTRY_COMPARE(m_presenter->Failures.size(), 1);
    QCOMPARE(m_presenter->Failures[0].first, u"matting"_qs);
    QCOMPARE(m_presenter->Failures[0].second, u"清单里没有该依赖"_qs);
    QCOMPARE(m_presenter->Shown, QStringList{u"matting"_qs});
}

void tst_DependencyGate::kickOffStartsTheRunWithoutWaiting()
{
    DependencyGate::KickOff(u"ocr"_qs);
    QCOMPARE(m_presenter->Shown, QStringList{u"ocr"_qs});
    QTRY_VERIFY_WITH_TIMEOUT(DependencyManager::IsReady(u"ocr"_qs), 20000);
}

void tst_DependencyGate::showCardFromAnotherThreadReachesTheUiThread()
{
    QThread* worker = QThread::create([] { DependencyGate::ShowCard(u"ffmpeg"_qs); });
    worker->start();
    QVERIFY(worker->wait(10000));
    delete worker;
    QVERIFY(m_presenter->Shown.isEmpty());
    QTRY_COMPARE(m_presenter->Shown, QStringList{u"ffmpeg"_qs});
    QVERIFY(m_presenter->OnUiThread);
}

QTEST_GUILESS_MAIN(tst_DependencyGate)
#include "tst_DependencyGate.moc"
