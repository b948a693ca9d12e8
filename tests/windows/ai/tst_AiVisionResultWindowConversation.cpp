// The AI chat window's conversation offscreen against a loopback provider
// speaking both wire formats: the picture and first question, answers and
// reasoning streaming in, stop, failures, the missing provider, the context
// of follow-ups, superseding, closing mid-stream, the prompt box's keys and
// the toggles.

#include "windows/ai/AiVisionResultWindow.h"

#include "base/logging/AppLogger.h"
#include "controls/StyledButton.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "controls/markdown/SelectableMarkdownTextBlock.h"
#include "core/ai/AiVisionRequest.h"
#include "core/settings/AppSettings.h"
#include "core/statistics/UsageStatistics.h"
#include "services/ai/AiVisionEntry.h"
#include "support/LoopbackHttpServer.h"
#include "themes/ThemeResolver.h"
#include "windows/ai/AiPresetMentionPopup.h"
#include "windows/ai/AiVisionWindows.h"

#include <QApplication>
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <memory>

using Ostrane::Controls::SelectableMarkdownTextBlock;
using Ostrane::Controls::StyledButton;
using Ostrane::Core::AppLogger;
using Ostrane::Core::AppSettings;
using Ostrane::Core::UsageStatistics;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;
using Ostrane::Windows::AiVisionResultWindow;
using Tamrix::Test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;

namespace {

const int Long = 30000;

QByteArray JsonText(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray OpenAiContent(const QString& text)
{
    return "data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":" + JsonText(text) + "}}]}\n\n";
}

QByteArray OpenAiReasoning(const QString& text)
{
    return "data: {\"choices\":[{\"index\":0,\"delta\":{\"reasoning_content\":" + JsonText(text) + "}}]}\n\n";
}

const QByteArray OpenAiDone = "data: [DONE]\n\n";

QByteArray ClaudeEvent(const QByteArray& type, const QByteArray& json)
{
    return "event: " + type + "\ndata: " + json + "\n\n";
}

QByteArray ClaudeText(const QString& text)
{
    return ClaudeEvent("content_block_delta",
                       "{\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"text_delta\",\"text\":" +
                           JsonText(text) + "}}");
}

const QByteArray ClaudeStop = ClaudeEvent("message_stop", "{\"type\":\"message_stop\"}");

// One answer in the provider's format, each piece its own event.
QList<QByteArray> AnswerEvents(bool messages, const QStringList& pieces)
{
    QList<QByteArray> events;
    for (const QString& piece : pieces)
        events << (messages ? ClaudeText(piece) : OpenAiContent(piece));
    events << (messages ? ClaudeStop : OpenAiDone);
    return events;
}

// Every string of a JSON request body, depth first.
void CollectStrings(const QJsonValue& value, QStringList& into)
{
    if (value.isString())
        into << value.toString();
    else if (value.isArray())
        for (const QJsonValue& item : value.toArray())
            CollectStrings(item, into);
    else if (value.isObject())
        for (const QJsonValue& item : value.toObject())
            CollectStrings(item, into);
}

QStringList StringsOf(const LoopbackHttpServer::Request& request)
{
    QStringList strings;
    CollectStrings(QJsonDocument::fromJson(request.Body).object(), strings);
    return strings;
}

bool Carries(const LoopbackHttpServer::Request& request, const QString& text)
{
    for (const QString& value : StringsOf(request)) {
        if (value == text || value.endsWith(u"base64,"_qs + text))
            return true;
    }
    return false;
}

const QString TestMark = u"[tst] next test"_qs;

// The log entries since the current test began.
QList<Ostrane::Core::LogEntry> TestLog()
{
    const QList<Ostrane::Core::LogEntry> all = AppLogger::GetSnapshot();
    qsizetype start = 0;
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        if (all.at(i).Message == TestMark) {
            start = i + 1;
            break;
        }
    }
    return all.mid(start);
}

int CountLogStartingWith(const QString& level, const QString& text)
{
    int count = 0;
    for (const auto& entry : TestLog())
        count += entry.Level == level && entry.Message.startsWith(text) ? 1 : 0;
    return count;
}

QImage Picture(int width = 40, int height = 30)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(30, 120, 200));
    QPainter painter(&image);
    painter.fillRect(5, 5, 10, 10, Qt::yellow);
    return image;
}

// The settings of one provider at the loopback server.
void Configure(const LoopbackHttpServer& server, bool messages, const QString& key = u"sk-test"_qs)
{
    const std::shared_ptr<AppSettings> settings = AppSettings::Current();
    settings->AiConfigs.clear();
    settings->AiProtocol = messages ? u"Anthropic"_qs : u"OpenAI"_qs;
    settings->AiBaseUrl = server.Url(u"/v1"_qs).toString();
    settings->AiApiKey = key;
    settings->AiModel = u"m1"_qs;
    settings->AiTimeoutSeconds = 60;
}

QList<SelectableMarkdownTextBlock*> AnswerViews(const AiVisionResultWindow& window)
{
    return window.findChildren<SelectableMarkdownTextBlock*>(u"AnswerView"_qs);
}

QString Answer(const AiVisionResultWindow& window)
{
    const auto parts = window.CurrentBubble();
    return parts.AnswerView ? parts.AnswerView->Markdown() : QString();
}

QString Status(const AiVisionResultWindow& window)
{
    return window.TxtStatus->text();
}

bool Completed(const AiVisionResultWindow& window)
{
    const QString status = Status(window);
    return status.startsWith(u"耗时 "_qs) && status.endsWith(u"ms 完成"_qs);
}

