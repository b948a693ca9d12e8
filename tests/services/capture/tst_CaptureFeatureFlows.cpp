// The overlay's recognition, translation and AI vision features from the
// confirm action or button to the window they end in: the real recognition
// engine on a painted page, the Baidu wire format from a loopback server,
// and windows that note what they were asked to show.
#include "CaptureSessionTestSupport.h"

#include "core/capture/CapturedFrame.h"
#include "core/capture/selection/CaptureSelectionPath.h"
#include "core/capture/selection/SelectionHistory.h"
#include "core/capture/selection/SelectionState.h"
#include "core/net/HttpClient.h"
#include "core/settings/AppSettings.h"
#include "core/translation/TranslationService.h"
#include "core/translation/providers/BaiduTranslationProvider.h"
#include "platform/clipboard/ClipboardService.h"
#include "services/ai/AiVisionEntry.h"
#include "services/ai/IAiPromptInputWindows.h"
#include "services/ai/IAiVisionWindows.h"
#include "services/capture/CaptureFeatureFlows.h"
#include "services/capture/ICaptureFeatureWindows.h"
#include "support/ComponentStaging.h"
#include "support/LoopbackHttpServer.h"
#include "support/MattingModels.h"
#include "support/TestSupport.h"
#include "windows/sticker/StickerWindow.h"

#include <QApplication>
#include <QBuffer>
#include <QCoroFuture>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QPromise>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using Ostrane::Core::AppSettings;
using Ostrane::Core::ClipboardService;
using Ostrane::Core::TranslationConfig;
using Ostrane::Core::TranslationProvider;
using Ostrane::Core::TranslationService;
using Ostrane::Core::Capture::CapturedFrame;
using Ostrane::Core::Capture::OcrResultData;
using Ostrane::Core::Capture::SelectionHistory;
using Ostrane::Services::AiVisionEntry;
using Ostrane::Services::CaptureFeatureFlows;
using Ostrane::Services::CaptureSession;
using Ostrane::Services::ICaptureFeatureWindows;
using Ostrane::Services::ITranslatingSticker;
using Tamrix::Test::LoopbackHttpServer;
using Tamrix::Test::RunTask;
using Tamrix::Test::TestHost;
using Variant = CaptureFeatureFlows::TranslateVariant;

Q_DECLARE_METATYPE(Variant)

namespace {

const QRect VirtualScreen(0, 0, 1000, 700);
// Three lines of text on white; the rest of the screen is white too.
const QRect Page(100, 100, 480, 180);
const QStringList PageLines{QStringLiteral("Hello World"), QStringLiteral("Good Morning"), QStringLiteral("See You")};
const QRect Blank(650, 400, 200, 150);

QImage Screen()
{
    QImage screen(VirtualScreen.size(), QImage::Format_RGB32);
    screen.fill(Qt::white);
    QPainter painter(&screen);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(30);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int line = 0; line < PageLines.size(); ++line)
        painter.drawText(QRect(Page.x(), Page.y() + line * 60, Page.width(), 60), Qt::AlignCenter, PageLines[line]);
    return screen;
}

class PageCapturer final : public Ostrane::Core::Capture::ScreenCapturer
{
public:
    CapturedFrame CaptureVirtualScreen() const override { return CapturedFrame(Screen(), VirtualScreen, 1.0); }
};

class FakeSticker final : public ITranslatingSticker
{
public:
    bool Open = true;
    bool Gate = false;
    bool OverlayShown = true;
    QImage Source;
    QImage Translated;
    mutable int OpenAsked = 0;

    bool IsOpen() const override
    {
        ++OpenAsked;
        return Open;
    }
    bool TryTakeGate() override { return !std::exchange(Gate, true); }
    void HideTranslatingOverlay() override { OverlayShown = false; }
    void ShowTranslation(const QImage& source, const QImage& translated) override
    {
        Source = source;
        Translated = translated;
        OverlayShown = false;
    }
};

