#include "TwoTextLines.h"
#include "support/ComponentStaging.h"
#include "support/FreeServiceAnswer.h"
#include "support/LoopbackHttpServer.h"
#include "support/OcrModels.h"
#include "support/TestSupport.h"

#include "controls/TextBlock.h"
#include "core/net/HttpClient.h"
#include "core/settings/AppSettings.h"
#include "core/translation/TranslationService.h"
#include "core/translation/providers/BilibiliIndexTranslationProvider.h"
#include "services/capture/CaptureSession.h"
#include "services/translation/TranslationFlow.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerTranslateController.h"
#include "windows/sticker/StickerWindow.h"
#include "windows/translation/TranslateMiniWindow.h"
#include "windows/translation/TranslationFlowWindows.h"
#include "windows/translation/TranslationResultWindow.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent>

#include <atomic>

using Ostrane::Core::AppSettings;
using Ostrane::Core::ImageTranslationResult;
using Ostrane::Core::ITranslationProvider;
using Ostrane::Core::TextTranslationResult;
using Ostrane::Core::TranslationConfig;
using Ostrane::Core::TranslationService;
using Ostrane::Services::CaptureSession;
using Ostrane::Windows::StickerToastWindow;
using Ostrane::Windows::StickerWindow;
using Ostrane::Windows::TranslateMiniWindow;
using Tamrix::Test::LogWatch;

namespace {

const QRgb Stroke = qRgb(90, 90, 90);
const QRgb Content = qRgb(20, 60, 200);
const QRgb Translated = qRgb(230, 20, 20);

// Answers with a red picture of the size it was sent, once released.
class PictureProvider final : public ITranslationProvider
{
public:
    QSemaphore Gate;
    std::atomic<int> Requests{0};
    QSize Received;
    bool Fail = false;

    // Texts come back in upper case.
    QFuture<TextTranslationResult> TranslateTextAsync(const QString& text, const QString&, const QString&,
                                                      std::stop_token) override
    {
        return QtFuture::makeReadyFuture(TextTranslationResult::Ok(text.toUpper()));
    }
    Ostrane::Core::TranslationProvider Kind() const override { return Ostrane::Core::TranslationProvider::Baidu; }
    QFuture<std::pair<bool, QString>> ValidateAsync(std::stop_token) override
    {
        return QtFuture::makeReadyFuture(std::pair<bool, QString>(true, QString()));
    }
    QFuture<ImageTranslationResult> TranslateImageAsync(const QByteArray& png, const QString&, const QString&,
                                                        std::stop_token) override
    {
        ++Requests;
        // Held requests wait on threads of their own: on a two-core machine
        // the shared pool has two threads, which the program needs meanwhile.
        return QtConcurrent::run(&m_pool, [this, png] {
            Gate.acquire();
            const QImage sent = QImage::fromData(png);
            Received = sent.size();
            if (Fail)
                return ImageTranslationResult::Fail(Ostrane::Core::ImageTranslationFailure::Quota, u"服务拒绝"_qs);
            QImage answer(sent.size(), QImage::Format_ARGB32);
            answer.fill(Translated);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            answer.save(&buffer, "PNG");
            return ImageTranslationResult::Ok(bytes);
        });
    }

private:
    QThreadPool m_pool;
};

// A 100 x 80 capture with a 4 px baked stroke around blue content.
QImage Capture()
{
    QImage image(100, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Stroke);
    QPainter(&image).fillRect(QRect(4, 4, 92, 72), QColor(Content));
    return image;
}

bool ToastShown(const QString& text)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* toast = qobject_cast<StickerToastWindow*>(widget); toast && toast->Text() == text)
            return true;
    }
    return false;
}

QPointer<StickerWindow> Open(const QImage& image)
{
    auto* sticker = new StickerWindow(image);
    QSignalSpy opened(sticker, &StickerWindow::Opened);
    sticker->SetStickerScreenPosition(QPoint(60, 60));
    sticker->show();
    if (!opened.wait(5000))
        return nullptr;
    return sticker;
}

class TwoLineRecognizer final : public Ostrane::Core::Capture::OcrLineRecognizer
{
public:
    QFuture<QList<Ostrane::Core::Capture::OcrLineRegion>> ExtractLinesWithBoxesAsync(const QImage&) override
    {
        return QtFuture::makeReadyFuture(TwoTextLines());
    }
};

} // namespace

