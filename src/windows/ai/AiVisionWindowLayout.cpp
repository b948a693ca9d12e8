// The layout of the AI chat window, built in code: one builder per area,
// every named control registered by its objectName.

#include "windows/ai/AiVisionResultWindow.h"

#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "windows/ai/AiKeptTextBlock.h"
#include "windows/ai/AiModelDropDownList.h"
#include "windows/ai/AiSendButton.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtMath>

namespace Ostrane::Windows {

using Controls::ContinuousBorder;
using Controls::StyleClasses;
using Controls::StyledButton;
using Controls::StyledPath;
using Controls::TextBlock;

namespace {

const QString SparkleIcon = QStringLiteral(
    "M 12 2 C 12 7.52 7.52 12 2 12 C 7.52 12 12 16.48 12 22 C 12 16.48 16.48 12 22 12 C 16.48 12 12 7.52 12 2 Z");
// A ring with an equator and a meridian ring, filled non-zero.
const QString GlobeIcon = QStringLiteral(
    "F1 M 12 2 A 10 10 0 0 1 12 22 A 10 10 0 0 1 12 2 Z M 12 3.8 A 8.2 8.2 0 0 0 12 20.2 A 8.2 8.2 0 0 0 12 3.8 Z "
    "M 2.5 11.1 H 21.5 V 12.9 H 2.5 Z "
    "M 12 2 A 4.8 10 0 0 1 12 22 A 4.8 10 0 0 1 12 2 Z M 12 3.9 A 3 8.1 0 0 0 12 20.1 A 3 8.1 0 0 0 12 3.9 Z");
const QString LayoutBulbIcon = QStringLiteral(
    "M9,21c0,0.55 0.45,1 1,1h4c0.55,0 1,-0.45 1,-1v-1H9v1zM12,2C8.14,2 5,5.14 5,9c0,2.38 1.19,4.47 3,5.74V17c0,0.55 "
    "0.45,1 1,1h6c0.55,0 1,-0.45 1,-1v-2.26C17.81,13.47 19,11.38 19,9 19,5.14 15.86,2 12,2z");

struct Suggestion
{
    const char* Glyph;
    const char* Title;
    const char* Subtitle;
    const char* Prompt;
};

// The suggestion cards, row by row.
const Suggestion Cards[] = {
    {"总", "总结核心", "一句话看懂图片重点", "请总结图片中的核心内容、关键要点与结论。"},
    {"字", "提取文字", "原文完整提取排版", "请完整准确地提取图片中的所有文字内容并排版整理。"},
    {"码", "解析代码", "语言逻辑与优化建议", "请解析图片中的代码逻辑，指出关键算法、实现原理与优化建议。"},
    {"译", "翻译中文", "外文内容流畅中文化", "请将图片中的文本完整翻译为流畅自然的中文。"},
};

struct Pill
{
    const char* Text;
    const char* Prompt;
};

const Pill Pills[] = {
    {"总结核心", "请总结图片中的核心内容、关键要点与结论。"},
    {"提取文字", "请完整准确地提取图片中的所有文字内容并排版整理。"},
    {"解答问题", "请详细解答图片中提出的问题，给出步骤与答案。"},
    {"解析代码", "请解析图片中的代码逻辑，指出关键算法、实现原理与优化建议。"},
    {"翻译中文", "请将图片中的文本完整翻译为流畅自然的中文。"},
};

QString Utf8(const char* text)
{
    return QString::fromUtf8(text);
}

TextBlock* Styled(TextBlock* block, double size, int weight, const char* brushKey)
{
    block->setTextFormat(Qt::PlainText);
    block->SetFontSize(size);
    block->SetFontWeight(weight);
    if (brushKey != nullptr)
        block->SetForegroundResource(QString::fromLatin1(brushKey));
    return block;
}

// A text that stays as built: its measures are kept for the next window.
TextBlock* Text(const QString& text, double size, int weight = 400, const char* brushKey = nullptr)
{
    return Styled(new AiKeptTextBlock(text), size, weight, brushKey);
}

// A text the window changes as it runs.
TextBlock* ChangingText(const QString& text, double size, int weight = 400, const char* brushKey = nullptr)
{
    return Styled(new TextBlock(text), size, weight, brushKey);
}

StyledPath* Icon(const QString& data, double size, const char* fillKey)
{
    auto* path = new StyledPath;
    path->SetData(data);
    path->SetBoxSize(size, size);
    path->SetStretch(StyledPath::Stretch::Uniform);
    path->SetFillResource(QString::fromLatin1(fillKey));
    path->setFixedSize(qCeil(size), qCeil(size));
    path->setAttribute(Qt::WA_TransparentForMouseEvents);
    return path;
}

QWidget* Stack(Qt::Orientation orientation, int spacing, std::initializer_list<QWidget*> children,
               Qt::Alignment alignment = {})
{
    auto* panel = new QWidget;
    QBoxLayout* layout = orientation == Qt::Horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(panel))
                                                       : static_cast<QBoxLayout*>(new QVBoxLayout(panel));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* child : children)
        layout->addWidget(child, 0, alignment);
    return panel;
}

