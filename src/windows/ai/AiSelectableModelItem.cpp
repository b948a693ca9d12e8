#include "windows/ai/AiSelectableModelItem.h"

#include "core/ai/AiProviderEditor.h"

namespace Ostrane::Windows {

AiSelectableModelItem::AiSelectableModelItem(Core::AiProviderEditor& editor, int index, QObject* parent)
    : QObject(parent)
    , m_editor(&editor)
    , m_index(index)
{
    const Core::AiProviderEditor::Row& row = editor.Rows().at(index);
    m_modelId = row.ModelId;
    m_checked = row.IsChecked;
    m_default = row.IsDefault;
    connect(&editor, &Core::AiProviderEditor::RowChanged, this, &AiSelectableModelItem::OnRowChanged);
}

void AiSelectableModelItem::SetIsChecked(bool checked)
{
    if (checked != m_checked && m_editor)
        m_editor->SetChecked(m_index, checked);
}

void AiSelectableModelItem::OnRowChanged(int index)
{
    if (index != m_index || !m_editor || index >= m_editor->Rows().size())
        return;
    const Core::AiProviderEditor::Row& row = m_editor->Rows().at(index);
    if (row.IsChecked != m_checked) {
        m_checked = row.IsChecked;
        emit PropertyChanged(QStringLiteral("IsChecked"));
        if (CheckedChangedCallback)
            CheckedChangedCallback();
    }
    if (row.IsDefault != m_default) {
        m_default = row.IsDefault;
        emit PropertyChanged(QStringLiteral("IsDefault"));
    }
}

} // namespace Ostrane::Windows