void Ask(AiVisionResultWindow& window, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    window.TxtPromptInput->setText(text);
    QTest::keyClick(window.TxtPromptInput, Qt::Key_Return, modifiers);
}

} // namespace

class tst_AiVisionResultWindowConversation : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        AppSettings::ResetCurrentForTesting();
        ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
        AiVisionResultWindow::SetEnvironment(AiVisionResultWindow::DefaultEnvironment());
        m_now = 0;
        AppLogger::Info(TestMark);
    }

    void openedThroughTheEntry();
    void firstQuestionStreams_data();
    void firstQuestionStreams();
    void reasoningThenAnswer_data();
    void reasoningThenAnswer();
    void stop_data();
    void stop();
    void failure_data();
    void failure();
    void streamKind_data();
    void streamKind();
    void thinkTags_data();
    void thinkTags();
    void failureAfterAnotherQuestion();
    void noProvider_data();
    void noProvider();
    void followUpsCarryRecentContext();
    void newQuestionSupersedesRunning();
    void closingWhileStreaming();
    void preparation();
    void preparationOfAFullCapture();
    void keys();
    void quickPrompts();
    void toggles();

private:
    // Stopwatches on a clock the test moves.
    void UseManualClock()
    {
        AiVisionResultWindow::Environment environment = AiVisionResultWindow::DefaultEnvironment();
        environment.NowMs = [this] { return m_now.load(); };
        AiVisionResultWindow::SetEnvironment(environment);
    }

    std::atomic<qint64> m_now = 0;
};

void tst_AiVisionResultWindowConversation::openedThroughTheEntry()
{
    LoopbackHttpServer server;
    Configure(server, false);
    server.Enqueue(Reply::EventStream(AnswerEvents(false, {u"入口"_qs})));
    Ostrane::Services::AiVisionEntry::SetWindows(nullptr);
    QVERIFY(!Ostrane::Services::AiVisionEntry::Open(Picture(), u"问"_qs));
    Ostrane::Services::AiVisionEntry::SetWindows(std::make_shared<Ostrane::Windows::AiVisionWindows>());
    {
        // The caller's picture may go as soon as the window has it.
        QImage picture = Picture();
        QVERIFY(Ostrane::Services::AiVisionEntry::Open(picture, u"问"_qs));
    }
    QPointer<AiVisionResultWindow> window;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* chat = qobject_cast<AiVisionResultWindow*>(widget); chat && chat->isVisible())
            window = chat;
    }
    QVERIFY(window);
    QVERIFY(QTest::qWaitFor([&] { return Completed(*window); }, Long));
    QCOMPARE(Answer(*window), u"入口"_qs);
    QVERIFY(Carries(server.Requests().constFirst(), u"问"_qs));
    window->close();
    QVERIFY(QTest::qWaitFor([&] { return window.isNull(); }, Long));
    Ostrane::Services::AiVisionEntry::SetWindows(nullptr);
}

void tst_AiVisionResultWindowConversation::firstQuestionStreams_data()
{
    QTest::addColumn<bool>("messages");
    QTest::addColumn<QString>("prompt");
    QTest::newRow("chat completions") << false << u"这是什么？"_qs;
    QTest::newRow("messages") << true << u"这是什么？"_qs;
    QTest::newRow("blank prompt asks the default") << false << u"  "_qs;
}

void tst_AiVisionResultWindowConversation::firstQuestionStreams()
{
    QFETCH(bool, messages);
    QFETCH(QString, prompt);
    LoopbackHttpServer server;
    QVERIFY(server.IsListening());
    Configure(server, messages);
    Reply reply = Reply::EventStream(AnswerEvents(messages, {u"Hel"_qs, u"lo **world**"_qs}));
    reply.Chunks[1].WaitForGate = true;
    server.Enqueue(reply);
    const qint64 chats = UsageStatistics::AiChatTotal();

    AiVisionResultWindow window;
    const QImage picture = Picture();
    QVERIFY(window.SetTargetImage(picture, prompt));
    QCOMPARE(Status(window), u"正在准备图片..."_qs);
    QVERIFY(window.IsPreparingImage());

    // The partial answer is on screen while the stream is held.
    QVERIFY(QTest::qWaitFor([&] { return Answer(window) == u"Hel"_qs; }, Long));
    QVERIFY(!Completed(window));
    QCOMPARE(window.TxtModelBadge->text(), u"m1"_qs);
    QCOMPARE(CountLogStartingWith(u"INFO"_qs, u"[AiVisionWindow] SetTargetImage: size=40x30, base64Chars=%1, "
                                              u"preparationMs="_qs.arg(window.TargetImageBase64().size())),
             1);
    QCOMPARE(CountLogStartingWith(u"INFO"_qs,
                                  u"[AiVisionWindow] StartAnalysis: Protocol=%1, Model='m1', PromptChars="_qs.arg(
                                      messages ? u"True"_qs : u"False"_qs)),
             1);
    QVERIFY(QTest::qWaitFor([&] { return Status(window).startsWith(u"生成中 · "_qs); }, Long));

    server.OpenGate();
    QVERIFY(QTest::qWaitFor([&] { return Completed(window); }, Long));
    QCOMPARE(Answer(window), u"Hello **world**"_qs);
    QVERIFY(window.CurrentBubble().StatusRow->isHidden());

    // The picture's PNG reaches the provider and shows in the user bubble.
    const QList<LoopbackHttpServer::Request> sent = server.Requests();
    QCOMPARE(sent.size(), 1);
    const QByteArray png = QByteArray::fromBase64(window.TargetImageBase64().toLatin1());
    QCOMPARE(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32), picture);
    QVERIFY(Carries(sent.constFirst(), window.TargetImageBase64()));
    const QString question = prompt.trimmed().isEmpty() ? AppSettings::Current()->GetDefaultAiPrompt() : prompt;
    QVERIFY(Carries(sent.constFirst(), question));
    const QLabel* thumbnail = window.findChild<QLabel*>(u"UserMessageImage"_qs);
    QVERIFY(thumbnail != nullptr);
    QVERIFY(!thumbnail->pixmap().isNull());
    QVERIFY(window.EmptyStatePanel->isHidden());
    QVERIFY(!window.QuickPillsRow->isHidden());

    QCOMPARE(window.History().size(), 2);
    QCOMPARE(window.History().at(0), AiVisionResultWindow::HistoryEntry(u"user"_qs, question));
    QCOMPARE(window.History().at(1), AiVisionResultWindow::HistoryEntry(u"assistant"_qs, u"Hello **world**"_qs));
    QCOMPARE(UsageStatistics::AiChatTotal(), chats + 1);
    QCOMPARE(CountLogStartingWith(u"INFO"_qs, u"[AiVisionWindow] Analysis completed in "_qs), 1);
}