StyledButton* Button(const char* styleKey, std::initializer_list<const char*> classes, const char* name = nullptr)
{
    auto* button = new StyledButton(QString::fromLatin1(styleKey), nullptr);
    for (const char* styleClass : classes)
        StyleClasses::Set(button, QString::fromLatin1(styleClass));
    if (name != nullptr)
        button->setObjectName(QString::fromLatin1(name));
    if (QLatin1String(styleKey) == QLatin1String("ToggleButton"))
        button->setCheckable(true);
    return button;
}

} // namespace

void AiVisionResultWindow::InitializeComponent()
{
    auto* root = new ContinuousBorder(this);
    root->setObjectName(QStringLiteral("RootBorder"));
    root->SetBackgroundResource(QStringLiteral("OztTitleBarBrush"));
    root->SetBorderBrushResource(QStringLiteral("OztBorderBrush"));
    root->SetBorderThickness(1);
    auto* rows = new QWidget;
    auto* grid = new QVBoxLayout(rows);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(BuildTitleBar());
    grid->addWidget(BuildBody(), 1);
    root->SetChild(rows);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root);
    FindNamedControls();
}

QWidget* AiVisionResultWindow::BuildTitleBar()
{
    auto* badge = new ContinuousBorder;
    badge->SetBackgroundResource(QStringLiteral("OztNavActiveBrush"));
    badge->SetCornerRadiusResource(QStringLiteral("OztRadiusSmall"));
    badge->SetPadding(QMarginsF(8, 2, 8, 2));
    auto* model = ChangingText(QStringLiteral("gpt-4o"), 11, 500, "OztCardTitleBrush");
    model->setObjectName(QStringLiteral("TxtModelBadge"));
    badge->SetChild(model);

    auto* title = Text(QStringLiteral("AI 识图"), 15, 600, "OztTextPrimaryBrush");
    auto* leading =
        Stack(Qt::Horizontal, 10, {Icon(SparkleIcon, 16, "OztCardTitleBrush"), title, badge}, Qt::AlignVCenter);
    leading->setContentsMargins(22, 0, 0, 0);

    auto* minimize = Button("Button", {"titleIcon", "titleBarBtn"}, "BtnMinimize");
    minimize->setText(QStringLiteral("—"));
    minimize->setToolTip(QStringLiteral("最小化"));
    connect(minimize, &QAbstractButton::clicked, this, &AiVisionResultWindow::OnMinimizeClick);
    auto* close = Button("Button", {"titleIcon", "titleBarBtn", "closeBtn"}, "BtnClose");
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("关闭 (Esc)"));
    connect(close, &QAbstractButton::clicked, this, &AiVisionResultWindow::OnCloseClick);
    auto* trailing = Stack(Qt::Horizontal, 0, {minimize, close}, Qt::AlignTop);

    auto* columns = new QWidget;
    auto* layout = new QHBoxLayout(columns);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(leading, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(trailing, 0, Qt::AlignTop);

    auto* bar = new ContinuousBorder;
    bar->setObjectName(QStringLiteral("TitleBar"));
    bar->SetBackground(Qt::transparent);
    bar->SetBorderBrushResource(QStringLiteral("OztSoftBorderBrush"));
    bar->SetBorderThickness(QMarginsF(0, 0, 0, 1));
    bar->setFixedHeight(TitleBarHeight);
    bar->SetChild(columns);
    bar->installEventFilter(this);
    m_titleBar = bar;
    return bar;
}

