#include "windows/ai/AiPresetMentionPopup.h"

#include "base/logging/AppLogger.h"
#include "controls/ContinuousBorder.h"
#include "controls/StyleBatch.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "core/settings/AppSettings.h"
#include "platform/messaging/UiDispatcher.h"
#include "platform/x11/NetWmStateEchoes.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"
#include "windows/ai/AiKeptTextBlock.h"
#include "windows/ai/AiPresetMentionEntry.h"
#include "windows/ai/AiPromptBoxText.h"
#include "windows/recording/RecordWindowAlpha.h"

#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <stdexcept>

namespace Ostrane::Windows {

using Controls::ContinuousBorder;
using Controls::StyledButton;
using Core::AppLogger;

namespace {

const QString ItemClass = QStringLiteral("aiPresetMentionItem");
const QString HighlightClass = QStringLiteral("hl");

QString Preview(const QString& content)
{
    QString text = content;
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    text = text.trimmed();
    return text.size() > AiPresetMentionPopup::PreviewChars
               ? text.left(AiPresetMentionPopup::PreviewChars) + QStringLiteral("…")
               : text;
}

// A letter of any kind or a decimal digit: an "@" right after one is part of
// a word such as an address.
bool IsWordCharacter(QChar character)
{
    switch (character.category()) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
        return true;
    default:
        return false;
    }
}

QString Height(const QWidget* widget, int height)
{
    return widget != nullptr ? QString::number(double(height), 'f', 1) : QStringLiteral("-");
}

} // namespace

AiPresetMentionPopup::AiPresetMentionPopup(QWidget* owner, QWidget* input)
    : QObject(owner)
    , m_owner(owner)
    , m_input(input)
{
    if (owner == nullptr)
        throw std::invalid_argument("owner");
    if (input == nullptr)
        throw std::invalid_argument("input");
    m_workspaceLook =
        Themes::ThemeResolver::Instance().ResolveFlag(owner, QStringLiteral("OztWorkspaceAiScope")).value_or(false);
    AiPromptBoxText::OnEdited(input, this, [this] { Update(); });
    RefreshPresets();
    owner->installEventFilter(this);
}

const AiPresetMentionPopup::Parts& AiPresetMentionPopup::Built() const
{
    if (!m_parts)
        m_parts = Build();
    return *m_parts;
}

AiPresetMentionPopup::Parts AiPresetMentionPopup::Build() const
{
    const Controls::StyleBatch once;
    const Themes::ThemeResolver& themes = Themes::ThemeResolver::Instance();
    QWidget* owner = m_owner;
    Parts parts;
    parts.Panel = new QWidget(owner);
    parts.Panel->setObjectName(QStringLiteral("PresetMentionPopup"));
    parts.Panel->setMinimumWidth(PanelMinWidth);
    parts.Panel->setMaximumWidth(PanelMaxWidth);
    auto* panelLayout = new QVBoxLayout(parts.Panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);

    parts.Frame = new ContinuousBorder;
    parts.Frame->setObjectName(QStringLiteral("PresetMentionFrame"));
    const std::optional<QBrush> card = themes.ResolveBrush(owner, QStringLiteral("OztCardBrush"));
    const std::optional<QBrush> border = themes.ResolveBrush(owner, QStringLiteral("OztBorderBrush"));
    parts.Frame->SetBackground(card.value_or(QBrush(Qt::white)));
    parts.Frame->SetBorderBrush(border.value_or(QBrush(QColor::fromRgba(0xFF808080))));
    parts.Frame->SetBorderThickness(1);
    parts.Frame->SetPadding(QMarginsF(FramePadding, FramePadding, FramePadding, FramePadding));
    if (m_workspaceLook) {
        // The workspace look's continuous corners and its own shadow.
        const auto radius = themes.ResolveCornerRadius(owner, QStringLiteral("OztRadiusControl"));
        parts.Frame->SetCornerRadius(radius.value_or(Controls::CornerRadius(0)));
        parts.Shadow =
            themes.ResolveBoxShadows(owner, QStringLiteral("OztAiMentionShadow")).value_or(Controls::BoxShadows());
    } else {
        parts.Frame->SetCornerRadius(Controls::CornerRadius(10));
        parts.Shadow = Controls::BoxShadows{{0, 8, 24, 0, QColor::fromRgba(0x1E000000)}};
    }
    parts.Frame->SetBoxShadow(parts.Shadow);
    panelLayout->addWidget(parts.Frame);

    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    auto* heading = new AiKeptTextBlock(QStringLiteral("预设提示词（↑↓ 选择，Enter 确认，Esc 关闭）"));
    heading->setObjectName(QStringLiteral("PresetMentionHeading"));
    heading->SetFontSize(11);
    heading->SetFontWeight(700);
    heading->setContentsMargins(8, 6, 8, 4);
    heading->SetForegroundResource(QStringLiteral("OztCardTitleBrush"));
    stack->addWidget(heading);

    parts.Scroll = new QScrollArea;
    parts.Scroll->setObjectName(QStringLiteral("PresetMentionScroll"));
    parts.Scroll->setFrameShape(QFrame::NoFrame);
    parts.Scroll->setWidgetResizable(true);
    parts.Scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    parts.Scroll->setMaximumHeight(ListMaxHeight);
    parts.Scroll->setFocusPolicy(Qt::NoFocus);
    parts.Scroll->viewport()->setAutoFillBackground(false);
    parts.Items = new QWidget;
    parts.Items->setObjectName(QStringLiteral("PresetMentionItems"));
    parts.Items->setAutoFillBackground(false);
    auto* items = new QVBoxLayout(parts.Items);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(ItemSpacing);
    items->addStretch(1);
    parts.Scroll->setWidget(parts.Items);
    // The list shows the frame's card colour through it.
    parts.Items->setAutoFillBackground(false);
    stack->addWidget(parts.Scroll);
    parts.Frame->SetChild(content);

    parts.Panel->hide();
    return parts;
}