void tst_AiVisionResultWindowConversation::reasoningThenAnswer_data()
{
    QTest::addColumn<bool>("toggleByHand");
    QTest::newRow("collapses once the answer begins") << false;
    QTest::newRow("a panel toggled by hand stays as the user left it") << true;
}

void tst_AiVisionResultWindowConversation::reasoningThenAnswer()
{
    QFETCH(bool, toggleByHand);
    UseManualClock();
    LoopbackHttpServer server;
    Configure(server, false);
    Reply reply = Reply::EventStream({OpenAiReasoning(u"先看图"_qs), OpenAiContent(u"答案"_qs), OpenAiDone});
    reply.Chunks[1].WaitForGate = true;
    server.Enqueue(reply);

    AiVisionResultWindow window;
    window.SetTargetImage(Picture(), u"问"_qs);
    QVERIFY(QTest::qWaitFor(
        [&] {
            return window.CurrentBubble().ReasoningView &&
                   window.CurrentBubble().ReasoningView->Markdown() == u"先看图"_qs;
        },
        Long));
    const auto bubble = window.CurrentBubble();
    QVERIFY(!bubble.ReasoningPanel->isHidden());
    QVERIFY(!bubble.ReasoningBody->isHidden());
    QVERIFY(bubble.ReasoningTitle->text().startsWith(u"深度思考中 · "_qs));
    QVERIFY(Status(window).startsWith(u"深度思考中 · "_qs));
    if (toggleByHand) {
        QTest::mouseClick(bubble.ReasoningHeader, Qt::LeftButton);
        QVERIFY(bubble.ReasoningBody->isHidden());
        QCOMPARE(bubble.ReasoningToggleText->text(), u"⌄ 展开"_qs);
        QTest::mouseClick(bubble.ReasoningHeader, Qt::LeftButton);
        QVERIFY(!bubble.ReasoningBody->isHidden());
    }

    m_now = 1234;
    server.OpenGate();
    QVERIFY(QTest::qWaitFor([&] { return Completed(window); }, Long));
    QCOMPARE(Answer(window), u"答案"_qs);
    QCOMPARE(bubble.ReasoningTitle->text(), u"已深度思考 (耗时 1.2s)"_qs);
    QCOMPARE(bubble.ReasoningBody->isHidden(), !toggleByHand);
    QCOMPARE(window.ThinkingExpanded(), toggleByHand);
    QCOMPARE(bubble.ReasoningToggleText->text(), toggleByHand ? u"⌃ 收起"_qs : u"⌄ 展开"_qs);
    QCOMPARE(Status(window), u"耗时 1234ms 完成"_qs);
    QCOMPARE(bubble.StatusText->text(), u"AI 正在思考并输出中..."_qs);
    // Reasoning never joins the conversation.
    QCOMPARE(window.History().at(1).second, u"答案"_qs);
}

void tst_AiVisionResultWindowConversation::stop_data()
{
    QTest::addColumn<bool>("textFirst");
    QTest::newRow("before any text") << false;
    QTest::newRow("after some text") << true;
}

void tst_AiVisionResultWindowConversation::stop()
{
    QFETCH(bool, textFirst);
    UseManualClock();
    LoopbackHttpServer server;
    Configure(server, false);
    Reply reply = Reply::EventStream(AnswerEvents(false, {u"部分"_qs, u"其余"_qs}));
    reply.Chunks[textFirst ? 1 : 0].WaitForGate = true;
    server.Enqueue(reply);

    AiVisionResultWindow window;
    window.SetTargetImage(Picture(), u"问"_qs);
    if (textFirst)
        QVERIFY(QTest::qWaitFor([&] { return Answer(window) == u"部分"_qs; }, Long));
    else
        QVERIFY(QTest::qWaitFor([&] { return !server.Requests().isEmpty(); }, Long));
    QVERIFY(QTest::qWaitFor([&] { return window.ThinkingTimer() && window.ThinkingTimer()->isActive(); }, Long));
    // The waiting bubble counts the seconds every 250 ms.
    m_now = 800;
    QVERIFY(QTest::qWaitFor(
        [&] { return window.CurrentBubble().StatusText->text() == u"AI 正在思考并输出中 · 0.8s"_qs; }, Long));

    QTest::mouseClick(window.CurrentBubble().StopButton, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return Status(window) == u"已停止生成"_qs; }, Long));
    QCOMPARE(Answer(window), textFirst ? u"部分"_qs : u"*（已停止生成）*"_qs);
    QCOMPARE(CountLogStartingWith(u"INFO"_qs, u"[AiVisionWindow] User clicked Stop Generating button."_qs), 1);
    QCOMPARE(CountLogStartingWith(u"WARN"_qs, u"[AiVisionWindow] Analysis cancelled after 800ms"_qs), 1);
    QCOMPARE(window.CurrentBubble().StatusText->text(), u"AI 正在思考并输出中..."_qs);
    QVERIFY(window.History().isEmpty());
    QVERIFY(!window.ThinkingTimer()->isActive());
    QVERIFY(!window.StreamFlushTimer()->isActive());
    server.OpenGate();
    QCOMPARE(Answer(window), textFirst ? u"部分"_qs : u"*（已停止生成）*"_qs);
}

