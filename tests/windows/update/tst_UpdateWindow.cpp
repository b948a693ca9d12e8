#include "windows/update/UpdateWindow.h"

#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "controls/markdown/SelectableMarkdownTextBlock.h"
#include "core/update/ReleaseChannel.h"
#include "core/update/UpdateService.h"
#include "support/LoopbackHttpServer.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Ostrane::Core::ReleaseChannel;
using Ostrane::Core::UpdateInfo;
using Ostrane::Core::UpdateService;
using Ostrane::Windows::UpdateWindow;
using Tamrix::Test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;
using State = UpdateWindow::State;

namespace {

QString Sha256Of(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

QByteArray Manifest(int build, const QByteArray& extra = {})
{
    return "{\"build\":" + QByteArray::number(build) + ",\"version\":\"1.6.6\"" + extra + "}";
}

QStringList TempFiles(const QString& folder)
{
    return QDir(folder).entryList({UpdateWindow::TempPrefix + u'*'}, QDir::Files);
}

// Counts the show events of a widget.
class ShowCounter : public QObject
{
public:
    ShowCounter(QWidget* widget, int& count)
        : QObject(widget)
        , m_count(count)
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++m_count;
        return false;
    }

private:
    int& m_count;
};

} // namespace

// The update window against a loopback update server.
class tst_UpdateWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationVersion(u"1.6.5"_qs); }
    void init();
    void cleanupTestCase() { ReleaseChannel::SetBasesForTesting({}, {}); }
    void silentWindowClosesUnseen_data();
    void silentWindowClosesUnseen();
    void userWindowShowsNoUpdate();
    void failedCheckShowsTheErrorAndRetries();
    void availableTexts();
    void notesLieOnTheirBox();
    void cancelReturnsToTheRelease();
    void digestFailureShowsTheReason();
    void progressTexts();
    void completionRestartsAfterAPause();
    void refusedReplacementKeepsTheProgramRunning();

private:
    std::unique_ptr<LoopbackHttpServer> m_server;
    QTemporaryDir m_scratch;
    QList<std::pair<int, std::function<void()>>> m_delays;
    int m_exits = 0;
    int m_prepared = 0;
    QStringList m_started;

    UpdateWindow::Environment Environment(const QString& executable = {})
    {
        UpdateWindow::Environment environment;
        environment.TempFolder = [this] { return m_scratch.path(); };
        environment.ExecutablePath = [executable] { return executable; };
        environment.Delay = [this](int ms, QObject*, std::function<void()> done) {
            m_delays.append({ms, std::move(done)});
        };
        environment.PrepareExit = [this] { ++m_prepared; };
        environment.Exit = [this] { ++m_exits; };
        environment.Start = [this](const QString& path) {
            m_started.append(path);
            return true;
        };
        return environment;
    }

    UpdateInfo Release(const QString& digest)
    {
        UpdateInfo info;
        info.Version = u"1.6.6"_qs;
        info.Build = 10606;
        info.DownloadUrl = m_server->Url(u"/Tamrix"_qs).toString();
        info.Sha256 = digest;
        return info;
    }
};

void tst_UpdateWindow::init()
{
    m_server = std::make_unique<LoopbackHttpServer>();
    ReleaseChannel::SetBasesForTesting(m_server->Url(u"/u/"_qs), {});
    m_delays.clear();
    m_exits = m_prepared = 0;
    m_started.clear();
}

void tst_UpdateWindow::silentWindowClosesUnseen_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("nothing newer") << 200;
    QTest::newRow("failed check") << 404;
}

void tst_UpdateWindow::silentWindowClosesUnseen()
{
    QFETCH(int, status);
    m_server->Enqueue(Reply::Body(status, Manifest(10605)));
    QPointer<UpdateWindow> window = new UpdateWindow(true, std::nullopt, Environment());
    QSignalSpy unseen(window.data(), &UpdateWindow::ClosedUnseen);
    int shows = 0;
    new ShowCounter(window, shows);
    window->Start();
    QVERIFY(unseen.wait(20000));
    QCOMPARE(shows, 0);
    QTRY_VERIFY(window.isNull());
}

