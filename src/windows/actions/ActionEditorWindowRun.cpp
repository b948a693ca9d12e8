#include "windows/actions/ActionEditorWindow.h"

#include "base/logging/AppLogger.h"
#include "core/actions/ActionMouseBinding.h"
#include "core/actions/ActionsStore.h"
#include "core/scripting/ScriptExecutor.h"
#include "services/actions/IActionEditorShell.h"
#include "windows/actions/ActionEditorWidgets.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <stdexcept>

namespace Ostrane::Windows {

using Core::ActionDefinition;

const ActionDefinition* ActionEditorWindow::EditedEntry() const
{
    return m_sourceIndex >= 0 && m_sourceIndex < m_otherActions.size() ? &m_otherActions[m_sourceIndex] : nullptr;
}

void ActionEditorWindow::OnTestClick()
{
    const QString script = m_txtScript->toPlainText().trimmed();
    if (script.isEmpty()) {
        SetStepError(QStringLiteral("请先添加一个操作步骤。"));
        return;
    }
    QList<Core::Scripting::ScriptCommand> commands;
    QString error;
    if (!Core::Scripting::ScriptExecutor::TryParse(script, commands, error, true)) {
        SetStepError(error);
        return;
    }
    m_btnTest->setEnabled(false);
    SetStepError({});
    SetHotKeyTip(QStringLiteral("已开始试运行，请完成屏幕上的操作。"));
    (void)RunTestAsync(script);
}

QCoro::Task<> ActionEditorWindow::RunTestAsync(QString script)
{
    // The run may outlive the dialog; then its outcome shows nowhere.
    const QPointer<ActionEditorWindow> self(this);
    std::optional<bool> completed;
    QString failure;
    try {
        if (!m_shell)
            throw std::runtime_error("程序尚未就绪");
        QCoro::Task<bool> run = m_shell->RunScriptAsync(script);
        completed = co_await std::move(run);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
        Core::AppLogger::Warn(QStringLiteral("ActionEditorWindow 试运行未完成: ") + failure);
    } catch (...) {
        failure = QStringLiteral("未知错误");
        Core::AppLogger::Warn(QStringLiteral("ActionEditorWindow 试运行未完成"));
    }
    if (!self)
        co_return;
    if (completed)
        SetHotKeyTip(*completed ? QStringLiteral("动作已完成，所有模块已按顺序执行。")
                                : QStringLiteral("动作已停止，后续模块没有执行。"));
    else
        SetStepError(QStringLiteral("试运行未完成：") + failure);
    m_btnTest->setEnabled(true);
}

void ActionEditorWindow::OnSaveClick()
{
    if (IsRecordingPrefix())
        StopPrefixRecording();
    if (m_recordingHotKey)
        StopHotKeyRecording(false);
    const QString name = m_txtName->text().trimmed();
    const QString script = m_txtScript->toPlainText().trimmed();
    if (name.isEmpty()) {
        SetHotKeyTip(QStringLiteral("请输入动作名称。"));
        m_txtName->setFocus();
        return;
    }
    const std::optional<QString> conflict = Core::BuiltinShortcutsStore::FindActionConflict(
        m_hotKeyModifiers, m_hotKeyKey, m_otherActions, EditedEntry(), m_shortcuts);
    if (conflict) {
        SetHotKeyTip(QStringLiteral("此组合已被") + *conflict + QStringLiteral("占用，请重新录制。"), true);
        return;
    }
    if (script.isEmpty()) {
        SetStepError(QStringLiteral("请至少添加一个操作步骤。"));
        m_txtScript->setFocus();
        return;
    }
    QList<Core::Scripting::ScriptCommand> commands;
    QString error;
    const bool parses = Core::Scripting::ScriptExecutor::TryParse(script, commands, error, true);
    if (!parses) {
        SetStepError(error);
        return;
    }
    const ActionDefinition binding = ReadMouseBinding();
    const QString mouseConflict = MouseConflict(binding);
    if (!mouseConflict.isEmpty()) {
        SetMouseTip(mouseConflict);
        return;
    }
    if (binding.HasMouseBinding()) {
        const bool supported = binding.MouseTrigger == ActionDefinition::TriggerDrag
                                   ? Core::ActionMouseBinding::SupportsDrag(script)
                                   : parses;
        if (!supported) {
            SetMouseTip(QStringLiteral("此动作不支持该触发方式，请重选"));
            return;
        }
    }
    if (!m_presetMode && (m_isNew || m_workingId.startsWith(QStringLiteral("builtin.")))) {
        m_workingId = ActionDefinition::NewCustomId();
        LayoutFields(false);
    }
    ActionDefinition result;
    result.Id = m_workingId;
    result.Name = name;
    result.Script = script;
    result.IsBuiltin = m_presetMode;
    result.HotKeyModifiers = m_hotKeyModifiers;
    result.HotKeyVirtualKey = m_hotKeyKey;
    result.MouseModifiers = binding.MouseModifiers;
    result.MouseButton = binding.MouseButton;
    result.MouseTrigger = binding.MouseTrigger;
    result.MousePrefixKey = binding.MousePrefixKey;
    result.Enabled = true;
    if (m_hasOtherActions)
        Core::ActionsStore::EnsureUniqueIdentity(result, m_otherActions, EditedEntry());
    m_result = result;
    CloseSaved();
}

} // namespace Ostrane::Windows
