// The chat window's model menu: filled from the enabled providers, the
// choice saved with the provider that serves it, and the open drop-down
// kept on the chosen row.

#include "base/logging/AppLogger.h"
#include "controls/TextBlock.h"
#include "core/settings/AppSettings.h"
#include "windows/ai/AiModelDropDownList.h"
#include "windows/ai/AiModelDropDownScroller.h"
#include "windows/ai/AiModelMenuRows.h"
#include "windows/ai/AiVisionResultWindow.h"

#include <QComboBox>

namespace Ostrane::Windows {

using Core::AppLogger;

void AiVisionResultWindow::InitializeModelMenu()
{
    if (CmbModelSelect == nullptr)
        return;
    m_modelList = AiModelDropDownList::Attach(CmbModelSelect);
    m_modelScroller =
        new AiModelDropDownScroller(CmbModelSelect, QStringLiteral("[AiVisionWindow] 下拉选中项滚动定位异常: "),
                                    AiModelDropDownScroller::FailureDetail::TypeName);
}

void AiVisionResultWindow::InitModelList(const QString& model)
{
    if (CmbModelSelect == nullptr || m_modelList == nullptr)
        return;
    const int selected = m_modelList->FillFromSettings(CmbModelSelect, model);
    if (selected >= 0 && TxtModelBadge != nullptr)
        TxtModelBadge->setText(m_modelList->ItemAt(selected)->ModelId);
}

void AiVisionResultWindow::OnModelSelectionChanged()
{
    if (CmbModelSelect == nullptr || m_modelList == nullptr)
        return;
    const Core::AiModelDropDownItem* row = m_modelList->ItemAt(CmbModelSelect->currentIndex());
    if (row == nullptr || !row->IsModel() || row->ModelId.trimmed().isEmpty())
        return;
    const QString model = row->ModelId.trimmed();
    if (const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Current()) {
        settings->AiModel = model;
        if (row->ConfigId.trimmed().isEmpty() || row->ConfigId == AiModelMenuRows::BuiltInConfigId) {
            if (const std::optional<Core::AiApiConfig> provider = settings->GetEffectiveApiConfig(model))
                settings->AiActiveConfigId = provider->Id;
        } else {
            settings->AiActiveConfigId = row->ConfigId;
        }
        if (!settings->Save())
            AppLogger::Warn(QStringLiteral("[AiVisionWindow] The chosen model could not be saved"));
    }
    if (TxtModelBadge != nullptr)
        TxtModelBadge->setText(model);
}

void AiVisionResultWindow::ScheduleScrollToSelectedModel()
{
    if (m_modelScroller != nullptr)
        m_modelScroller->Schedule();
}

void AiVisionResultWindow::ScrollToSelectedModel()
{
    if (m_modelScroller != nullptr)
        m_modelScroller->Step();
}

void AiVisionResultWindow::StopDropDownScrollTimer()
{
    if (m_modelScroller != nullptr)
        m_modelScroller->Stop();
}

} // namespace Ostrane::Windows