bool AiPresetMentionPopup::IsOpen() const
{
    return m_parts && m_parts->Panel->isVisible();
}

QStringList AiPresetMentionPopup::MatchNames() const
{
    QStringList names;
    for (const Core::AiPromptPreset& preset : m_shown)
        names << preset.Name;
    return names;
}

int AiPresetMentionPopup::ListHeight(int items)
{
    if (items <= 0)
        return 0;
    return std::min(ListMaxHeight, ItemHeight * items + ItemSpacing * (items - 1));
}

int AiPresetMentionPopup::MinimumHeight() const
{
    return m_parts ? m_parts->Panel->minimumHeight() : 0;
}

void AiPresetMentionPopup::RefreshPresets()
{
    m_presets.clear();
    if (const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Current()) {
        settings->EnsureDefaultAiPrompts();
        for (const Core::AiPromptPreset& preset : settings->AiPromptPresets) {
            if (!preset.Content.trimmed().isEmpty())
                m_presets.append(preset);
        }
    }
    if (IsOpen())
        Update();
}

void AiPresetMentionPopup::Hide()
{
    if (m_parts)
        m_parts->Panel->hide();
    m_shown.clear();
    ClearButtons();
    m_mentionStart = -1;
}

void AiPresetMentionPopup::ClearButtons()
{
    // A pick runs inside its button's click: the buttons go later.
    for (StyledButton* button : std::as_const(m_buttons)) {
        m_parts->Items->layout()->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
    m_buttons.clear();
}

void AiPresetMentionPopup::Update()
{
    if (m_presets.isEmpty() || !m_input) {
        Hide();
        return;
    }
    const QString text = AiPromptBoxText::Text(m_input);
    const qsizetype caret = std::clamp<qsizetype>(AiPromptBoxText::Caret(m_input), 0, text.size());
    qsizetype at = -1;
    for (qsizetype i = caret - 1; i >= 0; --i) {
        if (text.at(i) == u'@') {
            at = i;
            break;
        }
        if (text.at(i).isSpace())
            break;
    }
    if (at < 0 || (at > 0 && IsWordCharacter(text.at(at - 1)))) {
        Hide();
        return;
    }
    const QString query = text.mid(at + 1, caret - at - 1);
    QList<Core::AiPromptPreset> matches;
    for (const Core::AiPromptPreset& preset : m_presets) {
        if (query.isEmpty() || preset.Name.contains(query, Qt::CaseInsensitive))
            matches.append(preset);
    }
    if (matches.isEmpty()) {
        Hide();
        return;
    }
    m_mentionStart = at;
    Show(matches);
}

void AiPresetMentionPopup::Show(const QList<Core::AiPromptPreset>& matches)
{
    m_shown = matches;
    m_highlight = 0;
    ClearButtons();
    const Parts& parts = Built();
    {
        // The items share their look but for the highlight: each matches
        // what the one before it has not.
        const Themes::StyleMatchMemo matched;
        // Each item restyles once, in its place, instead of at each write.
        const Controls::StyleBatch once;
        auto* items = static_cast<QVBoxLayout*>(parts.Items->layout());
        for (const Core::AiPromptPreset& preset : m_shown) {
            StyledButton* button = BuildItem(preset);
            Controls::StyleClasses::Set(button, HighlightClass, m_buttons.isEmpty());
            connect(button, &QAbstractButton::clicked, this, [this, preset] { ApplyPicked(preset); });
            items->insertWidget(items->count() - 1, button);
            m_buttons.append(button);
        }
    }
    const int listHeight = ListHeight(int(m_buttons.size()));
    parts.Scroll->setMinimumHeight(listHeight);
    parts.Panel->setMinimumHeight(listHeight + HeadingHeight + 2 * FramePadding);
    PlacePanel();
    parts.Panel->show();
    parts.Panel->raise();
    const QPointer<AiPresetMentionPopup> self(this);
    Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Loaded, [self] {
        if (self) {
            self->BringHighlightIntoView();
            self->LogPopupMetrics();
        }
    });
    Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Background, [self] {
        if (self)
            self->LogPopupMetrics();
    });
}

