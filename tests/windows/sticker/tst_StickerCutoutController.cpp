#include "support/ComponentStaging.h"
#include "support/DepPackageFixtures.h"
#include "support/LoopbackHttpServer.h"
#include "support/MattingModels.h"
#include "support/TestSupport.h"

#include "controls/TextBlock.h"
#include "core/deps/DependencyGate.h"
#include "core/deps/DependencyManager.h"
#include "core/matting/MattingService.h"
#include "core/settings/AppSettings.h"
#include "core/update/ReleaseChannel.h"
#include "platform/clipboard/ClipboardService.h"
#include "windows/deps/DepProgressCards.h"
#include "windows/sticker/StickerCutoutController.h"
#include "windows/sticker/StickerRegistry.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"

#include <QAction>
#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Ostrane::Core::AppSettings;
using Ostrane::Core::MattingModelType;
using Ostrane::Core::MattingResultDestination;
using Ostrane::Core::MattingService;
using Ostrane::Windows::StickerToastWindow;
using Ostrane::Windows::StickerWindow;
using Tamrix::Test::LogWatch;

namespace {

// Matting runs real models: a loaded machine may take its time.
constexpr int WaitMs = 30000;

QString ComponentFolder()
{
    return Tamrix::Test::StagedPackageDir(u"matting"_qs);
}

// White on the left, black on the right: the stand-in models keep the left.
QImage Halves(QSize size = QSize(64, 48))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width() / 2, size.height(), Qt::white);
    return image;
}

bool ToastShown(const QString& text)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* toast = qobject_cast<StickerToastWindow*>(widget);
            toast && toast->isVisible() && toast->Text() == text)
            return true;
    }
    return false;
}

void SetDestination(const QString& destination)
{
    const std::shared_ptr<AppSettings> settings = AppSettings::Load();
    settings->MattingResultDestination = destination;
    QVERIFY(settings->Save());
}

QPointer<StickerWindow> Open(const QImage& image)
{
    auto* sticker = new StickerWindow(image);
    QSignalSpy opened(sticker, &StickerWindow::Opened);
    sticker->SetStickerScreenPosition(QPoint(80, 80));
    sticker->show();
    if (!opened.wait(WaitMs))
        return nullptr;
    return sticker;
}

} // namespace

class tst_StickerCutoutController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cutOutTwiceThenRestore();
    void clipboardOnlyKeepsThePicture();
    void secondRequestWhileRunning();
    void closedWhileRunningAppliesNothing();
    void missingComponent_data();
    void missingComponent();
    void brokenModelLeavesThePicture();

private:
    void Install(const QString& generated, const QString& name);
    void ServeManifestListing(const QString& componentId);
    QTemporaryDir m_models;
    // The component server: it lists "matting" but has no package for it.
    Tamrix::Test::LoopbackHttpServer m_server;
};

void tst_StickerCutoutController::initTestCase()
{
    QVERIFY(Tamrix::Test::MakeMattingModels(m_models.path()));
    ServeManifestListing(u"matting"_qs);
    Ostrane::Core::ReleaseChannel::SetBasesForTesting(m_server.Url(u"/update/"_qs), m_server.Url(u"/deps/"_qs));
}

// The component server lists one component and has no package for it.
void tst_StickerCutoutController::ServeManifestListing(const QString& componentId)
{
    const QByteArray manifest = Tamrix::Test::DepManifestJson(
        {Tamrix::Test::MakeDepPackage(componentId, u"9"_qs, {{u"modnet.onnx"_qs, "model"}}).Json()});
    m_server.SetResponder([manifest](const Tamrix::Test::LoopbackHttpServer::Request& request) {
        if (request.Path == "/deps/deps.json")
            return Tamrix::Test::LoopbackHttpServer::Reply::Body(200, manifest);
        return Tamrix::Test::LoopbackHttpServer::Reply::Body(404, "no such file", "text/plain");
    });
}

void tst_StickerCutoutController::Install(const QString& generated, const QString& name)
{
    QVERIFY(Tamrix::Test::StageComponentFile(u"matting"_qs, name, m_models.filePath(generated)));
}

void tst_StickerCutoutController::init()
{
    MattingService::Instance().UnloadModels();
    QDir(ComponentFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(ComponentFolder()));
    Install(u"modnet.onnx"_qs, u"modnet.onnx"_qs);
    Install(u"u2netp.onnx"_qs, u"u2netp.onnx"_qs);
    SetDestination(u"ClipboardAndSticker"_qs);
}

