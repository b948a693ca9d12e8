#include "SettingsWindowFixture.h"
#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "core/deps/DependencyCatalog.h"
#include "core/deps/DependencyManager.h"
#include "core/update/ReleaseChannel.h"
#include "support/DepPackageFixtures.h"
#include "support/LoopbackHttpServer.h"
#include "windows/settings/SettingsDepsPage.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace SettingsWindowFixture;
using Ostrane::Controls::StyleClasses;
using Ostrane::Core::DependencyCatalog;
using Ostrane::Core::DependencyManager;
using Ostrane::Core::DepSnapshot;
using Ostrane::Core::DepState;
using Ostrane::Windows::SettingsDepsPage;
using Ostrane::Windows::SettingsPage;
using Ostrane::Windows::SettingsWindow;
using Tamrix::Test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;

namespace {

SettingsWindow::Environment Quiet()
{
    SettingsWindow::Environment environment;
    environment.SystemMotionEnabled = [] { return false; };
    environment.ApplyThemeVariant = [] {};
    return environment;
}

DepSnapshot Snapshot(DepState state, qint64 done = 0, qint64 total = 0, double speed = 0, QString error = {})
{
    DepSnapshot snapshot;
    snapshot.Id = u"matting"_qs;
    snapshot.State = state;
    snapshot.DoneBytes = done;
    snapshot.TotalBytes = total;
    snapshot.BytesPerSecond = speed;
    snapshot.Error = std::move(error);
    snapshot.InstalledBytes = 3 * 1048576;
    return snapshot;
}

QString Text(const SettingsWindow& window, const QString& name)
{
    const auto* label = window.Control<QLabel>(name);
    return label ? label->text() : u"<missing>"_qs;
}

} // namespace

Q_DECLARE_METATYPE(DepSnapshot)

// The components page: its words and rows as tables, and one download and
// uninstall with the real component manager against a loopback server.
class tst_SettingsDepsPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void etaWords_data();
    void etaWords();
    void failPillWords_data();
    void failPillWords();
    void rows_data();
    void rows();
    void fillKeepsItsProportion();
    void stateChangeStopsTheUninstall();
    void downloadThenUninstall();
    void navigationFlashesTheCard();
    void importOfAForeignZipShowsTheManagersError();

private:
    LoopbackHttpServer m_server;
    Tamrix::Test::DepTestPackage m_matting;
    QByteArray m_manifest;
};

void tst_SettingsDepsPage::initTestCase()
{
    QByteArray model(400000, '\0');
    for (qsizetype i = 0; i < model.size(); ++i)
        model[i] = char(i * 7 % 253);
    m_matting = Tamrix::Test::MakeDepPackage(u"matting"_qs, u"2"_qs, {{u"modnet.onnx"_qs, model}});
    m_manifest = Tamrix::Test::DepManifestJson({m_matting.Json()});
    m_server.SetResponder([this](const LoopbackHttpServer::Request& request) {
        if (request.Path == "/deps/deps.json")
            return Reply::Body(200, m_manifest);
        if (request.Path == "/deps/" + QUrl::toPercentEncoding(m_matting.File())) {
            // Slow enough for the progress row to show.
            Reply reply = Tamrix::Test::ServeWithRanges(m_matting.Zip, request);
            const QByteArray body = reply.Chunks.isEmpty() ? QByteArray() : reply.Chunks.first().Data;
            reply.Chunks.clear();
            const qsizetype step = std::max<qsizetype>(1, body.size() / 8);
            for (qsizetype at = 0; at < body.size(); at += step)
                reply.Chunks.append({body.mid(at, step), 120});
            return reply;
        }
        return Reply::Body(404, "no such file", "text/plain");
    });
    Ostrane::Core::ReleaseChannel::SetBasesForTesting(m_server.Url(u"/update/"_qs), m_server.Url(u"/deps/"_qs));
}

void tst_SettingsDepsPage::init()
{
    SeedSettings([](AppSettings& settings) { settings.CheckUpdateOnStartup = false; });
    QDir(DependencyCatalog::ComponentsRoot()).removeRecursively();
    DependencyManager::ResetForTesting();
}

