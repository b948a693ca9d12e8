#pragma once

#include "core/actions/ActionDefinition.h"
#include "core/actions/ActionMouseKey.h"
#include "core/actions/ActionStepCatalog.h"
#include "core/toolbar/BuiltinShortcutsStore.h"
#include "windows/ai/AiEditorDialog.h"

#include <QCoroTask>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;
class QWindow;

namespace Ostrane::Controls {
class AnchoredPopup;
class ListReorderBehavior;
class StyledButton;
class StyledCheckBox;
class TextBlock;
} // namespace Ostrane::Controls

namespace Ostrane::Services {
class IActionEditorShell;
class KeyboardShortcutRecorder;
class MousePrefixRecorder;
} // namespace Ostrane::Services

namespace Ostrane::Windows {

class ActionScriptBox;

// The modal dialog in which one action is added or edited: a preset or a
// custom action built from modules or typed as a script, its hotkey and
// mouse binding recorded with conflict checks, a test run on the real
// screen, and the checks that end in Result. UI thread only; the
// recorders' callbacks are posted here and dropped once stale.
class ActionEditorWindow final : public AiEditorDialog
{
    Q_OBJECT

public:
    // The action to edit or none for a new one; the other actions and the
    // built-in shortcuts for conflict checks (none: the saved shortcuts);
    // the shell that suspends hotkeys and runs the test, or none.
    ActionEditorWindow(const std::optional<Core::ActionDefinition>& action,
                       const std::optional<QList<Core::ActionDefinition>>& otherActions,
                       const std::optional<QList<Core::BuiltinShortcutsStore::BuiltinShortcut>>& shortcuts,
                       std::shared_ptr<Services::IActionEditorShell> shell, QWidget* owner = nullptr);
    ~ActionEditorWindow() override;

    // The action built by a successful save.
    const std::optional<Core::ActionDefinition>& Result() const { return m_result; }

    // "Ctrl + Alt + A"; the key alone for no modifiers.
    static QString FormatHotKey(quint32 modifiers, quint32 virtualKey);
    static QString FormatVirtualKey(quint32 virtualKey);
    // The command line that runs the script: "tamrix -r '…'" with the
    // script quoted for a POSIX shell.
    static QString CommandLine(const QString& script);
    // The text a help example and the "branch" example share.
    static const QString& HelpExampleScript();

    bool IsRecordingHotKey() const { return m_recordingHotKey; }
    bool IsRecordingPrefix() const { return m_prefixRecorder != nullptr; }
    const QList<Core::ActionStepChoice>& Steps() const { return m_steps; }
    int ExpandedIndex() const { return m_expandedIndex; }
    quint32 HotKeyModifiers() const { return m_hotKeyModifiers; }
    quint32 HotKeyVirtualKey() const { return m_hotKeyKey; }
    const Core::ActionMouseKey& PrefixKey() const { return m_prefixKey; }
    // The insert menu the last "@" opened while it is open.
    QMenu* InsertMenu() const { return m_insertMenu; }
    // The menu of the modules to add, made on first use.
    QMenu* AddStepMenu();
    Controls::AnchoredPopup* MousePopup() const { return m_mousePopup; }
    int FormMaxHeight() const { return m_formMaxHeight; }

