#pragma once

#include "core/ai/AiPromptPreset.h"
#include "windows/ai/AiEditorDialog.h"

#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace Ostrane::Windows {

// The dialog that adds or edits one prompt preset: its command name and its
// prompt text. It edits a copy; the caller reads IsSaved and ResultPreset
// after it closed. A blank name refuses the save by focusing the name box.
// Id and IsDefault pass through. UI thread only.
class AiPromptPresetEditWindow final : public AiEditorDialog
{
    Q_OBJECT

public:
    static constexpr int WindowWidth = 520;

    // No preset: a new one.
    explicit AiPromptPresetEditWindow(const std::optional<Core::AiPromptPreset>& preset = std::nullopt,
                                      QWidget* owner = nullptr);
    ~AiPromptPresetEditWindow() override;

    const Core::AiPromptPreset& ResultPreset() const { return m_preset; }

protected:
    void OnSaveClick() override;

private:
    QWidget* InitializeComponent();

    Core::AiPromptPreset m_preset;
    bool m_isNew = false;
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_content = nullptr;
};

} // namespace Ostrane::Windows
