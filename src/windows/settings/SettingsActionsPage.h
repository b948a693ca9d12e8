#pragma once

#include "core/actions/ActionDefinition.h"
#include "core/toolbar/BuiltinShortcutsStore.h"

#include <QCoroTask>
#include <QMarginsF>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <array>
#include <optional>
#include <utility>

class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace Ostrane::Controls {
class TextBlock;
}

namespace Ostrane::Windows {

class SettingsWindow;

// The settings window's actions page: its tabs, the global actions list
// with hotkey and mouse chips, and the built-in shortcut matrices whose
// chips record a new key. It edits the window's drafts and saves through
// the window. UI thread only.
class SettingsActionsPage : public QObject
{
    Q_OBJECT

public:
    using BuiltinShortcut = Core::BuiltinShortcutsStore::BuiltinShortcut;
    using HotKey = std::pair<quint32, quint32>;

    explicit SettingsActionsPage(SettingsWindow& window);
    ~SettingsActionsPage() override;

    // Shows the checked tab; the layout wires the tabs and buttons to the window.
    void Wire();
    // Loads both drafts from disk and renders the lists once.
    void LoadDrafts();

    // ---- tabs
    void OnActionTabSelectionChanged();
    void OnResetAllShortcutDefaultsClick();

    // ---- global actions list
    void LoadActionsDraft();
    void RenderActionList();
    QSet<HotKey> FindConflictHotKeys() const;
    QWidget* BuildActionGroupHeader(const QString& title, const QMarginsF& margin) const;
    QWidget* BuildActionRow(const Core::ActionDefinition& action, const QSet<HotKey>& conflicts);
    QAbstractButton* BuildKeycapButton(const QString& text, const QString& tag, bool conflict, bool recording,
                                       bool bound) const;
    QCoro::Task<> OnAddActionClick();
    QCoro::Task<> OnEditActionClick(QObject* sender);
    QCoro::Task<> OnHotKeyChipClick(QObject* sender) { return OnEditActionClick(sender); }
    void OnDeleteActionRowClick(QObject* sender);
    void DeleteAction(const QString& id);
    void OnTestActionRowClick(QObject* sender);
    QCoro::Task<> TestRunScript(QString script);
    void OnResetActionDefaultsClick();
    void CopyCommand(const Core::ActionDefinition& action);
    static QString FormatHotKey(quint32 modifiers, quint32 virtualKey);
    static QString VirtualKeyToText(quint32 virtualKey);
    // The shell line that runs script: tamrix -r with the trimmed script in
    // single quotes, each quote inside written as '\''.
    static QString CommandLineOf(const QString& script);

    // ---- built-in shortcut matrices
    void LoadBuiltinShortcutsDraft();
    void RenderBuiltinShortcutList();
    QSet<QString> FindBuiltinConflicts() const;
    QWidget* BuildShortcutMatrix(QWidget* first, QWidget* second) const;
    QWidget* BuildMatrixColumn(const QString& title, const QList<const BuiltinShortcut*>& rows, int column,
                               const QSet<QString>& conflicts);
    QWidget* BuildBuiltinShortcutRow(const BuiltinShortcut& entry, const QSet<QString>& conflicts);

    // ---- key capture
    void OnBuiltinShortcutChipClick(QObject* sender);
    // True when the key was taken by a recording.
    bool OnRecordingKeyDown(QKeyEvent* event);
    static bool IsModifierKey(int key);
    void UpdateBuiltinRecordingTip(const BuiltinShortcut* entry);
    void SetBuiltinShortcutTip(Controls::TextBlock* line, const QString& text, bool error);
    void SetBuiltinShortcutTip(const BuiltinShortcut& entry, const QString& text, bool error);
    void ResetBuiltinGroupDefaults(const QString& group, const QString& label);
    void ResumeGlobalHotkeysAfterRecording();
    void ClearRecordedBinding(const QString& id);
    // Ends a recording unchanged (page switch, window close); does nothing without one.
    void EndRecording();
    bool IsRecording() const { return m_recordingId.has_value(); }
    std::optional<QString> RecordingId() const { return m_recordingId; }

private:
    // The filled views: one not on screen is left empty and built when its
    // tab is checked, so opening the page pays only for the tab it shows.
    enum class View
    {
        Capture,
        Sticker,
        Record,
        Global
    };
    static constexpr int ViewCount = 4;
    bool IsShown(View view) const;
    // Builds the checked tab's view when it was left out while hidden.
    void RenderStaleView();
    // Every matrix (a hidden one is emptied and left stale), or only a shown stale one.
    void RenderMatrices(bool staleOnly);
    void ReadActionsDraft();

    BuiltinShortcut* EntryById(const QString& id);
    Core::ActionDefinition* ActionOfSender(QObject* sender);
    Controls::TextBlock* TipLineOf(const QString& group) const;
    void ClearTipLines();
    void SuspendGlobalHotkeys();
    void ShowSaveFailure(const QString& what);
    static void ClearChildren(QWidget* container);

    SettingsWindow& m_window;
    // The id of the shortcut being recorded.
    std::optional<QString> m_recordingId;
    bool m_hotkeysSuspended = false;
    std::array<bool, ViewCount> m_stale{};
};

} // namespace Ostrane::Windows