void tst_AiVisionResultWindowConversation::failure_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("HTTP 500") << 0;
    QTest::newRow("time-out") << 1;
    QTest::newRow("stream broken after some text") << 2;
}

void tst_AiVisionResultWindowConversation::failure()
{
    QFETCH(int, kind);
    const bool timeOut = kind == 1;
    const bool broken = kind == 2;
    LoopbackHttpServer server;
    Configure(server, false);
    if (broken) {
        Reply reply = Reply::EventStream({OpenAiContent(u"已到"_qs)});
        reply.CloseMidBody = true;
        server.Enqueue(reply);
    } else if (timeOut) {
        AppSettings::Current()->AiTimeoutSeconds = 1;
        Reply silent;
        silent.NoAnswer = true;
        server.Enqueue(silent);
    } else {
        server.Enqueue(Reply::Body(500, R"({"error":{"message":"upstream broke"}})"));
    }

    AiVisionResultWindow window;
    window.SetTargetImage(Picture(), u"问"_qs);
    QVERIFY(QTest::qWaitFor([&] { return Status(window) == u"生成失败"_qs; }, Long));
    const QString answer = Answer(window);
    // Text that arrived stays above the error line.
    const QString prefix = (broken ? u"已到"_qs : QString()) + u"\n\n> ⚠️ **请求发生错误**:\n> "_qs;
    QVERIFY2(answer.startsWith(prefix), qPrintable(answer));
    QVERIFY(answer.endsWith(u"\r\n"_qs));
    if (kind == 0)
        QVERIFY2(answer.contains(u"upstream broke"_qs), qPrintable(answer));
    QVERIFY(answer.size() > prefix.size() + 2);
    QCOMPARE(CountLogStartingWith(u"ERROR"_qs, u"[AiVisionWindow] Analysis error after "_qs), 1);
    const QString type = timeOut ? u"TimeoutError"_qs : u"HttpRequestError"_qs;
    bool named = broken;
    for (const auto& entry : TestLog())
        named |= entry.Message.startsWith(u"[AiVisionWindow] Analysis error after "_qs) &&
                 entry.Message.section(u'\n', 0, 0).trimmed().endsWith(u": "_qs + type);
    QVERIFY2(named, qPrintable(TestLog().constLast().Message));
    QVERIFY(window.History().isEmpty());
    QVERIFY(window.CurrentBubble().StatusRow->isHidden());
}

void tst_AiVisionResultWindowConversation::streamKind_data()
{
    QTest::addColumn<bool>("messages");
    QTest::addColumn<QString>("image");
    QTest::newRow("text, chat completions") << false << QString();
    QTest::newRow("white-space picture, messages") << true << u" \n "_qs;
    QTest::newRow("picture, chat completions") << false << u"iVBORw0KGgo="_qs;
    QTest::newRow("picture, messages") << true << u"iVBORw0KGgo="_qs;
}

// The worker itself, handed one request: text or picture, deep thinking off.
void tst_AiVisionResultWindowConversation::streamKind()
{
    QFETCH(bool, messages);
    QFETCH(QString, image);
    const bool text = image.trimmed().isEmpty();
    LoopbackHttpServer server;
    Configure(server, messages);
    AppSettings::Current()->AiThinkingEnabled = false;
    server.Enqueue(Reply::EventStream(AnswerEvents(messages, {u"答"_qs})));

    AiVisionResultWindow window;
    QVERIFY(!window.ThinkingEnabled());
    const auto bubble = window.AddAiMessageBubble(u"m1"_qs);
    const std::stop_source cancellation;
    window.SetCurrentCancellation(cancellation);
    Ostrane::Core::AiVisionRequest request;
    request.BaseUrl = server.Url(u"/v1"_qs).toString();
    request.ApiKey = u"sk-test"_qs;
    request.Model = u"m1"_qs;
    request.Prompt = u"问"_qs;
    request.ImageBase64 = image;
    request.Protocol = messages ? Ostrane::Core::AiProtocolType::Anthropic : Ostrane::Core::AiProtocolType::OpenAI;
    auto stopwatch = std::make_shared<Ostrane::Windows::AiStopwatch>(AiVisionResultWindow::GetEnvironment().NowMs);
    stopwatch->Restart();
    int completions = 0;
    window.RunStreamingAnswerAsync(request, u"问"_qs, stopwatch, bubble.StatusRow, bubble.AnswerView, cancellation,
                                   [&] { ++completions; });
    QVERIFY(QTest::qWaitFor([&] { return Completed(window); }, Long));
    QCOMPARE(Answer(window), u"答"_qs);
    QCOMPARE(completions, 1);
    QCOMPARE(window.History().size(), 2);
    QCOMPARE(CountLogStartingWith(u"INFO"_qs, u"[AiVision] AnalyzeTextStreamAsync finished in "_qs), text ? 1 : 0);
    QCOMPARE(CountLogStartingWith(u"INFO"_qs, u"[AiVision] AnalyzeImageStreamAsync started"_qs), text ? 0 : 1);
    const QByteArray body = server.Requests().constFirst().Body;
    QCOMPARE(body.contains("iVBORw0KGgo="), !text);
    // The no-thinking flag reaches both kinds of stream.
    QVERIFY2(messages ? !body.contains("\"thinking\"") : body.contains("enable_thinking"), body.constData());
}

