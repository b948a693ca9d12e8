// The chat window's conversation: preparing the picture, running one
// question, streaming its answer into the current AI bubble and the prompt
// box's keys, quick prompts and toggles.

#include "base/logging/AppLogger.h"
#include "base/util/ExceptionText.h"
#include "base/util/OperationCanceledError.h"
#include "controls/StyledButton.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "controls/markdown/SelectableMarkdownTextBlock.h"
#include "core/ai/AiVisionService.h"
#include "core/ai/StreamingThinkingFilter.h"
#include "core/settings/AppSettings.h"
#include "core/statistics/UsageStatistics.h"
#include "platform/messaging/UiDispatcher.h"
#include "windows/ai/AiModelDropDownList.h"
#include "windows/ai/AiPresetMentionPopup.h"
#include "windows/ai/AiPromptPaste.h"
#include "windows/ai/AiVisionResultWindow.h"

#include <QBuffer>
#include <QComboBox>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QKeyEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtConcurrent>

#include <stdexcept>

namespace Ostrane::Windows {

using Controls::SelectableMarkdownTextBlock;
using Core::AppLogger;

namespace {

const QString DefaultModel = QStringLiteral("gpt-4o");
const QString CrLf = QStringLiteral("\r\n");

// The picture could not be turned into PNG bytes and a preview.
class ImagePreparationError : public std::runtime_error
{
public:
    ImagePreparationError()
        : std::runtime_error("the image could not be encoded as PNG")
    {}
};

struct PreparedImage
{
    QString Base64;
    QImage Preview;
    bool Ok = false;
};

// Pool thread: PNG bytes as Base64 and the picture decoded from them.
PreparedImage EncodeImage(const QImage& copy)
{
    PreparedImage prepared;
    QByteArray png;
    QBuffer stream(&png);
    stream.open(QIODevice::WriteOnly);
    if (copy.isNull() || !copy.save(&stream, "PNG"))
        return prepared;
    stream.close();
    prepared.Preview = QImage::fromData(png, "PNG");
    prepared.Base64 = QString::fromLatin1(png.toBase64());
    prepared.Ok = !prepared.Preview.isNull();
    return prepared;
}

QString Seconds(double seconds)
{
    return QString::number(seconds, 'f', 1) + u's';
}

QString TrueFalse(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

void SetMarkdownIfChanged(SelectableMarkdownTextBlock* view, const QString& markdown)
{
    if (view != nullptr && view->Markdown() != markdown)
        view->SetMarkdown(markdown);
}

} // namespace

void AiVisionResultWindow::InitializeConversation()
{
    if (const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Current()) {
        m_searchEnabled = settings->AiSearchEnabled;
        m_thinkingEnabled = settings->AiThinkingEnabled;
    }
    // The toggles show the saved values without counting as a change.
    for (auto [button, checked] :
         {std::pair{BtnToggleSearch, m_searchEnabled}, {BtnToggleThinking, m_thinkingEnabled}}) {
        if (button != nullptr) {
            const QSignalBlocker quiet(button);
            button->setChecked(checked);
        }
    }
    if (TxtPromptInput != nullptr)
        m_mentionPopup = new AiPresetMentionPopup(this, TxtPromptInput);
    UpdateEmptyState();
}

// ---- the picture

bool AiVisionResultWindow::SetTargetImage(const QImage& image, const QString& prompt)
{
    CancelCurrentQuestion();
    m_streamFlushTimer->stop();
    disconnect(m_streamFlushTick);
    m_buffers->Detach();
    StopThinkingTimer();
    const int generation = ++m_preparationGeneration;
    m_isPreparingImage = true;
    m_targetImageBase64.clear();

    m_history.clear();
    if (ChatMessagesContainer != nullptr) {
        QLayout* list = ChatMessagesContainer->layout();
        for (int i = list->count() - 1; i >= 0; --i) {
            if (QWidget* message = list->itemAt(i)->widget()) {
                list->removeWidget(message);
                delete message;
            }
        }
    }
    m_bubble = AiBubbleParts();
    ClearThemeBrushes();
    UpdateEmptyState();
    setWindowTitle(QStringLiteral("AI 识图 - Tamrix"));

    m_targetImage = QImage();
    m_targetPreview = QImage();
    SetStatus(QStringLiteral("正在准备图片..."));

    QImage copy = image.copy();
    if (copy.isNull() && !image.isNull()) {
        m_isPreparingImage = false;
        SetStatus(QStringLiteral("图片准备失败，请重新截图后重试"));
        AppLogger::Error(QStringLiteral("[AiVisionWindow] SetTargetImage: the image could not be copied"));
        return false;
    }
    [[maybe_unused]] QCoro::Task<void> preparing = PrepareTargetImageAsync(std::move(copy), prompt, generation);
    return true;
}

QCoro::Task<void> AiVisionResultWindow::PrepareTargetImageAsync(QImage copy, QString prompt, int generation)
{
    const QPointer<AiVisionResultWindow> self(this);
    AiStopwatch watch(GetEnvironment().NowMs);
    watch.Restart();
    // Built apart from the co_await: GCC 12 frees temporaries of the awaited
    // expression too early.
    QFuture<PreparedImage> encoding = QtConcurrent::run(EncodeImage, copy);
    const PreparedImage prepared = co_await encoding;
    // The success step always runs from the event loop, never inside
    // SetTargetImage when the encoding finished first.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!prepared.Ok)
        AppLogger::Error(QStringLiteral("AI 图片准备失败"), ImagePreparationError());
    if (!self || self->m_isClosed || self->m_preparationGeneration != generation)
        co_return;
    if (!prepared.Ok) {
        self->m_isPreparingImage = false;
        self->SetStatus(QStringLiteral("图片准备失败，请重新截图后重试"));
        co_return;
    }
    self->m_targetImage = copy;
    self->m_targetPreview = prepared.Preview;
    self->m_targetImageBase64 = prepared.Base64;
    self->m_isPreparingImage = false;
    QString model;
    QString question = prompt;
    if (const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Current()) {
        model = settings->AiModel.trimmed();
        if (question.trimmed().isEmpty())
            question = settings->GetDefaultAiPrompt();
    }
    if (model.isEmpty())
        model = DefaultModel;
    if (self->TxtModelBadge != nullptr)
        self->TxtModelBadge->setText(model);
    self->InitModelList(model);
    AppLogger::Info(QStringLiteral("[AiVisionWindow] SetTargetImage: size=") + QString::number(copy.width()) + u'x' +
                    QString::number(copy.height()) + QStringLiteral(", base64Chars=") +
                    QString::number(prepared.Base64.size()) + QStringLiteral(", preparationMs=") +
                    QString::number(watch.ElapsedMilliseconds()));
    self->StartAnalysis(question, true);
}

// ---- one question

bool AiVisionResultWindow::IsCurrentAnalysis(const std::stop_source& cancellation) const
{
    return !m_isClosed && !m_isPreparingImage && m_currentCancellation && *m_currentCancellation == cancellation;
}

QString AiVisionResultWindow::ChosenModel() const
{
    if (CmbModelSelect != nullptr && CmbModelSelect->currentIndex() >= 0) {
        const Core::AiModelDropDownItem* row =
            m_modelList != nullptr ? m_modelList->ItemAt(CmbModelSelect->currentIndex()) : nullptr;
        if (row != nullptr && row->IsModel() && !row->ModelId.trimmed().isEmpty())
            return row->ModelId.trimmed();
        const QString text = CmbModelSelect->currentText().trimmed();
        if (row == nullptr && !text.isEmpty())
            return text;
    }
    if (const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Current()) {
        const QString model = settings->AiModel.trimmed();
        if (!model.isEmpty())
            return model;
    }
    return DefaultModel;
}

QString AiVisionResultWindow::ContextPrompt(const QString& question) const
{
    if (m_history.isEmpty())
        return question;
    QString prompt = QStringLiteral("以下是针对此图片的历史对话上下文：") + CrLf;
    for (qsizetype i = qMax<qsizetype>(0, m_history.size() - ContextEntries); i < m_history.size(); ++i) {
        const auto& [role, content] = m_history.at(i);
        const QString label = role == QStringLiteral("user") ? QStringLiteral("用户") : QStringLiteral("AI");
        const QString kept =
            content.size() > ContextEntryChars ? content.left(ContextEntryChars) + QStringLiteral("...") : content;
        prompt += u'[' + label + QStringLiteral("]: ") + kept + CrLf;
    }
    prompt += u'\n' + QStringLiteral("请参考上述上下文和图片，回答用户的最新追问：") + CrLf;
    prompt += question + CrLf;
    return prompt;
}

void AiVisionResultWindow::StartAnalysis(const QString& prompt, bool showImage)
{
    if (m_isClosed || m_isPreparingImage)
        return;
    if (m_targetImageBase64.trimmed().isEmpty()) {
        SetStatus(QStringLiteral("无有效内容"));
        AppLogger::Warn(
            QStringLiteral("[AiVisionWindow] StartAnalysis aborted: both image base64 and text target are empty."));
        return;
    }
    CancelCurrentQuestion();
    const std::stop_source cancellation;
    m_currentCancellation = cancellation;
    m_buffers->Begin(++m_question);
    m_streamFlushTimer->stop();
    disconnect(m_streamFlushTick);
    m_thinkingExpanded = true;
    m_thinkingToggledByUser = false;
    m_thinkingSettled = false;
    m_thinkingSeconds = 0;

    const QString model = ChosenModel();
    if (TxtModelBadge != nullptr)
        TxtModelBadge->setText(model);
    AddUserMessageBubble(prompt, showImage ? m_targetPreview : QImage());

    std::optional<Core::AiApiConfig> provider;
    int timeoutSeconds = 60;
    if (const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Current()) {
        provider = settings->GetEffectiveApiConfig(model);
        timeoutSeconds = settings->AiTimeoutSeconds;
    }
    const QString apiKey = provider ? provider->GetEffectiveApiKey() : QString();
    const AiBubbleParts bubble = AddAiMessageBubble(model);

    if (!provider || apiKey.trimmed().isEmpty()) {
        if (bubble.StatusRow)
            bubble.StatusRow->hide();
        StopThinkingTimer();
        SetStatus(QStringLiteral("请先配置 AI 服务"));
        m_buffers->AppendAnswerText(
            QStringLiteral("> 💡 **提示：尚未配置或启用有效的 AI API 服务**\n>\n> 请前往 **「设置」->「AI 识图」** "
                           "检查并启用您的 API 服务商，或填写有效的 API Key 后即可开始使用。") +
            CrLf);
        SetMarkdownIfChanged(bubble.AnswerView, m_buffers->Answer());
        ShowToast(QStringLiteral("请先在设置中配置并启用 AI API 服务"), false);
        return;
    }

    Core::AiVisionRequest request;
    request.Protocol = provider->ProtocolType();
    request.BaseUrl = provider->BaseUrl;
    request.ApiKey = apiKey;
    request.Model = model;
    request.Prompt = ContextPrompt(prompt);
    request.ImageBase64 = m_targetImageBase64;
    request.MimeType = QStringLiteral("image/png");
    request.TimeoutSeconds = timeoutSeconds;

    auto stopwatch = std::make_shared<AiStopwatch>(GetEnvironment().NowMs);
    stopwatch->Restart();
    StartThinkingTimer();
    AppLogger::Info(QStringLiteral("[AiVisionWindow] StartAnalysis: Protocol=") +
                    TrueFalse(request.Protocol == Core::AiProtocolType::Anthropic) + QStringLiteral(", Model='") +
                    model + QStringLiteral("', PromptChars=") + QString::number(prompt.size()) +
                    QStringLiteral(", SearchEnabled=") + TrueFalse(m_searchEnabled));
    if (m_searchEnabled) {
        SetStatus(QStringLiteral("正在提炼检索关键词并联网检索..."));
        const Core::AiProtocolType protocol = request.Protocol;
        [[maybe_unused]] QCoro::Task<void> searching =
            RunSearchThenAnswerAsync(std::move(request), prompt, model, protocol, *provider, std::move(stopwatch),
                                     bubble.StatusRow, bubble.AnswerView, cancellation);
        return;
    }
    SetStatus(QStringLiteral("正在向 AI 发送请求..."));
    RunStreamingAnswerAsync(std::move(request), prompt, std::move(stopwatch), bubble.StatusRow, bubble.AnswerView,
                            cancellation, {});
}

void AiVisionResultWindow::RunStreamingAnswerAsync(Core::AiVisionRequest request, QString question,
                                                   std::shared_ptr<AiStopwatch> stopwatch, QPointer<QWidget> statusRow,
                                                   QPointer<SelectableMarkdownTextBlock> answerView,
                                                   std::stop_source cancellation, std::function<void()> onCompleted)
{
    if (!Platform::UiDispatcher::IsUiThread()) {
        Platform::UiDispatcher::Post(
            Platform::UiDispatcher::Priority::Default,
            [self = QPointer<AiVisionResultWindow>(this), request = std::move(request), question = std::move(question),
             stopwatch = std::move(stopwatch), statusRow, answerView, cancellation = std::move(cancellation),
             onCompleted = std::move(onCompleted)]() mutable {
                if (self)
                    self->RunStreamingAnswerAsync(std::move(request), std::move(question), std::move(stopwatch),
                                                  statusRow, answerView, std::move(cancellation),
                                                  std::move(onCompleted));
            });
        return;
    }
    if (!IsCurrentAnalysis(cancellation))
        return;
    if (cancellation.stop_requested()) {
        HandleCancelled(statusRow, stopwatch, cancellation);
        return;
    }
    // A new run: only its own pieces reach the buffers from now on.
    m_buffers->Begin(++m_question);
    [[maybe_unused]] QCoro::Task<void> streaming =
        StreamAnswerAsync(std::move(request), std::move(question), std::move(stopwatch), statusRow, answerView,
                          std::move(cancellation), std::move(onCompleted));
}

QCoro::Task<void> AiVisionResultWindow::StreamAnswerAsync(Core::AiVisionRequest request, QString question,
                                                          std::shared_ptr<AiStopwatch> stopwatch,
                                                          QPointer<QWidget> statusRow,
                                                          QPointer<SelectableMarkdownTextBlock> answerView,
                                                          std::stop_source cancellation,
                                                          std::function<void()> onCompleted)
{
    const QPointer<AiVisionResultWindow> self(this);
    EnsureStreamThrottleTimer();
    m_streamFlushTick =
        connect(m_streamFlushTimer, &QTimer::timeout, this, [this, stopwatch, answerView, cancellation] {
            if (IsCurrentAnalysis(cancellation))
                FlushStreamBufferToUi(*stopwatch, answerView, false);
        });
    m_streamFlushTimer->start();

    // The callbacks run on the client's thread and may outlive the window:
    // they hold the buffers, never the window.
    const std::shared_ptr<AiAnswerBuffers> buffers = m_buffers;
    const quint64 questionId = m_question;
    const std::stop_token token = cancellation.get_token();
    const auto answerSink = [buffers, questionId, token](const QString& piece) {
        buffers->AppendAnswer(questionId, token, piece);
    };
    const auto thinkingSink = [buffers, questionId, token](const QString& piece) {
        buffers->AppendThinking(questionId, token, piece);
    };
    const auto filter = std::make_shared<Core::StreamingThinkingFilter>(answerSink, thinkingSink);
    const auto onContent = [filter](const QString& piece) {
        if (!piece.isEmpty())
            filter->Feed(piece);
    };

    std::exception_ptr failure;
    try {
        Core::AiVisionService& service = Core::AiVisionService::Instance();
        const Core::AiVisionService::TextCallback contentCallback = onContent;
        const Core::AiVisionService::TextCallback thinkingCallback = thinkingSink;
        QCoro::Task<void> answering =
            request.ImageBase64.trimmed().isEmpty()
                ? service.AnalyzeTextStreamAsync(request, contentCallback, thinkingCallback, token, !m_thinkingEnabled)
                : service.AnalyzeImageStreamAsync(request, contentCallback, thinkingCallback, token,
                                                  !m_thinkingEnabled);
        co_await answering;
    } catch (...) {
        failure = std::current_exception();
    }
    filter->Flush();
    if (!self)
        co_return;
    if (!failure) {
        self->OnAnswerCompleted(question, *stopwatch, statusRow, answerView, cancellation, onCompleted);
        co_return;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const Core::OperationCanceledError&) {
        self->OnAnswerCancelled(*stopwatch, statusRow, answerView, cancellation);
    } catch (const std::exception& error) {
        self->OnAnswerFailed(error, *stopwatch, statusRow, answerView, cancellation);
    } catch (...) {
        self->OnAnswerFailed(std::runtime_error("unknown error"), *stopwatch, statusRow, answerView, cancellation);
    }
}

void AiVisionResultWindow::EndStreaming(AiStopwatch& stopwatch, QWidget* statusRow)
{
    m_streamFlushTimer->stop();
    disconnect(m_streamFlushTick);
    stopwatch.Stop();
    if (statusRow != nullptr)
        statusRow->hide();
    StopThinkingTimer();
}

void AiVisionResultWindow::OnAnswerCompleted(const QString& question, AiStopwatch& stopwatch, QWidget* statusRow,
                                             SelectableMarkdownTextBlock* answerView,
                                             const std::stop_source& cancellation,
                                             const std::function<void()>& onCompleted)
{
    if (!IsCurrentAnalysis(cancellation))
        return;
    EndStreaming(stopwatch, statusRow);
    FlushStreamBufferToUi(stopwatch, answerView, true);
    const qint64 ms = stopwatch.ElapsedMilliseconds();
    SetStatus(QStringLiteral("耗时 ") + QString::number(ms) + QStringLiteral("ms 完成"));
    const QString answer = m_buffers->Answer();
    if (!answer.trimmed().isEmpty()) {
        Core::UsageStatistics::RecordAiChat();
        m_history.append({QStringLiteral("user"), question});
        m_history.append({QStringLiteral("assistant"), answer});
        AppLogger::Info(QStringLiteral("[AiVisionWindow] User prompt chars=") + QString::number(question.size()));
        AppLogger::Info(QStringLiteral("[AiVisionWindow] AI reply chars=") + QString::number(answer.size()));
    }
    AppLogger::Info(QStringLiteral("[AiVisionWindow] Analysis completed in ") + QString::number(ms) +
                    QStringLiteral("ms, outputChars=") + QString::number(answer.size()));
    if (onCompleted)
        onCompleted();
}

void AiVisionResultWindow::OnAnswerCancelled(AiStopwatch& stopwatch, QWidget* statusRow,
                                             SelectableMarkdownTextBlock* answerView,
                                             const std::stop_source& cancellation)
{
    if (!IsCurrentAnalysis(cancellation))
        return;
    EndStreaming(stopwatch, statusRow);
    FlushStreamBufferToUi(stopwatch, answerView, true);
    SetStatus(QStringLiteral("已停止生成"));
    if (m_buffers->IsEmpty()) {
        m_buffers->AppendAnswerText(QStringLiteral("*（已停止生成）*"));
        SetMarkdownIfChanged(answerView, m_buffers->Answer());
    }
    AppLogger::Warn(QStringLiteral("[AiVisionWindow] Analysis cancelled after ") +
                    QString::number(stopwatch.ElapsedMilliseconds()) + QStringLiteral("ms"));
}

void AiVisionResultWindow::OnAnswerFailed(const std::exception& error, AiStopwatch& stopwatch, QWidget* statusRow,
                                          SelectableMarkdownTextBlock* answerView, const std::stop_source& cancellation)
{
    if (!IsCurrentAnalysis(cancellation))
        return;
    EndStreaming(stopwatch, statusRow);
    FlushStreamBufferToUi(stopwatch, answerView, true);
    SetStatus(QStringLiteral("生成失败"));
    m_buffers->AppendAnswerText(QStringLiteral("\n\n> ⚠️ **请求发生错误**:\n> ") +
                                QString::fromUtf8(error.what()) + CrLf);
    SetMarkdownIfChanged(answerView, m_buffers->Answer());
    AppLogger::Error(QStringLiteral("[AiVisionWindow] Analysis error after ") +
                         QString::number(stopwatch.ElapsedMilliseconds()) + QStringLiteral("ms: ") +
                         Core::ExceptionTypeName(error),
                     error);
}

void AiVisionResultWindow::HandleCancelled(QPointer<QWidget> statusRow, std::shared_ptr<AiStopwatch> stopwatch,
                                           std::stop_source cancellation)
{
    Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Default,
                                 [self = QPointer<AiVisionResultWindow>(this), statusRow, stopwatch, cancellation] {
                                     if (!self || !self->IsCurrentAnalysis(cancellation))
                                         return;
                                     self->m_streamFlushTimer->stop();
                                     stopwatch->Stop();
                                     if (statusRow)
                                         statusRow->hide();
                                     self->StopThinkingTimer();
                                     self->SetStatus(QStringLiteral("已停止生成"));
                                     if (self->m_buffers->Answer().isEmpty() && self->m_bubble.AnswerView) {
                                         self->m_buffers->AppendAnswerText(QStringLiteral("*（已停止生成）*"));
                                         SetMarkdownIfChanged(self->m_bubble.AnswerView, self->m_buffers->Answer());
                                     }
                                     AppLogger::Info(
                                         QStringLiteral("[AiVisionWindow] Generation cleanly cancelled after ") +
                                         QString::number(stopwatch->ElapsedMilliseconds()) + QStringLiteral("ms"));
                                 });
}

// ---- display

void AiVisionResultWindow::FlushStreamBufferToUi(const AiStopwatch& stopwatch, SelectableMarkdownTextBlock* answerView,
                                                 bool force)
{
    const std::optional<AiAnswerBuffers::Texts> texts = m_buffers->Take(force);
    if (!texts)
        return;
    const QString& thinking = texts->Thinking;
    const QString& answer = texts->Answer;
    if (!thinking.isEmpty() && m_bubble.ReasoningPanel && m_bubble.ReasoningView) {
        m_bubble.ReasoningPanel->show();
        if (m_thinkingExpanded || force)
            SetMarkdownIfChanged(m_bubble.ReasoningView, thinking);
        if (force || !answer.isEmpty()) {
            if (!m_thinkingSettled) {
                m_thinkingSettled = true;
                m_thinkingSeconds = m_thinkingStopwatch.ElapsedSeconds();
                if (m_bubble.ReasoningTitle)
                    m_bubble.ReasoningTitle->setText(QStringLiteral("已深度思考 (耗时 ") + Seconds(m_thinkingSeconds) +
                                                     u')');
                if (!m_thinkingToggledByUser && !answer.isEmpty() && m_bubble.ReasoningBody &&
                    m_bubble.ReasoningToggleText) {
                    m_thinkingExpanded = false;
                    m_bubble.ReasoningBody->hide();
                    m_bubble.ReasoningToggleText->setText(QStringLiteral("⌄ 展开"));
                }
            }
        } else {
            m_thinkingSeconds = m_thinkingStopwatch.ElapsedSeconds();
            if (m_bubble.ReasoningTitle)
                m_bubble.ReasoningTitle->setText(QStringLiteral("深度思考中 · ") + Seconds(m_thinkingSeconds));
            SetStatus(QStringLiteral("深度思考中 · ") + Seconds(stopwatch.ElapsedSeconds()));
        }
    }
    if (!answer.isEmpty()) {
        SetMarkdownIfChanged(answerView, answer);
        if (!force)
            SetStatus(QStringLiteral("生成中 · ") + Seconds(stopwatch.ElapsedSeconds()));
    }
    ScrollChatToEnd();
}

void AiVisionResultWindow::EnsureStreamThrottleTimer()
{
    if (m_streamFlushTimer == nullptr) {
        m_streamFlushTimer = new QTimer(this);
        m_streamFlushTimer->setInterval(StreamFlushMilliseconds);
    }
}

void AiVisionResultWindow::EnsureThinkingTimer()
{
    if (m_thinkingTimer != nullptr)
        return;
    m_thinkingTimer = new QTimer(this);
    m_thinkingTimer->setObjectName(QStringLiteral("ThinkingTimer"));
    m_thinkingTimer->setInterval(ThinkingTickMilliseconds);
    connect(m_thinkingTimer, &QTimer::timeout, this, [this] {
        if (m_bubble.StatusText)
            m_bubble.StatusText->setText(QStringLiteral("AI 正在思考并输出中 · ") +
                                         Seconds(m_thinkingStopwatch.ElapsedSeconds()));
    });
}

void AiVisionResultWindow::StartThinkingTimer()
{
    EnsureThinkingTimer();
    m_thinkingStopwatch.Restart();
    m_thinkingTimer->start();
}

void AiVisionResultWindow::StopThinkingTimer()
{
    if (m_thinkingTimer != nullptr)
        m_thinkingTimer->stop();
    if (m_bubble.StatusText)
        m_bubble.StatusText->setText(QStringLiteral("AI 正在思考并输出中..."));
}

void AiVisionResultWindow::UpdateEmptyState()
{
    if (ChatMessagesContainer == nullptr)
        return;
    bool hasMessage = false;
    const QLayout* list = ChatMessagesContainer->layout();
    for (int i = 0; i < list->count() && !hasMessage; ++i)
        hasMessage = list->itemAt(i)->widget() != nullptr;
    if (EmptyStatePanel != nullptr)
        EmptyStatePanel->setVisible(!hasMessage);
    if (QuickPillsRow != nullptr)
        QuickPillsRow->setVisible(hasMessage);
}

void AiVisionResultWindow::ScrollChatToEnd()
{
    if (m_isClosed || m_scrollPending)
        return;
    m_scrollPending = true;
    Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Background,
                                 [self = QPointer<AiVisionResultWindow>(this)] {
                                     if (!self)
                                         return;
                                     self->m_scrollPending = false;
                                     if (self->m_isClosed || self->ChatScrollViewer == nullptr)
                                         return;
                                     QScrollBar* bar = self->ChatScrollViewer->verticalScrollBar();
                                     bar->setValue(bar->maximum());
                                 });
}