void tst_UpdateWindow::userWindowShowsNoUpdate()
{
    m_server->Enqueue(Reply::Body(200, Manifest(10605)));
    auto* window = new UpdateWindow(false, std::nullopt, Environment());
    window->Start();
    QVERIFY(window->isVisible());
    QCOMPARE(window->CurrentState(), State::Checking);
    QVERIFY(window->PanelChecking->isVisible());
    QTRY_COMPARE(window->CurrentState(), State::NoUpdate);
    QCOMPARE(window->TxtNoUpdateHint->text(), u"当前 v1.6.5 已是官方最新版本"_qs);
    QCOMPARE(window->TxtCurrentVersion->text(), u"当前版本 v1.6.5"_qs);
    QVERIFY(window->BtnLater->isVisible());
    QCOMPARE(window->BtnLater->text(), u"关闭"_qs);
    QVERIFY(!window->BtnUpdate->isVisible());
    QPointer<UpdateWindow> guard(window);
    QTest::mouseClick(window->BtnLater, Qt::LeftButton);
    QTRY_VERIFY(guard.isNull());
}

void tst_UpdateWindow::failedCheckShowsTheErrorAndRetries()
{
    m_server->Enqueue(Reply::Body(503, "down", "text/plain"));
    m_server->Enqueue(Reply::Body(200, Manifest(10606, ",\"updated_at\":\"2026-12-01\"")));
    auto* window = new UpdateWindow(false, std::nullopt, Environment());
    window->Start();
    QTRY_COMPARE(window->CurrentState(), State::Error);
    QCOMPARE(window->TxtError->text(), u"无法连接更新服务器，请检查网络后重试。\n版本服务器返回 HTTP 503"_qs);
    QVERIFY(window->BtnRetry->isVisible() && window->BtnLater->isVisible() && !window->BtnUpdate->isVisible());
    QTest::mouseClick(window->BtnRetry, Qt::LeftButton);
    QTRY_COMPARE(window->CurrentState(), State::Available);
    QCOMPARE(window->TxtNewVersion->text(), u"v1.6.6"_qs);
    QCOMPARE(window->TxtUpdateDate->text(), u"2026-12-01 发布"_qs);
    QVERIFY(window->BtnUpdate->isVisible());
    window->close();
}

void tst_UpdateWindow::availableTexts()
{
    UpdateInfo info = Release({});
    info.Changelog = u"   \n  "_qs;
    auto* window = new UpdateWindow(true, info, Environment());
    window->Start();
    QVERIFY(window->isVisible());
    QCOMPARE(window->CurrentState(), State::Available);
    QCOMPARE(window->TxtChangelog->Markdown(), u"本次更新内容请见发布说明。"_qs);
    QCOMPARE(window->TxtUpdateDate->text(), QString());
    QCOMPARE(window->BtnLater->text(), u"稍后提醒"_qs);
    QVERIFY(m_server->Requests().isEmpty());
    window->close();
}

void tst_UpdateWindow::notesLieOnTheirBox()
{
    UpdateInfo info = Release({});
    info.Changelog = u"- 修复若干问题"_qs;
    auto* window = new UpdateWindow(false, info, Environment());
    window->Start();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QImage shot = window->grab().toImage();
    // Beside the one line, the notes show the box's fill, as its padding does.
    const QRect notes(window->TxtChangelog->mapTo(window, QPoint()), window->TxtChangelog->size());
    const QPoint inside(notes.right() - 4, notes.bottom() - 4);
    const QPoint padding(notes.left() - 5, inside.y());
    QCOMPARE(shot.pixelColor(inside * shot.devicePixelRatio()), shot.pixelColor(padding * shot.devicePixelRatio()));
    window->close();
}

void tst_UpdateWindow::cancelReturnsToTheRelease()
{
    const QByteArray body(300000, 'x');
    Reply reply;
    reply.ReplyHeaders = {{QByteArrayLiteral("Content-Length"), QByteArray::number(body.size() * 2)}};
    reply.Chunks = {{body, 0, false}, {body, 0, true}};
    m_server->Enqueue(reply);
    auto* window =
        new UpdateWindow(false, Release(Sha256Of(body + body)), Environment(m_scratch.filePath(u"Tamrix"_qs)));
    window->Start();
    QTest::mouseClick(window->BtnUpdate, Qt::LeftButton);
    QCOMPARE(window->CurrentState(), State::Downloading);
    // The first half has arrived; the second waits at the server.
    QTRY_COMPARE(TempFiles(m_scratch.path()).size(), 1);
    QTRY_VERIFY(QFileInfo(window->TempPath()).size() > 0);
    QVERIFY(window->BtnCancel->isVisible() && !window->BtnUpdate->isVisible());
    QTest::mouseClick(window->BtnCancel, Qt::LeftButton);
    QTRY_COMPARE(window->CurrentState(), State::Available);
    QCOMPARE(window->Info()->Version, u"1.6.6"_qs);
    QVERIFY(TempFiles(m_scratch.path()).isEmpty());
    QVERIFY(!QFile::exists(m_scratch.filePath(u"Tamrix.new"_qs)));
    m_server->OpenGate();
    window->close();
}

