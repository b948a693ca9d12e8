// The chat's message bubbles: the user's question with the picture, and the
// AI's answer with its reasoning panel and status row.

#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "controls/markdown/SelectableMarkdownTextBlock.h"
#include "windows/ai/AiVisionResultWindow.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace Ostrane::Windows {

using Controls::SelectableMarkdownTextBlock;
using Controls::StyledButton;
using Controls::TextBlock;

namespace {

constexpr int ThumbnailEdge = 160;
// The widest an answer lays out: the message list's width at the window's
// least size; a streamed answer then wraps there and lays out its tail only.
constexpr double AnswerTextWidth = 420;

void AppendMessage(QWidget* container, QWidget* message)
{
    auto* list = static_cast<QVBoxLayout*>(container->layout());
    // The list ends in a stretch that keeps the messages at the top.
    list->insertWidget(list->count() - 1, message);
}

SelectableMarkdownTextBlock* MarkdownView(const char* name)
{
    auto* view = new SelectableMarkdownTextBlock;
    view->setObjectName(QString::fromLatin1(name));
    view->SetBaseFontSize(14);
    view->SetMaxTextWidth(AnswerTextWidth);
    view->SetCompactLayout(true);
    view->SetUseWorkspaceAppearance(true);
    return view;
}

} // namespace

QWidget* AiVisionResultWindow::AddUserMessageBubble(const QString& prompt, const QImage& thumbnail)
{
    auto* bubble = new QWidget;
    bubble->setObjectName(QStringLiteral("UserMessageBubble"));
    auto* stack = new QVBoxLayout(bubble);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    if (!thumbnail.isNull()) {
        auto* picture = new QLabel;
        picture->setObjectName(QStringLiteral("UserMessageImage"));
        picture->setPixmap(QPixmap::fromImage(
            thumbnail.scaled(ThumbnailEdge, ThumbnailEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        stack->addWidget(picture, 0, Qt::AlignRight);
    }
    auto* text = new TextBlock(prompt);
    text->setObjectName(QStringLiteral("UserMessageText"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stack->addWidget(text, 0, Qt::AlignRight);
    if (ChatMessagesContainer != nullptr)
        AppendMessage(ChatMessagesContainer, bubble);
    UpdateEmptyState();
    ScrollChatToEnd();
    return bubble;
}

AiVisionResultWindow::AiBubbleParts AiVisionResultWindow::AddAiMessageBubble(const QString& model)
{
    AiBubbleParts parts;
    auto* bubble = new QWidget;
    bubble->setObjectName(QStringLiteral("AiMessageBubble"));
    bubble->setProperty("Model", model);
    auto* stack = new QVBoxLayout(bubble);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    parts.ContentStack = bubble;

    auto* reasoning = new QWidget;
    reasoning->setObjectName(QStringLiteral("ReasoningPanel"));
    auto* reasoningStack = new QVBoxLayout(reasoning);
    reasoningStack->setContentsMargins(0, 0, 0, 0);
    reasoningStack->setSpacing(4);
    auto* header = new StyledButton(QStringLiteral("Button"), nullptr);
    header->setObjectName(QStringLiteral("ReasoningHeader"));
    header->setCursor(Qt::PointingHandCursor);
    auto* title = new TextBlock(QStringLiteral("深度思考中 · 0.0s"));
    title->setObjectName(QStringLiteral("ReasoningTitle"));
    auto* toggle = new TextBlock(QStringLiteral("⌃ 收起"));
    toggle->setObjectName(QStringLiteral("ReasoningToggleText"));
    auto* headerContent = new QWidget;
    headerContent->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* headerRow = new QHBoxLayout(headerContent);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    headerRow->addWidget(toggle);
    header->SetContent(headerContent);
    connect(header, &QAbstractButton::clicked, this, &AiVisionResultWindow::OnReasoningToggleClick);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("ReasoningBody"));
    auto* bodyStack = new QVBoxLayout(body);
    bodyStack->setContentsMargins(0, 0, 0, 0);
    auto* reasoningView = MarkdownView("ReasoningView");
    bodyStack->addWidget(reasoningView);
    reasoningStack->addWidget(header);
    reasoningStack->addWidget(body);
    reasoning->hide();
    parts.ReasoningPanel = reasoning;
    parts.ReasoningHeader = header;
    parts.ReasoningTitle = title;
    parts.ReasoningToggleText = toggle;
    parts.ReasoningBody = body;
    parts.ReasoningView = reasoningView;

    auto* status = new QWidget;
    status->setObjectName(QStringLiteral("StatusRow"));
    auto* statusLine = new QHBoxLayout(status);
    statusLine->setContentsMargins(0, 0, 0, 0);
    auto* statusText = new TextBlock(QStringLiteral("AI 正在思考并输出中..."));
    statusText->setObjectName(QStringLiteral("StatusText"));
    auto* stop = new StyledButton(QStringLiteral("Button"), nullptr);
    stop->setObjectName(QStringLiteral("BtnStopGenerating"));
    stop->setText(QStringLiteral("停止生成"));
    connect(stop, &QAbstractButton::clicked, this, &AiVisionResultWindow::OnStopGeneratingClick);
    statusLine->addWidget(statusText);
    statusLine->addStretch(1);
    statusLine->addWidget(stop);
    parts.StatusRow = status;
    parts.StatusText = statusText;
    parts.StopButton = stop;

    auto* answer = MarkdownView("AnswerView");
    parts.AnswerView = answer;

    stack->addWidget(reasoning);
    stack->addWidget(status);
    stack->addWidget(answer);
    if (ChatMessagesContainer != nullptr)
        AppendMessage(ChatMessagesContainer, bubble);
    m_bubble = parts;
    ScrollChatToEnd();
    return parts;
}

void AiVisionResultWindow::OnReasoningToggleClick()
{
    // Only the current bubble's panel follows the flag; an older one stays put.
    auto* header = qobject_cast<QWidget*>(sender());
    if (header == nullptr || header != m_bubble.ReasoningHeader)
        return;
    m_thinkingToggledByUser = true;
    m_thinkingExpanded = !m_thinkingExpanded;
    if (m_bubble.ReasoningBody)
        m_bubble.ReasoningBody->setVisible(m_thinkingExpanded);
    if (m_bubble.ReasoningToggleText)
        m_bubble.ReasoningToggleText->setText(m_thinkingExpanded ? QStringLiteral("⌃ 收起") : QStringLiteral("⌄ 展开"));
    if (m_thinkingExpanded && m_bubble.ReasoningView) {
        const QString thinking = m_buffers->Snapshot().Thinking;
        if (m_bubble.ReasoningView->Markdown() != thinking)
            m_bubble.ReasoningView->SetMarkdown(thinking);
    }
}

} // namespace Ostrane::Windows
