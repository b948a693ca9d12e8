// Workflow scripts through the shell's script environment and the real
// runner: the X clipboard, real files, the recognition models, the stand-in
// matting models, the Baidu wire format from a loopback server and the real
// result windows. Only the capture is handed a prepared picture here; the
// real overlay is driven in tst_WorkflowRoad.
#include "app/App.h"
#include "app/AppScriptEnv.h"
#include "app/AppWorkflowHost.h"
#include "core/history/CaptureHistoryStore.h"
#include "core/matting/MattingService.h"
#include "core/net/HttpClient.h"
#include "core/scripting/ScriptExecutor.h"
#include "core/scripting/ScriptStepError.h"
#include "core/settings/AppSettings.h"
#include "core/translation/TranslationService.h"
#include "core/translation/providers/BaiduTranslationProvider.h"
#include "platform/clipboard/ClipboardService.h"
#include "platform/gestures/MouseActionGesture.h"
#include "services/actions/ActionWorkflowContext.h"
#include "services/ai/AiVisionEntry.h"
#include "services/capture/CaptureSession.h"
#include "support/ComponentStaging.h"
#include "support/LoopbackHttpServer.h"
#include "support/MattingModels.h"
#include "support/TestSupport.h"
#include "windows/actions/ActionWorkflowWindows.h"
#include "windows/ai/AiVisionResultWindow.h"
#include "windows/ai/AiVisionWindows.h"
#include "windows/ocr/OcrWindow.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"
#include "windows/translation/TranslationResultWindow.h"

#include <QApplication>
#include <QBuffer>
#include <QCoroTask>
#include <QDir>
#include <QJsonDocument>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using Ostrane::App::App;
using Ostrane::Core::AppSettings;
using Ostrane::Core::CaptureHistorySource;
using Ostrane::Core::CaptureHistoryStore;
using Ostrane::Core::ClipboardService;
using Ostrane::Core::TranslationConfig;
using Ostrane::Core::TranslationService;
using Ostrane::Core::Scripting::ScriptExecutor;
using Ostrane::Core::Scripting::ScriptStepError;
using Ostrane::Platform::MouseActionGesture;
using Ostrane::Services::ActionWorkflowContext;
using Ostrane::Services::WorkflowCapture;
using Ostrane::Windows::StickerToastWindow;
using Tamrix::Test::LoopbackHttpServer;
using Env = App::AppScriptEnv;

Q_DECLARE_METATYPE(LoopbackHttpServer::Reply)

namespace {

const QRect CaptureRegion(120, 80, 480, 180);
const QStringList PageLines{u"Hello World"_qs, u"识别文字"_qs};

// Black text on white, as a capture of a page would give it.
QImage Page()
{
    QImage page(CaptureRegion.size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font(u"Noto Sans CJK SC"_qs);
    font.setPixelSize(30);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int line = 0; line < PageLines.size(); ++line)
        painter.drawText(QRect(0, line * 80 + 10, page.width(), 80), Qt::AlignCenter, PageLines[line]);
    return page;
}

QByteArray Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The windows are real; the capture hands over a prepared page and notes
// the gesture it was given.
class PreparedCaptureHost final : public Ostrane::Windows::ActionWorkflowWindows
{
public:
    explicit PreparedCaptureHost(App& app)
        : m_app(app)
    {}

    QCoro::Task<std::optional<WorkflowCapture>> CaptureImageAsync(Gesture gesture) override
    {
        Gestures.append(gesture);
        if (Cancel)
            co_return std::nullopt;
        std::optional<WorkflowCapture> capture = WorkflowCapture{Page(), CaptureRegion};
        co_return capture;
    }

    void PinText(const QString& text) override { m_app.PinText(text); }

