#include "windows/deps/DepProgressWindow.h"

#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "core/deps/DependencyCatalog.h"
#include "core/deps/DependencyEvents.h"
#include "core/deps/DependencyGate.h"
#include "core/deps/DependencyManager.h"
#include "core/update/ReleaseChannel.h"
#include "support/DepPackageFixtures.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"
#include "windows/deps/DepProgressBar.h"
#include "windows/deps/DepProgressCards.h"

#include <QApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

using Ostrane::Core::DependencyCatalog;
using Ostrane::Core::DependencyGate;
using Ostrane::Core::DependencyManager;
using Ostrane::Core::DepSnapshot;
using Ostrane::Core::DepState;
using Ostrane::Windows::DepProgressCards;
using Ostrane::Windows::DepProgressWindow;
using Tamrix::Test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;
using Request = LoopbackHttpServer::Request;

Q_DECLARE_METATYPE(DepState)
Q_DECLARE_METATYPE(Ostrane::Core::DepSnapshot)

namespace {

// Window-manager round trips on a loaded machine take their time.
constexpr int WaitMs = 20000;

DepSnapshot Snapshot(DepState state, qint64 done = 0, qint64 total = 0, double speed = 0, QString error = {})
{
    DepSnapshot snapshot;
    snapshot.State = state;
    snapshot.DoneBytes = done;
    snapshot.TotalBytes = total;
    snapshot.BytesPerSecond = speed;
    snapshot.Error = std::move(error);
    return snapshot;
}

// A result the test reads once the gate's task has finished.
struct Outcome
{
    std::optional<bool> Ready;
};

QCoro::Task<void> Await(QString id, std::shared_ptr<Outcome> outcome)
{
    QCoro::Task<bool> ensuring = DependencyGate::EnsureAsync(id);
    outcome->Ready = co_await std::move(ensuring);
}

// Every wait a test started, so that none outlives its test: a run that
// ends late would report to the next test's card for the same component.
QList<std::weak_ptr<Outcome>>& StartedWaits()
{
    static QList<std::weak_ptr<Outcome>> started;
    return started;
}

std::shared_ptr<Outcome> Start(const QString& id)
{
    auto outcome = std::make_shared<Outcome>();
    StartedWaits().append(outcome);
    (void)Await(id, outcome);
    return outcome;
}

bool EveryWaitEnded()
{
    for (const std::weak_ptr<Outcome>& started : std::as_const(StartedWaits())) {
        const std::shared_ptr<Outcome> outcome = started.lock();
        if (outcome && !outcome->Ready)
            return false;
    }
    StartedWaits().clear();
    return true;
}

QList<DepProgressWindow*> OpenCards()
{
    QList<DepProgressWindow*> cards;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* card = qobject_cast<DepProgressWindow*>(widget); card && card->isVisible())
            cards.append(card);
    }
    return cards;
}

// A left click of the X server's pointer on the middle of the widget.
bool ClickWithPointer(QWidget* widget)
{
    if (!QTest::qWaitForWindowExposed(widget->window()))
        return false;
    const QPoint global = widget->mapToGlobal(widget->rect().center());
    return Tamrix::Test::RunXdotool({u"mousemove"_qs, u"--sync"_qs, QString::number(global.x()),
                                     QString::number(global.y()), u"click"_qs, u"1"_qs});
}

// The window the window manager made active.
WId ActiveWindowId()
{
    QProcess xdotool;
    xdotool.start(u"xdotool"_qs, {u"getactivewindow"_qs});
    if (!xdotool.waitForFinished(10000))
        return 0;
    return WId(xdotool.readAllStandardOutput().trimmed().toULongLong());
}

} // namespace

class tst_DepProgressWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void runningTitles_data();
    void runningTitles();
    void detailLines_data();
    void detailLines();
    void timeLeft_data();
    void timeLeft();
    void failureTitles_data();
    void failureTitles();
    void theCardIsAFramelessTopmostWindow();
    void aCardShowsAtTheSizeItWasBuiltTo_data();
    void aCardShowsAtTheSizeItWasBuiltTo();

    void theTitleBarMovesTheCard();
    void aReadyComponentOpensNoCard();
    void twoWaitersShareOneCardAndASecondAskRaisesIt();
    void anAskRightAfterAClosedCardOpensAFreshOne();
    void showsProgressWhileDownloading();
    void theTitleBarCloseLeavesTheDownloadRunning();
    void cancelClosesTheCardAndAnswersFalse();
    void retryAfterAFailure();
    void closesOnceAfterTheFirstReadyRender();
    void settingsClosesTheCardAndOpensThePage();
    void anIdTheManifestLacksShowsItsFailure();

