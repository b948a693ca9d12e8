#include "base/util/OperationCanceledError.h"
#include "core/capture/ocr/PaddleOcrService.h"
#include "core/net/HttpClient.h"
#include "core/settings/AppSettings.h"
#include "core/translation/providers/BaiduTranslationProvider.h"
#include "core/translation/providers/BilibiliIndexTranslationProvider.h"
#include "services/capture/CaptureSession.h"
#include "services/translation/ITranslationFlowWindows.h"
#include "services/translation/TranslationFlow.h"
#include "support/ComponentStaging.h"
#include "support/FreeServiceAnswer.h"
#include "support/LoopbackHttpServer.h"
#include "support/OcrModels.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QTest>

#include <stdexcept>

using Ostrane::Core::AppSettings;
using Ostrane::Core::ImageTranslationFailure;
using Ostrane::Core::ImageTranslationResult;
using Ostrane::Core::OperationCanceledError;
using Ostrane::Core::TranslationConfig;
using Ostrane::Core::TranslationProvider;
using Ostrane::Core::TranslationService;
using Ostrane::Core::Capture::OcrLineRecognizer;
using Ostrane::Core::Capture::OcrLineRegion;
using Ostrane::Services::CaptureSession;
using Ostrane::Services::ITranslationFlowWindows;
using Ostrane::Services::TranslationFlow;
using Tamrix::Test::CentredTextPage;
using Tamrix::Test::LogWatch;
using Tamrix::Test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;

Q_DECLARE_METATYPE(TranslationProvider)

namespace {

const QRect Anchor(300, 200, 240, 90);

// What the flows asked of the windows.
class RecordingWindows final : public ITranslationFlowWindows
{
public:
    struct Popup
    {
        QString Text;
        QString Provider;
        QRect Anchor;
    };

    void ShowTranslatePopup(const QString& text, const AppSettings& settings, const QRect& anchor) override
    {
        if (!PopupFailure.isEmpty())
            throw std::runtime_error(PopupFailure.toStdString());
        Popups.append({text, settings.TranslateProvider, anchor});
    }
    void ShowTopToast(const QString& text) override { Toasts.append(text); }

    QList<Popup> Popups;
    QStringList Toasts;
    QString PopupFailure;
};

// An engine whose every run fails.
class FailingEngine final : public OcrLineRecognizer
{
public:
    QFuture<QList<OcrLineRegion>> ExtractLinesWithBoxesAsync(const QImage&) override
    {
        return QtFuture::makeExceptionalFuture<QList<OcrLineRegion>>(
            std::make_exception_ptr(std::runtime_error("引擎坏了")));
    }
};

QByteArray Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

std::shared_ptr<AppSettings> Settings(const QString& provider, const QString& key = {})
{
    auto settings = std::make_shared<AppSettings>();
    settings->TranslateProvider = provider;
    settings->BaiduAppId = key;
    settings->BaiduSecretKey = key;
    return settings;
}

bool Unstage()
{
    const QString folder = Tamrix::Test::StagedPackageDir(u"ocr"_qs);
    return QDir(folder).removeRecursively() && QDir().mkpath(folder) && Tamrix::Test::StageComponent(u"ocr"_qs);
}

template<typename T> QFuture<T> Finished(QFuture<T> future)
{
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 300000))
        qFatal("the flow did not finish");
    return future;
}

} // namespace