void tst_AiVisionResultWindowConversation::thinkTags_data()
{
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("reasoning");
    QTest::newRow("tag split across two pieces")
        << QStringList{u"前<thi"_qs, u"nk>想一想</thi"_qs, u"nk>后"_qs} << u"前后"_qs << u"想一想"_qs;
    QTest::newRow("unclosed think section") << QStringList{u"答<think>还在"_qs, u"想"_qs} << u"答"_qs << u"还在想"_qs;
}

void tst_AiVisionResultWindowConversation::thinkTags()
{
    QFETCH(QStringList, pieces);
    QFETCH(QString, answer);
    QFETCH(QString, reasoning);
    LoopbackHttpServer server;
    Configure(server, false);
    server.Enqueue(Reply::EventStream(AnswerEvents(false, pieces)));
    AiVisionResultWindow window;
    window.SetTargetImage(Picture(), u"问"_qs);
    QVERIFY(QTest::qWaitFor([&] { return Completed(window); }, Long));
    QCOMPARE(Answer(window), answer);
    QCOMPARE(window.CurrentBubble().ReasoningView->Markdown(), reasoning);
    QCOMPARE(window.History().at(1).second, answer);
}

// A stream that fails while the user asks again leaves nothing behind.
void tst_AiVisionResultWindowConversation::failureAfterAnotherQuestion()
{
    LoopbackHttpServer server;
    Configure(server, true);
    Reply failing = Reply::EventStream(
        {ClaudeText(u"旧"_qs),
         ClaudeEvent("error",
                     "{\"type\":\"error\",\"error\":{\"type\":\"overloaded_error\",\"message\":\"Overloaded\"}}")});
    failing.Chunks[1].WaitForGate = true;
    server.Enqueue(failing);
    server.Enqueue(Reply::EventStream(AnswerEvents(true, {u"新"_qs})));

    AiVisionResultWindow window;
    window.SetTargetImage(Picture(), u"Q1"_qs);
    QVERIFY(QTest::qWaitFor([&] { return Answer(window) == u"旧"_qs; }, Long));
    const auto older = window.CurrentBubble();
    // The error is on its way while the user asks again.
    server.OpenGate();
    Ask(window, u"Q2"_qs);
    QVERIFY(QTest::qWaitFor([&] { return Completed(window); }, Long));
    QCOMPARE(Answer(window), u"新"_qs);
    QCOMPARE(older.AnswerView->Markdown(), u"旧"_qs);
    QCOMPARE(CountLogStartingWith(u"ERROR"_qs, u"[AiVisionWindow] Analysis error after "_qs), 0);
    for (const SelectableMarkdownTextBlock* view : AnswerViews(window))
        QVERIFY(!view->Markdown().contains(u"请求发生错误"_qs));
    QCOMPARE(Status(window).endsWith(u"ms 完成"_qs), true);
}

void tst_AiVisionResultWindowConversation::noProvider_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("blank key") << u"  "_qs << true;
    QTest::newRow("key that could not be opened") << u"dp:AAAA"_qs << true;
    QTest::newRow("no enabled provider") << u"sk-test"_qs << false;
}

void tst_AiVisionResultWindowConversation::noProvider()
{
    QFETCH(QString, key);
    QFETCH(bool, enabled);
    LoopbackHttpServer server;
    Configure(server, false, key);
    if (!enabled) {
        AppSettings::Current()->EnsureDefaultAiConfigs();
        AppSettings::Current()->AiConfigs[0].IsEnabled = false;
    }
    AiVisionResultWindow window;
    window.SetTargetImage(Picture(), u"问"_qs);
    QVERIFY(QTest::qWaitFor([&] { return Status(window) == u"请先配置 AI 服务"_qs; }, Long));
    QCOMPARE(Answer(window), u"> 💡 **提示：尚未配置或启用有效的 AI API 服务**\n>\n> 请前往 **「设置」->「AI 识图」** "
                             u"检查并启用您的 API 服务商，或填写有效的 API Key 后即可开始使用。\r\n"_qs);
    QVERIFY(window.CurrentBubble().StatusRow->isHidden());
    QVERIFY(
        QTest::qWaitFor([&] { return window.ToastText->text() == u"请先在设置中配置并启用 AI API 服务"_qs; }, Long));
    QVERIFY(window.findChild<QWidget*>(u"UserMessageBubble"_qs) != nullptr);
    QVERIFY(server.Requests().isEmpty());
    QVERIFY(window.History().isEmpty());
}