    QList<Gesture> Gestures;
    bool Cancel = false;

private:
    Ostrane::App::AppWorkflowHost m_app;
};

// "true", "false" or the message the shell would show.
QCoro::Task<QString> Outcome(QCoro::Task<bool> run)
{
    try {
        co_return (co_await run) ? u"true"_qs : u"false"_qs;
    } catch (const std::exception& error) {
        co_return QString::fromUtf8(error.what());
    }
}

QStringList VisibleToasts()
{
    QStringList texts;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* toast = qobject_cast<StickerToastWindow*>(widget); toast && toast->isVisible())
            texts.append(toast->Text());
    }
    return texts;
}

template<class Window> Window* VisibleWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

void SaveSettings(const std::function<void(AppSettings&)>& change)
{
    const std::shared_ptr<AppSettings> settings = AppSettings::Load();
    change(*settings);
    QVERIFY(settings->Save());
}

void UseBaidu(AppSettings& settings)
{
    settings.TranslateProvider = u"Baidu"_qs;
    settings.BaiduAppId = u"app"_qs;
    settings.BaiduSecretKey = u"secret"_qs;
    settings.TranslateSourceLanguage = u"auto"_qs;
    settings.TranslateTargetLanguage = u"zh"_qs;
}

} // namespace

class tst_AppWorkflow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase() { Ostrane::Services::CaptureSession::ShutdownSharedOcr(); }

    void copyOfACaptureIsRecordedAndToasted();
    void unnamedResultsTakeNumberedKeys();
    void clipboardWithoutAnImageEndsTheRun();
    void cancelledCaptureEndsQuietly();
    void onlyTheFirstCaptureGetsTheGesture();
    void savedTextTakesTheNextFreeName();
    void recognisedTextOpensTheTextWindow();
    void translationOpensTheTranslationWindow();
    void translationFailures_data();
    void translationFailures();
    void pictureTranslation_data();
    void pictureTranslation();
    void missingMattingModelGivesTheServiceMessage();
    void cutOutKeepsTheCaptureRegion();
    void visionWithTheDefaultPromptOpensAtOnce();
    void wrongInputKinds_data();
    void wrongInputKinds();
    void unknownStepFails();

private:
    QString Run(const QString& script, bool validate = true);

    App m_app;
    std::shared_ptr<PreparedCaptureHost> m_host;
    Ostrane::Core::Net::HttpClient m_client;
    std::unique_ptr<LoopbackHttpServer> m_server;
    QString m_saveFolder;
};

void tst_AppWorkflow::initTestCase()
{
    QVERIFY(Tamrix::Test::StageOcrModels());
    m_saveFolder = Tamrix::Test::ScratchPath(u"workflow-saves"_qs);
    Ostrane::Services::AiVisionEntry::SetWindows(std::make_shared<Ostrane::Windows::AiVisionWindows>());
    TranslationService::SetProviderFactory(
        [this](const TranslationConfig& config) -> std::shared_ptr<Ostrane::Core::ITranslationProvider> {
            return std::make_shared<Ostrane::Core::BaiduTranslationProvider>(config.AppId, config.SecretKey, &m_client,
                                                                             20000, m_server->Url());
        });
}

void tst_AppWorkflow::init()
{
    m_host = std::make_shared<PreparedCaptureHost>(m_app);
    // Each test its own replies: the server repeats its last one.
    m_server = std::make_unique<LoopbackHttpServer>();
    QDir(m_saveFolder).removeRecursively();
    SaveSettings([this](AppSettings& settings) {
        settings = AppSettings();
        settings.SaveDirectory = m_saveFolder;
        settings.CheckUpdateOnStartup = false;
        settings.CaptureHistoryMode = u"On"_qs;
    });
}