private:
    DepProgressWindow* Card(const QString& id) const { return m_cards->Find(id); }

    // A fresh one per test: a held reply never outlives its test.
    std::unique_ptr<LoopbackHttpServer> m_server;
    Tamrix::Test::DepTestPackage m_ocr;
    QByteArray m_manifest;
    // Holds the ZIP's body after its first bytes until the gate opens.
    bool m_holdZip = false;
    bool m_serveZip = true;
    std::shared_ptr<DepProgressCards> m_cards;
    QList<std::pair<std::chrono::milliseconds, std::function<void()>>> m_scheduled;
    int m_settingsOpened = 0;
};

void tst_DepProgressWindow::initTestCase()
{
    // Incompressible, so the ZIP keeps its 0.6 MB.
    QByteArray model(600000, '\0');
    QRandomGenerator random(114);
    for (qsizetype i = 0; i < model.size(); ++i)
        model[i] = char(random.bounded(256));
    m_ocr = Tamrix::Test::MakeDepPackage(u"ocr"_qs, u"1.0"_qs, {{u"det.onnx"_qs, model}});
    m_manifest = Tamrix::Test::DepManifestJson({m_ocr.Json()});
}

void tst_DepProgressWindow::init()
{
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->IsListening());
    m_server->SetResponder([this](const Request& request) {
        if (request.Path == "/deps/deps.json")
            return Reply::Body(200, m_manifest);
        if (request.Path == "/deps/ocr-1.0.zip" && m_serveZip) {
            if (!m_holdZip)
                return Tamrix::Test::ServeWithRanges(m_ocr.Zip, request);
            Reply reply;
            reply.ReplyHeaders.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/zip")});
            reply.ReplyHeaders.append({QByteArrayLiteral("Content-Length"), QByteArray::number(m_ocr.Zip.size())});
            // A last small piece after the tick interval: the card's latest figures.
            reply.Chunks.append({m_ocr.Zip.left(200000), 0});
            reply.Chunks.append({m_ocr.Zip.mid(200000, 1000), 400});
            reply.Chunks.append({m_ocr.Zip.mid(201000), 0, true});
            return reply;
        }
        return Reply::Body(404, "no such file", "text/plain");
    });
    Ostrane::Core::ReleaseChannel::SetBasesForTesting(m_server->Url(u"/update/"_qs), m_server->Url(u"/deps/"_qs));
    QDir(DependencyCatalog::ComponentsRoot()).removeRecursively();
    DependencyManager::ResetForTesting();
    m_holdZip = false;
    m_serveZip = true;
    m_scheduled.clear();
    m_settingsOpened = 0;
    m_cards = std::make_shared<DepProgressCards>([this] { ++m_settingsOpened; },
                                                 [this](std::chrono::milliseconds delay, std::function<void()> action) {
                                                     m_scheduled.append({delay, std::move(action)});
                                                 });
    DependencyGate::SetCardPresenter(m_cards);
}

void tst_DepProgressWindow::cleanup()
{
    DependencyGate::SetCardPresenter({});
    DependencyManager::Cancel(u"ocr"_qs);
    // A run that a test's last ask started may still be starting: the state
    // settles once every wait has its answer.
    QTRY_VERIFY_WITH_TIMEOUT(EveryWaitEnded(), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(DependencyManager::Get(u"ocr"_qs).State == DepState::Absent ||
                                 DependencyManager::Get(u"ocr"_qs).State == DepState::Ready ||
                                 DependencyManager::Get(u"ocr"_qs).State == DepState::Failed,
                             20000);
    m_cards.reset();
    QTRY_VERIFY_WITH_TIMEOUT(OpenCards().isEmpty(), WaitMs);
}

void tst_DepProgressWindow::runningTitles_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<DepState>("state");
    QTest::addColumn<QString>("title");
    QTest::newRow("queued") << u"ocr"_qs << DepState::Queued << u"正在排队下载 OCR 识别引擎"_qs;
    QTest::newRow("downloading") << u"matting"_qs << DepState::Downloading << u"正在下载 智能抠图模型"_qs;
    QTest::newRow("verifying") << u"ffmpeg"_qs << DepState::Verifying << u"正在校验并解包 FFmpeg 录屏引擎"_qs;
    QTest::newRow("not yet queued") << u"ocr"_qs << DepState::Absent << u"正在下载 OCR 识别引擎"_qs;
    QTest::newRow("other id") << u"OCR"_qs << DepState::Downloading << u"正在下载 运行组件"_qs;
}