class tst_StickerTranslateController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const std::shared_ptr<AppSettings> settings = AppSettings::Load();
        settings->TranslateMode = u"ImageToImage"_qs;
        // A keyed service returns pictures itself; the free one would
        // recognise and typeset them here.
        settings->TranslateProvider = u"Baidu"_qs;
        settings->BaiduAppId = u"A"_qs;
        settings->BaiduSecretKey = u"K"_qs;
        QVERIFY(settings->Save());
        TranslationService::SetProviderFactory(
            [this](const TranslationConfig& config) -> std::shared_ptr<ITranslationProvider> {
                if (config.Provider == Ostrane::Core::TranslationProvider::BilibiliIndex)
                    return std::make_shared<Ostrane::Core::BilibiliIndexTranslationProvider>(&m_client, 20000,
                                                                                             m_server.Url());
                return m_provider;
            });
        Ostrane::Services::TranslationFlow::SetWindows(std::make_shared<Ostrane::Windows::TranslationFlowWindows>());
    }

    void init() { m_provider = std::make_shared<PictureProvider>(); }

    void cleanup()
    {
        m_provider->Gate.release(10);
        for (QWidget* widget : QApplication::topLevelWidgets())
            widget->close();
        QTest::qWait(0);
    }

    void picturePutsTheTranslationBackIntoItsShellAndToggles()
    {
        const QPointer<StickerWindow> sticker = Open(Capture());
        QVERIFY(sticker);
        sticker->ApplyBakedCaptureEffects({0.0f, 4.0f}, false);
        sticker->OnTranslateClick();
        QCOMPARE(sticker->TranslateBusy().load(), 1);
        QVERIFY(sticker->IsTranslatingOverlayVisible());

        // A second request waits for the first, without a second pipeline.
        const LogWatch log;
        sticker->OnTranslateClick();
        QVERIFY(ToastShown(u"正在翻译中，请稍候…"_qs));
        QVERIFY(log.Contains(u"INFO"_qs, u"[翻译] 贴图入口拒绝重入"_qs));

        m_provider->Gate.release();
        QTRY_COMPARE(sticker->TranslateBusy().load(), 0);
        QCOMPARE(m_provider->Requests.load(), 1);
        // Only the content inside the stroke (plus a pixel) was sent.
        QCOMPARE(m_provider->Received, QSize(90, 70));
        const QImage shown = sticker->Image();
        QCOMPARE(shown.size(), QSize(100, 80));
        QCOMPARE(shown.pixel(50, 40), Translated);
        QCOMPARE(shown.pixel(1, 1), Stroke);
        QVERIFY(!sticker->IsTranslatingOverlayVisible());
        QVERIFY(ToastShown(u"翻译完成（再次点击可切换原文/译文）"_qs));
        QVERIFY(sticker->Translation().IsShowingTranslation());

        sticker->OnTranslateClick();
        QCOMPARE(sticker->Image().pixel(50, 40), Content);
        QVERIFY(ToastShown(u"已恢复原图"_qs));
        sticker->OnTranslateClick();
        QCOMPARE(sticker->Image().pixel(50, 40), Translated);
        QVERIFY(ToastShown(u"已显示译文"_qs));
        QCOMPARE(m_provider->Requests.load(), 1);
    }

    void plainPictureIsSentWhole()
    {
        QImage plain(60, 40, QImage::Format_ARGB32_Premultiplied);
        plain.fill(Content);
        const QPointer<StickerWindow> sticker = Open(plain);
        QVERIFY(sticker);
        const LogWatch log;
        m_provider->Gate.release();
        sticker->OnTranslateClick();
        QTRY_COMPARE(sticker->TranslateBusy().load(), 0);
        QCOMPARE(m_provider->Received, QSize(60, 40));
        QVERIFY(log.Contains(u"INFO"_qs, u"StickerWindow: 译文套壳 跳过（该图无外壳）"_qs));
        QCOMPARE(sticker->Image().pixel(30, 20), Translated);
    }

    void failureLeavesThePictureAndKeepsTheOriginal()
    {
        const QPointer<StickerWindow> sticker = Open(Capture());
        QVERIFY(sticker);
        m_provider->Fail = true;
        m_provider->Gate.release();
        sticker->OnTranslateClick();
        QTRY_COMPARE(sticker->TranslateBusy().load(), 0);
        QVERIFY(ToastShown(u"翻译账户余额不足"_qs));
        QVERIFY(!sticker->IsTranslatingOverlayVisible());
        QCOMPARE(sticker->Image().pixel(50, 40), Content);
        QVERIFY(!sticker->Translation().TranslationOriginalImage().isNull());
        QVERIFY(sticker->Translation().TranslationImage().isNull());
    }

    void missingProviderFailsWithAMessage()
    {
        // The free service always has a provider: this one makes none.
        TranslationService::SetProviderFactory(
            [](const TranslationConfig&) -> std::shared_ptr<Ostrane::Core::ITranslationProvider> { return nullptr; });
        const QPointer<StickerWindow> sticker = Open(Capture());
        QVERIFY(sticker);
        sticker->OnTranslateClick();
        QTRY_COMPARE(sticker->TranslateBusy().load(), 0);
        QVERIFY(ToastShown(u"翻译服务未配置或不可用"_qs));
        QCOMPARE(sticker->Image().pixel(50, 40), Content);
        TranslationService::SetProviderFactory(
            [this](const TranslationConfig& config) -> std::shared_ptr<ITranslationProvider> {
                if (config.Provider == Ostrane::Core::TranslationProvider::BilibiliIndex)
                    return std::make_shared<Ostrane::Core::BilibiliIndexTranslationProvider>(&m_client, 20000,
                                                                                             m_server.Url());
                return m_provider;
            });
    }

    void textStickerOpensTheTranslationWindow()
    {
        StickerWindow* sticker = StickerWindow::FromMarkdown(u"hello world"_qs, 300);
        QSignalSpy opened(sticker, &StickerWindow::Opened);
        sticker->show();
        QVERIFY(opened.wait(5000));
        sticker->OnTranslateClick();
        Ostrane::Windows::TranslationResultWindow* window = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<Ostrane::Windows::TranslationResultWindow*>(widget))
                window = found;
        }
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->SourceText(), u"hello world"_qs);
        QCOMPARE(window->SourceLanguage(), u"auto"_qs);
        QCOMPARE(window->TargetLanguage(), u"zh"_qs);
        QCOMPARE(window->EngineName(), u"百度翻译"_qs);
        QTRY_COMPARE(window->TargetText(), u"HELLO WORLD"_qs);
        QVERIFY(window->TxtStatus->text().startsWith(u"翻译完成 · "_qs));
        // No busy flag and no overlay for text.
        QCOMPARE(sticker->TranslateBusy().load(), 0);
        QVERIFY(!sticker->IsTranslatingOverlayVisible());
    }

    void imageToTextOpensTheMiniWindowBesideTheSticker()
    {
        const std::shared_ptr<AppSettings> settings = AppSettings::Load();
        settings->TranslateMode = u"ImageToText"_qs;
        QVERIFY(settings->Save());
        // Past the component gate to the sticker's own recogniser.
        QVERIFY(Tamrix::Test::StageOcrModels());
        CaptureSession::SetSharedOcrService(std::make_shared<TwoLineRecognizer>());
        const QPointer<StickerWindow> sticker = Open(Capture());
        QVERIFY(sticker);
        sticker->OnTranslateClick();
        QVERIFY(ToastShown(u"识别中…"_qs));
        QTRY_VERIFY(TranslateMiniWindow::Open());
        TranslateMiniWindow* popup = TranslateMiniWindow::Open();
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->SourceText(), u"abc\ndef"_qs);
        QTRY_COMPARE(sticker->TranslateBusy().load(), 0);
        // No full translation window for a picture.
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<Ostrane::Windows::TranslationResultWindow*>(widget) || !widget->isVisible());
        popup->close();
        settings->TranslateMode = u"ImageToImage"_qs;
        QVERIFY(settings->Save());
    }

    void theFreeServiceTypesetsThePictureHere()
    {
        const std::shared_ptr<AppSettings> settings = AppSettings::Load();
        settings->TranslateProvider = u"BilibiliIndex"_qs;
        QVERIFY(settings->Save());
        QVERIFY(Tamrix::Test::StageOcrModels());
        CaptureSession::SetSharedOcrService({});
        m_server.Enqueue(Tamrix::Test::FreeServiceAnswer(u"{\"0\":\"你好世界\"}"_qs));
        const QImage page = Tamrix::Test::CentredTextPage(u"Hello World"_qs);
        const QPointer<StickerWindow> sticker = Open(page);
        QVERIFY(sticker);
        sticker->OnTranslateClick();
        QTRY_COMPARE_WITH_TIMEOUT(sticker->TranslateBusy().load(), 0, 120000);
        QCOMPARE(m_server.Requests().size(), 1);
        QVERIFY(m_server.Requests().first().Body.contains("Hello"));
        QVERIFY(ToastShown(u"翻译完成（再次点击可切换原文/译文）"_qs));
        const QImage shown = sticker->Image().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), page.size());
        QVERIFY(shown != page.convertToFormat(QImage::Format_RGB32));
        CaptureSession::ShutdownSharedOcr();
        settings->TranslateProvider = u"Baidu"_qs;
        QVERIFY(settings->Save());
    }

    void answerForAClosedStickerIsDroppedAndReleasesTheFlag()
    {
        const QPointer<StickerWindow> sticker = Open(Capture());
        QVERIFY(sticker);
        sticker->setAttribute(Qt::WA_DeleteOnClose, false);
        sticker->OnTranslateClick();
        QCOMPARE(sticker->TranslateBusy().load(), 1);
        sticker->close();
        QVERIFY(sticker->IsClosed());
        const LogWatch log;
        m_provider->Gate.release();
        QTRY_COMPARE(sticker->TranslateBusy().load(), 0);
        QVERIFY(log.Contains(u"INFO"_qs, u"[翻译] 贴图已关闭，译文丢弃"_qs));
        QVERIFY(sticker->Image().isNull());
        QVERIFY(sticker->Translation().TranslationImage().isNull());
        delete sticker.data();
    }

private:
    std::shared_ptr<PictureProvider> m_provider = std::make_shared<PictureProvider>();
    Ostrane::Core::Net::HttpClient m_client;
    Tamrix::Test::LoopbackHttpServer m_server;
};

QTEST_MAIN(tst_StickerTranslateController)
#include "tst_StickerTranslateController.moc"
