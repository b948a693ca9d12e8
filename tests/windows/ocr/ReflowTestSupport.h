#pragma once

// What the reflow tests of the result window share: an AI provider on a
// loopback server that lists its models and streams chat answers, in the
// chat-completions or the messages form, with the settings pointing at it.

#include "OcrWindowTestSupport.h"
#include "base/util/OrderedJsonWriter.h"
#include "controls/StyledButton.h"
#include "controls/markdown/SelectableMarkdownTextBlock.h"
#include "controls/text/SelectableDocumentBlock.h"
#include "core/settings/AppSettings.h"
#include "support/LoopbackHttpServer.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTest>

#include <memory>

namespace OcrWindowTest {

class FakeAiProvider
{
public:
    using Reply = Tamrix::Test::LoopbackHttpServer::Reply;
    using Request = Tamrix::Test::LoopbackHttpServer::Request;

    FakeAiProvider()
    {
        m_server.SetResponder([this](const Request& request) {
            if (request.Path.endsWith("/models"))
                return m_models;
            m_chats.append(request);
            return m_answers.isEmpty() ? m_lastAnswer : (m_lastAnswer = m_answers.takeFirst());
        });
    }

    // The settings of the single AI provider, pointing here.
    void Configure(const QString& protocol = QStringLiteral("OpenAI"))
    {
        const std::shared_ptr<Ostrane::Core::AppSettings> settings = Ostrane::Core::AppSettings::Current();
        settings->AiProtocol = protocol;
        settings->AiBaseUrl = m_server.Url(QStringLiteral("/v1")).toString();
        settings->AiApiKey = QStringLiteral("sk-reflow");
        settings->AiModel = QStringLiteral("m-reflow");
        settings->AiTimeoutSeconds = 60;
    }

    static void Unconfigure()
    {
        Ostrane::Core::AppSettings::Current()->AiBaseUrl = QStringLiteral("");
        Ostrane::Core::AppSettings::Current()->AiApiKey = QStringLiteral("");
    }

    void SetModelsReply(const Reply& reply) { m_models = reply; }

    // The next chat answer; the last one repeats.
    void Answer(const Reply& reply) { m_answers.append(reply); }

    // An answer streamed in the protocol's form; held until Release when gated.
    static Reply Streamed(const QString& text, bool messages = false, bool gated = false)
    {
        const QByteArray quoted = Ostrane::Core::OrderedJsonWriter::Quote(text).toUtf8();
        QList<QByteArray> events;
        if (messages) {
            events << "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"index\":0,\"delta\":{"
                      "\"type\":\"text_delta\",\"text\":" +
                          quoted + "}}\n\n"
                   << "event: message_stop\ndata: {\"type\":\"message_stop\"}\n\n";
        } else {
            events << "data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":" + quoted + "}}]}\n\n"
                   << "data: [DONE]\n\n";
        }
        Reply reply = Reply::EventStream(events);
        reply.Chunks.first().WaitForGate = gated;
        return reply;
    }

    // Lets the held answer go.
    void Release() { m_server.OpenGate(); }

    int ModelRequests() const
    {
        int count = 0;
        for (const Request& request : m_server.Requests())
            count += request.Path.endsWith("/models") ? 1 : 0;
        return count;
    }
    const QList<Request>& Chats() const { return m_chats; }
    const Tamrix::Test::LoopbackHttpServer& Server() const { return m_server; }

private:
    Tamrix::Test::LoopbackHttpServer m_server;
    Reply m_models = Reply::Body(200, "{\"data\":[{\"id\":\"m-reflow\"}]}");
    QList<Reply> m_answers;
    Reply m_lastAnswer = Reply::Body(500, "{\"error\":{\"message\":\"no answer scripted\"}}");
    QList<Request> m_chats;
};

// The selectable blocks of the shown reflow document, in order.
inline QList<Ostrane::Controls::SelectableDocumentBlock*> ShownBlocks(const Ostrane::Windows::OcrWindow& window)
{
    const QWidget* document = window.ReflowRichHost->findChild<QWidget*>(QStringLiteral("ReflowDocument"));
    return document && window.ReflowRichHost->isVisible()
               ? document->findChildren<Ostrane::Controls::SelectableDocumentBlock*>()
               : QList<Ostrane::Controls::SelectableDocumentBlock*>();
}