void tst_DepProgressWindow::runningTitles()
{
    QFETCH(QString, id);
    QFETCH(DepState, state);
    QFETCH(QString, title);
    DepProgressWindow card(id, {});
    card.Render(Snapshot(state, 0, 100));
    QCOMPARE(card.TxtTitle->text(), title);
    QVERIFY(!card.PanelRunning->isHidden() && !card.BtnCancel->isHidden());
    QVERIFY(card.PanelFailed->isHidden() && card.BtnRetry->isHidden() && card.BtnSettings->isHidden());
}

void tst_DepProgressWindow::detailLines_data()
{
    QTest::addColumn<DepState>("state");
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("indeterminate");
    QTest::addColumn<int>("value");
    const qint64 mb = 1048576;
    QTest::newRow("queued") << DepState::Queued << qint64(0) << qint64(0) << u"前面还有组件在下载，请稍候"_qs << true
                            << 0;
    QTest::newRow("unknown size") << DepState::Downloading << 3 * mb / 2 << qint64(0) << u"1.5 MB 已下载"_qs << true
                                  << 0;
    QTest::newRow("known size") << DepState::Downloading << 5 * mb << 20 * mb << u"5.0 MB / 20.0 MB · 2.0 MB/s"_qs
                                << false << 25;
    QTest::newRow("verifying") << DepState::Verifying << 20 * mb << 20 * mb
                               << u"已下载 20.0 MB，正在校验文件完整性并解包落位"_qs << false << 100;
}

void tst_DepProgressWindow::detailLines()
{
    QFETCH(DepState, state);
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(QString, detail);
    QFETCH(bool, indeterminate);
    QFETCH(int, value);
    DepProgressWindow card(u"ocr"_qs, {});
    card.Render(Snapshot(state, done, total, 2.0 * 1048576));
    QCOMPARE(card.TxtDetail->text(), detail);
    QCOMPARE(card.Pb->IsIndeterminate(), indeterminate);
    QCOMPARE(card.Pb->Value(), value);
}

void tst_DepProgressWindow::timeLeft_data()
{
    QTest::addColumn<qint64>("left");
    QTest::addColumn<QString>("eta");
    QTest::newRow("1 s") << qint64(1) << QString();
    QTest::newRow("2 s") << qint64(2) << u"剩 2 秒"_qs;
    QTest::newRow("59 s") << qint64(59) << u"剩 59 秒"_qs;
    QTest::newRow("60 s") << qint64(60) << u"剩 1 分"_qs;
    QTest::newRow("61 s") << qint64(61) << u"剩 2 分"_qs;
}

void tst_DepProgressWindow::timeLeft()
{
    QFETCH(qint64, left);
    QFETCH(QString, eta);
    // 1 MB/s with `left` MB to go.
    const qint64 mb = 1048576;
    DepProgressWindow card(u"ocr"_qs, {});
    const DepSnapshot snapshot = Snapshot(DepState::Downloading, mb, (left + 1) * mb, double(mb));
    QCOMPARE(snapshot.EtaSeconds(), left);
    card.Render(snapshot);
    QCOMPARE(card.TxtEta->text(), eta);
}

void tst_DepProgressWindow::failureTitles_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("title");
    QTest::newRow("prefix and a later colon") << u"下载失败：网络不可达：连接被拒绝"_qs << u"下载失败 · 网络不可达"_qs;
    QTest::newRow("plain") << u"文件校验不通过"_qs << u"下载失败 · 文件校验不通过"_qs;
    QTest::newRow("colon first") << u"：开头"_qs << u"下载失败 · ：开头"_qs;
    QTest::newRow("25 characters") << u"一二三四五六七八九十一二三四五六七八九十一二三四五"_qs
                                   << u"下载失败 · 一二三四五六七八九十一二三四五六七八九十…"_qs;
}