StyledButton* AiPresetMentionPopup::BuildItem(const Core::AiPromptPreset& preset)
{
    const Themes::ThemeResolver& themes = Themes::ThemeResolver::Instance();
    const auto colour = [&](const QString& key) -> std::optional<QColor> {
        const std::optional<QBrush> brush = themes.ResolveBrush(m_owner, key);
        return brush ? std::optional(brush->color()) : std::nullopt;
    };
    AiPresetMentionEntry::Colours colours;
    colours.Title = colour(QStringLiteral("OztCardTitleBrush"));
    colours.Muted = colour(QStringLiteral("OztTextMutedBrush"));
    colours.Accent = themes.ResolveBrush(m_owner, QStringLiteral("OztAccentBrush"));
    auto* entry = new AiPresetMentionEntry(u'@' + preset.Name, Preview(preset.Content), preset.IsDefault, colours);
    entry->setObjectName(QStringLiteral("PresetMentionEntry"));

    auto* button = new StyledButton;
    button->setObjectName(QStringLiteral("PresetMentionItem"));
    button->setFocusPolicy(Qt::NoFocus);
    // What the drawn texts say, for a screen reader.
    button->setAccessibleName(entry->NameText());
    button->setAccessibleDescription(entry->PreviewText());
    button->SetContent(entry);
    button->setMinimumHeight(ItemHeight);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Controls::StyleClasses::Set(button, ItemClass);
    return button;
}

void AiPresetMentionPopup::MoveHighlight(int delta)
{
    const int count = int(m_buttons.size());
    if (count == 0)
        return;
    m_highlight = (delta + m_highlight + count) % count;
    for (int i = 0; i < count; ++i)
        Controls::StyleClasses::Set(m_buttons.at(i), HighlightClass, i == m_highlight);
    BringHighlightIntoView();
}

void AiPresetMentionPopup::BringHighlightIntoView()
{
    if (!IsOpen() || m_highlight < 0 || m_highlight >= m_buttons.size())
        return;
    try {
        m_parts->Scroll->ensureWidgetVisible(m_buttons.at(m_highlight), 0, 0);
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("[AiPresetMentionPopup] 高亮条目滚动定位异常: ") +
                        QString::fromUtf8(error.what()));
    }
}

void AiPresetMentionPopup::LogPopupMetrics()
{
    if (!IsOpen())
        return;
    try {
        const QWidget* first = m_buttons.isEmpty() ? nullptr : m_buttons.constFirst();
        const Parts& parts = *m_parts;
        AppLogger::Info(QStringLiteral("[AiPresetMentionPopup] 尺寸诊断 期望高=") +
                        QString::number(double(parts.Panel->minimumHeight()), 'f', 0) + QStringLiteral(" 条目数=") +
                        QString::number(m_buttons.size()) + QStringLiteral(" 外层期望=") +
                        Height(parts.Frame, parts.Frame->sizeHint().height()) + QStringLiteral(" 外层实际=") +
                        Height(parts.Frame, parts.Frame->height()) + QStringLiteral(" 列表期望=") +
                        Height(parts.Scroll, parts.Scroll->sizeHint().height()) + QStringLiteral(" 列表实际=") +
                        Height(parts.Scroll, parts.Scroll->height()) + QStringLiteral(" 内容期望=") +
                        Height(parts.Items, parts.Items->sizeHint().height()) + QStringLiteral(" 内容实际=") +
                        Height(parts.Items, parts.Items->height()) + QStringLiteral(" 首条实际=") +
                        QString::number(first != nullptr ? double(first->height()) : 0.0, 'f', 1));
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("[AiPresetMentionPopup] 尺寸诊断异常: ") + QString::fromUtf8(error.what()));
    }
}

