// The AI page's two lists: provider cards (dot, name, protocol, address, key,
// models, on/off, edit, delete) and prompt preset cards (name, command,
// default badge, content, make default, edit, delete). Every change renders
// its list again and saves at once.
#include "windows/settings/SettingsWindow.h"

#include "controls/LayoutProperties.h"
#include "controls/StyleClasses.h"
#include "controls/StyledRectangle.h"
#include "windows/ai/AiPromptPresetEditWindow.h"
#include "windows/ai/AiProviderEditWindow.h"
#include "windows/settings/AiProviderTexts.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace Ostrane::Windows {
namespace {

using Core::AiApiConfig;
using Core::AiPromptPreset;

const QColor EnabledDot(0x22, 0xC5, 0x5E);
const QColor DisabledDot(0x8A, 0x8A, 0x8A);

QString NewId()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

QLabel* Classed(QWidget* parent, const QString& text, const QString& styleClass, const QString& name = {})
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    if (!styleClass.isEmpty())
        Controls::StyleClasses::Set(label, styleClass);
    return label;
}

QPushButton* Button(QWidget* parent, const QString& name, const QString& text, const QString& styleClass,
                    const QString& tooltip)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    Controls::StyleClasses::Set(button, styleClass);
    button->setToolTip(tooltip);
    return button;
}

// A chip of the provider card: a mark and a text cut at 180, the text as tooltip.
QWidget* BuildProviderDetailItem(QWidget* parent, const QString& mark, const QString& text, const QString& name)
{
    auto* chip = new QWidget(parent);
    chip->setObjectName(name);
    chip->setToolTip(text);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(0, 0, 16, 2);
    row->setSpacing(4);
    row->addWidget(Classed(chip, mark, QStringLiteral("providerDetailIcon")));
    QLabel* label = Classed(chip, text, QStringLiteral("providerDetailText"), QStringLiteral("Text"));
    label->setMaximumWidth(180);
    row->addWidget(label);
    return chip;
}

// Opens the editor on a double-click anywhere on a card but its buttons.
class CardDoubleClick : public QObject
{
public:
    CardDoubleClick(QObject* parent, std::function<void()> open)
        : QObject(parent)
        , m_open(std::move(open))
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonDblClick || qobject_cast<QAbstractButton*>(watched))
            return false;
        m_open();
        return true;
    }

private:
    std::function<void()> m_open;
};

// Rows may be under the click that removes them: hidden now, deleted later.
void ClearPanel(QWidget* panel)
{
    for (QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->deleteLater();
    }
}

} // namespace

void SettingsWindow::RenderAiLists()
{
    RenderAiPromptPresets();
    RenderAiProviders();
}

void SettingsWindow::RenderAiProviders()
{
    QWidget* panel = Control(QStringLiteral("AiProvidersPanel"));
    if (!panel || !panel->layout())
        return;
    ClearPanel(panel);
    if (m_aiProviders.isEmpty()) {
        auto* card = new QWidget(panel);
        Controls::StyleClasses::Set(card, QStringLiteral("card"));
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(20, 16, 20, 16);
        QLabel* text = Classed(card, QStringLiteral("暂无配置的 AI 服务商，点击右上角「＋ 添加服务商」以添加。"),
                               QStringLiteral("muted"));
        text->setAlignment(Qt::AlignHCenter);
        column->addWidget(text);
        panel->layout()->addWidget(card);
        return;
    }
    for (int i = 0; i < m_aiProviders.size(); ++i)
        panel->layout()->addWidget(BuildAiProviderListItem(m_aiProviders[i], i));
}