void tst_AiVisionResultWindowConversation::followUpsCarryRecentContext()
{
    LoopbackHttpServer server;
    Configure(server, false);
    const QString cut(241, u'长');
    const QString kept(240, u'整');
    const QStringList answers = {u"A1"_qs, cut, kept, u"A4"_qs, u"A5"_qs};
    std::atomic<int> served = 0;
    server.SetResponder([&](const LoopbackHttpServer::Request&) {
        return Reply::EventStream(AnswerEvents(false, {answers.value(served++)}));
    });

    AiVisionResultWindow window;
    window.SetTargetImage(Picture(), u"Q1"_qs);
    QVERIFY(QTest::qWaitFor([&] { return Completed(window); }, Long));
    for (int i = 2; i <= 5; ++i) {
        Ask(window, u"Q%1"_qs.arg(i));
        QVERIFY(QTest::qWaitFor([&] { return Completed(window) && window.History().size() == 2 * i; }, Long));
    }
    const QList<LoopbackHttpServer::Request> sent = server.Requests();
    QCOMPARE(sent.size(), 5);
    QVERIFY(Carries(sent.at(0), u"Q1"_qs));
    const QString crlf = u"\r\n"_qs;
    const QString expected = u"以下是针对此图片的历史对话上下文："_qs + crlf + u"[用户]: Q2"_qs + crlf + u"[AI]: "_qs +
                             cut.left(240) + u"..."_qs + crlf + u"[用户]: Q3"_qs + crlf + u"[AI]: "_qs + kept + crlf +
                             u"[用户]: Q4"_qs + crlf + u"[AI]: A4"_qs + crlf +
                             u"\n请参考上述上下文和图片，回答用户的最新追问："_qs + crlf + u"Q5"_qs + crlf;
    QString context;
    for (const QString& value : StringsOf(sent.at(4))) {
        if (value.startsWith(u"以下是"_qs))
            context = value;
    }
    // The client trims the prompt: the last line's CR LF stays behind.
    QCOMPARE(context + crlf, expected);
    // Every follow-up still carries the picture.
    QVERIFY(Carries(sent.at(4), window.TargetImageBase64()));
    QCOMPARE(CountLogStartingWith(u"INFO"_qs,
                                  u"[AiVisionWindow] StartAnalysis: Protocol=False, Model='m1', PromptChars=2, "
                                  u"SearchEnabled=False"_qs),
             5);
}

void tst_AiVisionResultWindowConversation::newQuestionSupersedesRunning()
{
    LoopbackHttpServer server;
    Configure(server, false);
    Reply first = Reply::EventStream(AnswerEvents(false, {u"first"_qs, u" late"_qs}));
    first.Chunks[1].WaitForGate = true;
    server.Enqueue(first);
    server.Enqueue(Reply::EventStream(AnswerEvents(false, {u"second"_qs})));

    AiVisionResultWindow window;
    window.SetTargetImage(Picture(), u"Q1"_qs);
    QVERIFY(QTest::qWaitFor([&] { return Answer(window) == u"first"_qs; }, Long));
    const auto older = window.CurrentBubble();
    Ask(window, u"Q2"_qs);
    QVERIFY(QTest::qWaitFor([&] { return Completed(window); }, Long));
    server.OpenGate();
    QCOMPARE(Answer(window), u"second"_qs);
    QCOMPARE(older.AnswerView->Markdown(), u"first"_qs);
    // The superseded bubble is frozen as it was, status row included.
    QVERIFY(!older.StatusRow->isHidden());
    QCOMPARE(AnswerViews(window).size(), 2);
    QCOMPARE(window.History().size(), 2);
    QCOMPARE(window.History().at(0).second, u"Q2"_qs);
}

void tst_AiVisionResultWindowConversation::closingWhileStreaming()
{
    LoopbackHttpServer server;
    Configure(server, true);
    Reply reply = Reply::EventStream(AnswerEvents(true, {u"部分"_qs, u"其余"_qs}));
    reply.Chunks[1].WaitForGate = true;
    server.Enqueue(reply);
    server.Enqueue(Reply::EventStream(AnswerEvents(true, {u"下一个"_qs})));

    QPointer<AiVisionResultWindow> window = new AiVisionResultWindow;
    window->show();
    window->SetTargetImage(Picture(), u"问"_qs);
    QVERIFY(QTest::qWaitFor([&] { return Answer(*window) == u"部分"_qs; }, Long));
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([&] { return window.isNull(); }, Long));
    server.OpenGate();
    // The stopped stream ends without the window; the client serves the next.
    AiVisionResultWindow next;
    next.SetTargetImage(Picture(), u"再问"_qs);
    QVERIFY(QTest::qWaitFor([&] { return Completed(next); }, Long));
    QCOMPARE(Answer(next), u"下一个"_qs);
}

void tst_AiVisionResultWindowConversation::preparation()
{
    LoopbackHttpServer server;
    Configure(server, false);
    server.Enqueue(Reply::EventStream(AnswerEvents(false, {u"ok"_qs})));

    // A picture that cannot be encoded leaves a window without an image.
    AiVisionResultWindow broken;
    QVERIFY(broken.SetTargetImage(QImage(), u"问"_qs));
    QVERIFY(QTest::qWaitFor([&] { return Status(broken) == u"图片准备失败，请重新截图后重试"_qs; }, Long));
    QCOMPARE(CountLogStartingWith(u"ERROR"_qs, u"AI 图片准备失败"_qs), 1);
    QVERIFY(!broken.IsPreparingImage());
    Ask(broken, u"再问"_qs);
    QCOMPARE(Status(broken), u"无有效内容"_qs);
    QCOMPARE(
        CountLogStartingWith(
            u"WARN"_qs, u"[AiVisionWindow] StartAnalysis aborted: both image base64 and text target are empty."_qs),
        1);
    QVERIFY(broken.findChild<QWidget*>(u"UserMessageBubble"_qs) == nullptr);

    // A failure of a picture already replaced is logged and touches nothing.
    AiVisionResultWindow replaced;
    QVERIFY(replaced.SetTargetImage(QImage(), u"旧"_qs));
    QVERIFY(replaced.SetTargetImage(Picture(12, 12), u"新"_qs));
    QVERIFY(QTest::qWaitFor([&] { return Completed(replaced); }, Long));
    QCOMPARE(CountLogStartingWith(u"ERROR"_qs, u"AI 图片准备失败"_qs), 2);
    QCOMPARE(replaced.TargetImage().size(), QSize(12, 12));
    server.Enqueue(Reply::EventStream(AnswerEvents(false, {u"ok"_qs})));

    // Only the newest of two pictures handed in a row is asked about.
    AiVisionResultWindow window;
    window.SetTargetImage(Picture(10, 10), u"旧"_qs);
    window.SetTargetImage(Picture(20, 16), u"新"_qs);
    QVERIFY(QTest::qWaitFor([&] { return Completed(window); }, Long));
    QCOMPARE(window.TargetImage().size(), QSize(20, 16));
    QCOMPARE(server.Requests().size(), 2);
    QVERIFY(Carries(server.Requests().constLast(), u"新"_qs));
    QCOMPARE(window.findChildren<QWidget*>(u"UserMessageBubble"_qs).size(), 1);
    QCOMPARE(CountLogStartingWith(u"INFO"_qs, u"[AiVisionWindow] SetTargetImage: size="_qs), 2);
}