void tst_SettingsDepsPage::etaWords_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("words");
    QTest::newRow("59") << qint64(59) << u"59 秒"_qs;
    QTest::newRow("60") << qint64(60) << u"1 分"_qs;
    QTest::newRow("61") << qint64(61) << u"2 分"_qs;
    QTest::newRow("125") << qint64(125) << u"3 分"_qs;
}

void tst_SettingsDepsPage::etaWords()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, words);
    QCOMPARE(SettingsDepsPage::EtaWords(seconds), words);
}

void tst_SettingsDepsPage::failPillWords_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("words");
    QTest::newRow("space before network") << u"网络中断后磁盘空间不足"_qs << u"空间不足"_qs;
    QTest::newRow("digest") << u"校验失败"_qs << u"校验不通过"_qs;
    QTest::newRow("network") << u"网络不可达"_qs << u"网络异常"_qs;
    QTest::newRow("connection") << u"连接被重置"_qs << u"网络异常"_qs;
    QTest::newRow("HTTP") << u"HTTP 503"_qs << u"网络异常"_qs;
    QTest::newRow("cut") << u"下载中断"_qs << u"网络异常"_qs;
    QTest::newRow("other") << u"解压失败"_qs << u"下载失败"_qs;
    QTest::newRow("empty") << QString() << u"下载失败"_qs;
}

void tst_SettingsDepsPage::failPillWords()
{
    QFETCH(QString, error);
    QFETCH(QString, words);
    QCOMPARE(SettingsDepsPage::FailPillWords(error), words);
}

void tst_SettingsDepsPage::rows_data()
{
    QTest::addColumn<DepSnapshot>("snapshot");
    QTest::addColumn<qint64>("package");
    QTest::addColumn<QString>("pill");
    QTest::addColumn<QString>("pillClass");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("primary");
    QTest::addColumn<bool>("uninstall");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("error");
    QTest::addColumn<double>("fraction");
    QTest::newRow("downloading") << Snapshot(DepState::Downloading, 1048576, 10485760, 524288) << qint64(0)
                                 << u"下载中 10%"_qs << u"busy"_qs << u"取消"_qs << false << false
                                 << u"1.0 MB / 10.0 MB · 0.5 MB/s · 剩 18 秒"_qs << QString() << 0.1;
    QTest::newRow("no total") << Snapshot(DepState::Downloading, 1048576, 0) << qint64(0) << u"下载中"_qs << u"busy"_qs
                              << u"取消"_qs << false << false << u"1.0 MB / 未知"_qs << QString() << 1.0;
    QTest::newRow("one second left") << Snapshot(DepState::Downloading, 10485760 - 524288, 10485760, 524288)
                                     << qint64(0) << u"下载中 95%"_qs << u"busy"_qs << u"取消"_qs << false << false
                                     << u"9.5 MB / 10.0 MB · 0.5 MB/s"_qs << QString() << 0.95;
    QTest::newRow("queued") << Snapshot(DepState::Queued) << qint64(0) << u"排队中"_qs << u"busy"_qs << u"取消"_qs
                            << false << false << u"排在其他组件之后"_qs << QString() << 0.0;
    QTest::newRow("verifying") << Snapshot(DepState::Verifying) << qint64(0) << u"校验中"_qs << u"busy"_qs << u"取消"_qs
                               << false << false << u"逐文件校验 SHA-256 并落位"_qs << QString() << 1.0;
    QTest::newRow("ready") << Snapshot(DepState::Ready) << qint64(0) << u"已就绪 3.0 MB"_qs << u"ok"_qs
                           << u"重新下载"_qs << false << true << QString() << QString() << -1.0;
    QTest::newRow("absent with size") << Snapshot(DepState::Absent) << qint64(5 * 1048576) << u"未下载 5.0 MB"_qs
                                      << QString() << u"下载"_qs << true << false << QString() << QString() << -1.0;
    QTest::newRow("absent") << Snapshot(DepState::Absent) << qint64(0) << u"未下载"_qs << QString() << u"下载"_qs
                            << true << false << QString() << QString() << -1.0;
    QTest::newRow("failed") << Snapshot(DepState::Failed, 0, 0, 0, u"HTTP 500"_qs) << qint64(0) << u"网络异常"_qs
                            << u"bad"_qs << u"重试"_qs << false << false << QString() << u"HTTP 500"_qs << -1.0;
    QTest::newRow("failed silently") << Snapshot(DepState::Failed) << qint64(0) << u"下载失败"_qs << u"bad"_qs
                                     << u"重试"_qs << false << false << QString() << u"上一次下载没有完成。"_qs << -1.0;
}