QWidget* SettingsWindow::BuildAiProviderListItem(const AiApiConfig& provider, int index)
{
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("AiProviderCard_") + provider.Id);
    card->setAttribute(Qt::WA_StyledBackground);
    Controls::StyleClasses::Set(card, QStringLiteral("card"));
    card->setCursor(Qt::PointingHandCursor);
    auto* columns = new QHBoxLayout(card);
    columns->setContentsMargins(14, 12, 14, 12);

    auto* left = new QWidget(card);
    auto* stack = new QVBoxLayout(left);
    stack->setContentsMargins(0, 0, 16, 0);
    stack->setSpacing(6);
    auto* header = new QHBoxLayout;
    auto* dot = new Controls::StyledRectangle(left);
    dot->setObjectName(QStringLiteral("AiProviderDot"));
    dot->setFixedSize(8, 8);
    dot->SetFill(provider.IsEnabled ? EnabledDot : DisabledDot);
    header->addWidget(dot);
    const QString name =
        provider.Name.trimmed().isEmpty() ? QStringLiteral("服务商 #%1").arg(index + 1) : provider.Name;
    QLabel* title = Classed(left, name, {}, QStringLiteral("AiProviderName"));
    title->setToolTip(name);
    title->setContentsMargins(8, 0, 8, 0);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    header->addWidget(title, 1);
    QLabel* badge = Classed(left, provider.Protocol.trimmed().isEmpty() ? QStringLiteral("OpenAI") : provider.Protocol,
                            QStringLiteral("providerBadge"), QStringLiteral("AiProviderProtocol"));
    Controls::StyleClasses::Set(badge, QStringLiteral("providerBadgeText"));
    header->addWidget(badge);
    stack->addLayout(header);
    auto* details = new QHBoxLayout;
    details->setContentsMargins(16, 0, 0, 0);
    details->addWidget(BuildProviderDetailItem(left, QStringLiteral("🌐"),
                                               AiProviderTexts::FormatBaseUrl(provider.BaseUrl),
                                               QStringLiteral("AiProviderAddress")));
    details->addWidget(BuildProviderDetailItem(left, QStringLiteral("🔑"), AiProviderTexts::MaskApiKey(provider.ApiKey),
                                               QStringLiteral("AiProviderKey")));
    details->addWidget(BuildProviderDetailItem(left, QStringLiteral("◆"),
                                               AiProviderTexts::ModelText(provider.DefaultModel, provider.CustomModels),
                                               QStringLiteral("AiProviderModels")));
    details->addStretch();
    stack->addLayout(details);
    columns->addWidget(left, 1, Qt::AlignVCenter);

    auto* right = new QHBoxLayout;
    right->setSpacing(8);
    auto* segments = new QWidget(card);
    Controls::StyleClasses::Set(segments, QStringLiteral("segmentedGroup"));
    auto* pair = new QHBoxLayout(segments);
    pair->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(segments);
    group->setObjectName(QStringLiteral("AiItemEnable_%1_%2").arg(index).arg(provider.Id));
    auto* off = new QRadioButton(QStringLiteral("停用"), segments);
    off->setObjectName(QStringLiteral("AiProviderOff"));
    auto* on = new QRadioButton(QStringLiteral("启用"), segments);
    on->setObjectName(QStringLiteral("AiProviderOn"));
    for (QRadioButton* segment : {off, on}) {
        Controls::StyleClasses::Set(segment, QStringLiteral("segmented"));
        group->addButton(segment);
        pair->addWidget(segment);
    }
    (provider.IsEnabled ? on : off)->setChecked(true);
    const QString id = provider.Id;
    const QPointer<Controls::StyledRectangle> dotRef(dot);
    connect(on, &QRadioButton::toggled, this, [this, id, dotRef](bool enabled) {
        const auto found = std::find_if(m_aiProviders.begin(), m_aiProviders.end(),
                                        [&id](const AiApiConfig& item) { return item.Id == id; });
        if (found == m_aiProviders.end())
            return;
        // Only the dot changes; the list is not rendered again.
        found->IsEnabled = enabled;
        if (dotRef)
            dotRef->SetFill(enabled ? EnabledDot : DisabledDot);
        AutoSaveSettings();
    });
    right->addWidget(segments);
    QPushButton* edit = Button(card, QStringLiteral("AiProviderEdit"), QStringLiteral("编辑"),
                               QStringLiteral("secondary"), QStringLiteral("弹出窗口编辑该服务商详细参数与测试连接"));
    edit->setFixedHeight(32);
    edit->setMinimumWidth(56);
    connect(edit, &QPushButton::clicked, this, [this, index] { (void)EditAiProviderAsync(index); });
    right->addWidget(edit);
    if (m_aiProviders.size() >= 2) {
        QPushButton* remove = Button(card, QStringLiteral("AiProviderDelete"), QStringLiteral("✕"),
                                     QStringLiteral("titleIcon"), QStringLiteral("删除此服务商配置"));
        remove->setFixedSize(28, 28);
        connect(remove, &QPushButton::clicked, this, [this, index] {
            if (index >= m_aiProviders.size())
                return;
            const QString removed = m_aiProviders.takeAt(index).Name;
            RenderAiProviders();
            AutoSaveSettings();
            ShowStatusCore(QStringLiteral("已删除服务商「%1」").arg(removed), StatusInfo);
        });
        right->addWidget(remove);
    }
    columns->addLayout(right);

    auto* doubleClick = new CardDoubleClick(card, [this, index] { (void)EditAiProviderAsync(index); });
    card->installEventFilter(doubleClick);
    for (QWidget* child : card->findChildren<QWidget*>())
        child->installEventFilter(doubleClick);
    return card;
}