QWidget* AiVisionResultWindow::BuildBody()
{
    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(BuildChatArea(), 0, 0);
    grid->addWidget(BuildBottomArea(), 1, 0);
    grid->setRowStretch(0, 1);
    // Above everything, over both rows.
    grid->addWidget(BuildToast(), 0, 0, 2, 1, Qt::AlignHCenter | Qt::AlignTop);
    m_toastHost->raise();
    return body;
}

QWidget* AiVisionResultWindow::BuildToast()
{
    auto* icon = Icon(QString(), 13, "OztToastIconBrush");
    icon->setObjectName(QStringLiteral("ToastIcon"));
    auto* text = ChangingText(QStringLiteral("已复制图片到剪贴板"), 12, 600, "OztToastTextBrush");
    text->setObjectName(QStringLiteral("ToastText"));
    auto* toast = new ContinuousBorder;
    toast->setObjectName(QStringLiteral("ToastPanel"));
    toast->SetChild(Stack(Qt::Horizontal, 7, {icon, text}, Qt::AlignVCenter));
    toast->SetPadding(QMarginsF(14, 7, 16, 7));
    toast->SetCornerRadiusResource(QStringLiteral("OztRadiusControl"));
    toast->SetBackgroundResource(QStringLiteral("OztToastBgBrush"));
    toast->SetBorderBrushResource(QStringLiteral("OztToastBorderBrush"));
    toast->SetBorderThickness(1);
    toast->SetBoxShadowResource(QStringLiteral("OztAiToastShadow"));

    // The toast's own effect draws its shadow, so its opacity lives on a host.
    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("ToastHost"));
    host->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_toastLayout = new QVBoxLayout(host);
    m_toastLayout->setContentsMargins(0, 14, 0, 0);
    m_toastLayout->addWidget(toast);
    m_toastOpacity = new QGraphicsOpacityEffect(host);
    m_toastOpacity->setOpacity(0);
    host->setGraphicsEffect(m_toastOpacity);
    m_toastHost = host;
    return host;
}

QWidget* AiVisionResultWindow::BuildChatArea()
{
    auto* messages = new QWidget;
    messages->setObjectName(QStringLiteral("ChatMessagesContainer"));
    auto* list = new QVBoxLayout(messages);
    list->setContentsMargins(18, 10, 18, 4);
    list->setSpacing(18);
    list->addStretch(1);

    auto* scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("ChatScrollViewer"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setWidget(messages);
    scroller->viewport()->setAutoFillBackground(false);
    messages->setAutoFillBackground(false);

    auto* area = new QWidget;
    auto* cell = new QGridLayout(area);
    cell->setContentsMargins(0, 0, 0, 0);
    cell->addWidget(scroller, 0, 0);
    cell->addWidget(BuildEmptyState(), 0, 0, Qt::AlignCenter);
    return area;
}

QWidget* AiVisionResultWindow::BuildEmptyState()
{
    auto* badge = new ContinuousBorder;
    badge->setFixedSize(56, 56);
    badge->SetCornerRadius(Controls::CornerRadius(28));
    badge->SetBackgroundResource(QStringLiteral("OztAccentBrush"));
    auto* sparkle = new QWidget;
    auto* centre = new QVBoxLayout(sparkle);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(Icon(SparkleIcon, 26, "OztTitleBarCloseTextBrush"), 0, Qt::AlignCenter);
    badge->SetChild(sparkle);

    auto* heading = Text(QStringLiteral("有什么想问的？"), 19, 600, "OztTextPrimaryBrush");
    heading->setAlignment(Qt::AlignHCenter);
    heading->setContentsMargins(0, 6, 0, 0);
    auto* line = Text(QStringLiteral("截图已就绪，直接提问，或试试下面的快捷指令"), 12.5, 400, "OztTextMutedBrush");
    line->setAlignment(Qt::AlignHCenter);

    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("EmptyStatePanel"));
    auto* stack = new QVBoxLayout(panel);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    stack->addWidget(badge, 0, Qt::AlignHCenter);
    stack->addWidget(heading);
    stack->addWidget(line);
    stack->addWidget(BuildSuggestionCards(), 0, Qt::AlignHCenter);
    panel->hide();
    return panel;
}