void tst_AppWorkflow::cleanup()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        widget->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString tst_AppWorkflow::Run(const QString& script, bool validate)
{
    const auto gesture = std::make_shared<MouseActionGesture>(QPoint(5, 5));
    Env environment(m_app, gesture, true, Env::Clipboard::System(),
                    [this, gesture] { return std::make_unique<ActionWorkflowContext>(m_host, gesture); });
    QString outcome;
    if (validate) {
        outcome = QCoro::waitFor(Outcome(ScriptExecutor::ExecuteAsync(script, environment)));
    } else {
        // Straight to the runner, past the parser's checks.
        ActionWorkflowContext context(m_host, gesture);
        QStringList lines = script.split(u'\n');
        for (const QString& line : lines) {
            QString method;
            QStringList arguments;
            if (!ScriptExecutor::TryGetSingleCall(line, method, arguments))
                return u"unreadable line: "_qs + line;
            outcome = QCoro::waitFor(Outcome(context.RunAsync(method, arguments)));
            if (outcome != u"true")
                break;
        }
        context.Dispose();
    }
    environment.Dispose();
    return outcome;
}

void tst_AppWorkflow::copyOfACaptureIsRecordedAndToasted()
{
    const int before = CaptureHistoryStore::Count();
    QCOMPARE(Run(u"Tamrix.captureImage('原图');\nTamrix.copyResult('原图');"_qs), u"true"_qs);
    QCOMPARE(ClipboardService::TryGetImage().size(), CaptureRegion.size());
    QTRY_COMPARE(CaptureHistoryStore::Count(), before + 1);
    QCOMPARE(CaptureHistoryStore::LoadAll().first()->Source(), CaptureHistorySource::Clipboard);
    QVERIFY2(VisibleToasts().contains(u"已复制：原图"_qs), qPrintable(VisibleToasts().join(u'|')));
}

void tst_AppWorkflow::unnamedResultsTakeNumberedKeys()
{
    QCOMPARE(Run(u"Tamrix.captureImage();\nTamrix.copyResult();"_qs), u"true"_qs);
    QVERIFY2(VisibleToasts().contains(u"已复制：#result1"_qs), qPrintable(VisibleToasts().join(u'|')));
}

void tst_AppWorkflow::clipboardWithoutAnImageEndsTheRun()
{
    ClipboardService::SetText(u"only text"_qs);
    QTRY_COMPARE(ClipboardService::TryGetText(), std::optional<QString>(u"only text"_qs));
    QCOMPARE(Run(u"Tamrix.readClipboard('Image');\nTamrix.copyResult();"_qs), u"第 1 步未完成：剪贴板中没有图片。"_qs);
}

void tst_AppWorkflow::cancelledCaptureEndsQuietly()
{
    m_host->Cancel = true;
    QCOMPARE(Run(u"Tamrix.captureImage();\nTamrix.copyResult();"_qs), u"false"_qs);
    QVERIFY(VisibleToasts().isEmpty());
}

void tst_AppWorkflow::onlyTheFirstCaptureGetsTheGesture()
{
    QCOMPARE(Run(u"Tamrix.captureImage('a');\nTamrix.captureImage('b');\nTamrix.pinResult('b');"_qs), u"true"_qs);
    QCOMPARE(m_host->Gestures.size(), 2);
    QVERIFY(m_host->Gestures[0]);
    QVERIFY(!m_host->Gestures[1]);
    // The sticker stands where the capture was.
    auto* sticker = VisibleWindow<Ostrane::Windows::StickerWindow>();
    QVERIFY(sticker);
    QVERIFY(!sticker->HistoryId().isEmpty());
}

void tst_AppWorkflow::savedTextTakesTheNextFreeName()
{
    SaveSettings([](AppSettings& settings) { settings.FileNameTemplate = u"wf"_qs; });
    ClipboardService::SetText(u"hello workflow"_qs);
    QTRY_COMPARE(ClipboardService::TryGetText(), std::optional<QString>(u"hello workflow"_qs));
    const QString script = u"Tamrix.readClipboard('Text', 't');\nTamrix.saveResult('t');"_qs;
    QCOMPARE(Run(script), u"true"_qs);
    QCOMPARE(Run(script), u"true"_qs);
    QCOMPARE(QDir(m_saveFolder).entryList(QDir::Files, QDir::Name), QStringList({u"wf.txt"_qs, u"wf_1.txt"_qs}));
    for (const QString& name : {u"wf.txt"_qs, u"wf_1.txt"_qs}) {
        QFile file(QDir(m_saveFolder).filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("hello workflow"));
    }
    QVERIFY(VisibleToasts().contains(u"已保存动作结果：wf_1.txt"_qs));
}