void tst_SettingsDepsPage::rows()
{
    QFETCH(DepSnapshot, snapshot);
    QFETCH(qint64, package);
    QFETCH(QString, pill);
    QFETCH(QString, pillClass);
    QFETCH(QString, action);
    QFETCH(bool, primary);
    QFETCH(bool, uninstall);
    QFETCH(QString, detail);
    QFETCH(QString, error);
    QFETCH(double, fraction);
    QLocale::setDefault(QLocale::c());
    SettingsWindow window(false, SettingsPage::Deps, true, Quiet());
    SettingsDepsPage& page = window.DepsPage();
    page.PaintDepRow(u"matting"_qs, snapshot, package);
    const SettingsDepsPage::Controls row = page.DepControls(u"matting"_qs);
    QVERIFY(row.Complete());
    QCOMPARE(row.PillText->text(), pill);
    for (const QString& name : {u"ok"_qs, u"bad"_qs, u"busy"_qs})
        QCOMPARE(StyleClasses::Has(row.Pill, name), name == pillClass);
    QCOMPARE(row.Action->text(), action);
    QCOMPARE(StyleClasses::Has(row.Action, u"primary"_qs), primary);
    QCOMPARE(StyleClasses::Has(row.Action, u"secondary"_qs), !primary);
    QCOMPARE(!row.Uninstall->isHidden(), uninstall);
    QCOMPARE(!row.DownloadPanel->isHidden(), fraction >= 0);
    if (fraction >= 0) {
        QCOMPARE(row.Detail->text(), detail);
        QCOMPARE(page.FillFraction(u"matting"_qs), fraction);
    }
    QCOMPARE(!row.Error->isHidden(), !error.isEmpty());
    if (!error.isEmpty())
        QCOMPARE(row.Error->text(), error);
}

void tst_SettingsDepsPage::fillKeepsItsProportion()
{
    SettingsWindow window(false, SettingsPage::Deps, true, Quiet());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(window.DepsLoaded());
    SettingsDepsPage& page = window.DepsPage();
    page.PaintDepRow(u"matting"_qs, Snapshot(DepState::Downloading, 1048576, 10485760, 524288), 0);
    const SettingsDepsPage::Controls row = page.DepControls(u"matting"_qs);
    QTRY_VERIFY(row.Track->width() > 100);
    QTRY_COMPARE(row.Fill->maximumWidth(), qRound(row.Track->width() * 0.1));
    window.resize(window.width() + 200, window.height());
    QTRY_COMPARE(row.Fill->maximumWidth(), qRound(row.Track->width() * 0.1));
    // Without a total the fill covers the track.
    page.PaintDepRow(u"matting"_qs, Snapshot(DepState::Downloading, 1048576, 0), 0);
    QTRY_COMPARE(row.Fill->maximumWidth(), row.Track->width());
}

void tst_SettingsDepsPage::stateChangeStopsTheUninstall()
{
    SettingsWindow window(false, SettingsPage::Deps, true, Quiet());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The row was ready when its button was pressed; the component is gone by the confirmation.
    window.DepsPage().OnDepUninstallClick(window.Control(u"BtnDepUninstallMatting"_qs));
    QVERIFY(window.ConfirmationShown());
    QCOMPARE(window.Ui().TxtConfirmTitle->text(), u"卸载 抠图模型？"_qs);
    QVERIFY(window.Ui().TxtConfirmBody->text().startsWith(u"将删掉本机这一项的全部文件（约 "_qs));
    QCOMPARE(window.Ui().BtnConfirmOk->text(), u"卸载"_qs);
    QTest::mouseClick(window.Ui().BtnConfirmOk, Qt::LeftButton);
    QTRY_COMPARE(window.Ui().TxtStatusBar->text(), u"这一项的状态已经变了，卸载没有执行。"_qs);
}

