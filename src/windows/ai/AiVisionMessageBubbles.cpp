// The chat's message bubbles: the user's question with the picture, and the
// AI's answer with its reasoning panel, status row, buttons and menus.

#include "base/logging/AppLogger.h"
#include "base/util/ExceptionText.h"
#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "controls/markdown/MarkdownInlineEngine.h"
#include "controls/markdown/SelectableMarkdownTextBlock.h"
#include "platform/clipboard/ClipboardService.h"
#include "themes/ThemeResolver.h"
#include "windows/ai/AiVisionResultWindow.h"
#include "windows/capture/OcrIconGeometry.h"

#include <QAbstractButton>
#include <QCoroFuture>
#include <QDateTime>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>

#include <functional>

namespace Ostrane::Windows {

using Controls::ContinuousBorder;
using Controls::CornerRadius;
using Controls::SelectableMarkdownTextBlock;
using Controls::StyledButton;
using Controls::StyledPath;
using Controls::TextBlock;
using Core::AppLogger;

namespace {

constexpr int ThumbnailMaxWidth = 220;
constexpr int ThumbnailMaxHeight = 180;
constexpr int AiRowMaxWidth = 600;
// Answers lay out at a fixed width and scale into their box, so the width
// is what the message list leaves at the window's least size: the list's
// 444 less the avatar column, the bubble's border and padding and room for
// the scroll bar.
constexpr double AnswerTextWidth = 444 - 28 - 10 - 2 - 28 - 8;
// The reasoning panel's border, padding, body margin, edge and padding.
constexpr double ReasoningTextWidth = AnswerTextWidth - 2 - 20 - 2 - 2 - 12;

const QString StarIcon = QStringLiteral(
    "M 12 2 C 12 7.52 7.52 12 2 12 C 7.52 12 12 16.48 12 22 C 12 16.48 16.48 12 22 12 C 16.48 12 12 7.52 12 2 Z");
const QString BulbIcon = QStringLiteral(
    "M 12 2 C 8.13 2 5 5.13 5 9 C 5 11.38 6.19 13.47 8 14.74 V 17 C 8 17.55 8.45 18 9 18 H 15 C 15.55 18 16 17.55 16 "
    "17 V 14.74 C 17.81 13.47 19 11.38 19 9 C 19 5.13 15.87 2 12 2 Z M 9 21 C 9 21.55 9.45 22 10 22 H 14 C 14.55 22 15 "
    "21.55 15 21 V 20 H 9 V 21 Z");
const QString CopyIcon = QStringLiteral("M16 1H4c-1.1 0-2 .9-2 2v14h2V3h12V1zm3 4H8c-1.1 0-2 .9-2 2v14c0 1.1.9 2 2 "
                                        "2h11c1.1 0 2-.9 2-2V7c0-1.1-.9-2-2-2zm0 16H8V7h11v14z");
const QString DocumentIcon = QStringLiteral(
    "M14 2H6c-1.1 0-1.99.9-1.99 2L4 20c0 1.1.89 2 1.99 2H18c1.1 0 2-.9 2-2V8l-6-6zm2 16H8v-2h8v2zm0-4H8v-"
    "2h8v2zm-3-5V3.5L18.5 9H13z");
const QString PictureIcon = QStringLiteral("M21 19V5c0-1.1-.9-2-2-2H5c-1.1 0-2 .9-2 2v14c0 1.1.9 2 2 2h14c1.1 0 2-.9 "
                                           "2-2zM8.5 13.5l2.5 3.01L14.5 12l4.5 6H5l3.5-4.5z");

const QString Expanded = QStringLiteral("⌃ 收起");
const QString Collapsed = QStringLiteral("⌄ 展开");

// A box whose left-button press runs an action.
class PressArea : public QWidget
{
public:
    explicit PressArea(std::function<void()> onPress)
        : m_onPress(std::move(onPress))
    {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            QWidget::mousePressEvent(event);
            return;
        }
        event->accept();
        m_onPress();
    }

private:
    std::function<void()> m_onPress;
};

// Keeps a widget visible exactly while another one is.
class VisibilityFollower : public QObject
{
public:
    VisibilityFollower(QWidget* leader, QWidget* follower)
        : QObject(follower)
        , m_follower(follower)
    {
        leader->installEventFilter(this);
        follower->setVisible(!leader->isHidden());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
            m_follower->setVisible(event->type() == QEvent::ShowToParent);
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_follower;
};

void LogError(const QString& message, const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        AppLogger::Error(message, error);
    } catch (...) {
        AppLogger::Error(message);
    }
}

void AppendMessage(QWidget* container, QWidget* message, Qt::Alignment alignment)
{
    auto* list = static_cast<QVBoxLayout*>(container->layout());
    // The list ends in a stretch that keeps the messages at the top.
    list->insertWidget(list->count() - 1, message, 0, alignment);
}

// A plain holder that keeps margins around a painted box.
QWidget* Margined(QWidget* child, const QMargins& margins, const char* name = nullptr)
{
    auto* holder = new QWidget;
    if (name != nullptr)
        holder->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(margins);
    layout->setSpacing(0);
    layout->addWidget(child);
    return holder;
}

QBoxLayout* Stack(QWidget* panel, Qt::Orientation orientation, int spacing)
{
    QBoxLayout* layout = orientation == Qt::Horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(panel))
                                                       : static_cast<QBoxLayout*>(new QVBoxLayout(panel));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

StyledPath* PathIcon(const QString& data, int size)
{
    auto* path = new StyledPath;
    path->SetData(data);
    path->SetBoxSize(size, size);
    path->SetStretch(StyledPath::Stretch::Uniform);
    path->setFixedSize(size, size);
    path->setAttribute(Qt::WA_TransparentForMouseEvents);
    return path;
}

StyledButton* Chip(const char* styleClass, const char* name)
{
    auto* button = new StyledButton(QStringLiteral("Button"), nullptr);
    Controls::StyleClasses::Set(button, QString::fromLatin1(styleClass));
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

// The question's text: selectable, and a press gives it the focus so that
// the copy keys reach a selection.
class AiBubbleTextBlock : public TextBlock
{
    Q_OBJECT
    Q_PROPERTY(QColor SelectionBrush READ SelectionBrush WRITE SetSelectionBrush)

public:
    static constexpr int LineHeight = 20;

    explicit AiBubbleTextBlock(const QString& text)
        : m_plainText(text)
    {
        setObjectName(QStringLiteral("UserMessageText"));
        setTextFormat(Qt::RichText);
        setText(QStringLiteral("<div style=\"line-height:%1px; white-space:pre-wrap\">").arg(LineHeight) +
                text.toHtmlEscaped() + QStringLiteral("</div>"));
        setWordWrap(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFocusPolicy(Qt::ClickFocus);
        // The bubble's own menu, not the label's.
        setContextMenuPolicy(Qt::NoContextMenu);
        SetFontSize(13.5);
    }

    const QString& PlainText() const { return m_plainText; }
    QColor SelectionBrush() const { return palette().color(QPalette::Highlight); }
    void SetSelectionBrush(const QColor& color)
    {
        QPalette colours = palette();
        colours.setColor(QPalette::Active, QPalette::Highlight, color);
        colours.setColor(QPalette::Inactive, QPalette::Highlight, color);
        setPalette(colours);
    }

private:
    QString m_plainText;
};

void AiVisionResultWindow::SetBubbleBrush(QObject* target, const char* property, const QString& key)
{
    const auto fallback = ThemeBrushRegistry::FallbackOf(key).value_or(ThemeBrushRegistry::Fallback());
    SetThemeBrush(target, property, key, fallback.Light, fallback.Dark);
}

TextBlock* AiVisionResultWindow::BubbleLabel(const QString& text, double size, int weight, const QString& brushKey)
{
    auto* label = new TextBlock(text);
    label->setTextFormat(Qt::PlainText);
    label->SetFontSize(size);
    label->SetFontWeight(weight);
    SetBubbleBrush(label, "Foreground", brushKey);
    return label;
}

// ---- the user's bubble

QWidget* AiVisionResultWindow::AddUserMessageBubble(const QString& prompt, const QImage& thumbnail)
{
    const bool hasThumbnail = !thumbnail.isNull();
    AppLogger::Info(QStringLiteral("[AiVisionWindow] AddUserMessageBubble: textLength=") +
                    QString::number(prompt.size()) + QStringLiteral(", hasThumbnail=") +
                    (hasThumbnail ? QStringLiteral("True") : QStringLiteral("False")));
    const double control = ScreenRadius(QStringLiteral("OztRadiusControl"));
    const double small = ScreenRadius(QStringLiteral("OztRadiusSmall"));

    auto* bubble = new ContinuousBorder;
    bubble->setObjectName(QStringLiteral("UserMessageBubble"));
    bubble->SetBorderThickness(1);
    bubble->SetCornerRadius(CornerRadius(control, control, small, control));
    bubble->SetPadding(hasThumbnail ? QMarginsF(10, 10, 10, 10) : QMarginsF(14, 10, 14, 10));
    SetBubbleBrush(bubble, "Background", QStringLiteral("OztChatBubbleUserBg"));
    SetBubbleBrush(bubble, "BorderBrush", QStringLiteral("OztChatBubbleUserBorder"));

    AiBubbleTextBlock* text = nullptr;
    if (!prompt.trimmed().isEmpty()) {
        text = new AiBubbleTextBlock(prompt);
        SetBubbleBrush(text, "SelectionBrush", QStringLiteral("OztOcrSelectionBrush"));
        SetBubbleBrush(text, "Foreground", QStringLiteral("OztChatBubbleUserText"));
    }
    if (hasThumbnail) {
        auto* picture = new QLabel;
        picture->setObjectName(QStringLiteral("UserMessageImage"));
        const QImage shown =
            thumbnail.width() > ThumbnailMaxWidth || thumbnail.height() > ThumbnailMaxHeight
                ? thumbnail.scaled(ThumbnailMaxWidth, ThumbnailMaxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                : thumbnail;
        picture->setPixmap(QPixmap::fromImage(shown));
        picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto* frame = new ContinuousBorder;
        frame->setObjectName(QStringLiteral("UserMessageImageFrame"));
        frame->SetCornerRadius(CornerRadius(control));
        frame->SetBorderThickness(1);
        SetBubbleBrush(frame, "Background", QStringLiteral("OztImagePreviewBg"));
        SetBubbleBrush(frame, "BorderBrush", QStringLiteral("OztChatBubbleUserBorder"));
        frame->SetChild(picture);

        auto* stack = new QWidget;
        QBoxLayout* layout = Stack(stack, Qt::Vertical, 8);
        layout->addWidget(frame, 0, Qt::AlignLeft);
        if (text != nullptr) {
            // Full width: an aligned item would get the height of a wider one.
            text->setContentsMargins(4, 2, 4, 2);
            layout->addWidget(text);
        }
        bubble->SetChild(stack);
    } else if (text != nullptr) {
        bubble->SetChild(text);
    }

    QMenu* menu = BuildUserBubbleMenu(bubble, prompt, hasThumbnail);
    bubble->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(bubble, &QWidget::customContextMenuRequested, menu,
            [bubble, menu](const QPoint& at) { menu->popup(bubble->mapToGlobal(at)); });

    // Right-aligned by a stretch, not by the list's alignment: the list
    // would give the wrapped text the height of a full-width line.
    auto* line = new QWidget;
    auto* lineLayout = new QHBoxLayout(line);
    lineLayout->setContentsMargins(40, 4, 0, 8);
    lineLayout->setSpacing(0);
    lineLayout->addStretch(1);
    lineLayout->addWidget(bubble);
    if (ChatMessagesContainer != nullptr)
        AppendMessage(ChatMessagesContainer, line, {});
    UpdateEmptyState();
    ScrollChatToEnd();
    return bubble;
}

QMenu* AiVisionResultWindow::BuildUserBubbleMenu(QWidget* bubble, const QString& prompt, bool hasThumbnail)
{
    auto* menu = new QMenu(bubble);
    menu->setObjectName(QStringLiteral("UserBubbleMenu"));
    const bool hasText = !prompt.trimmed().isEmpty();
    QAction* copyText = menu->addAction(QStringLiteral("复制提问文本"));
    connect(copyText, &QAction::triggered, this, [this, prompt] {
        if (!CopyToClipboard(prompt))
            return;
        ShowToast(QStringLiteral("已复制提问文本到剪贴板"), true);
        AppLogger::Info(QStringLiteral("[AiVisionWindow] ContextMenu: Copied user prompt text."));
    });
    QAction* copyImage = menu->addAction(QStringLiteral("复制图片"));
    connect(copyImage, &QAction::triggered, this,
            [this] { [[maybe_unused]] QCoro::Task<void> copying = CopyTargetImageAsync(); });
    QAction* separator = menu->addSeparator();
    QAction* resend = menu->addAction(QStringLiteral("重新发送提问"));
    connect(resend, &QAction::triggered, this, [this, prompt] {
        if (prompt.isEmpty())
            return;
        AppLogger::Info(QStringLiteral("[AiVisionWindow] ContextMenu: Retrying user prompt."));
        StartAnalysis(prompt, false);
    });
    // The picture may be gone by the time the menu opens.
    const auto update = [this, hasText, hasThumbnail, copyText, copyImage, separator, resend] {
        copyText->setVisible(hasText);
        copyImage->setVisible(hasThumbnail && !m_targetImage.isNull());
        separator->setVisible(hasText && (copyText->isVisible() || copyImage->isVisible()));
        resend->setVisible(hasText);
    };
    update();
    connect(menu, &QMenu::aboutToShow, this, update);
    return menu;
}

bool AiVisionResultWindow::CopyToClipboard(const QString& text)
{
    try {
        Core::ClipboardService::SetText(text);
        return true;
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("[AiVisionWindow] Clipboard write failed: ") + Core::ExceptionTypeName(error));
        return false;
    }
}

QCoro::Task<void> AiVisionResultWindow::CopyTargetImageAsync()
{
    const QPointer<AiVisionResultWindow> self(this);
    // The copy is the window's own until the write is done, whatever
    // happens to the picture meanwhile.
    QImage copy = m_targetImage.copy();
    try {
        QFuture<bool> writing = Core::ClipboardService::SetImageAsyncCore(copy, false);
        const bool written = co_await writing;
        if (written && self) {
            self->ShowToast(QStringLiteral("已复制图片到剪贴板"), true);
            AppLogger::Info(QStringLiteral("[AiVisionWindow] ContextMenu: Copied user thumbnail image."));
        }
    } catch (...) {
        LogError(QStringLiteral("[AiVisionWindow] ContextMenu: Failed to copy thumbnail image."),
                 Core::UnwrapPoolFailure(std::current_exception()));
    }
}

// ---- the AI's bubble

AiVisionResultWindow::AiBubbleParts AiVisionResultWindow::AddAiMessageBubble(const QString& model)
{
    AiBubbleParts parts;
    const double control = ScreenRadius(QStringLiteral("OztRadiusControl"));
    const double small = ScreenRadius(QStringLiteral("OztRadiusSmall"));

    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("AiMessageRow"));
    row->setProperty("Model", model);
    row->setMaximumWidth(AiRowMaxWidth);
    auto* columns = new QHBoxLayout(row);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);

    auto* avatar = new ContinuousBorder;
    avatar->setObjectName(QStringLiteral("AiAvatar"));
    avatar->setFixedSize(28, 28);
    avatar->SetCornerRadius(CornerRadius(14));
    SetBubbleBrush(avatar, "Background", QStringLiteral("OztAccentBrush"));
    auto* star = PathIcon(StarIcon, 14);
    star->SetFill(Qt::white);
    auto* starCell = new QWidget;
    Stack(starCell, Qt::Vertical, 0)->addWidget(star, 0, Qt::AlignCenter);
    avatar->SetChild(starCell);
    columns->addWidget(avatar, 0, Qt::AlignTop);

    auto* column = new QWidget;
    QBoxLayout* columnStack = Stack(column, Qt::Vertical, 6);
    columnStack->setContentsMargins(10, 0, 0, 0);
    columns->addWidget(column, 1);

    // Header: who, with which model, and when; fixed at creation.
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("AiMessageHeader"));
    QBoxLayout* headerRow = Stack(header, Qt::Horizontal, 6);
    auto* name = BubbleLabel(QStringLiteral("Tamrix AI"), 12.5, 600, QStringLiteral("OztTextPrimaryBrush"));
    name->setObjectName(QStringLiteral("AiName"));
    auto* modelText = BubbleLabel(model, 11, 400, QStringLiteral("OztTextMutedBrush"));
    modelText->setObjectName(QStringLiteral("AiModelName"));
    auto* time = BubbleLabel(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm")), 11, 400,
                             QStringLiteral("OztTextMutedBrush"));
    time->setObjectName(QStringLiteral("AiTime"));
    for (QWidget* part : {static_cast<QWidget*>(name), static_cast<QWidget*>(modelText), static_cast<QWidget*>(time)})
        headerRow->addWidget(part, 0, Qt::AlignVCenter);
    headerRow->addStretch(1);
    columnStack->addWidget(header);