void tst_AppWorkflow::recognisedTextOpensTheTextWindow()
{
    QCOMPARE(Run(u"Tamrix.captureImage('原图');\nTamrix.recognizeResult('原图', '文字');\n"
                 u"Tamrix.copyResult('文字');\nTamrix.showResult('文字');"_qs),
             u"true"_qs);
    const QString copied = ClipboardService::TryGetText().value_or(QString());
    for (const QString& line : PageLines)
        QVERIFY2(copied.contains(line), qPrintable(copied));
    QVERIFY(Ostrane::Windows::OcrWindow::CurrentInstance());
    QVERIFY(Ostrane::Windows::OcrWindow::CurrentInstance()->isVisible());
    QVERIFY(!VisibleWindow<Ostrane::Windows::TranslationResultWindow>());
    // The pending toast went with the step.
    QVERIFY(!StickerToastWindow::PendingToast() || !StickerToastWindow::PendingToast()->isVisible());
}

void tst_AppWorkflow::translationOpensTheTranslationWindow()
{
    SaveSettings(UseBaidu);
    m_server->Enqueue(LoopbackHttpServer::Reply::Body(
        200, R"({"from":"en","to":"zh","trans_result":[{"src":"good morning","dst":"早上好"}]})"));
    ClipboardService::SetText(u"good morning"_qs);
    QTRY_COMPARE(ClipboardService::TryGetText(), std::optional<QString>(u"good morning"_qs));
    QCOMPARE(Run(u"Tamrix.readClipboard('Text', '原文');\nTamrix.translateResult('Text', '原文', '译文');\n"
                 u"Tamrix.showResult('译文');"_qs),
             u"true"_qs);
    auto* window = VisibleWindow<Ostrane::Windows::TranslationResultWindow>();
    QVERIFY(window);
    QCOMPARE(window->SourceText(), u"good morning"_qs);
    QCOMPARE(window->TargetText(), u"早上好"_qs);
    QVERIFY(!StickerToastWindow::PendingToast() || !StickerToastWindow::PendingToast()->isVisible());
}

void tst_AppWorkflow::translationFailures_data()
{
    QTest::addColumn<LoopbackHttpServer::Reply>("reply");
    QTest::addColumn<QString>("message");
    QTest::newRow("service error") << LoopbackHttpServer::Reply::Body(
                                          200, R"({"error_code":"54001","error_msg":"Invalid Sign"})")
                                   << u"第 2 步未完成："_qs;
    LoopbackHttpServer::Reply broken = LoopbackHttpServer::Reply::Body(200, R"({"from":"en","to":"zh","trans)");
    broken.CloseMidBody = true;
    QTest::newRow("broken reply") << broken << u"第 2 步未完成："_qs;
    QTest::newRow("no translation") << LoopbackHttpServer::Reply::Body(200,
                                                                       R"({"from":"en","to":"zh","trans_result":[]})")
                                    << u"第 2 步未完成："_qs;
    LoopbackHttpServer::Reply slow = LoopbackHttpServer::Reply::Body(
        200, R"({"from":"en","to":"zh","trans_result":[{"src":"good morning","dst":"早上好"}]})");
    slow.Chunks.prepend({QByteArray(), 1500, false});
    QTest::newRow("slow reply") << slow << u"true"_qs;
}