void tst_SettingsDepsPage::downloadThenUninstall()
{
    SettingsWindow window(false, SettingsPage::Deps, true, Quiet());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(window.DepsLoaded());
    QTRY_VERIFY(DependencyManager::CurrentManifest());
    const QString pill = u"TxtDepMattingPill"_qs;
    QTRY_VERIFY(Text(window, pill).startsWith(u"未下载 "_qs));
    auto* action = window.Control<QAbstractButton>(u"BtnDepMatting"_qs);
    QCOMPARE(action->text(), u"下载"_qs);
    QTest::mouseClick(action, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Text(window, pill).startsWith(u"下载中"_qs), 20000);
    QVERIFY(window.Control(u"PnlDepMattingDl"_qs)->isVisible());
    QCOMPARE(action->text(), u"取消"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(Text(window, pill).startsWith(u"已就绪 "_qs), 30000);
    QCOMPARE(action->text(), u"重新下载"_qs);
    auto* uninstall = window.Control<QAbstractButton>(u"BtnDepUninstallMatting"_qs);
    QTRY_VERIFY(uninstall->isVisible());
    QVERIFY(Text(window, u"TxtDepsStore"_qs).contains(u" · 已占用 "_qs));
    QVERIFY(!Text(window, u"TxtDepsStore"_qs).contains(u"_download"_qs));

    QTest::mouseClick(uninstall, Qt::LeftButton);
    QVERIFY(window.ConfirmationShown());
    QTest::mouseClick(window.Ui().BtnConfirmOk, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window.Ui().TxtStatusBar->text().startsWith(u"已卸载 抠图模型，释放 "_qs), 20000);
    QTRY_VERIFY(Text(window, pill).startsWith(u"未下载 "_qs));
    QVERIFY(StyleClasses::Has(action, u"primary"_qs));
    QVERIFY(!uninstall->isVisible());
}

void tst_SettingsDepsPage::navigationFlashesTheCard()
{
    SettingsWindow window(false, std::nullopt, true, Quiet());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.NavigateToDeps();
    QTRY_COMPARE(window.CurrentPage(), SettingsPage::Deps);
    QTRY_COMPARE(window.FlashCarrier(), window.Control(u"CardDeps"_qs));
}

void tst_SettingsDepsPage::importOfAForeignZipShowsTheManagersError()
{
    SettingsWindow window(false, SettingsPage::Deps, true, Quiet());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(DependencyManager::CurrentManifest());
    const Tamrix::Test::DepTestPackage foreign =
        Tamrix::Test::MakeDepPackage(u"matting"_qs, u"9"_qs, {{u"other.onnx"_qs, "not ours"}});
    QTemporaryDir scratch;
    const QString zip = scratch.filePath(u"foreign.zip"_qs);
    {
        QFile file(zip);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(foreign.Zip);
    }
    // The row has taken the manifest's size.
    QTRY_VERIFY(Text(window, u"TxtDepMattingPill"_qs).startsWith(u"未下载 "_qs));
    const QString before = Text(window, u"TxtDepMattingPill"_qs);
    QAbstractButton* import = nullptr;
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (button->text() == u"选择压缩包…"_qs)
            import = button;
    QVERIFY(import);
    QTest::mouseClick(import, Qt::LeftButton);
    QFileDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = window.findChild<QFileDialog*>(u"DepPackageFileDialog"_qs)));
    QCOMPARE(dialog->windowTitle(), u"选择依赖包压缩包"_qs);
    QCOMPARE(dialog->nameFilters(), QStringList{u"压缩包 (*.zip)"_qs});
    dialog->selectFile(zip);
    QMetaObject::invokeMethod(dialog, "accept");
    QTRY_VERIFY_WITH_TIMEOUT(StyleClasses::Has(window.Ui().PnlStatusBar, u"error"_qs), 20000);
    QVERIFY(!window.Ui().TxtStatusBar->text().isEmpty());
    QVERIFY(window.Ui().TxtStatusBar->text() != u"导入完成。"_qs);
    QCOMPARE(Text(window, u"TxtDepMattingPill"_qs), before);
}

QTEST_MAIN(tst_SettingsDepsPage)
#include "tst_SettingsDepsPage.moc"
