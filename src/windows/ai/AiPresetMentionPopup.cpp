#include "windows/ai/AiPresetMentionPopup.h"

#include "controls/TextBlock.h"
#include "core/settings/AppSettings.h"
#include "windows/ai/AiPromptBoxText.h"

#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

namespace Ostrane::Windows {

AiPresetMentionPopup::AiPresetMentionPopup(QWidget* owner, QWidget* box)
    : QObject(owner)
    , m_owner(owner)
    , m_box(box)
{
    m_panel = new QWidget(owner);
    m_panel->setObjectName(QStringLiteral("PresetMentionPopup"));
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    auto* title = new Controls::TextBlock(QStringLiteral("预设提示词（↑↓ 选择，Enter 确认，Esc 关闭）"));
    title->SetFontSize(11.5);
    layout->addWidget(title);
    m_list = new QListWidget;
    m_list->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_list);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { Pick(m_list->row(item)); });
    m_panel->hide();
    if (box != nullptr)
        AiPromptBoxText::OnEdited(box, this, [this] { OnTextEdited(); });
    RefreshPresets();
    owner->installEventFilter(this);
}

bool AiPresetMentionPopup::IsOpen() const
{
    return m_panel->isVisible();
}

QStringList AiPresetMentionPopup::MatchNames() const
{
    QStringList names;
    for (const Core::AiPromptPreset& preset : m_matches)
        names << preset.Name;
    return names;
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
        ShowMatches(m_query);
}

void AiPresetMentionPopup::Hide()
{
    m_panel->hide();
    m_matches.clear();
    m_list->clear();
    m_query.clear();
}

std::optional<qsizetype> AiPresetMentionPopup::MentionStart() const
{
    if (!m_box)
        return std::nullopt;
    const QString text = AiPromptBoxText::Text(m_box);
    const qsizetype caret = std::min<qsizetype>(AiPromptBoxText::Caret(m_box), text.size());
    for (qsizetype i = caret - 1; i >= 0; --i) {
        if (text.at(i) == u'@')
            return i;
        if (text.at(i).isSpace())
            break;
    }
    return std::nullopt;
}

void AiPresetMentionPopup::OnTextEdited()
{
    const std::optional<qsizetype> start = MentionStart();
    if (!start) {
        Hide();
        return;
    }
    ShowMatches(AiPromptBoxText::Text(m_box).mid(*start + 1, AiPromptBoxText::Caret(m_box) - *start - 1));
}

void AiPresetMentionPopup::ShowMatches(const QString& query)
{
    m_query = query;
    m_matches.clear();
    m_list->clear();
    for (const Core::AiPromptPreset& preset : m_presets) {
        if (query.isEmpty() || preset.Name.contains(query, Qt::CaseInsensitive)) {
            m_matches.append(preset);
            m_list->addItem(preset.Name);
        }
    }
    if (!m_matches.isEmpty())
        m_list->setCurrentRow(0);
    PlacePanel();
    m_panel->show();
    m_panel->raise();
}

void AiPresetMentionPopup::PlacePanel()
{
    if (!m_box)
        return;
    QWidget* owner = m_owner;
    const QSize size(qMax(m_box->width(), PanelMinWidth), PanelHeight);
    const QPoint boxTop = m_box->mapTo(owner, QPoint(0, 0));
    if (boxTop.y() - size.height() - PanelGap >= 0) {
        if (m_panel->isWindow())
            m_panel->setParent(owner, Qt::Widget);
        m_panel->setGeometry(QRect(QPoint(boxTop.x(), boxTop.y() - size.height() - PanelGap), size));
        return;
    }
    // No room above the box in a small window such as the prompt card: a
    // window of its own above the box (below it at the screen's top). Such a
    // window never takes the activation, so the owner stays active.
    if (!m_panel->isWindow()) {
        m_panel->setParent(owner, Qt::ToolTip | Qt::FramelessWindowHint);
        m_panel->setAttribute(Qt::WA_ShowWithoutActivating);
        m_panel->setAutoFillBackground(true);
    }
    const QPoint global = m_box->mapToGlobal(QPoint(0, 0));
    const QScreen* screen = m_box->screen();
    const int screenTop = screen != nullptr ? screen->availableGeometry().top() : 0;
    const int above = global.y() - size.height() - PanelGap;
    m_panel->setGeometry(
        QRect(QPoint(global.x(), above >= screenTop ? above : global.y() + m_box->height() + PanelGap), size));
}

bool AiPresetMentionPopup::eventFilter(QObject* watched, QEvent* event)
{
    // A panel of its own stays with the box as its window moves.
    if (watched == m_owner && IsOpen() && m_panel->isWindow()) {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            PlacePanel();
        else if (event->type() == QEvent::Hide)
            Hide();
    }
    return QObject::eventFilter(watched, event);
}

void AiPresetMentionPopup::Pick(int row)
{
    if (row < 0 || row >= m_matches.size() || !m_box)
        return;
    const QString content = m_matches.at(row).Content.trimmed();
    const std::optional<qsizetype> start = MentionStart();
    if (start)
        AiPromptBoxText::Replace(m_box, int(*start), AiPromptBoxText::Caret(m_box), content);
    Hide();
    m_box->setFocus();
}

bool AiPresetMentionPopup::HandleKeyDown(QKeyEvent* event)
{
    if (!IsOpen() || event == nullptr)
        return false;
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!m_matches.isEmpty())
            Pick(qMax(0, m_list->currentRow()));
        return true;
    case Qt::Key_Escape:
        Hide();
        return true;
    case Qt::Key_Up:
        if (!m_matches.isEmpty())
            m_list->setCurrentRow((m_list->currentRow() - 1 + int(m_matches.size())) % int(m_matches.size()));
        return true;
    case Qt::Key_Down:
        if (!m_matches.isEmpty())
            m_list->setCurrentRow((m_list->currentRow() + 1) % int(m_matches.size()));
        return true;
    default:
        return false;
    }
}

} // namespace Ostrane::Windows