    auto* bubble = new ContinuousBorder;
    bubble->setObjectName(QStringLiteral("AiMessageBubble"));
    bubble->SetBorderThickness(1);
    bubble->SetCornerRadius(CornerRadius(small, control, control, control));
    bubble->SetPadding(QMarginsF(14, 11, 14, 11));
    SetBubbleBrush(bubble, "Background", QStringLiteral("OztChatBubbleAiBg"));
    SetBubbleBrush(bubble, "BorderBrush", QStringLiteral("OztSoftBorderBrush"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("AiContentStack"));
    QBoxLayout* contentStack = Stack(content, Qt::Vertical, 4);
    bubble->SetChild(content);
    columnStack->addWidget(bubble);
    parts.Bubble = bubble;
    parts.ContentStack = content;

    BuildReasoningPanel(parts, control);
    contentStack->addWidget(parts.ReasoningPanel);

    auto* answer = MarkdownView("AnswerView", 13.5, AnswerTextWidth);
    contentStack->addWidget(answer);
    parts.AnswerView = answer;

    auto* status = new QWidget;
    status->setObjectName(QStringLiteral("StatusRow"));
    QBoxLayout* statusLine = Stack(status, Qt::Horizontal, 8);
    statusLine->setContentsMargins(0, 8, 0, 0);
    auto* bar = new ContinuousBorder;
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setFixedSize(6, 14);
    bar->SetCornerRadius(CornerRadius(2));
    SetBubbleBrush(bar, "Background", QStringLiteral("OztAccentBrush"));
    auto* statusText =
        BubbleLabel(QStringLiteral("AI 正在思考并输出中..."), 12, 400, QStringLiteral("OztTextSecondaryBrush"));
    statusText->setObjectName(QStringLiteral("StatusText"));
    statusLine->addWidget(bar, 0, Qt::AlignVCenter);
    statusLine->addWidget(statusText, 0, Qt::AlignVCenter);
    statusLine->addStretch(1);
    contentStack->addWidget(status);
    parts.StatusRow = status;
    parts.StatusText = statusText;

    columnStack->addWidget(BuildAiFooter(parts, model));

    QMenu* menu = BuildAiBubbleMenu(parts, model);
    bubble->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(bubble, &QWidget::customContextMenuRequested, menu,
            [bubble, menu](const QPoint& at) { menu->popup(bubble->mapToGlobal(at)); });

    if (ChatMessagesContainer != nullptr)
        AppendMessage(ChatMessagesContainer, row, Qt::AlignLeft);
    m_bubble = parts;
    ScrollChatToEnd();
    return parts;
}

SelectableMarkdownTextBlock* AiVisionResultWindow::MarkdownView(const char* name, double fontSize, double textWidth)
{
    auto* view = new SelectableMarkdownTextBlock;
    view->setObjectName(QString::fromLatin1(name));
    view->SetUseWorkspaceAppearance(true);
    view->SetBaseFontSize(fontSize);
    view->SetMaxTextWidth(textWidth);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    view->setFocusPolicy(Qt::ClickFocus);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    connect(view, &SelectableMarkdownTextBlock::LinkClicked, this, &AiVisionResultWindow::OpenUrl);
    return view;
}

void AiVisionResultWindow::BuildReasoningPanel(AiBubbleParts& parts, double radius)
{
    auto* title = BubbleLabel(QStringLiteral("深度思考中..."), 12, 500, QStringLiteral("OztTextSecondaryBrush"));
    title->setObjectName(QStringLiteral("ReasoningTitle"));
    title->setContentsMargins(6, 0, 6, 0);
    auto* toggle = BubbleLabel(Expanded, 11.5, 400, QStringLiteral("OztTextMutedBrush"));
    toggle->setObjectName(QStringLiteral("ReasoningToggleText"));
    auto* bulb = PathIcon(BulbIcon, 13);
    SetBubbleBrush(bulb, "Fill", QStringLiteral("OztCardTitleBrush"));

    auto* view = MarkdownView("ReasoningView", 12.5, ReasoningTextWidth);
    view->SetCompactLayout(true);
    view->SetPanelSpacing(4);
    auto* dimmed = new QGraphicsOpacityEffect(view);
    dimmed->setOpacity(0.88);
    view->setGraphicsEffect(dimmed);
    auto* edge = new ContinuousBorder;
    edge->setObjectName(QStringLiteral("ReasoningEdge"));
    edge->SetBorderThickness(QMarginsF(2, 0, 0, 0));
    edge->SetPadding(QMarginsF(10, 4, 2, 4));
    edge->SetBackground(Qt::transparent);
    SetBubbleBrush(edge, "BorderBrush", QStringLiteral("OztChatBubbleUserBorder"));
    edge->SetChild(view);
    QWidget* body = Margined(edge, QMargins(2, 4, 0, 2), "ReasoningBody");

    // The press flips this bubble's body, whichever bubble is current.
    auto* header = new PressArea([this, body = QPointer<QWidget>(body), toggle = QPointer<TextBlock>(toggle)] {
        if (body && toggle)
            OnReasoningHeaderPressed(body, toggle);
    });
    header->setObjectName(QStringLiteral("ReasoningHeader"));
    header->setCursor(Qt::PointingHandCursor);
    auto* grid = new QGridLayout(header);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(bulb, 0, 0, Qt::AlignVCenter);
    grid->addWidget(title, 0, 1, Qt::AlignVCenter);
    grid->addWidget(toggle, 0, 2, Qt::AlignVCenter);
    grid->setColumnStretch(1, 1);
    for (QWidget* part : {static_cast<QWidget*>(title), static_cast<QWidget*>(toggle)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* inner = new QWidget;
    QBoxLayout* stack = Stack(inner, Qt::Vertical, 6);
    stack->addWidget(header);
    stack->addWidget(body);
    auto* frame = new ContinuousBorder;
    frame->setObjectName(QStringLiteral("ReasoningFrame"));
    frame->SetBorderThickness(1);
    frame->SetCornerRadius(CornerRadius(radius));
    frame->SetPadding(QMarginsF(10, 8, 10, 8));
    SetBubbleBrush(frame, "Background", QStringLiteral("OztInputBg"));
    SetBubbleBrush(frame, "BorderBrush", QStringLiteral("OztSoftBorderBrush"));
    frame->SetChild(inner);
    QWidget* panel = Margined(frame, QMargins(0, 0, 0, 6), "ReasoningPanel");
    panel->hide();

    parts.ReasoningPanel = panel;
    parts.ReasoningHeader = header;
    parts.ReasoningTitle = title;
    parts.ReasoningToggleText = toggle;
    parts.ReasoningBody = body;
    parts.ReasoningView = view;
}

QWidget* AiVisionResultWindow::BuildAiFooter(AiBubbleParts& parts, const QString& model)
{
    auto* stop = Chip("chipGhost", "BtnStopGenerating");
    stop->setText(QStringLiteral("停止生成"));
    connect(stop, &QAbstractButton::clicked, this, &AiVisionResultWindow::OnStopGeneratingClick);
    new VisibilityFollower(parts.StatusRow, stop);

    auto* copy = Chip("chipGhost", "BtnCopyAnswer");
    copy->setText(QStringLiteral("复制"));
    connect(copy, &QAbstractButton::clicked, this,
            [this, copy, answer = parts.AnswerView] { OnCopyAnswerClick(copy, answer); });

    auto* image = Chip("chipAccent", "BtnCopyAnswerImage");
    image->setCursor(Qt::PointingHandCursor);
    image->SetContent(CreateCopyImgButtonContent(QStringLiteral("复制图片"), false));
    image->setToolTip(QStringLiteral("将 AI 分析排版渲染为一张品牌长图并复制到剪贴板"));
    connect(image, &QAbstractButton::clicked, this, [this, image, answer = parts.AnswerView, model] {
        if (answer) {
            [[maybe_unused]] QCoro::Task<void> copying = CopyAnswerAsImage(answer->Markdown(), model, image);
        }
    });

    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("AiFooter"));
    QBoxLayout* row = Stack(footer, Qt::Horizontal, 6);
    row->setContentsMargins(2, 0, 0, 0);
    for (StyledButton* button : {stop, copy, image})
        row->addWidget(button, 0, Qt::AlignVCenter);
    row->addStretch(1);
    parts.StopButton = stop;
    parts.CopyButton = copy;
    parts.CopyImageButton = image;
    return footer;
}

QMenu* AiVisionResultWindow::BuildAiBubbleMenu(const AiBubbleParts& parts, const QString& model)
{
    auto* menu = new QMenu(parts.Bubble);
    menu->setObjectName(QStringLiteral("AiBubbleMenu"));
    const QColor iconColour = Themes::ThemeResolver::Instance().BrushColorOr(this, QStringLiteral("OztMenuIconBrush"),
                                                                             QColor(0x55, 0x55, 0x55));
    const auto icon = [&](const QString& pathData) {
        return OcrIconGeometry::CreateIcon(pathData, OcrIconGeometry::MenuIconClass, iconColour);
    };
    const QPointer<SelectableMarkdownTextBlock> answer = parts.AnswerView;
    const QPointer<SelectableMarkdownTextBlock> reasoning = parts.ReasoningView;
    const QPointer<StyledButton> chip = parts.CopyImageButton;

    connect(menu->addAction(icon(CopyIcon), QStringLiteral("复制纯文本")), &QAction::triggered, this, [this, answer] {
        const QString markdown = answer ? answer->Markdown() : QString();
        if (markdown.isEmpty() || !CopyToClipboard(Controls::MarkdownInlineEngine::StripMarkdown(markdown)))
            return;
        ShowToast(QStringLiteral("已复制纯文本到剪贴板"), true);
        AppLogger::Info(QStringLiteral("[AiVisionWindow] ContextMenu: Copied AI response plain text."));
    });
    connect(menu->addAction(icon(DocumentIcon), QStringLiteral("复制 Markdown 源码")), &QAction::triggered, this,
            [this, answer] {
                const QString markdown = answer ? answer->Markdown() : QString();
                if (markdown.isEmpty() || !CopyToClipboard(markdown))
                    return;
                ShowToast(QStringLiteral("已复制 Markdown 源码到剪贴板"), true);
                AppLogger::Info(QStringLiteral("[AiVisionWindow] ContextMenu: Copied AI response markdown source."));
            });
    connect(menu->addAction(icon(CopyIcon), QStringLiteral("复制思考过程")), &QAction::triggered, this,
            [this, reasoning] {
                const QString markdown = reasoning ? reasoning->Markdown() : QString();
                if (markdown.trimmed().isEmpty()) {
                    ShowToast(QStringLiteral("此条回复暂无思考过程"), false);
                    return;
                }
                if (!CopyToClipboard(markdown))
                    return;
                ShowToast(QStringLiteral("已复制思考过程到剪贴板"), true);
                AppLogger::Info(QStringLiteral("[AiVisionWindow] ContextMenu: Copied AI thinking process."));
            });
    connect(menu->addAction(icon(PictureIcon), QStringLiteral("复制生成图片")), &QAction::triggered, this,
            [this, answer, chip, model] {
                [[maybe_unused]] QCoro::Task<void> copying =
                    CopyAnswerAsImage(answer ? answer->Markdown() : QString(), model, chip);
            });
    return menu;
}

void AiVisionResultWindow::OnCopyAnswerClick(StyledButton* button, SelectableMarkdownTextBlock* answer)
{
    const QString markdown = answer != nullptr ? answer->Markdown() : QString();
    if (markdown.isEmpty() || !CopyToClipboard(Controls::MarkdownInlineEngine::StripMarkdown(markdown)))
        return;
    button->setText(QStringLiteral("✓ 已复制"));
    ShowToast(QStringLiteral("已复制此条回复纯文本到剪贴板"), true);
    AppLogger::Info(QStringLiteral("[AiVisionWindow] HeaderCopyButton: Copied AI response plain text."));
    GetEnvironment().Delay(CopyCaptionMilliseconds, button, [button = QPointer<StyledButton>(button)] {
        if (button)
            button->setText(QStringLiteral("复制"));
    });
}

void AiVisionResultWindow::OnReasoningHeaderPressed(QWidget* body, TextBlock* toggle)
{
    const bool visible = body->isHidden();
    body->setVisible(visible);
    toggle->setText(visible ? Expanded : Collapsed);
    if (body != m_bubble.ReasoningBody)
        return;
    m_thinkingExpanded = visible;
    m_thinkingToggledByUser = true;
    // While collapsed the stream leaves the view alone; it catches up now.
    if (visible && m_bubble.ReasoningView) {
        const QString thinking = m_buffers->Snapshot().Thinking;
        if (!thinking.isEmpty() && m_bubble.ReasoningView->Markdown() != thinking)
            m_bubble.ReasoningView->SetMarkdown(thinking);
    }
}

} // namespace Ostrane::Windows

#include "AiVisionMessageBubbles.moc"