void tst_UpdateWindow::digestFailureShowsTheReason()
{
    const QByteArray body(1000, 'y');
    m_server->Enqueue(Reply::Body(200, body, "application/octet-stream"));
    auto* window = new UpdateWindow(false, Release(Sha256Of("other")), Environment(m_scratch.filePath(u"Tamrix"_qs)));
    window->Start();
    QTest::mouseClick(window->BtnUpdate, Qt::LeftButton);
    QTRY_COMPARE(window->CurrentState(), State::Error);
    QCOMPARE(window->TxtError->text(), u"下载更新失败：\n更新文件的 SHA-256 校验失败。"_qs);
    QVERIFY(TempFiles(m_scratch.path()).isEmpty());
    QVERIFY(!QFile::exists(m_scratch.filePath(u"Tamrix.new"_qs)));
    window->close();
}

void tst_UpdateWindow::progressTexts()
{
    UpdateWindow window(false, Release({}), Environment());
    window.ShowProgress(3 * 1048576, -1, 5000);
    QCOMPARE(window.PbDownload->value(), 0);
    QCOMPARE(window.TxtDownloadDetail->text(), u"3.0 MB 已下载"_qs);
    window.ShowProgress(1048576, 4 * 1048576, 300);
    QCOMPARE(window.PbDownload->value(), 25);
    QCOMPARE(window.TxtDownloadDetail->text(), u"1.0 / 4.0 MB（0.0 MB/s）"_qs);
    window.ShowProgress(2 * 1048576, 4 * 1048576, 1000);
    QCOMPARE(window.TxtDownloadDetail->text(), u"2.0 / 4.0 MB（2.0 MB/s）"_qs);
}

void tst_UpdateWindow::completionRestartsAfterAPause()
{
    QFile helper(QProcessEnvironment::systemEnvironment().value(u"UPDATE_RELAY_HELPER"_qs));
    QVERIFY(helper.open(QIODevice::ReadOnly));
    const QByteArray served = helper.readAll();
    const QString executable = m_scratch.filePath(u"Tamrix"_qs);
    QFile old(executable);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    m_server->Enqueue(Reply::Body(200, served, "application/octet-stream"));
    auto* window = new UpdateWindow(false, Release(Sha256Of(served)), Environment(executable));
    window->Start();
    QTest::mouseClick(window->BtnUpdate, Qt::LeftButton);
    QTRY_COMPARE(window->TxtDownloadStatus->text(), u"下载完成，正在重启软件…"_qs);
    QCOMPARE(window->PbDownload->value(), 100);
    QCOMPARE(window->TxtDownloadDetail->text(), u"即将自动启动新版本…"_qs);
    QVERIFY(!window->BtnCancel->isVisible());
    QVERIFY(TempFiles(m_scratch.path()).isEmpty());
    QCOMPARE(m_delays.size(), 1);
    QCOMPARE(m_delays.first().first, UpdateWindow::RestartDelayMs);
    QCOMPARE(m_exits, 0);
    m_delays.takeFirst().second();
    QCOMPARE(m_started, QStringList{executable});
    QCOMPARE(m_prepared, 1);
    QCOMPARE(m_exits, 1);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(Sha256Of(old.readAll()), Sha256Of(served));
    window->close();
}

void tst_UpdateWindow::refusedReplacementKeepsTheProgramRunning()
{
    const QByteArray served("#!/bin/sh\necho not for this machine\n");
    const QString executable = m_scratch.filePath(u"Tamrix"_qs);
    QFile old(executable);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    m_server->Enqueue(Reply::Body(200, served, "application/octet-stream"));
    auto* window = new UpdateWindow(false, Release(Sha256Of(served)), Environment(executable));
    window->Start();
    QTest::mouseClick(window->BtnUpdate, Qt::LeftButton);
    QTRY_COMPARE(m_delays.size(), 1);
    m_delays.takeFirst().second();
    QCOMPARE(window->CurrentState(), State::Error);
    QCOMPARE(window->TxtError->text(), u"下载更新失败：\n更新文件不是本机可执行程序。"_qs);
    QCOMPARE(m_exits, 0);
    QCOMPARE(m_prepared, 0);
    QVERIFY(m_started.isEmpty());
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    window->close();
}

QTEST_MAIN(tst_UpdateWindow)
#include "tst_UpdateWindow.moc"