// Notes what the flows showed; the clipboard as it was when a toast came.
class FakeWindows final : public ICaptureFeatureWindows
{
public:
    QStringList Toasts;
    QStringList Pending;
    int PendingCloses = 0;
    std::optional<OcrResultData> OcrWindow;
    std::optional<OcrResultData> OcrToast;
    std::optional<QString> ClipboardAtToast;
    QSize PictureSize;
    std::shared_ptr<FakeSticker> Sticker = std::make_shared<FakeSticker>();
    QList<QImage> Pinned;

    void ShowTopToast(const QString& text) override
    {
        Toasts.append(text);
        ClipboardAtToast = ClipboardService::TryGetText();
    }
    void ShowPendingToast(const QString& text) override { Pending.append(text); }
    void ClosePendingToast() override { ++PendingCloses; }
    void ShowOcrWindow(const OcrResultData& result, const QImage& picture, double) override
    {
        OcrWindow = result;
        PictureSize = picture.size();
    }
    void ShowOcrToast(const OcrResultData& result, const QImage& picture, double) override
    {
        OcrToast = result;
        PictureSize = picture.size();
        ClipboardAtToast = ClipboardService::TryGetText();
    }
    std::shared_ptr<ITranslatingSticker> OpenTranslatingSticker(const QImage& picture, const QPoint&) override
    {
        PictureSize = picture.size();
        return Sticker;
    }
    void PinPicture(const QImage& picture, const QPoint&) override { Pinned.append(picture); }
};

class FakeAiWindows final : public Ostrane::Services::IAiVisionWindows
{
public:
    QList<std::pair<QSize, QString>> Opened;
    void OpenAiVisionWindow(const QImage& image, const QString& prompt) override
    {
        Opened.append({image.size(), prompt});
    }
};

