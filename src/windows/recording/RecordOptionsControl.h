#pragma once

#include "core/recording/RecordingOptions.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QMenu;

namespace Ostrane::Controls {
class ContinuousBorder;
class MenuEntry;
class StyledButton;
class StyledCheckBox;
class TextBlock;
class ToolbarLayoutView;
class ToolPopup;
class TopLevelPressHook;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

// The recording options strip of the Record tool: quality preset,
// countdown, system sound and microphone, key and mouse effects, and the
// start button. Every choice is remembered at once as its last-used
// setting; BuildOptions turns the strip into one recording request. UI
// thread only; preset changes from any thread are posted to it.
class RecordOptionsControl : public QWidget
{
    Q_OBJECT

public:
    explicit RecordOptionsControl(QWidget* parent = nullptr);
    ~RecordOptionsControl() override;

    // Fills the strip from the last-used settings, else the defaults.
    void ApplyDefaults();
    Core::RecordingOptions BuildOptions();
    const std::optional<Core::RecordingOptions>& LastBuiltOptions() const { return m_lastOptions; }
    // Starts as the start button does when the strip is visible.
    bool TryStartByKeyboard();
    // Closes both popups, builds the options and asks to start.
    void Start();
    void StopPresetUpdates();
    void ClosePopups();

    QString CurrentPresetId() const { return m_presetId; }
    int CurrentCountdown() const { return m_countdown; }
    QMenu* QualityMenu() const { return m_qualityMenu.get(); }
    QMenu* CountdownMenu() const { return m_countdownMenu.get(); }
    const QList<Controls::MenuEntry*>& QualityItems() const { return m_qualityItems; }
    const QList<Controls::MenuEntry*>& CountdownItems() const { return m_countdownItems; }
    Controls::ToolPopup* AudioPopup() const { return m_audioPopup.get(); }
    Controls::ToolPopup* KeyMousePopup() const { return m_keyMousePopup.get(); }
    Controls::ToolbarLayoutView* LayoutView() const { return m_layoutView; }

signals:
    void StartRequested();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void BuildLayout();
    void BuildQualityMenu();
    void BuildCountdownMenu();
    void SetQualityById(const QString& id);
    void SyncQuality();
    void SyncCountdown();
    void OnQualityItemClick(Controls::MenuEntry* item);
    void OnCountdownItemClick(Controls::MenuEntry* item);
    void OnToggleChanged(QObject* sender, bool checked);
    void OnPresetsChanged();
    void SyncDismissHook();
    bool OnDismissPressed(QWidget* pressed);

    QString m_presetId = QStringLiteral("Standard");
    int m_countdown = 3;
    std::optional<Core::RecordingOptions> m_lastOptions;

    Controls::StyledButton* m_btnQuality = nullptr;
    Controls::TextBlock* m_txtQuality = nullptr;
    Controls::StyledButton* m_btnCountdown = nullptr;
    Controls::TextBlock* m_txtCountdown = nullptr;
    Controls::StyledButton* m_btnAudio = nullptr;
    Controls::ContinuousBorder* m_audioPanel = nullptr;
    Controls::StyledCheckBox* m_chkSystemAudio = nullptr;
    Controls::StyledCheckBox* m_chkMicAudio = nullptr;
    Controls::StyledButton* m_btnKeyMouse = nullptr;
    Controls::ContinuousBorder* m_keyMousePanel = nullptr;
    Controls::StyledCheckBox* m_chkKeycap = nullptr;
    Controls::StyledCheckBox* m_chkRipple = nullptr;
    Controls::StyledButton* m_btnStart = nullptr;
    std::unique_ptr<QMenu> m_qualityMenu;
    std::unique_ptr<QMenu> m_countdownMenu;
    QList<Controls::MenuEntry*> m_qualityItems;
    QList<Controls::MenuEntry*> m_countdownItems;
    std::unique_ptr<Controls::ToolPopup> m_audioPopup;
    std::unique_ptr<Controls::ToolPopup> m_keyMousePopup;
    Controls::TopLevelPressHook* m_dismissHook = nullptr;
    Controls::ToolbarLayoutView* m_layoutView = nullptr;
    QMetaObject::Connection m_presetsConnection;
};

} // namespace Ostrane::Windows