QCoro::Task<void> SettingsWindow::EditAiProviderAsync(int index)
{
    if (index < 0 || index >= m_aiProviders.size())
        co_return;
    const QPointer<SettingsWindow> self(this);
    const QString id = m_aiProviders[index].Id;
    const QPointer<AiProviderEditWindow> editor = new AiProviderEditWindow(m_aiProviders[index].Clone(), this);
    QCoro::Task<bool> shown = editor->ShowModalAsync();
    const bool saved = co_await std::move(shown);
    if (!editor)
        co_return;
    // Read below, deleted once this turn of the event loop ends.
    editor->deleteLater();
    if (!self || self->m_closed || !saved || index >= self->m_aiProviders.size() || self->m_aiProviders[index].Id != id)
        co_return;
    self->m_aiProviders[index] = editor->ResultConfig().Clone();
    self->RenderAiProviders();
    self->AutoSaveSettings();
    self->ShowStatusCore(QStringLiteral("已更新服务商「%1」").arg(editor->ResultConfig().Name), StatusInfo);
}

void SettingsWindow::OnAddAiProviderClick(QObject*)
{
    (void)AddAiProviderAsync();
}

QCoro::Task<void> SettingsWindow::AddAiProviderAsync()
{
    const QPointer<SettingsWindow> self(this);
    AiApiConfig provider;
    provider.Id = NewId();
    provider.Name = QStringLiteral("服务商 %1").arg(m_aiProviders.size() + 1);
    provider.Protocol = QStringLiteral("OpenAI");
    provider.BaseUrl = AiApiConfig::DefaultBaseUrl();
    provider.IsEnabled = true;
    const QPointer<AiProviderEditWindow> editor = new AiProviderEditWindow(provider, this);
    QCoro::Task<bool> shown = editor->ShowModalAsync();
    const bool saved = co_await std::move(shown);
    if (!editor)
        co_return;
    // Read below, deleted once this turn of the event loop ends.
    editor->deleteLater();
    if (!self || self->m_closed || !saved)
        co_return;
    const AiApiConfig added = editor->ResultConfig().Clone();
    self->m_aiProviders.append(added);
    self->RenderAiProviders();
    self->AutoSaveSettings();
    self->ShowStatusCore(QStringLiteral("已添加服务商「%1」").arg(added.Name), StatusInfo);
}

void SettingsWindow::RenderAiPromptPresets()
{
    QWidget* panel = Control(QStringLiteral("AiPromptPresetsPanel"));
    if (!panel || !panel->layout())
        return;
    ClearPanel(panel);
    if (m_aiPresets.isEmpty()) {
        QLabel* text = Classed(panel, QStringLiteral("暂无预设提示词，点击右上角「＋ 添加提示词」以添加。"),
                               QStringLiteral("muted"), QStringLiteral("AiPromptPresetsEmpty"));
        text->setAlignment(Qt::AlignHCenter);
        text->setContentsMargins(0, 4, 0, 4);
        panel->layout()->addWidget(text);
        return;
    }
    for (const AiPromptPreset& preset : m_aiPresets)
        panel->layout()->addWidget(BuildAiPromptPresetListItem(preset));
}