void tst_StickerCutoutController::cleanup()
{
    Ostrane::Core::DependencyGate::SetCardPresenter({});
    for (StickerWindow* sticker : Ostrane::Windows::StickerRegistry::All())
        delete sticker;
}

void tst_StickerCutoutController::cutOutTwiceThenRestore()
{
    const QImage original = Halves();
    const QPointer<StickerWindow> sticker = Open(original);
    QVERIFY(sticker);
    sticker->ApplyBakedCaptureEffects({6.0f, 2.0f}, true, 20);
    auto& cutout = sticker->Cutout();

    cutout.ExecuteMatting(MattingModelType::General, std::nullopt, false);
    QCOMPARE(cutout.MattingBusy(), 1);
    QVERIFY(sticker->IsTranslatingOverlayVisible());
    QCOMPARE(sticker->TranslatingOverlayText(), u"通用抠图中…"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(cutout.MattingBusy(), 0, WaitMs);
    QVERIFY(!sticker->IsTranslatingOverlayVisible());
    QVERIFY(sticker->IsTransparentImage());
    QVERIFY(!sticker->HasBakedCaptureEffects());
    QCOMPARE(sticker->Image().pixel(4, 10), qRgba(255, 255, 255, 255));
    QCOMPARE(qAlpha(sticker->Image().pixel(59, 10)), 0);
    QVERIFY(ToastShown(u"通用抠图完成，已复制到剪贴板"_qs));
    // The clipboard holds its own copy of the cut-out.
    const QImage copied = Ostrane::Core::ClipboardService::TryGetImage();
    QCOMPARE(copied.size(), original.size());
    QCOMPARE(qAlpha(copied.pixel(59, 10)), 0);
    sticker->UpdateContextMenuState();
    QVERIFY(sticker->MenuItem(u"MenuRestoreOriginalImage"_qs)->isVisible());
    QVERIFY(sticker->MenuItem(u"MenuRestoreOriginalImage"_qs)->isEnabled());

    // A second cut-out keeps the first backup.
    cutout.ExecuteMatting(MattingModelType::Portrait, std::nullopt, false);
    QTRY_COMPARE_WITH_TIMEOUT(cutout.MattingBusy(), 0, WaitMs);
    QCOMPARE(cutout.PreCutoutImage().convertToFormat(QImage::Format_ARGB32), original);

    cutout.OnRestoreOriginalImageClick();
    QCOMPARE(sticker->Image().convertToFormat(QImage::Format_ARGB32), original);
    QVERIFY(!sticker->IsTransparentImage());
    QCOMPARE(sticker->BakedCard().RadiusPx, 6.0f);
    QCOMPARE(sticker->BakedCard().StrokePx, 2.0f);
    QVERIFY(sticker->HasBakedShadowBand());
    QCOMPARE(sticker->BakedBandWidth(), 20);
    QVERIFY(ToastShown(u"已恢复原图"_qs));
    sticker->UpdateContextMenuState();
    QVERIFY(!sticker->MenuItem(u"MenuRestoreOriginalImage"_qs)->isVisible());
    cutout.OnRestoreOriginalImageClick();
    QVERIFY(ToastShown(u"未找到可恢复的原图"_qs));
}

void tst_StickerCutoutController::clipboardOnlyKeepsThePicture()
{
    SetDestination(u"Clipboard"_qs);
    const QImage original = Halves();
    const QPointer<StickerWindow> sticker = Open(original);
    QVERIFY(sticker);
    sticker->Cutout().OnPortraitMattingClick();
    QTRY_COMPARE_WITH_TIMEOUT(sticker->Cutout().MattingBusy(), 0, WaitMs);
    QVERIFY(ToastShown(u"人像抠图完成，已复制到剪贴板"_qs));
    QCOMPARE(sticker->Image().convertToFormat(QImage::Format_ARGB32), original);
    QVERIFY(!sticker->Cutout().HasPreCutoutImage());
    QCOMPARE(qAlpha(Ostrane::Core::ClipboardService::TryGetImage().pixel(59, 10)), 0);
}

void tst_StickerCutoutController::secondRequestWhileRunning()
{
    const QPointer<StickerWindow> sticker = Open(Halves());
    QVERIFY(sticker);
    sticker->Cutout().ExecuteMatting(MattingModelType::General, MattingResultDestination::Sticker, false);
    sticker->Cutout().ExecuteMatting(MattingModelType::General, MattingResultDestination::Sticker, false);
    QVERIFY(ToastShown(u"正在抠图中，请稍候…"_qs));
    QTRY_COMPARE_WITH_TIMEOUT(sticker->Cutout().MattingBusy(), 0, WaitMs);
    QVERIFY(sticker->IsTransparentImage());
    QVERIFY(ToastShown(u"通用抠图完成"_qs));
}

void tst_StickerCutoutController::closedWhileRunningAppliesNothing()
{
    QPointer<StickerWindow> sticker = Open(Halves());
    QVERIFY(sticker);
    const LogWatch log;
    sticker->Cutout().ExecuteMatting(MattingModelType::General, std::nullopt, false);
    QCOMPARE(sticker->Cutout().MattingBusy(), 1);
    sticker->close();
    QTRY_VERIFY2_WITH_TIMEOUT(log.Contains(u"INFO"_qs, u"StickerWindow: 抠图完成时贴图已关闭，结果已丢弃"_qs),
                              qPrintable(log.Lines().join(u'\n')), WaitMs);
    if (sticker)
        QCOMPARE(sticker->Cutout().MattingBusy(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!sticker, WaitMs);
}

void tst_StickerCutoutController::missingComponent_data()
{
    QTest::addColumn<bool>("closeIfNotKept");
    QTest::addColumn<bool>("listed");
    QTest::newRow("carrier sticker closes") << true << true;
    QTest::newRow("menu sticker stays") << false << true;
    // The manifest does not know the component: the wait fails at once.
    QTest::newRow("unknown component, carrier closes") << true << false;
}

void tst_StickerCutoutController::missingComponent()
{
    QFETCH(bool, closeIfNotKept);
    QFETCH(bool, listed);
    if (!listed) {
        ServeManifestListing(u"ocr"_qs);
        Ostrane::Core::DependencyManager::ResetForTesting();
        QVERIFY(QCoro::waitFor(Ostrane::Core::DependencyManager::RefreshManifestAsync(true)));
    }
    QVERIFY(QDir(ComponentFolder()).removeRecursively());
    QVERIFY(QDir().mkpath(ComponentFolder()));
    QVERIFY(Tamrix::Test::StageComponent(u"matting"_qs));
    auto cards = std::make_shared<Ostrane::Windows::DepProgressCards>([] {});
    Ostrane::Core::DependencyGate::SetCardPresenter(cards);
    QPointer<StickerWindow> sticker = Open(Halves());
    QVERIFY(sticker);
    sticker->Cutout().ExecuteMatting(MattingModelType::Portrait, std::nullopt, closeIfNotKept);
    // The card follows the download, which fails: the server has no package.
    QTRY_VERIFY_WITH_TIMEOUT(cards->Find(u"matting"_qs), WaitMs);
    QPointer<Ostrane::Windows::DepProgressWindow> card = cards->Find(u"matting"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(!card->PanelFailed->isHidden(), 20000);
    if (listed)
        QVERIFY(card->TxtFailTitle->text().startsWith(u"下载失败 · "_qs));
    QTRY_COMPARE_WITH_TIMEOUT(sticker.isNull() || sticker->IsClosed(), closeIfNotKept, WaitMs);
    if (sticker)
        QCOMPARE(sticker->IsClosed(), closeIfNotKept);
    card->close();
    if (!closeIfNotKept)
        QCOMPARE(sticker->Cutout().MattingBusy(), 0);
    if (!listed) {
        ServeManifestListing(u"matting"_qs);
        Ostrane::Core::DependencyManager::ResetForTesting();
    }
}

void tst_StickerCutoutController::brokenModelLeavesThePicture()
{
    Install(u"corrupt.onnx"_qs, u"u2netp.onnx"_qs);
    const QImage original = Halves();
    const QPointer<StickerWindow> sticker = Open(original);
    QVERIFY(sticker);
    const LogWatch log;
    // A carrier sticker stays open when the service fails.
    sticker->Cutout().ExecuteMatting(MattingModelType::General, std::nullopt, true);
    QTRY_COMPARE_WITH_TIMEOUT(sticker->Cutout().MattingBusy(), 0, WaitMs);
    QVERIFY(log.Contains(u"ERROR"_qs, u"智能抠图执行异常 [General]"_qs));
    QVERIFY(!sticker->IsClosed());
    QVERIFY(!sticker->IsTranslatingOverlayVisible());
    QCOMPARE(sticker->Image().convertToFormat(QImage::Format_ARGB32), original);
}

QTEST_MAIN(tst_StickerCutoutController)
#include "tst_StickerCutoutController.moc"