// A prompt card that answers at once: none is a card closed unconfirmed.
class FakePromptCard final : public Ostrane::Services::IAiPromptInputWindows
{
public:
    std::optional<QString> Answer;
    int Asks = 0;
    QCoro::Task<Ostrane::Services::AiPromptInputResult> AskPromptAsync(QString) override
    {
        ++Asks;
        Ostrane::Services::AiPromptInputResult result;
        result.IsConfirmed = Answer.has_value();
        result.PromptText = Answer.value_or(QString());
        co_return result;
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

// A session whose component waits last until the test answers them.
class WaitingSession final : public CaptureSession
{
public:
    using CaptureSession::CaptureSession;

    QStringList Waited;
    std::optional<QPromise<bool>> Answer;
    bool Answered = false;

    QCoro::Task<bool> EnsureDependencyOnCaptureWindowAsync(Ostrane::Services::CaptureOverlay*, QString componentId,
                                                           QString) override
    {
        Waited.append(componentId);
        Answer.emplace();
        Answer->start();
        QFuture<bool> answer = Answer->future();
        const bool ready = co_await answer;
        // The flow goes on in this same turn of the event loop.
        Answered = true;
        co_return ready;
    }
    void Reply(bool ready)
    {
        Answer->addResult(ready);
        Answer->finish();
    }
};

struct Capture
{
    TestHost Host;
    std::unique_ptr<CaptureSession> Session;
    std::optional<RunTask> Run;

    explicit Capture(std::optional<QString> confirmAction, const QString& ocrOutput = QStringLiteral("Window"))
    {
        // From the file, as the session writes its own back when it ends.
        const std::shared_ptr<AppSettings> settings = AppSettings::Load();
        settings->AutoDetectMode = QStringLiteral("None");
        settings->OcrOutputMode = ocrOutput;
        Session = std::make_unique<WaitingSession>(settings, std::make_unique<PageCapturer>(),
                                                   CaptureSession::TextWriter{}, Host);
        Session->ConfirmAction = std::move(confirmAction);
    }
    WaitingSession& Waiting() const { return static_cast<WaitingSession&>(*Session); }
    ~Capture()
    {
        if (Run && !Run->isReady()) {
            Session->CancelCapture();
            QCoro::waitFor(std::move(*Run));
        }
    }

    bool Start() { return Tamrix::Test::StartAndWaitShown(*Session, Run); }
    void Send(QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons held) const
    {
        QMouseEvent event(type, QPointF(point), QPointF(point), button, held, Qt::NoModifier);
        QApplication::sendEvent(Host.LastWindow.data(), &event);
    }
    void Drag(const QRect& rect) const
    {
        const QPoint from = rect.topLeft();
        const QPoint to = rect.bottomRight() + QPoint(1, 1);
        Send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        Send(QEvent::MouseMove, from + QPoint(2, 2), Qt::NoButton, Qt::LeftButton);
        Send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    void Confirm() const { QTest::keyClick(Host.LastWindow.data(), Qt::Key_Return); }
    std::optional<Ostrane::Services::CaptureSessionResult> Result() { return QCoro::waitFor(std::move(*Run)); }
};

void Xrandr(const QStringList& arguments)
{
    QProcess xrandr;
    xrandr.start(QStringLiteral("xrandr"), arguments);
    QVERIFY(xrandr.waitForFinished(10'000));
    QVERIFY2(xrandr.exitCode() == 0, xrandr.readAllStandardError().constData());
}

void SaveSettings(const std::function<void(AppSettings&)>& change)
{
    const std::shared_ptr<AppSettings> settings = AppSettings::Load();
    change(*settings);
    QVERIFY(settings->Save());
}

} // namespace

class tst_CaptureFeatureFlows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(Tamrix::Test::StageOcrModels()); }

    void init()
    {
        m_windows = std::make_shared<FakeWindows>();
        CaptureFeatureFlows::SetWindows(m_windows);
        m_ai = std::make_shared<FakeAiWindows>();
        AiVisionEntry::SetWindows(m_ai);
        m_server = std::make_unique<LoopbackHttpServer>();
        TranslationService::SetProviderFactory(
            [this](const TranslationConfig& config) -> std::shared_ptr<Ostrane::Core::ITranslationProvider> {
                return std::make_shared<Ostrane::Core::BaiduTranslationProvider>(config.AppId, config.SecretKey,
                                                                                 &m_client, 20000, m_server->Url());
            });
        ClipboardService::SetText(QStringLiteral("before"));
    }

    void cleanup()
    {
        CaptureFeatureFlows::SetWindows({});
        AiVisionEntry::SetPromptInput({});
        AiVisionEntry::SetWindows({});
        TranslationService::SetProviderFactory({});
        SaveSettings([](AppSettings& settings) { settings = AppSettings(); });
    }

    void cleanupTestCase() { CaptureSession::ShutdownSharedOcr(); }

    void recognitionEndsInItsOutput_data()
    {
        QTest::addColumn<std::optional<QString>>("action");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("toast");
        QTest::newRow("OcrToast") << std::optional<QString>(u"OcrToast"_qs) << u"Window"_qs << true;
        QTest::newRow("Ocr opens the window whatever the setting")
            << std::optional<QString>(u"Ocr"_qs) << u"Clipboard"_qs << false;
        QTest::newRow("button, clipboard in any case") << std::optional<QString>() << u"clipboard"_qs << true;
        QTest::newRow("button, window") << std::optional<QString>() << u"Window"_qs << false;
    }

    void recognitionEndsInItsOutput()
    {
        QFETCH(std::optional<QString>, action);
        QFETCH(QString, setting);
        QFETCH(bool, toast);
        Capture capture(action, setting);
        QVERIFY(capture.Start());
        capture.Drag(Page);
        if (!action)
            capture.Session->TriggerOcrForSelection(std::nullopt);
        else
            capture.Confirm();
        // Handed on: the capture ends with nothing while the text is read.
        QVERIFY(!capture.Result());
        QVERIFY(capture.Session->HandedOff);
        QVERIFY(SelectionHistory::Entries().contains(Page));
        QCOMPARE(m_windows->Pending, QStringList{CaptureFeatureFlows::OcrPendingToast});

        const std::optional<OcrResultData>& shown = toast ? m_windows->OcrToast : m_windows->OcrWindow;
        QTRY_VERIFY_WITH_TIMEOUT(shown.has_value(), 120000);
        QVERIFY(!(toast ? m_windows->OcrWindow : m_windows->OcrToast));
        for (const QString& line : PageLines)
            QVERIFY2(shown->Text.contains(line), qPrintable(shown->Text));
        QCOMPARE(shown->Lines.size(), PageLines.size());
        QCOMPARE(m_windows->PictureSize, Page.size());
        QCOMPARE(m_windows->ClipboardAtToast, toast ? std::optional<QString>(shown->Text) : std::nullopt);
        QTRY_COMPARE(m_windows->PendingCloses, 2);
        QCOMPARE(ClipboardService::TryGetText(), toast ? shown->Text : u"before"_qs);
    }

    void recognitionOfABlankAreaSaysNoText()
    {
        Capture capture(u"OcrToast"_qs);
        QVERIFY(capture.Start());
        capture.Drag(Blank);
        capture.Confirm();
        QVERIFY(!capture.Result());
        QTRY_COMPARE_WITH_TIMEOUT(m_windows->Toasts, QStringList{CaptureFeatureFlows::OcrNoText}, 120000);
        QVERIFY(!m_windows->OcrToast && !m_windows->OcrWindow);
        QTRY_COMPARE(m_windows->PendingCloses, 2);
    }

    void translationVariantFollowsTheAction_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("pictureSetting");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<Variant>("variant");
        QTest::newRow("silent") << u"translatesilent"_qs << true << true << Variant::Silent;
        QTest::newRow("to text over the picture setting")
            << u"TranslateImageToText"_qs << true << true << Variant::Text;
        QTest::newRow("to picture without the setting")
            << u"TranslateImageToImage"_qs << false << true << Variant::Picture;
        QTest::newRow("to picture needs a valid setup")
            << u"TranslateImageToImage"_qs << true << false << Variant::Text;
        QTest::newRow("plain follows the setting") << u"Translate"_qs << true << true << Variant::Picture;
        QTest::newRow("plain without it") << u"Translate"_qs << false << true << Variant::Text;
        QTest::newRow("button") << QString() << true << true << Variant::Picture;
    }

    void translationVariantFollowsTheAction()
    {
        QFETCH(QString, action);
        QFETCH(bool, pictureSetting);
        QFETCH(bool, valid);
        QFETCH(Variant, variant);
        TranslationConfig config;
        config.Provider = valid ? TranslationProvider::BilibiliIndex : TranslationProvider::None;
        config.ImageToImage = pictureSetting;
        QCOMPARE(CaptureFeatureFlows::ChooseTranslateVariant(action, config), variant);
    }

    void silentTranslationCopiesTheTranslationOfAllLines()
    {
        SaveSettings([](AppSettings& settings) {
            settings.TranslateProvider = u"Baidu"_qs;
            settings.BaiduAppId = u"app"_qs;
            settings.BaiduSecretKey = u"secret"_qs;
            settings.TranslateTargetLanguage = u"zh"_qs;
        });
        m_server->Enqueue(LoopbackHttpServer::Reply::Body(
            200, R"({"from":"en","to":"zh","trans_result":[{"src":"Hello World","dst":"你好世界"}]})"));
        Capture capture(u"TranslateSilent"_qs);
        QVERIFY(capture.Start());
        capture.Drag(Page);
        capture.Confirm();
        QVERIFY(!capture.Result());
        QVERIFY(capture.Session->HandedOff);
        QTRY_COMPARE_WITH_TIMEOUT(m_windows->Toasts, QStringList{CaptureFeatureFlows::TranslationCopiedToast}, 120000);
        QCOMPARE(m_windows->ClipboardAtToast, std::optional<QString>(u"你好世界"_qs));
        QCOMPARE(m_server->Requests().size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(m_server->Requests().first().Body).object();
        QCOMPARE(body.value(u"q"_qs).toString(), PageLines.join(u'\n'));
    }

    void pictureTranslationLandsOnItsSticker_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::newRow("open") << false;
        QTest::newRow("closed before the answer") << true;
    }

    void pictureTranslationLandsOnItsSticker()
    {
        QFETCH(bool, closed);
        SaveSettings([](AppSettings& settings) {
            settings.TranslateProvider = u"Baidu"_qs;
            settings.BaiduAppId = u"app"_qs;
            settings.BaiduSecretKey = u"secret"_qs;
        });
        QImage answer(Page.size(), QImage::Format_RGB32);
        answer.fill(Qt::darkCyan);
        m_server->Enqueue(LoopbackHttpServer::Reply::Body(200, "{\"error_code\":0,\"from\":\"en\",\"paste_img\":\"" +
                                                                   Png(answer).toBase64() + "\"}"));
        m_windows->Sticker->Open = !closed;
        Capture capture(u"TranslateImageToImage"_qs);
        QVERIFY(capture.Start());
        capture.Drag(Page);
        capture.Confirm();
        QVERIFY(!capture.Result());
        QVERIFY(m_windows->Sticker->Gate);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->Requests().size(), 1, 60000);
        if (closed) {
            // Nothing lands anywhere and nothing fails.
            QTRY_VERIFY(m_windows->Sticker->OpenAsked > 0);
            QVERIFY(m_windows->Sticker->Translated.isNull());
            QVERIFY(m_windows->Pinned.isEmpty());
            QVERIFY(m_windows->Toasts.isEmpty());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!m_windows->Sticker->Translated.isNull(), 60000);
        QCOMPARE(m_windows->Sticker->Translated.convertToFormat(QImage::Format_RGB32), answer);
        QCOMPARE(m_windows->Sticker->Source.size(), Page.size());
        QCOMPARE(m_windows->Sticker->Source.pixel(5, 5) | 0xff000000u, qRgb(255, 255, 255));
        QCOMPARE(m_windows->Toasts.size(), 1);
        QVERIFY2(m_windows->Toasts.first().endsWith(CaptureFeatureFlows::ToggleHint),
                 qPrintable(m_windows->Toasts.first()));
    }