void tst_AiVisionResultWindowConversation::preparationOfAFullCapture()
{
    LoopbackHttpServer server;
    Configure(server, false);
    AppSettings::Current()->AiModel = u"  "_qs;
    server.Enqueue(Reply::EventStream(AnswerEvents(false, {u"ok"_qs})));
    QImage capture(1920, 1080, QImage::Format_RGB32);
    capture.fill(QColor(10, 200, 90));
    QPainter(&capture).fillRect(100, 100, 700, 300, Qt::magenta);
    QByteArray png;
    QBuffer stream(&png);
    stream.open(QIODevice::WriteOnly);
    QVERIFY(capture.save(&stream, "PNG"));
    const qsizetype chars = png.toBase64().size();

    AiVisionResultWindow window;
    window.SetTargetImage(capture, QString());
    QVERIFY(QTest::qWaitFor([&] { return Completed(window); }, Long));
    QCOMPARE(CountLogStartingWith(u"INFO"_qs, u"[AiVisionWindow] SetTargetImage: size=1920x1080, base64Chars=%1, "
                                              u"preparationMs="_qs.arg(chars)),
             1);
    // Sent at full size; the blank model setting asks the default model.
    QCOMPARE(window.TargetImageBase64().size(), chars);
    QCOMPARE(window.TargetPreview().size(), QSize(1920, 1080));
    QCOMPARE(window.TxtModelBadge->text(), u"gpt-4o"_qs);
    const QJsonObject body = QJsonDocument::fromJson(server.Requests().constFirst().Body).object();
    QCOMPARE(body.value(u"model"_qs).toString(), u"gpt-4o"_qs);
    QVERIFY(Carries(server.Requests().constFirst(), AppSettings::Current()->GetDefaultAiPrompt()));
}

void tst_AiVisionResultWindowConversation::keys()
{
    LoopbackHttpServer server;
    Configure(server, false);
    server.SetResponder(
        [](const LoopbackHttpServer::Request&) { return Reply::EventStream(AnswerEvents(false, {u"ok"_qs})); });
    AiVisionResultWindow window;
    window.show();
    window.SetTargetImage(Picture(), u"Q1"_qs);
    QVERIFY(QTest::qWaitFor([&] { return Completed(window); }, Long));

    // Enter with or without Shift sends; the box never keeps a line break.
    Ask(window, u"  Q2  "_qs, Qt::ShiftModifier);
    QCOMPARE(window.TxtPromptInput->text(), QString());
    QVERIFY(QTest::qWaitFor([&] { return Completed(window) && window.History().size() == 4; }, Long));
    QCOMPARE(window.History().at(2).second, u"Q2"_qs);
    QCOMPARE(CountLogStartingWith(u"INFO"_qs, u"[AiVisionWindow] User submitted prompt chars=2"_qs), 1);
    Ask(window, u"   "_qs);
    QCOMPARE(window.findChildren<QWidget*>(u"UserMessageBubble"_qs).size(), 2);

    // The "@" list takes Enter first: the preset replaces the typed mention.
    window.TxtPromptInput->clear();
    window.TxtPromptInput->setFocus();
    window.TxtPromptInput->setText(u"看 "_qs);
    QTest::keyClicks(window.TxtPromptInput, u"@"_qs);
    QVERIFY(window.MentionPopup()->IsOpen());
    QVERIFY(!window.MentionPopup()->MatchNames().isEmpty());
    QTest::keyClick(window.TxtPromptInput, Qt::Key_Return);
    QVERIFY(!window.MentionPopup()->IsOpen());
    const QString preset = AppSettings::Current()->GetDefaultAiPrompt().trimmed();
    QCOMPARE(window.TxtPromptInput->text(), u"看 "_qs + preset);
    QCOMPARE(window.findChildren<QWidget*>(u"UserMessageBubble"_qs).size(), 2);
    QTest::keyClick(window.TxtPromptInput, Qt::Key_Enter, Qt::ControlModifier);
    QCOMPARE(window.findChildren<QWidget*>(u"UserMessageBubble"_qs).size(), 3);
    QVERIFY(QTest::qWaitFor([&] { return Completed(window) && window.History().size() == 6; }, Long));

    // Escape closes the list without closing the window; a query that
    // matches nothing closes it too.
    QTest::keyClicks(window.TxtPromptInput, u"@"_qs);
    QVERIFY(window.MentionPopup()->IsOpen());
    QTest::keyClick(window.TxtPromptInput, Qt::Key_Escape);
    QVERIFY(!window.MentionPopup()->IsOpen());
    QVERIFY(!window.IsClosed());
    QTest::keyClicks(window.TxtPromptInput, u"zzzz-no-such"_qs);
    QVERIFY(!window.MentionPopup()->IsOpen());
    QVERIFY(!window.IsClosed());
}

