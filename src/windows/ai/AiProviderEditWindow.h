#pragma once

#include "core/ai/AiApiConfig.h"
#include "windows/ai/AiEditorDialog.h"

#include <QList>
#include <QPointer>

#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace Ostrane::Core {
class AiProviderEditor;
}

namespace Ostrane::Controls {
class ContinuousBorder;
class StyledButton;
class StyledPath;
class TextBlock;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

class AiSelectableModelItem;

// The dialog that adds or edits one AI provider: name, state, protocol,
// base address, key and default model, a connection test, the fetch of the
// provider's models and the check list of the models to offer. It edits a
// copy; the caller reads IsSaved and ResultConfig after it closed. The list
// rules live in Core::AiProviderEditor; this window shows them. A test or
// fetch still running when the dialog closes changes nothing any more. UI
// thread only.
class AiProviderEditWindow final : public AiEditorDialog
{
    Q_OBJECT

public:
    static constexpr int WindowWidth = 540;
    static constexpr int MaxWindowHeight = 720;
    static constexpr int ModelListHeight = 176;

    // No configuration: a new provider.
    explicit AiProviderEditWindow(const std::optional<Core::AiApiConfig>& config = std::nullopt,
                                  QWidget* owner = nullptr);
    ~AiProviderEditWindow() override;

    const Core::AiApiConfig& ResultConfig() const { return m_result; }
    // The row items of the check list, in list order.
    const QList<AiSelectableModelItem*>& Items() const { return m_items; }

signals:
    // A test or fetch has ended and its outcome is shown.
    void RunFinished();

protected:
    void OnSaveClick() override;
    bool TakesKey(const QKeyEvent& key) const override;
    void OnWindowKeyDown(const QKeyEvent& key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* InitializeComponent();
    QWidget* BuildModelPanel();
    void LoadConfigData();
    void OnProtocolSwitched(bool messages);
    void OnTogglePasswordVisibility();
    void OnDefaultModelTextChanged(const QString& text);
    void OnDefaultWritten(const QString& modelId);
    QCoro::Task<void> RunTestOrFetchAsync(bool fetch);
    void RebuildRows();
    void ApplyVisibility();
    void UpdateModelStats();
    // Shows the rows once the model list lies in the visible part of the body.
    void RevealRowsInView();
    QWidget* BuildRow(AiSelectableModelItem* item);

    Core::AiApiConfig m_config;
    Core::AiApiConfig m_result;
    bool m_isNew = false;
    bool m_suppress = false;
    bool m_closed = false;
    Core::AiProviderEditor* m_editor = nullptr;
    QList<AiSelectableModelItem*> m_items;
    QList<QWidget*> m_rowWidgets;

    QLineEdit* m_name = nullptr;
    Controls::StyledButton* m_enable = nullptr;
    Controls::StyledButton* m_disable = nullptr;
    Controls::StyledButton* m_openAi = nullptr;
    Controls::StyledButton* m_anthropic = nullptr;
    QLineEdit* m_baseUrl = nullptr;
    QLineEdit* m_apiKey = nullptr;
    Controls::StyledPath* m_eye = nullptr;
    Controls::StyledPath* m_eyeOff = nullptr;
    QLineEdit* m_model = nullptr;
    Controls::StyledButton* m_fetch = nullptr;
    Controls::StyledButton* m_test = nullptr;
    Controls::TextBlock* m_status = nullptr;
    QWidget* m_panel = nullptr;
    QLineEdit* m_search = nullptr;
    QWidget* m_rowsHost = nullptr;
    QWidget* m_listBox = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    Controls::TextBlock* m_empty = nullptr;
    Controls::TextBlock* m_stats = nullptr;
};

} // namespace Ostrane::Windows