void AiVisionResultWindow::SetStatus(const QString& text)
{
    if (TxtStatus != nullptr)
        TxtStatus->setText(text);
}

// ---- the prompt box, quick prompts, stop and toggles

void AiVisionResultWindow::OnSendPromptClick()
{
    const QString text = TxtPromptInput != nullptr ? TxtPromptInput->text().trimmed() : QString();
    if (text.isEmpty())
        return;
    AppLogger::Info(QStringLiteral("[AiVisionWindow] User submitted prompt chars=") + QString::number(text.size()));
    TxtPromptInput->clear();
    StartAnalysis(text, false);
}

bool AiVisionResultWindow::OnPromptInputKeyDown(QKeyEvent* event)
{
    if (m_mentionPopup != nullptr && m_mentionPopup->HandleKeyDown(event)) {
        event->accept();
        return true;
    }
    if (AiPromptPaste::IsPasteGesture(event)) {
        event->accept();
        [[maybe_unused]] QCoro::Task<void> pasting = AiPromptPaste::PasteWithFeedbackAsync(TxtPromptInput);
        return true;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        OnSendPromptClick();
        return true;
    }
    return false;
}

void AiVisionResultWindow::OnQuickPromptClick(QObject* sender)
{
    if (sender == nullptr)
        return;
    const QVariant tag = sender->property("Tag");
    if (tag.typeId() != QMetaType::QString || tag.toString().isEmpty())
        return;
    AppLogger::Info(QStringLiteral("[AiVisionWindow] Quick prompt clicked"));
    StartAnalysis(tag.toString(), false);
}