QWidget* SettingsWindow::BuildAiPromptPresetListItem(const AiPromptPreset& preset)
{
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("AiPromptPresetCard_") + preset.Id);
    card->setAttribute(Qt::WA_StyledBackground);
    Controls::StyleClasses::Set(card, QStringLiteral("card"));
    card->setCursor(Qt::PointingHandCursor);
    auto* columns = new QHBoxLayout(card);
    columns->setContentsMargins(12, 8, 12, 8);

    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    const QString name = preset.Name.trimmed().isEmpty() ? QStringLiteral("未命名") : preset.Name;
    QLabel* title = Classed(card, name, {}, QStringLiteral("AiPromptPresetName"));
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    header->addWidget(title);
    header->addWidget(
        Classed(card, u'@' + preset.Name, QStringLiteral("providerBadge"), QStringLiteral("AiPromptPresetCommand")));
    if (preset.IsDefault)
        header->addWidget(Classed(card, QStringLiteral("默认 · 直接识图"), QStringLiteral("providerBadge"),
                                  QStringLiteral("AiPromptPresetDefault")));
    header->addStretch();
    left->addLayout(header);
    QString content = preset.Content;
    content.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
    QLabel* body = Classed(card, content.trimmed().isEmpty() ? QStringLiteral("（内容为空）") : content,
                           QStringLiteral("muted"), QStringLiteral("AiPromptPresetContent"));
    body->setMaximumWidth(520);
    left->addWidget(body);
    columns->addLayout(left, 1);

    auto* right = new QHBoxLayout;
    right->setSpacing(6);
    const QString id = preset.Id;
    if (!preset.IsDefault) {
        QPushButton* makeDefault =
            Button(card, QStringLiteral("AiPromptPresetMakeDefault"), QStringLiteral("设为默认"),
                   QStringLiteral("secondary"), QStringLiteral("将此提示词设为「直接识图」的默认提示词"));
        makeDefault->setFixedHeight(32);
        connect(makeDefault, &QPushButton::clicked, this, [this, id, name] {
            for (AiPromptPreset& item : m_aiPresets)
                item.IsDefault = item.Id == id;
            RenderAiPromptPresets();
            AutoSaveSettings();
            ShowStatusCore(QStringLiteral("已将「%1」设为默认提示词").arg(name), StatusInfo);
        });
        right->addWidget(makeDefault);
    }
    QPushButton* edit = Button(card, QStringLiteral("AiPromptPresetEdit"), QStringLiteral("编辑"),
                               QStringLiteral("secondary"), QStringLiteral("弹出窗口编辑技能命令名与提示词内容"));
    edit->setFixedHeight(32);
    edit->setMinimumWidth(56);
    connect(edit, &QPushButton::clicked, this, [this, id] { (void)EditAiPromptPresetAsync(id); });
    right->addWidget(edit);
    QPushButton* remove = Button(card, QStringLiteral("AiPromptPresetDelete"), QStringLiteral("✕"),
                                 QStringLiteral("titleIcon"), QStringLiteral("删除此预设提示词"));
    remove->setFixedSize(26, 26);
    connect(remove, &QPushButton::clicked, this, [this, id] {
        const auto found = std::find_if(m_aiPresets.cbegin(), m_aiPresets.cend(),
                                        [&id](const AiPromptPreset& item) { return item.Id == id; });
        if (found == m_aiPresets.cend())
            return;
        const AiPromptPreset removed = *found;
        m_aiPresets.erase(found);
        if (removed.IsDefault && !m_aiPresets.isEmpty())
            m_aiPresets.first().IsDefault = true;
        RenderAiPromptPresets();
        AutoSaveSettings();
        ShowStatusCore(QStringLiteral("已删除提示词「%1」").arg(removed.Name), StatusInfo);
    });
    right->addWidget(remove);
    columns->addLayout(right);
    return card;
}

QCoro::Task<void> SettingsWindow::EditAiPromptPresetAsync(QString id)
{
    const auto found = std::find_if(m_aiPresets.cbegin(), m_aiPresets.cend(),
                                    [&id](const AiPromptPreset& item) { return item.Id == id; });
    if (found == m_aiPresets.cend())
        co_return;
    const QPointer<SettingsWindow> self(this);
    const QPointer<AiPromptPresetEditWindow> editor = new AiPromptPresetEditWindow(found->Clone(), this);
    QCoro::Task<bool> shown = editor->ShowModalAsync();
    const bool saved = co_await std::move(shown);
    if (!editor)
        co_return;
    // Read below, deleted once this turn of the event loop ends.
    editor->deleteLater();
    if (!self || self->m_closed || !saved)
        co_return;
    const auto current = std::find_if(self->m_aiPresets.begin(), self->m_aiPresets.end(),
                                      [&id](const AiPromptPreset& item) { return item.Id == id; });
    if (current == self->m_aiPresets.end())
        co_return;
    *current = editor->ResultPreset().Clone();
    self->RenderAiPromptPresets();
    self->AutoSaveSettings();
    self->ShowStatusCore(QStringLiteral("已更新提示词「%1」").arg(editor->ResultPreset().Name), StatusInfo);
}

void SettingsWindow::OnAddAiPromptPresetClick(QObject*)
{
    (void)AddAiPromptPresetAsync();
}

QCoro::Task<void> SettingsWindow::AddAiPromptPresetAsync()
{
    const QPointer<SettingsWindow> self(this);
    AiPromptPreset preset;
    preset.Id = NewId();
    preset.Name = QStringLiteral("提示词 %1").arg(m_aiPresets.size() + 1);
    preset.IsDefault = m_aiPresets.isEmpty();
    const QPointer<AiPromptPresetEditWindow> editor = new AiPromptPresetEditWindow(preset, this);
    QCoro::Task<bool> shown = editor->ShowModalAsync();
    const bool saved = co_await std::move(shown);
    if (!editor)
        co_return;
    // Read below, deleted once this turn of the event loop ends.
    editor->deleteLater();
    if (!self || self->m_closed || !saved)
        co_return;
    const AiPromptPreset added = editor->ResultPreset().Clone();
    self->m_aiPresets.append(added);
    self->RenderAiPromptPresets();
    self->AutoSaveSettings();
    self->ShowStatusCore(QStringLiteral("已添加提示词「%1」").arg(added.Name), StatusInfo);
}

} // namespace Ostrane::Windows