    // Entry points the window's controls call.
    void OnHotKeyDisplayClick();
    void OnMousePrefixClick();
    void OnTestClick();
    void OnSaveClick() override;
    void MoveModule(int from, int to);
    void DeleteModule(int index);
    void ToggleModule(int index);
    void LoadExample(const QString& tag);

protected:
    bool TakesKey(const QKeyEvent& key) const override;
    void OnWindowKeyDown(const QKeyEvent& key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void PrepareShow() override;
    void changeEvent(QEvent* event) override;
    void done(int result) override;

private:
    struct ModuleHeader;

    // Form and modes.
    QWidget* BuildForm();
    QWidget* BuildTypeRow();
    QWidget* BuildPresetField();
    QWidget* BuildNameField();
    QWidget* BuildStepModeRow();
    void FillPresets();
    void LoadForm();
    void LayoutFields(bool preset);
    void FitForm();
    void OnTypeChanged(bool preset);
    void OnPresetChanged();
    bool ApplySelectedPreset();
    void ReadStepsFromScript();
    void OnStepModeChanged(bool steps);
    void SetStepModeRadios(bool steps);
    void SetStepError(const QString& text);
    bool ScriptModeShown() const;

    // Script box, "@" menu, preview and help.
    QWidget* BuildScriptPanel();
    QWidget* BuildHelpContent();
    void OnScriptTextChanged();
    bool HandleAtTyped();
    QMenu* BuildInsertMenu(const QString& text, int start, int end);
    void InsertCommand(const QString& builtFor, int start, int end, const QString& command);
    void CloseInsertMenu();
    void RefreshCommandPreview();
    void OnCommandPreviewClick();
    void OnHelpToggle();

    // Step list.
    QWidget* BuildStepPanel();
    void RenderSteps(bool rebuild);
    // Builds the content of row index anew, making the row if it is missing.
    void RenderRow(int index);
    QWidget* BuildModuleHeader(int index, QWidget* row);
    QWidget* BuildModuleParameters(int index);
    void RebuildAddMenu();
    QMenu* BuildExampleMenu();
    void RewriteScript();
    void ReplaceOption(int index, const Core::ActionStepOperation& operation, const Core::ActionStepOption& option);
    void OnResultNameEdited(int index, const QString& text);
    void FillInputPicker(QComboBox* picker, int index);
    bool OnModuleHeaderEvent(QWidget* area, QEvent* event);
    void UpdateDropPosition(const QPoint& pointInList);
    void ClearDragVisuals();
    QString ModuleSummary(const Core::ActionStepChoice& step) const;

    // Bindings.
    QWidget* BuildHotKeySection();
    QWidget* BuildMouseSection();
    QWidget* BuildMousePopup();
    void StartHotKeyRecording();
    void StopHotKeyRecording(bool success);
    void AcceptHotKey(quint32 modifiers, quint32 key);
    void OnClearHotKey();
    void RefreshHotKeyDisplay();
    void SetHotKeyTip(const QString& text, bool danger = false);
    void SuspendHotkeys();
    void ResumeHotkeys();
    Core::ActionDefinition ReadMouseBinding() const;
    void RefreshMouseCapabilities(std::optional<int> preferredTrigger);
    void RefreshMouseDisplay();
    QString MouseConflict(const Core::ActionDefinition& binding) const;
    void OnClearMouse();
    void StopPrefixRecording();
    void AcceptPrefixKey(const Core::ActionMouseKey& key);
    void OnClearPrefix();
    void SetMouseTip(const QString& text);
    void SetPrefixTip(const QString& text);
    void SetMouseModifierToggles(quint32 modifiers);
    void StopRecordings();
    void OnFocusWindowChanged(QWindow* focused);
    void CheckMouseButton(int button);

    // Test run and save.
    QCoro::Task<> RunTestAsync(QString script);
    const Core::ActionDefinition* EditedEntry() const;

    // The passed action, the working values and the guards.
    std::optional<Core::ActionDefinition> m_source;
    Core::ActionDefinition m_action;
    QString m_workingId;
    bool m_isNew = false;
    bool m_presetMode = false;
    QString m_customName;
    QString m_customScript;
    bool m_customShowedScript = false;
    QList<Core::ActionStepChoice> m_steps;
    int m_expandedIndex = -1;
    int m_dropTarget = -1;
    QList<Core::ActionDefinition> m_otherActions;
    // The passed action's entry in the other actions, skipped in checks.
    int m_sourceIndex = -1;
    bool m_hasOtherActions = false;
    QList<Core::BuiltinShortcutsStore::BuiltinShortcut> m_shortcuts;
    std::shared_ptr<Services::IActionEditorShell> m_shell;
    quint32 m_hotKeyModifiers = 0;
    quint32 m_hotKeyKey = 0;
    Core::ActionMouseKey m_prefixKey;
    bool m_loading = false;
    bool m_syncingSteps = false;
    bool m_mouseGuard = false;
    std::optional<Core::ActionDefinition> m_result;

    // Recordings.
    bool m_recordingHotKey = false;
    quint64 m_hotKeyGeneration = 0;
    std::shared_ptr<Services::KeyboardShortcutRecorder> m_hotKeyRecorder;
    quint64 m_prefixGeneration = 0;
    std::shared_ptr<Services::MousePrefixRecorder> m_prefixRecorder;
    bool m_suspendedHotkeys = false;

    // Controls.
    QScrollArea* m_formScroll = nullptr;
    // The form's height limit, from the screen the window opens on.
    int m_formMaxHeight = 620;
    Controls::StyledButton* m_radPreset = nullptr;
    Controls::StyledButton* m_radCustom = nullptr;
    QWidget* m_presetField = nullptr;
    QComboBox* m_cmbPreset = nullptr;
    QWidget* m_nameField = nullptr;
    QLineEdit* m_txtName = nullptr;
    QWidget* m_stepModeRow = nullptr;
    Controls::StyledButton* m_radStepMode = nullptr;
    Controls::StyledButton* m_radScriptMode = nullptr;
    QWidget* m_stepPanel = nullptr;
    QWidget* m_stepList = nullptr;
    QVBoxLayout* m_stepRows = nullptr;
    Controls::StyledButton* m_btnAddStep = nullptr;
    // Null until first opened.
    QMenu* m_addMenu = nullptr;
    Controls::TextBlock* m_txtStepError = nullptr;
    QWidget* m_scriptPanel = nullptr;
    ActionScriptBox* m_txtScript = nullptr;
    Controls::TextBlock* m_txtInsertHint = nullptr;
    QWidget* m_previewBorder = nullptr;
    Controls::TextBlock* m_txtPreview = nullptr;
    int m_previewGeneration = 0;
    QWidget* m_helpBorder = nullptr;
    Controls::StyledButton* m_btnHelp = nullptr;
    // Null until the help is first opened.
    QWidget* m_helpContent = nullptr;
    QWidget* m_hotKeyBorder = nullptr;
    Controls::TextBlock* m_txtHotKey = nullptr;
    Controls::TextBlock* m_txtHotKeyTip = nullptr;
    Controls::StyledButton* m_btnMouse = nullptr;
    Controls::StyledButton* m_btnClearMouse = nullptr;
    Controls::TextBlock* m_txtMouseTip = nullptr;
    Controls::AnchoredPopup* m_mousePopup = nullptr;
    Controls::StyledCheckBox* m_chkShift = nullptr;
    Controls::StyledCheckBox* m_chkCtrl = nullptr;
    Controls::StyledCheckBox* m_chkAlt = nullptr;
    Controls::StyledCheckBox* m_chkWin = nullptr;
    QList<Controls::StyledButton*> m_buttonOptions;
    Controls::StyledButton* m_btnPrefix = nullptr;
    Controls::StyledButton* m_btnClearPrefix = nullptr;
    Controls::TextBlock* m_txtPrefixTip = nullptr;
    QWidget* m_triggerRow = nullptr;
    Controls::StyledButton* m_radDrag = nullptr;
    Controls::StyledButton* m_radClick = nullptr;
    Controls::StyledButton* m_btnTest = nullptr;
    Controls::StyledButton* m_btnSave = nullptr;

    // "@" menu and the box's own context menu policy it replaces.
    QPointer<QMenu> m_insertMenu;
    std::optional<Qt::ContextMenuPolicy> m_savedContextPolicy;

    // Step list rendering and dragging.
    struct ModuleHeader
    {
        Controls::TextBlock* Title = nullptr;
        Controls::TextBlock* Summary = nullptr;
        int Index = 0;
    };
    QList<ModuleHeader> m_headers;
    QList<QPair<QPointer<QComboBox>, int>> m_inputPickers;
    QList<QWidget*> m_rows;
    std::unique_ptr<Controls::ListReorderBehavior> m_reorder;
    QPointer<QWidget> m_dragRow;
    QPointer<QWidget> m_hiddenPanel;
    QWidget* m_placeholder = nullptr;
    bool m_dragVisualsOn = false;
    std::optional<int> m_savedHeight;
    QList<QString> m_oldResultNames;
};

} // namespace Ostrane::Windows