QWidget* AiVisionResultWindow::BuildSuggestionCards()
{
    auto* cards = new QWidget;
    cards->setObjectName(QStringLiteral("SuggestionCards"));
    cards->setMaximumWidth(440 + 24);
    auto* grid = new QGridLayout(cards);
    // The grid's margin and each card's own margin of 6.
    grid->setContentsMargins(12 + 6, 14 + 6, 12 + 6, 6);
    grid->setSpacing(12);
    for (int i = 0; i < 4; ++i) {
        const Suggestion& card = Cards[i];
        auto* glyphBox = new ContinuousBorder;
        glyphBox->setFixedSize(30, 30);
        glyphBox->SetCornerRadiusResource(QStringLiteral("OztRadiusControl"));
        glyphBox->SetBackgroundResource(QStringLiteral("OztNavActiveBrush"));
        auto* glyph = Text(Utf8(card.Glyph), 13.5, 600, "OztCardTitleBrush");
        glyph->setAlignment(Qt::AlignCenter);
        glyphBox->SetChild(glyph);
        auto* title = Text(Utf8(card.Title), 13.5, 600);
        auto* subtitle = Text(Utf8(card.Subtitle), 11.5, 400, "OztTextMutedBrush");
        auto* content = Stack(Qt::Vertical, 7, {glyphBox, title, subtitle}, Qt::AlignLeft);
        for (QWidget* part :
             {static_cast<QWidget*>(glyphBox), static_cast<QWidget*>(title), static_cast<QWidget*>(subtitle), content})
            part->setAttribute(Qt::WA_TransparentForMouseEvents);

        auto* button = Button("Button", {"sugCard"});
        button->setProperty("Tag", Utf8(card.Prompt));
        button->SetContent(content);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        connect(button, &QAbstractButton::clicked, this, [this, button] { OnQuickPromptClick(button); });
        grid->addWidget(button, i / 2, i % 2);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return cards;
}

QWidget* AiVisionResultWindow::BuildBottomArea()
{
    auto* footer = Text(QStringLiteral("AI 生成内容 · 仅供参考"), 10.5, 400, "OztTextMutedBrush");
    footer->setAlignment(Qt::AlignHCenter);
    auto* area = new QWidget;
    auto* stack = new QVBoxLayout(area);
    stack->setContentsMargins(18, 4, 18, 14);
    stack->setSpacing(8);
    stack->addWidget(BuildQuickPills());
    stack->addWidget(BuildInputCard());
    stack->addWidget(footer);
    return area;
}

QWidget* AiVisionResultWindow::BuildQuickPills()
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("QuickPillsRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (const Pill& pill : Pills) {
        auto* button = Button("Button", {"quickPill"});
        button->setText(Utf8(pill.Text));
        button->setProperty("Tag", Utf8(pill.Prompt));
        connect(button, &QAbstractButton::clicked, this, [this, button] { OnQuickPromptClick(button); });
        layout->addWidget(button);
    }
    layout->addStretch(1);
    return row;
}

QWidget* AiVisionResultWindow::BuildInputCard()
{
    auto* prompt = new Controls::StyledTextBox;
    prompt->setObjectName(QStringLiteral("TxtPromptInput"));
    StyleClasses::Set(prompt, QStringLiteral("flatPromptInput"));
    prompt->setPlaceholderText(QStringLiteral("输入你的问题…（@ 唤起预设提示词，Enter 发送）"));
    prompt->setMinimumHeight(28);
    prompt->setFixedHeight(30);
    prompt->setTextMargins(2, 0, 2, 0);
    prompt->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    prompt->setAttribute(Qt::WA_MacShowFocusRect, false);
    prompt->installEventFilter(this);

    auto* card = new ContinuousBorder;
    card->setObjectName(QStringLiteral("InputCard"));
    card->SetCornerRadiusResource(QStringLiteral("OztRadiusCard"));
    card->SetBackgroundResource(QStringLiteral("OztPanelBrush"));
    card->SetBorderBrushResource(QStringLiteral("OztBorderBrush"));
    card->SetBorderThickness(1);
    card->SetBoxShadowResource(QStringLiteral("OztAiInputShadow"));
    card->SetPadding(QMarginsF(14, 10, 10, 10));
    card->SetChild(Stack(Qt::Vertical, 8, {prompt, BuildInputToolbar()}));
    return card;
}

