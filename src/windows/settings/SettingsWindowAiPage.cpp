// The add buttons of the AI page: a new provider or preset joins its list
// once its editor is confirmed.
#include "windows/settings/SettingsWindow.h"

#include "core/ai/AiApiConfig.h"
#include "core/ai/AiPromptPreset.h"
#include "windows/ai/AiPromptPresetEditWindow.h"
#include "windows/ai/AiProviderEditWindow.h"

#include <QPointer>

namespace Ostrane::Windows {

void SettingsWindow::OnAddAiProviderClick(QObject*)
{
    if (!m_loading)
        (void)AddAiProviderAsync();
}

void SettingsWindow::OnAddAiPromptPresetClick(QObject*)
{
    if (!m_loading)
        (void)AddAiPromptPresetAsync();
}

QCoro::Task<void> SettingsWindow::AddAiProviderAsync()
{
    Core::AiApiConfig entry;
    entry.Name = QStringLiteral("服务商 ") + QString::number(m_aiProviders.size() + 1);
    entry.Protocol = QStringLiteral("OpenAI");
    entry.BaseUrl = Core::AiApiConfig::DefaultBaseUrl();
    entry.IsEnabled = true;
    // The dialog and this window may each close first.
    const QPointer<SettingsWindow> self(this);
    QPointer<AiProviderEditWindow> editor = new AiProviderEditWindow(entry, this);
    QCoro::Task<bool> shown = editor->ShowModalAsync();
    const bool saved = co_await std::move(shown);
    if (!editor)
        co_return;
    const Core::AiApiConfig added = editor->ResultConfig().Clone();
    editor->deleteLater();
    if (!saved || !self || self->m_closed)
        co_return;
    m_aiProviders.append(added);
    RenderAiLists();
    AutoSaveSettings();
    ShowStatusCore(QStringLiteral("已添加服务商「") + added.Name + QStringLiteral("」"), StatusInfo);
}

QCoro::Task<void> SettingsWindow::AddAiPromptPresetAsync()
{
    Core::AiPromptPreset entry;
    entry.Name = QStringLiteral("提示词 ") + QString::number(m_aiPresets.size() + 1);
    entry.Content = QString();
    entry.IsDefault = m_aiPresets.isEmpty();
    const QPointer<SettingsWindow> self(this);
    QPointer<AiPromptPresetEditWindow> editor = new AiPromptPresetEditWindow(entry, this);
    QCoro::Task<bool> shown = editor->ShowModalAsync();
    const bool saved = co_await std::move(shown);
    if (!editor)
        co_return;
    const Core::AiPromptPreset added = editor->ResultPreset().Clone();
    editor->deleteLater();
    if (!saved || !self || self->m_closed)
        co_return;
    m_aiPresets.append(added);
    RenderAiLists();
    AutoSaveSettings();
    ShowStatusCore(QStringLiteral("已添加提示词「") + added.Name + QStringLiteral("」"), StatusInfo);
}

} // namespace Ostrane::Windows