// Their texts; an embedded control is its object character.
inline QStringList ShownBlockTexts(const Ostrane::Windows::OcrWindow& window)
{
    QStringList texts;
    for (const Ostrane::Controls::SelectableDocumentBlock* block : ShownBlocks(window))
        texts.append(block->Document().toPlainText());
    return texts;
}

inline Ostrane::Controls::SelectableMarkdownTextBlock* ShownMarkdown(const Ostrane::Windows::OcrWindow& window)
{
    return window.ReflowRichHost->isVisible()
               ? window.ReflowRichHost->findChild<Ostrane::Controls::SelectableMarkdownTextBlock*>()
               : nullptr;
}

// What every reflow test starts from: the settings reset, the window's time
// in the test's hand, and the provider the settings point at.
class ReflowWindowFixture
{
protected:
    void InitFixture()
    {
        Ostrane::Core::AppSettings::ResetCurrentForTesting();
        m_time = ManualWindowTime();
        Ostrane::Windows::OcrWindow::Environment environment = QuietEnvironment();
        m_time.Install(environment);
        Ostrane::Windows::OcrWindow::SetEnvironment(environment);
        m_ai = std::make_unique<FakeAiProvider>();
        m_ai->Configure();
    }

    void CleanupFixture()
    {
        CloseOpenWindow();
        m_ai.reset();
    }

    Ostrane::Windows::OcrWindow& OpenWindow(const QStringList& texts)
    {
        using Ostrane::Windows::OcrWindow;
        OcrWindow::ShowResult(QString(), Picture(), OcrWindow::Lines(Regions(texts)), 1);
        m_window = OcrWindow::CurrentInstance();
        Q_ASSERT(m_window);
        m_window->activateWindow();
        [&] { QVERIFY(QTest::qWaitForWindowActive(m_window)); }();
        return *m_window;
    }

    void EnterView()
    {
        Click(m_window->BtnReflowView);
        QVERIFY(m_window->IsReflowViewShown());
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->IsConnCheckRunning(), 20000);
    }

    // Picks a polish level from the polish lamp's menu.
    void ChoosePolishLevel(int level)
    {
        Click(m_window->LampPolish);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->PolishMenu() && m_window->PolishMenu()->IsOpen(), 20000);
        Click(m_window->PolishMenu()->Content()->findChild<QWidget*>(QStringLiteral("PolishOption") +
                                                                     QString::number(level)));
        QCOMPARE(m_window->PolishLevel(), level);
        // The offscreen platform activates every window it shows, the flyout's too.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->PolishMenu(), 20000);
        m_window->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(m_window->isActiveWindow(), 20000);
    }

    // Starts a run and lets it reach the AI call.
    void StartToCall()
    {
        const qsizetype chats = m_ai->Chats().size();
        Click(m_window->BtnStartReflow);
        QCOMPARE(m_window->ReflowStage(), 1);
        QVERIFY(m_time.FireWhenPending(150));
        QTRY_COMPARE_WITH_TIMEOUT(m_ai->Chats().size(), chats + 1, 20000);
    }

    // The answer held by the provider, after ms on the clock.
    void AnswerAfter(qint64 ms)
    {
        m_time.Advance(ms);
        m_ai->Release();
    }

    // The waits after a valid answer.
    void FinishSuccess()
    {
        QVERIFY(m_time.FireWhenPending(400));
        QVERIFY(m_time.FireWhenPending(400));
        QVERIFY(m_time.FireWhenPending(650));
        QTRY_COMPARE_WITH_TIMEOUT(m_window->ReflowStage(), 2, 20000);
    }

    // One run from the start button to the done stage.
    void RunToDone(const QString& layout, qint64 answerMs)
    {
        m_ai->Answer(FakeAiProvider::Streamed(layout, false, true));
        StartToCall();
        AnswerAfter(answerMs);
        FinishSuccess();
    }

    ManualWindowTime m_time;
    std::unique_ptr<FakeAiProvider> m_ai;
    QPointer<Ostrane::Windows::OcrWindow> m_window;
};

} // namespace OcrWindowTest