class tst_TranslationFlow : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_windows = std::make_shared<RecordingWindows>();
        TranslationFlow::SetWindows(m_windows);
        m_server = std::make_unique<LoopbackHttpServer>();
        TranslationService::SetProviderFactory(
            [this](const TranslationConfig& config) -> std::shared_ptr<Ostrane::Core::ITranslationProvider> {
                if (config.Provider == TranslationProvider::Baidu)
                    return std::make_shared<Ostrane::Core::BaiduTranslationProvider>(u"A"_qs, u"K"_qs, &m_client, 20000,
                                                                                     m_server->Url());
                return std::make_shared<Ostrane::Core::BilibiliIndexTranslationProvider>(&m_client, 20000,
                                                                                         m_server->Url());
            });
    }

    void cleanup()
    {
        TranslationService::SetProviderFactory({});
        TranslationFlow::SetWindows({});
        CaptureSession::ShutdownSharedOcr();
        CaptureSession::SetSharedOcrService({});
    }

    void joinOcrLines_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("joined");
        QTest::newRow("null line between") << QStringList{u"A"_qs, QString(), u"B"_qs} << u"A\n\nB"_qs;
        QTest::newRow("empty first line") << QStringList{u""_qs, u"B"_qs} << u"B"_qs;
        QTest::newRow("no lines") << QStringList{} << u""_qs;
    }

    void joinOcrLines()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, joined);
        QList<OcrLineRegion> lines;
        for (const QString& text : texts)
            lines.append(OcrLineRegion{text, std::nullopt, std::nullopt, 0, 1.0f, QRectF()});
        QCOMPARE(TranslationFlow::JoinOcrLines(lines), joined);
    }

    void getEngineName_data()
    {
        QTest::addColumn<TranslationProvider>("provider");
        QTest::addColumn<QString>("name");
        QTest::newRow("Baidu") << TranslationProvider::Baidu << u"百度翻译"_qs;
        QTest::newRow("Youdao") << TranslationProvider::Youdao << u"有道翻译"_qs;
        QTest::newRow("BilibiliIndex") << TranslationProvider::BilibiliIndex << u"bilibili-index"_qs;
        QTest::newRow("None") << TranslationProvider::None << u""_qs;
    }

    void getEngineName()
    {
        QFETCH(TranslationProvider, provider);
        QFETCH(QString, name);
        TranslationConfig config;
        config.Provider = provider;
        QCOMPARE(TranslationFlow::GetEngineName(config), name);
    }

    void dispatchOcrText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("toast");
        QTest::newRow("null") << QString() << u"BilibiliIndex"_qs << QString() << TranslationFlow::NoTextToast;
        QTest::newRow("white space") << u" \t\n"_qs << u"BilibiliIndex"_qs << QString() << TranslationFlow::NoTextToast;
        QTest::newRow("Baidu without keys")
            << u"Hello"_qs << u"Baidu"_qs << QString() << u"请在设置中启用 bilibili-index，或配置所选翻译服务的密钥"_qs;
        QTest::newRow("free service") << u"Hello"_qs << u"BilibiliIndex"_qs << QString() << QString();
        QTest::newRow("Baidu with keys") << u"Hello"_qs << u"Baidu"_qs << u"k"_qs << QString();
    }

    void dispatchOcrText()
    {
        QFETCH(QString, text);
        QFETCH(QString, provider);
        QFETCH(QString, key);
        QFETCH(QString, toast);
        TranslationFlow::DispatchOcrText(text, *Settings(provider, key), Anchor);
        if (toast.isEmpty()) {
            QVERIFY(m_windows->Toasts.isEmpty());
            QCOMPARE(m_windows->Popups.size(), 1);
            QCOMPARE(m_windows->Popups.first().Text, text);
            QCOMPARE(m_windows->Popups.first().Provider, provider);
            QCOMPARE(m_windows->Popups.first().Anchor, Anchor);
        } else {
            QCOMPARE(m_windows->Toasts, QStringList{toast});
            QVERIFY(m_windows->Popups.isEmpty());
        }
    }

    void aPopupErrorIsLoggedAndToasted()
    {
        m_windows->PopupFailure = u"弹窗打不开"_qs;
        const LogWatch log;
        TranslationFlow::DispatchOcrText(u"Hello"_qs, *Settings(u"BilibiliIndex"_qs), Anchor);
        QVERIFY(log.Contains(u"ERROR"_qs, u"TranslationFlow.DispatchOcrText 异常"_qs));
        QCOMPARE(m_windows->Toasts, QStringList{u"翻译失败：弹窗打不开"_qs});
    }

    void recognisedTextReachesThePopup_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QString>("popupText");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("text") << CentredTextPage(u"Hello World 42"_qs) << u"Hello World 42"_qs << QStringList{};
        QTest::newRow("no text") << CentredTextPage(QString()) << QString() << QStringList{u"未识别到文字"_qs};
    }

    void recognisedTextReachesThePopup()
    {
        QFETCH(QImage, picture);
        QFETCH(QString, popupText);
        QFETCH(QStringList, toasts);
        QVERIFY(Tamrix::Test::StageOcrModels());
        const QImage before = picture.copy();
        const qint64 key = picture.cacheKey();
        Finished(TranslationFlow::RunOcrAndDispatchAsync(picture, Settings(u"BilibiliIndex"_qs), Anchor))
            .waitForFinished();
        QCOMPARE(m_windows->Toasts, toasts);
        if (popupText.isEmpty()) {
            QVERIFY(m_windows->Popups.isEmpty());
        } else {
            QCOMPARE(m_windows->Popups.size(), 1);
            QCOMPARE(m_windows->Popups.first().Text.remove(u' '), popupText.remove(u' '));
            QCOMPARE(m_windows->Popups.first().Anchor, Anchor);
        }
        // The caller's picture was only read.
        QCOMPARE(picture, before);
        QCOMPARE(picture.cacheKey(), key);
    }

    void aMissingComponentEndsSilently()
    {
        QVERIFY(Unstage());
        const QDateTime requested = CaptureSession::LastOcrRequestUtc();
        Finished(TranslationFlow::RunOcrAndDispatchAsync(CentredTextPage(u"Hello"_qs), Settings(u"BilibiliIndex"_qs),
                                                         Anchor))
            .waitForFinished();
        QVERIFY(m_windows->Toasts.isEmpty());
        QVERIFY(m_windows->Popups.isEmpty());
        QCOMPARE(CaptureSession::LastOcrRequestUtc(), requested);
    }

    void aRecognitionErrorIsLoggedAndToasted()
    {
        QVERIFY(Tamrix::Test::StageOcrModels());
        CaptureSession::SetSharedOcrService(std::make_shared<FailingEngine>());
        const LogWatch log;
        QFuture<void> flow = Finished(TranslationFlow::RunOcrAndDispatchAsync(CentredTextPage(u"Hello"_qs),
                                                                              Settings(u"BilibiliIndex"_qs), Anchor));
        // The task itself ends normally.
        flow.waitForFinished();
        QVERIFY(log.Contains(u"ERROR"_qs, u"TranslationFlow 后台 OCR 异常"_qs));
        QCOMPARE(m_windows->Toasts, QStringList{u"识别失败：引擎坏了"_qs});
        QVERIFY(m_windows->Popups.isEmpty());
    }

    void theFreeServiceWithoutTheComponentCancelsThePicture()
    {
        QVERIFY(Unstage());
        const ImageTranslationResult result =
            Finished(TranslationFlow::TranslateImageAsync(Service(TranslationProvider::BilibiliIndex),
                                                          Png(CentredTextPage(u"Hello"_qs))))
                .result();
        QVERIFY(!result.Success);
        QCOMPARE(result.Failure, ImageTranslationFailure::Unknown);
        QCOMPARE(result.ErrorMessage, u"OCR 组件尚未就绪，已取消图片翻译"_qs);
        QCOMPARE(result.UserMessage(), u"翻译失败: OCR 组件尚未就绪，已取消图片翻译"_qs);
        QVERIFY(m_server->Requests().isEmpty());
    }

    void theFreeServiceTranslatesThePictureHere()
    {
        QVERIFY(Tamrix::Test::StageOcrModels());
        m_server->Enqueue(Tamrix::Test::FreeServiceAnswer(u"{\"0\":\"你好世界\"}"_qs));
        const QImage page = CentredTextPage(u"Hello World"_qs);
        const ImageTranslationResult result =
            Finished(TranslationFlow::TranslateImageAsync(Service(TranslationProvider::BilibiliIndex), Png(page)))
                .result();
        QVERIFY2(result.Success, qPrintable(result.ToString()));
        QCOMPARE(m_server->Requests().size(), 1);
        QVERIFY(m_server->Requests().first().Body.contains("Hello"));
        const QImage translated = QImage::fromData(result.ImageBytes, "PNG");
        QCOMPARE(translated.size(), page.size());
        QVERIFY(translated.convertToFormat(QImage::Format_RGB32) != page);
    }

    void aRepeatedLineOfARealPageIsSentOnce()
    {
        QVERIFY(Tamrix::Test::StageOcrModels());
        QImage page(720, 260, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            QFont font(u"Noto Sans CJK SC"_qs);
            font.setPixelSize(30);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QRect(40, 20, 300, 60), Qt::AlignLeft | Qt::AlignVCenter, u"Hello World"_qs);
            painter.drawText(QRect(40, 100, 300, 60), Qt::AlignLeft | Qt::AlignVCenter, u"Good morning"_qs);
            painter.drawText(QRect(400, 180, 300, 60), Qt::AlignLeft | Qt::AlignVCenter, u"Hello World"_qs);
        }
        m_server->Enqueue(Tamrix::Test::FreeServiceAnswer(u"{\"0\":\"你好世界\",\"1\":\"早上好\"}"_qs));
        const LogWatch log;
        const ImageTranslationResult result =
            Finished(TranslationFlow::TranslateImageAsync(Service(TranslationProvider::BilibiliIndex), Png(page)))
                .result();
        QVERIFY2(result.Success, qPrintable(result.ToString()));
        QCOMPARE(m_server->Requests().size(), 1);
        const QByteArray body = m_server->Requests().first().Body;
        // The engine may drop the spaces between words.
        QCOMPARE(body.count("Hello"), 1);
        QCOMPARE(body.count("morning"), 1);
        QCOMPARE(QImage::fromData(result.ImageBytes, "PNG").size(), page.size());
        QVERIFY2(log.Contains(u"INFO"_qs, u"[本机图片翻译] 完成 尺寸=720x260 区域=3 去重=2 "_qs),
                 qPrintable(log.Lines().join(u'\n')));
    }

    void baiduTranslatesThePictureWithoutTheEngine()
    {
        const QByteArray answer = Png(CentredTextPage(u"你好"_qs));
        m_server->Enqueue(
            Reply::Body(200, "{\"error_code\":0,\"from\":\"en\",\"paste_img\":\"" + answer.toBase64() + "\"}"));
        const QDateTime requested = CaptureSession::LastOcrRequestUtc();
        const QByteArray picture = Png(CentredTextPage(u"Hello"_qs));
        const ImageTranslationResult result =
            Finished(TranslationFlow::TranslateImageAsync(Service(TranslationProvider::Baidu), picture)).result();
        QVERIFY2(result.Success, qPrintable(result.ToString()));
        QCOMPARE(result.ImageBytes, answer);
        QCOMPARE(m_server->Requests().size(), 1);
        QCOMPARE(m_server->Requests().first().Path, QByteArrayLiteral("/ait/api/picture/translate"));
        QVERIFY(m_server->Requests().first().Body.contains(picture.toBase64()));
        QCOMPARE(CaptureSession::LastOcrRequestUtc(), requested);
    }

    void aFiredTokenEndsCancelled_data()
    {
        QTest::addColumn<TranslationProvider>("provider");
        QTest::newRow("free service") << TranslationProvider::BilibiliIndex;
        QTest::newRow("Baidu") << TranslationProvider::Baidu;
    }

    void aFiredTokenEndsCancelled()
    {
        QFETCH(TranslationProvider, provider);
        QVERIFY(Tamrix::Test::StageOcrModels());
        std::stop_source cancel;
        cancel.request_stop();
        QFuture<ImageTranslationResult> result = Finished(TranslationFlow::TranslateImageAsync(
            Service(provider), Png(CentredTextPage(u"Hello"_qs)), cancel.get_token()));
        QVERIFY_THROWS_EXCEPTION(OperationCanceledError, result.waitForFinished());
        QVERIFY(m_server->Requests().isEmpty());
    }

private:
    std::shared_ptr<TranslationService> Service(TranslationProvider provider)
    {
        TranslationConfig config;
        config.Provider = provider;
        config.AppId = u"A"_qs;
        config.SecretKey = u"K"_qs;
        config.SourceLanguage = u"en"_qs;
        config.TargetLanguage = u"zh"_qs;
        return std::make_shared<TranslationService>(config);
    }

    Ostrane::Core::Net::HttpClient m_client;
    std::shared_ptr<RecordingWindows> m_windows;
    std::unique_ptr<LoopbackHttpServer> m_server;
};

QTEST_MAIN(tst_TranslationFlow)
#include "tst_TranslationFlow.moc"