void tst_AppWorkflow::translationFailures()
{
    QFETCH(LoopbackHttpServer::Reply, reply);
    QFETCH(QString, message);
    SaveSettings(UseBaidu);
    m_server->Enqueue(reply);
    ClipboardService::SetText(u"good morning"_qs);
    QTRY_COMPARE(ClipboardService::TryGetText(), std::optional<QString>(u"good morning"_qs));
    const QString outcome = Run(u"Tamrix.readClipboard('Text');\nTamrix.translateResult('Text');"_qs);
    QVERIFY2(outcome.startsWith(message), qPrintable(outcome));
    QVERIFY(!StickerToastWindow::PendingToast() || !StickerToastWindow::PendingToast()->isVisible());
}

void tst_AppWorkflow::pictureTranslation_data()
{
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QString>("outcome");
    QImage answer(CaptureRegion.size(), QImage::Format_RGB32);
    answer.fill(Qt::darkCyan);
    QTest::newRow("a picture") << Png(answer) << u"true"_qs;
    QTest::newRow("not a picture") << QByteArray("these bytes are no image")
                                   << u"第 2 步未完成：翻译服务返回的图片无法读取。"_qs;
    // A header that claims 40000 × 40000 pixels is not decoded at all.
    QTest::newRow("a picture too large") << QByteArray::fromBase64(
                                                "iVBORw0KGgoAAAANSUhEUgAAnEAAAJxACAIAAADebplSAAAAAElFTkSuQmCC")
                                         << u"第 2 步未完成：翻译服务返回的图片无法读取。"_qs;
}

void tst_AppWorkflow::pictureTranslation()
{
    QFETCH(QByteArray, picture);
    QFETCH(QString, outcome);
    SaveSettings(UseBaidu);
    m_server->Enqueue(LoopbackHttpServer::Reply::Body(200, "{\"error_code\":0,\"from\":\"en\",\"paste_img\":\"" +
                                                               picture.toBase64() + "\"}"));
    QCOMPARE(Run(u"Tamrix.captureImage();\nTamrix.translateResult('Image');\nTamrix.copyResult();"_qs), outcome);
    if (outcome == u"true")
        QCOMPARE(ClipboardService::TryGetImage().pixel(3, 3), QColor(Qt::darkCyan).rgb());
}

void tst_AppWorkflow::missingMattingModelGivesTheServiceMessage()
{
    QTemporaryDir models;
    QVERIFY(Tamrix::Test::MakeMattingModels(models.path()));
    // Only the general model is there.
    const QString staged = Tamrix::Test::StagedPackageDir(u"matting"_qs);
    QVERIFY(QDir(staged).removeRecursively() && QDir().mkpath(staged));
    QVERIFY(Tamrix::Test::StageComponentFile(u"matting"_qs, u"u2netp.onnx"_qs, models.filePath(u"u2netp.onnx"_qs)));
    Ostrane::Core::MattingService::Instance().UnloadModels();
    QCOMPARE(Run(u"Tamrix.captureImage();\nTamrix.mattingResult('Portrait');"_qs),
             u"第 2 步未完成：抠图模型未就绪（组件尚未下载）"_qs);
    QVERIFY(!StickerToastWindow::PendingToast() || !StickerToastWindow::PendingToast()->isVisible());
}

void tst_AppWorkflow::cutOutKeepsTheCaptureRegion()
{
    QTemporaryDir models;
    QVERIFY(Tamrix::Test::MakeMattingModels(models.path()));
    for (const QString& name : {u"modnet.onnx"_qs, u"u2netp.onnx"_qs})
        QVERIFY(Tamrix::Test::StageComponentFile(u"matting"_qs, name, models.filePath(name)));
    Ostrane::Core::MattingService::Instance().UnloadModels();
    QCOMPARE(Run(u"Tamrix.captureImage('原图');\nTamrix.mattingResult('General', '原图', '透明');\n"
                 u"Tamrix.copyResult('透明');\nTamrix.pinResult('透明');"_qs),
             u"true"_qs);
    // The stand-in models keep the white page and drop the black text.
    const QImage copied = ClipboardService::TryGetImage();
    QCOMPARE(copied.size(), CaptureRegion.size());
    QVERIFY(copied.hasAlphaChannel());
    auto* sticker = VisibleWindow<Ostrane::Windows::StickerWindow>();
    QVERIFY(sticker);
    // Where the capture was: the window's top-left sits one shadow margin above and left of it.
    const QPoint origin = sticker->GetWindowOriginPx();
    const QPoint margin = CaptureRegion.topLeft() - origin;
    QVERIFY2(margin.x() >= 0 && margin.x() == margin.y() && margin.x() < 40,
             qPrintable(QString::number(origin.x()) + u',' + QString::number(origin.y())));
}