QWidget* AiVisionResultWindow::BuildInputToolbar()
{
    QComboBox* models = AiModelDropDownList::CreateModelPill();
    connect(models, &QComboBox::currentIndexChanged, this, &AiVisionResultWindow::OnModelSelectionChanged);

    const auto chip = [](const char* name, const char* toolTip, const QString& icon, const char* label) {
        auto* toggle = Button("ToggleButton", {"webChip", "workspaceToggle"}, name);
        toggle->setToolTip(Utf8(toolTip));
        auto* text = Text(Utf8(label), 12);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* content = Stack(Qt::Horizontal, 5, {Icon(icon, 13, "OztTextSecondaryBrush"), text}, Qt::AlignVCenter);
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        toggle->SetContent(content);
        return toggle;
    };
    auto* search = chip("BtnToggleSearch", "联网搜索：识图后自动检索相关网页，展示参考来源并基于来源生成补充回答",
                        GlobeIcon, "联网搜索");
    connect(search, &QAbstractButton::toggled, this, &AiVisionResultWindow::OnToggleSearchChanged);
    auto* thinking = chip("BtnToggleThinking", "深度思考：推理模型先思考再作答，更稳但更慢；关掉即请求上游直接快答",
                          LayoutBulbIcon, "深度思考");
    connect(thinking, &QAbstractButton::toggled, this, &AiVisionResultWindow::OnToggleThinkingChanged);

    auto* status = ChangingText(QStringLiteral("就绪"), 12);
    status->setObjectName(QStringLiteral("TxtStatus"));
    status->hide();

    StyledButton* send = AiSendButton::Create(QStringLiteral("sendRound"));
    connect(send, &QAbstractButton::clicked, this, &AiVisionResultWindow::OnSendPromptClick);

    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(models, 0, Qt::AlignVCenter);
    layout->addSpacing(8);
    layout->addWidget(search, 0, Qt::AlignVCenter);
    layout->addSpacing(8);
    layout->addWidget(thinking, 0, Qt::AlignVCenter);
    layout->addWidget(status, 1, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(send, 0, Qt::AlignVCenter);
    return row;
}

void AiVisionResultWindow::FindNamedControls()
{
    TxtModelBadge = findChild<TextBlock*>(QStringLiteral("TxtModelBadge"));
    ToastPanel = findChild<ContinuousBorder*>(QStringLiteral("ToastPanel"));
    ToastIcon = findChild<StyledPath*>(QStringLiteral("ToastIcon"));
    ToastText = findChild<TextBlock*>(QStringLiteral("ToastText"));
    ChatScrollViewer = findChild<QScrollArea*>(QStringLiteral("ChatScrollViewer"));
    ChatMessagesContainer = findChild<QWidget*>(QStringLiteral("ChatMessagesContainer"));
    EmptyStatePanel = findChild<QWidget*>(QStringLiteral("EmptyStatePanel"));
    QuickPillsRow = findChild<QWidget*>(QStringLiteral("QuickPillsRow"));
    TxtPromptInput = findChild<Controls::StyledTextBox*>(QStringLiteral("TxtPromptInput"));
    CmbModelSelect = findChild<QComboBox*>(QStringLiteral("CmbModelSelect"));
    BtnToggleSearch = findChild<StyledButton*>(QStringLiteral("BtnToggleSearch"));
    BtnToggleThinking = findChild<StyledButton*>(QStringLiteral("BtnToggleThinking"));
    TxtStatus = findChild<TextBlock*>(QStringLiteral("TxtStatus"));
    BtnSendPrompt = findChild<StyledButton*>(QStringLiteral("BtnSendPrompt"));
}

} // namespace Ostrane::Windows