void tst_DepProgressWindow::failureTitles()
{
    QFETCH(QString, error);
    QFETCH(QString, title);
    DepProgressWindow card(u"ocr"_qs, {});
    card.Render(Snapshot(DepState::Failed, 0, 0, 0, error));
    QCOMPARE(card.TxtFailTitle->text(), title);
    QCOMPARE(card.TxtFailWhy->text(), error);
    QVERIFY(card.PanelRunning->isHidden() && card.BtnCancel->isHidden());
    QVERIFY(!card.PanelFailed->isHidden() && !card.BtnRetry->isHidden() && !card.BtnSettings->isHidden());
}

void tst_DepProgressWindow::theCardIsAFramelessTopmostWindow()
{
    m_holdZip = true;
    const auto outcome = Start(u"ocr"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(Card(u"ocr"_qs) && Card(u"ocr"_qs)->isVisible(), WaitMs);
    DepProgressWindow* card = Card(u"ocr"_qs);
    QCOMPARE(card->windowTitle(), u"运行组件 - Tamrix"_qs);
    QCOMPARE(card->width(), 340);
    QVERIFY(card->isWindow() && !card->parentWidget());
    QVERIFY(card->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(card->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!card->windowFlags().testFlag(Qt::Tool));
    QCOMPARE(card->BtnClose->toolTip(), u"关闭（下载继续）"_qs);
    QCOMPARE(card->BtnClose->accessibleName(), u"关闭"_qs);
}

// Sized before its show for what it reads, the card is mapped at its size
// and does not grow once its panels reach the screen.
void tst_DepProgressWindow::aCardShowsAtTheSizeItWasBuiltTo_data()
{
    QTest::addColumn<DepSnapshot>("snapshot");
    QTest::newRow("unknown size") << Snapshot(DepState::Downloading, 1048576, 0, 0);
    QTest::newRow("with time left") << Snapshot(DepState::Downloading, 1048576, 60 * 1048576, 1048576.0);
    QTest::newRow("failed") << Snapshot(DepState::Failed, 0, 0, 0, u"下载失败：网络不可达：连接被拒绝"_qs);
}

void tst_DepProgressWindow::aCardShowsAtTheSizeItWasBuiltTo()
{
    QFETCH(DepSnapshot, snapshot);
    DepProgressWindow card(u"ocr"_qs, {});
    card.setAttribute(Qt::WA_DeleteOnClose, false);
    card.Render(snapshot);
    const QSize built = card.size();
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(card.size(), built);
}

void tst_DepProgressWindow::theTitleBarMovesTheCard()
{
    m_holdZip = true;
    const auto outcome = Start(u"ocr"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(Card(u"ocr"_qs) && Card(u"ocr"_qs)->isVisible(), WaitMs);
    DepProgressWindow* card = Card(u"ocr"_qs);
    QVERIFY(QTest::qWaitForWindowExposed(card));
    const QPoint before = card->pos();
    const QPoint grip = card->mapToGlobal(QPoint(60, 16));
    QVERIFY(Tamrix::Test::RunXdotool({u"mousemove"_qs, u"--sync"_qs, QString::number(grip.x()),
                                      QString::number(grip.y()), u"mousedown"_qs, u"1"_qs}));
    // The pointer goes on moving (to and fro, so that it stays on the
    // screen) until the window manager, which takes the move over when it
    // gets to it, has moved the card along: a busy machine may take a while.
    bool moved = false;
    const QDeadlineTimer deadline(WaitMs);
    for (int step = 1; !moved && !deadline.hasExpired(); ++step) {
        QVERIFY(Tamrix::Test::RunXdotool({u"mousemove"_qs, u"--sync"_qs, QString::number(grip.x() + 20 + step % 40),
                                          QString::number(grip.y() + 10 + step % 40)}));
        QCoreApplication::processEvents();
        moved = card->pos() != before;
    }
    QVERIFY(Tamrix::Test::RunXdotool({u"mouseup"_qs, u"1"_qs}));
    QVERIFY2(moved, qPrintable(u"%1,%2"_qs.arg(card->pos().x()).arg(card->pos().y())));
    QCOMPARE(card->width(), 340);
}

void tst_DepProgressWindow::aReadyComponentOpensNoCard()
{
    QVERIFY(QCoro::waitFor(DependencyManager::EnsureReadyAsync(u"ocr"_qs)));
    const auto outcome = Start(u"ocr"_qs);
    QCOMPARE(outcome->Ready, std::optional<bool>(true));
    QCoreApplication::processEvents();
    QVERIFY(OpenCards().isEmpty());
}

void tst_DepProgressWindow::twoWaitersShareOneCardAndASecondAskRaisesIt()
{
    m_holdZip = true;
    const auto first = Start(u"ocr"_qs);
    const auto second = Start(u"ocr"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(OpenCards().size(), 1, WaitMs);
    QPointer<DepProgressWindow> card = Card(u"ocr"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(ActiveWindowId(), card->winId(), WaitMs);

    // Another window takes the focus; asking again brings the card back.
    // Activated once mapped: an activation asked for before the map is
    // only sent when the map arrives, which could be after the card's.
    QWidget other;
    other.resize(200, 100);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    other.activateWindow();
    QTRY_COMPARE_WITH_TIMEOUT(ActiveWindowId(), other.winId(), WaitMs);
    const auto third = Start(u"ocr"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(ActiveWindowId(), card->winId(), WaitMs);
    QCOMPARE(OpenCards().size(), 1);

    m_server->OpenGate();
    QTRY_VERIFY_WITH_TIMEOUT(first->Ready && second->Ready && third->Ready, 20000);
    QVERIFY(*first->Ready && *second->Ready && *third->Ready);
    qsizetype downloads = 0;
    for (const Request& request : m_server->Requests())
        downloads += request.Path.endsWith(".zip") ? 1 : 0;
    QCOMPARE(downloads, 1);
}

void tst_DepProgressWindow::anAskRightAfterAClosedCardOpensAFreshOne()
{
    m_holdZip = true;
    const auto first = Start(u"ocr"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(Card(u"ocr"_qs) && Card(u"ocr"_qs)->isVisible(), WaitMs);
    QPointer<DepProgressWindow> closed = Card(u"ocr"_qs);
    // Closed cards go on the next pass of the loop; an ask before that must
    // not raise the one that is going.
    closed->close();
    const auto again = Start(u"ocr"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(!closed, WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(OpenCards().size(), 1, WaitMs);
    m_server->OpenGate();
    QTRY_VERIFY_WITH_TIMEOUT(first->Ready && again->Ready, 20000);
}

void tst_DepProgressWindow::showsProgressWhileDownloading()
{
    m_holdZip = true;
    const auto outcome = Start(u"ocr"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(Card(u"ocr"_qs), WaitMs);
    DepProgressWindow* card = Card(u"ocr"_qs);
    // 201,000 bytes have arrived; the rest is held.
    QTRY_VERIFY2_WITH_TIMEOUT(card->TxtDetail->text().startsWith(u"0.2 MB / 0.6 MB · "_qs),
                              qPrintable(card->TxtDetail->text()), 20000);
    QCOMPARE(card->TxtTitle->text(), u"正在下载 OCR 识别引擎"_qs);
    QVERIFY(card->TxtDetail->text().endsWith(u" MB/s"_qs));
    QVERIFY(!card->Pb->IsIndeterminate());
    QCOMPARE(card->Pb->Value(), DependencyManager::Get(u"ocr"_qs).Percent());
    QVERIFY(card->Pb->Value() > 0 && card->Pb->Value() < 100);
}

void tst_DepProgressWindow::theTitleBarCloseLeavesTheDownloadRunning()
{
    m_holdZip = true;
    const auto outcome = Start(u"ocr"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(Card(u"ocr"_qs) && Card(u"ocr"_qs)->isVisible(), WaitMs);
    QPointer<DepProgressWindow> card = Card(u"ocr"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(DependencyManager::Get(u"ocr"_qs).State, DepState::Downloading, WaitMs);
    QVERIFY(ClickWithPointer(card->BtnClose));
    QTRY_VERIFY_WITH_TIMEOUT(!card, WaitMs);
    QCOMPARE(DependencyManager::Get(u"ocr"_qs).State, DepState::Downloading);
    m_server->OpenGate();
    QTRY_VERIFY_WITH_TIMEOUT(outcome->Ready, 20000);
    QCOMPARE(*outcome->Ready, true);
    QVERIFY(OpenCards().isEmpty());
}

void tst_DepProgressWindow::cancelClosesTheCardAndAnswersFalse()
{
    m_holdZip = true;
    const auto outcome = Start(u"ocr"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(Card(u"ocr"_qs) && Card(u"ocr"_qs)->isVisible(), WaitMs);
    QPointer<DepProgressWindow> card = Card(u"ocr"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(card->TxtTitle->text(), u"正在下载 OCR 识别引擎"_qs, WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(DependencyManager::Get(u"ocr"_qs).State, DepState::Downloading, WaitMs);
    QVERIFY(ClickWithPointer(card->BtnCancel));
    QTRY_VERIFY_WITH_TIMEOUT(outcome->Ready, 20000);
    QCOMPARE(*outcome->Ready, false);
    QCOMPARE(DependencyManager::Get(u"ocr"_qs).State, DepState::Absent);
    QTRY_VERIFY_WITH_TIMEOUT(!card, WaitMs);
}

void tst_DepProgressWindow::retryAfterAFailure()
{
    m_serveZip = false;
    const auto failed = Start(u"ocr"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(failed->Ready, 20000);
    QCOMPARE(*failed->Ready, false);
    DepProgressWindow* card = Card(u"ocr"_qs);
    QVERIFY(card);
    QTRY_VERIFY_WITH_TIMEOUT(!card->PanelFailed->isHidden(), WaitMs);
    QVERIFY(card->TxtFailTitle->text().startsWith(u"下载失败 · "_qs));
    QCOMPARE(card->TxtFailWhy->text(), DependencyManager::Get(u"ocr"_qs).Error);

    m_serveZip = true;
    QVERIFY(ClickWithPointer(card->BtnRetry));
    QTRY_VERIFY_WITH_TIMEOUT(card->PanelFailed->isHidden(), WaitMs);
    QVERIFY(!card->PanelRunning->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(DependencyManager::IsReady(u"ocr"_qs), 20000);
    QCOMPARE(OpenCards().size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_scheduled.size(), 1, WaitMs);
}

void tst_DepProgressWindow::closesOnceAfterTheFirstReadyRender()
{
    const auto outcome = Start(u"ocr"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(outcome->Ready, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_scheduled.size(), 1, WaitMs);
    QPointer<DepProgressWindow> card = Card(u"ocr"_qs);
    QVERIFY(card);
    // Later ready signals arm nothing more.
    emit DependencyManager::Events()->Changed(u"ocr"_qs);
    emit DependencyManager::Events()->Changed(u"ocr"_qs);
    QCoreApplication::processEvents();
    QCOMPARE(m_scheduled.size(), 1);
    QCOMPARE(m_scheduled[0].first, std::chrono::milliseconds(1200));
    QVERIFY(card->isVisible());
    m_scheduled[0].second();
    QTRY_VERIFY_WITH_TIMEOUT(!card, WaitMs);
}

void tst_DepProgressWindow::settingsClosesTheCardAndOpensThePage()
{
    m_serveZip = false;
    const auto failed = Start(u"ocr"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(failed->Ready, 20000);
    QPointer<DepProgressWindow> card = Card(u"ocr"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(card && !card->BtnSettings->isHidden(), WaitMs);
    QVERIFY(ClickWithPointer(card->BtnSettings));
    QTRY_COMPARE_WITH_TIMEOUT(m_settingsOpened, 1, WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!card, WaitMs);
    // The next ask opens a fresh card.
    const auto again = Start(u"ocr"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(Card(u"ocr"_qs), WaitMs);
}

void tst_DepProgressWindow::anIdTheManifestLacksShowsItsFailure()
{
    QVERIFY(QCoro::waitFor(DependencyManager::RefreshManifestAsync(true)));
    const auto outcome = Start(u"matting"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(Card(u"matting"_qs), WaitMs);
    DepProgressWindow* card = Card(u"matting"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(!card->PanelFailed->isHidden(), WaitMs);
    QCOMPARE(card->TxtFailWhy->text(), u"清单里没有该依赖"_qs);
    QVERIFY(!outcome->Ready);
}

QTEST_MAIN(tst_DepProgressWindow)
#include "tst_DepProgressWindow.moc"