void tst_AppWorkflow::visionWithTheDefaultPromptOpensAtOnce()
{
    // An OpenAI-style chat service on the loopback server.
    SaveSettings([this](AppSettings& settings) {
        settings.AiUseDefaultPrompt = true;
        settings.AiConfigs.clear();
        settings.AiProtocol = u"OpenAI"_qs;
        settings.AiBaseUrl = m_server->Url(u"/v1"_qs).toString();
        settings.AiApiKey = u"sk-test"_qs;
        settings.AiModel = u"m1"_qs;
    });
    m_server->Enqueue(LoopbackHttpServer::Reply::EventStream(
        {"data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":\"ok\"}}]}\n\n", "data: [DONE]\n\n"}));
    QCOMPARE(Run(u"Tamrix.captureImage();\nTamrix.visionResult('Default');"_qs), u"true"_qs);
    QTRY_VERIFY(VisibleWindow<Ostrane::Windows::AiVisionResultWindow>());
    // No question card: the window asks at once with the default prompt.
    QTRY_VERIFY_WITH_TIMEOUT(!m_server->Requests().isEmpty(), 20000);
    const QByteArray body = m_server->Requests().first().Body;
    const QString prompt = AppSettings::Current()->GetDefaultAiPrompt();
    QVERIFY(!prompt.isEmpty());
    const QString request = QString::fromUtf8(QJsonDocument::fromJson(body).toJson());
    QVERIFY2(request.contains(prompt.left(12)), body.left(600).constData());
    QVERIFY(body.contains("data:image/png;base64,"));
}

void tst_AppWorkflow::wrongInputKinds_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("message");
    QTest::newRow("image translation of a text")
        << u"Tamrix.readClipboard('Text', 't');\nTamrix.translateResult('Image', 't');"_qs << u"所选输入不是图片。"_qs;
    QTest::newRow("recognition of a text")
        << u"Tamrix.readClipboard('Text', 't');\nTamrix.recognizeResult('t');"_qs << u"所选输入不是图片。"_qs;
    QTest::newRow("missing input") << u"Tamrix.copyResult('nothing');"_qs << u"找不到输入结果：nothing"_qs;
    QTest::newRow("name used twice") << u"Tamrix.readClipboard('Text', 't');\nTamrix.readClipboard('Text', 't');"_qs
                                     << u"结果名称已使用：t"_qs;
}

void tst_AppWorkflow::wrongInputKinds()
{
    QFETCH(QString, script);
    QFETCH(QString, message);
    SaveSettings(UseBaidu);
    ClipboardService::SetText(u"some text"_qs);
    QTRY_COMPARE(ClipboardService::TryGetText(), std::optional<QString>(u"some text"_qs));
    // Straight to the runner: the parser would refuse these before any step.
    QCOMPARE(Run(script, false), message);
}

void tst_AppWorkflow::unknownStepFails()
{
    ActionWorkflowContext context(m_host, nullptr);
    QCOMPARE(QCoro::waitFor(Outcome(context.RunAsync(u"screenshot"_qs, {}))), u"无法识别这一步操作。"_qs);
}

QTEST_MAIN(tst_AppWorkflow)
#include "tst_AppWorkflow.moc"