void tst_AiVisionResultWindowConversation::quickPrompts()
{
    LoopbackHttpServer server;
    Configure(server, false);
    server.SetResponder(
        [](const LoopbackHttpServer::Request&) { return Reply::EventStream(AnswerEvents(false, {u"ok"_qs})); });
    AiVisionResultWindow window;
    window.show();
    window.SetTargetImage(Picture(), u"Q1"_qs);
    QVERIFY(QTest::qWaitFor([&] { return Completed(window); }, Long));

    StyledButton* pill = nullptr;
    for (StyledButton* button : window.QuickPillsRow->findChildren<StyledButton*>()) {
        if (button->text() == u"提取文字"_qs)
            pill = button;
    }
    QVERIFY(pill != nullptr);
    QTest::mouseClick(pill, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return Completed(window) && server.Requests().size() == 2; }, Long));
    QVERIFY(Carries(server.Requests().at(1), u"请完整准确地提取图片中的所有文字内容并排版整理。"_qs) ||
            StringsOf(server.Requests().at(1))
                .join(u""_qs)
                .contains(u"请完整准确地提取图片中的所有文字内容并排版整理。"_qs));
    QCOMPARE(CountLogStartingWith(u"INFO"_qs, u"[AiVisionWindow] Quick prompt clicked"_qs), 1);

    // A prompt button without its text does nothing.
    pill->setProperty("Tag", QString());
    QTest::mouseClick(pill, Qt::LeftButton);
    QCOMPARE(window.findChildren<QWidget*>(u"UserMessageBubble"_qs).size(), 2);
}

void tst_AiVisionResultWindowConversation::toggles()
{
    LoopbackHttpServer server;
    Configure(server, false);
    AppSettings::Current()->AiThinkingEnabled = true;
    Reply held = Reply::EventStream(AnswerEvents(false, {u"a"_qs, u"b"_qs}));
    held.Chunks[1].WaitForGate = true;
    server.Enqueue(held);
    server.Enqueue(Reply::EventStream(AnswerEvents(false, {u"c"_qs})));

    AiVisionResultWindow window;
    window.show();
    QVERIFY(!window.BtnToggleSearch->isChecked());
    QVERIFY(window.BtnToggleThinking->isChecked());
    window.SetTargetImage(Picture(), u"Q1"_qs);
    QVERIFY(QTest::qWaitFor([&] { return Answer(window) == u"a"_qs; }, Long));

    QTest::mouseClick(window.BtnToggleSearch, Qt::LeftButton);
    QVERIFY(window.SearchEnabled());
    QVERIFY(AppSettings::Current()->AiSearchEnabled);
    QCOMPARE(Status(window), u"已开启联网搜索"_qs);
    QTest::mouseClick(window.BtnToggleSearch, Qt::LeftButton);
    QCOMPARE(Status(window), u"已关闭联网搜索"_qs);
    QCOMPARE(CountLogStartingWith(u"INFO"_qs, u"[AiVisionWindow] Search toggle changed to True"_qs), 1);
    QCOMPARE(CountLogStartingWith(u"INFO"_qs, u"[AiVisionWindow] Search toggle changed to False"_qs), 1);

    // The running question keeps reasoning on; the next one goes without.
    QTest::mouseClick(window.BtnToggleThinking, Qt::LeftButton);
    QVERIFY(!window.ThinkingEnabled());
    QVERIFY(!AppSettings::Current()->AiThinkingEnabled);
    QCOMPARE(Status(window), u"已关闭深度思考（直接作答）"_qs);
    QCOMPARE(CountLogStartingWith(u"INFO"_qs, u"[AiVisionWindow] Thinking toggle changed to False"_qs), 1);
    // An unchanged value does nothing.
    window.BtnToggleThinking->setChecked(false);
    QCOMPARE(CountLogStartingWith(u"INFO"_qs, u"[AiVisionWindow] Thinking toggle changed to "_qs), 1);

    server.OpenGate();
    QVERIFY(QTest::qWaitFor([&] { return Completed(window); }, Long));
    QCOMPARE(Answer(window), u"ab"_qs);
    Ask(window, u"Q2"_qs);
    QVERIFY(QTest::qWaitFor([&] { return Completed(window) && window.History().size() == 4; }, Long));
    const QList<LoopbackHttpServer::Request> sent = server.Requests();
    QCOMPARE(sent.size(), 2);
    const QJsonObject firstBody = QJsonDocument::fromJson(sent.at(0).Body).object();
    const QJsonObject secondBody = QJsonDocument::fromJson(sent.at(1).Body).object();
    QVERIFY(!firstBody.contains(u"enable_thinking"_qs));
    QVERIFY(secondBody.contains(u"enable_thinking"_qs));
    QCOMPARE(CountLogStartingWith(u"INFO"_qs,
                                  u"[AiVisionWindow] StartAnalysis: Protocol=False, Model='m1', PromptChars=2, "
                                  u"SearchEnabled=False"_qs),
             2);
}

QTEST_MAIN(tst_AiVisionResultWindowConversation)
#include "tst_AiVisionResultWindowConversation.moc"