    void aiVisionAsksWhenTold_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("useDefaultPrompt");
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<std::optional<QString>>("prompt");
        const std::optional<QString> none;
        QTest::newRow("default prompt") << u"Vision"_qs << true << none << false << std::optional<QString>(u""_qs);
        QTest::newRow("setting asks") << u"Vision"_qs << false << std::optional<QString>(u"这是什么？"_qs) << true
                                      << std::optional<QString>(u"这是什么？"_qs);
        QTest::newRow("asked, blank is the default")
            << u"VisionPrompt"_qs << true << std::optional<QString>(u"  "_qs) << true << std::optional<QString>(u""_qs);
        QTest::newRow("asked, not confirmed") << u"VisionPrompt"_qs << true << none << true << none;
    }

    void aiVisionAsksWhenTold()
    {
        QFETCH(QString, action);
        QFETCH(bool, useDefaultPrompt);
        QFETCH(std::optional<QString>, answer);
        QFETCH(bool, asked);
        QFETCH(std::optional<QString>, prompt);
        SaveSettings([&](AppSettings& settings) { settings.AiUseDefaultPrompt = useDefaultPrompt; });
        auto card = std::make_shared<FakePromptCard>();
        card->Answer = answer;
        AiVisionEntry::SetPromptInput(card);
        const int& asks = card->Asks;
        Capture capture(action);
        QVERIFY(capture.Start());
        capture.Drag(Page);
        capture.Confirm();
        QVERIFY(!capture.Result());
        QVERIFY(capture.Session->HandedOff);
        QTRY_COMPARE(asks, asked ? 1 : 0);
        // The asker answered at once: the flow has ended.
        if (!prompt) {
            QVERIFY(m_ai->Opened.isEmpty());
            return;
        }
        QTRY_COMPARE(m_ai->Opened.size(), 1);
        QCOMPARE(m_ai->Opened.first().first, Page.size());
        QCOMPARE(m_ai->Opened.first().second, *prompt);
    }

    void mattingCutsOutOnItsSticker()
    {
        QTemporaryDir models;
        QVERIFY(Tamrix::Test::MakeMattingModels(models.path()));
        for (const QString& name : {u"modnet.onnx"_qs, u"u2netp.onnx"_qs})
            QVERIFY(Tamrix::Test::StageComponentFile(u"matting"_qs, name, QDir(models.path()).filePath(name)));
        Capture capture(u"MattingGeneral"_qs);
        QVERIFY(capture.Start());
        capture.Drag(Page);
        const auto result = capture.Result();
        QVERIFY(result && result->StickerCreated);
        Ostrane::Windows::StickerWindow* sticker = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<Ostrane::Windows::StickerWindow*>(widget); found && found->isVisible())
                sticker = found;
        QVERIFY(sticker);
        // The white page is the subject of the stand-in models, the black text is not.
        QTRY_VERIFY_WITH_TIMEOUT(sticker->IsTransparentImage(), 60000);
        sticker->close();
        const QString staged = Tamrix::Test::StagedPackageDir(u"matting"_qs);
        QVERIFY(QDir(staged).removeRecursively() && QDir().mkpath(staged));
        QVERIFY(Tamrix::Test::StageComponent(u"matting"_qs));
    }

    void componentWaitKeepsTheOverlay_data()
    {
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("cancelledMeanwhile");
        QTest::addColumn<bool>("cutOut");
        QTest::newRow("installed") << true << false << true;
        QTest::newRow("declined") << false << false << false;
        QTest::newRow("overlay closed meanwhile") << true << true << false;
    }

    void componentWaitKeepsTheOverlay()
    {
        QFETCH(bool, ready);
        QFETCH(bool, cancelledMeanwhile);
        QFETCH(bool, cutOut);
        Capture capture(std::nullopt);
        QVERIFY(capture.Start());
        capture.Drag(Page);
        capture.Session->TriggerMattingForSelection(std::nullopt);
        QCOMPARE(capture.Waiting().Waited, QStringList{u"matting"_qs});
        QVERIFY(!capture.Session->IsSettled());
        QVERIFY(capture.Host.LastWindow->isVisible());
        if (cancelledMeanwhile)
            capture.Session->CancelCapture();
        capture.Waiting().Reply(ready);
        if (!cutOut && !cancelledMeanwhile) {
            // Nothing more happens: the overlay and its selection stay.
            QTRY_VERIFY(capture.Waiting().Answered);
            QVERIFY(!capture.Session->IsSettled());
            QCOMPARE(capture.Session->Selection()->Region(), Page);
            return;
        }
        const auto result = capture.Result();
        QCOMPARE(result.has_value() && result->StickerCreated, cutOut);
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* sticker = qobject_cast<Ostrane::Windows::StickerWindow*>(widget))
                sticker->close();
    }

    void aSecondRecordingStartDuringTheEncoderWaitIsIgnored()
    {
        SaveSettings([](AppSettings& settings) { settings.RecEngine = u"Ffmpeg"_qs; });
        Capture capture(std::nullopt);
        QVERIFY(capture.Start());
        capture.Drag(Page);
        capture.Session->StartRecordFromCurrentSelection();
        QVERIFY(capture.Session->RecordingStartPending);
        capture.Session->StartRecordFromCurrentSelection();
        QCOMPARE(capture.Waiting().Waited, QStringList{u"ffmpeg"_qs});
        capture.Waiting().Reply(false);
        QTRY_VERIFY(!capture.Session->RecordingStartPending);
        QVERIFY(capture.Host.Toasts.isEmpty());
        QVERIFY(!capture.Session->IsSettled());
    }

    void recordingChecksItsSelection_data()
    {
        QTest::addColumn<QRect>("selection");
        QTest::addColumn<QString>("message");
        QTest::newRow("too small") << QRect(100, 100, 1, 1) << CaptureSession::RecordNeedsSelection;
    }

    void recordingChecksItsSelection()
    {
        QFETCH(QRect, selection);
        QFETCH(QString, message);
        Capture capture(std::nullopt);
        QVERIFY(capture.Start());
        capture.Drag(selection);
        capture.Session->StartRecordFromCurrentSelection();
        QCOMPARE(capture.Host.Toasts, QStringList{message});
        QVERIFY(!capture.Session->IsSettled());
        QVERIFY(capture.Host.LastWindow->isVisible());
    }

    void recordingThatCannotStartComesBackToTheSelection()
    {
        // No recording engines are wired in this program: the flow fails to
        // start and the overlay comes back with the Record tool and the reason.
        Capture capture(std::nullopt);
        QVERIFY(capture.Start());
        capture.Drag(Page);
        capture.Session->StartRecordFromCurrentSelection();
        QVERIFY(capture.Host.Toasts.isEmpty());
        QVERIFY(!capture.Session->IsSettled());
        QVERIFY(!capture.Session->RecordingRunning);
        QVERIFY(capture.Host.LastWindow->isVisible());
        QCOMPARE(capture.Host.LastWindow->ActiveTool(), std::optional<QString>(u"Record"_qs));
        QPointer<QMessageBox> box = capture.Host.LastWindow->findChild<QMessageBox*>();
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), CaptureSession::RecordTitle);
        QVERIFY(box->text().startsWith(u"录制引擎启动失败"_qs));
        box->accept();
        QTRY_VERIFY(!box);
    }

    void recordingNeedsARectangle()
    {
        using Ostrane::Core::Capture::CapturePathNode;
        Capture capture(std::nullopt);
        QVERIFY(capture.Start());
        capture.Drag(Page);
        capture.Session->SetSelectionPath(Ostrane::Core::Capture::CaptureSelectionPath(
            {CapturePathNode::Corner(QPointF(100, 100)), CapturePathNode::Corner(QPointF(400, 120)),
             CapturePathNode::Corner(QPointF(250, 260))}));
        capture.Session->StartRecordFromCurrentSelection();
        QCOMPARE(capture.Host.Toasts, QStringList{CaptureSession::RecordNeedsRectangle});
        QVERIFY(!capture.Session->IsSettled());
    }

    // Last: the screen gets two monitors.
    void recordingAcrossMonitorsKeepsTheRecordTool()
    {
        Capture capture(std::nullopt);
        QVERIFY(capture.Start());
        capture.Drag(QRect(560, 100, 200, 150));
        Xrandr({u"--setmonitor"_qs, u"Left"_qs, u"640/169x800/212+0+0"_qs, u"screen"_qs});
        Xrandr({u"--setmonitor"_qs, u"*Right"_qs, u"640/169x800/212+640+0"_qs, u"none"_qs});
        const auto oneMonitorAgain = qScopeGuard([] {
            Xrandr({u"--delmonitor"_qs, u"Left"_qs});
            Xrandr({u"--delmonitor"_qs, u"Right"_qs});
        });
        capture.Session->StartRecordFromCurrentSelection();
        QCOMPARE(capture.Host.Toasts, QStringList{CaptureSession::RecordOneMonitor});
        QCOMPARE(capture.Host.LastWindow->ActiveTool(), std::optional<QString>(u"Record"_qs));
        QVERIFY(!capture.Session->IsSettled());
        QVERIFY(capture.Host.LastWindow->isVisible());
    }

private:
    std::shared_ptr<FakeWindows> m_windows;
    std::shared_ptr<FakeAiWindows> m_ai;
    std::unique_ptr<LoopbackHttpServer> m_server;
    Ostrane::Core::Net::HttpClient m_client;
};

QTEST_MAIN(tst_CaptureFeatureFlows)
#include "tst_CaptureFeatureFlows.moc"