void AiPresetMentionPopup::ApplyPicked(const Core::AiPromptPreset& preset)
{
    if (!m_input)
        return;
    const QString text = AiPromptBoxText::Text(m_input);
    const int caret = std::clamp(AiPromptBoxText::Caret(m_input), 0, int(text.size()));
    int start = caret;
    if (m_mentionStart >= 0)
        start = std::min(caret, int(m_mentionStart));
    const QString insert = preset.Content.trimmed();
    // The "@" and its query only; the text after the caret stays.
    AiPromptBoxText::Replace(m_input, start, caret, insert);
    Hide();
    m_input->setFocus();
}

void AiPresetMentionPopup::PlacePanel()
{
    if (!m_input)
        return;
    QWidget* owner = m_owner;
    QWidget* panel = Built().Panel;
    const int width = std::clamp(m_input->width(), PanelMinWidth, PanelMaxWidth);
    const QSize size(width, std::max(panel->minimumHeight(), panel->sizeHint().height()));
    const QPoint boxTop = m_input->mapTo(owner, QPoint(0, 0));
    if (boxTop.y() - size.height() - PanelGap >= 0) {
        if (panel->isWindow()) {
            panel->setParent(owner, Qt::Widget);
            panel->removeEventFilter(this);
            Built().Frame->SetBoxShadow(Built().Shadow);
        }
        panel->setGeometry(QRect(QPoint(boxTop.x(), boxTop.y() - size.height() - PanelGap), size));
        return;
    }
    // No room above the box in a small window such as the prompt card: a
    // window of its own above the box (below it at the screen's top). Such a
    // window never takes the activation, so the owner stays active.
    if (!panel->isWindow()) {
        // With the flags the platform adds to a tooltip window itself: a
        // window shown with flags other than those it was made with is made
        // again.
        panel->setParent(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                    Qt::X11BypassWindowManagerHint);
        panel->setAttribute(Qt::WA_ShowWithoutActivating);
        // Nothing shows the icon of a window the window manager never sees:
        // the owner's would be converted and sent to the server as it is made.
        panel->setWindowIcon(QIcon());
        m_panelNeverMapped = true;
        // Without a compositor the corners beside the frame show black
        // whether the window has alpha or not, and so does the shadow there:
        // the window takes neither, and paints the black itself.
        if (!RecordWindowAlpha::RequestWhereComposited(*panel))
            Built().Frame->SetBoxShadow({});
        panel->installEventFilter(this);
    }
    const QPoint global = m_input->mapToGlobal(QPoint(0, 0));
    const QScreen* screen = m_input->screen();
    const int screenTop = screen != nullptr ? screen->availableGeometry().top() : 0;
    const int above = global.y() - size.height() - PanelGap;
    panel->setGeometry(
        QRect(QPoint(global.x(), above >= screenTop ? above : global.y() + m_input->height() + PanelGap), size));
}

bool AiPresetMentionPopup::eventFilter(QObject* watched, QEvent* event)
{
    // Made and about to be mapped: the toolkit's above states for it are not read back.
    if (event->type() == QEvent::Show && m_panelNeverMapped && m_parts && watched == m_parts->Panel &&
        m_parts->Panel->windowHandle() != nullptr) {
        m_panelNeverMapped = false;
        Platform::X11::NetWmStateEchoes::ExpectBeforeFirstMap(*m_parts->Panel->windowHandle());
        return false;
    }
    // A panel of its own paints black below its frame where it has no alpha.
    if (event->type() == QEvent::Paint && m_parts && watched == m_parts->Panel) {
        RecordWindowAlpha::PaintBackdrop(*m_parts->Panel, *static_cast<QPaintEvent*>(event));
        return false;
    }
    // A panel of its own stays with the box as its window moves.
    if (watched == m_owner && IsOpen() && m_parts->Panel->isWindow()) {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            PlacePanel();
        else if (event->type() == QEvent::Hide)
            Hide();
    }
    return QObject::eventFilter(watched, event);
}

bool AiPresetMentionPopup::HandleKeyDown(QKeyEvent* event)
{
    if (!IsOpen() || event == nullptr)
        return false;
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_highlight >= 0 && m_highlight < m_shown.size())
            ApplyPicked(m_shown.at(m_highlight));
        return true;
    case Qt::Key_Escape:
        Hide();
        return true;
    case Qt::Key_Up:
        MoveHighlight(-1);
        return true;
    case Qt::Key_Down:
        MoveHighlight(+1);
        return true;
    default:
        return false;
    }
}

} // namespace Ostrane::Windows