void AiVisionResultWindow::OnStopGeneratingClick()
{
    AppLogger::Info(QStringLiteral("[AiVisionWindow] User clicked Stop Generating button."));
    try {
        CancelCurrentQuestion();
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("[AiVisionWindow] Cancel error: ") + Core::ExceptionTypeName(error));
    }
}

void AiVisionResultWindow::SetAiSetting(bool value, bool& current, bool Core::AppSettings::*setting,
                                        const QString& onText, const QString& offText, const QString& logText)
{
    if (value == current)
        return;
    current = value;
    if (const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Current()) {
        (*settings).*setting = value;
        if (!settings->Save())
            AppLogger::Warn(QStringLiteral("[AiVisionWindow] The AI toggle could not be saved"));
    }
    SetStatus(value ? onText : offText);
    AppLogger::Info(logText + TrueFalse(value));
}

void AiVisionResultWindow::OnToggleSearchChanged()
{
    SetAiSetting(BtnToggleSearch != nullptr && BtnToggleSearch->isChecked(), m_searchEnabled,
                 &Core::AppSettings::AiSearchEnabled, QStringLiteral("已开启联网搜索"),
                 QStringLiteral("已关闭联网搜索"), QStringLiteral("[AiVisionWindow] Search toggle changed to "));
}

void AiVisionResultWindow::OnToggleThinkingChanged()
{
    SetAiSetting(BtnToggleThinking != nullptr && BtnToggleThinking->isChecked(), m_thinkingEnabled,
                 &Core::AppSettings::AiThinkingEnabled, QStringLiteral("已开启深度思考"),
                 QStringLiteral("已关闭深度思考（直接作答）"),
                 QStringLiteral("[AiVisionWindow] Thinking toggle changed to "));
}

} // namespace Ostrane::Windows
