#include "windows/actions/ActionEditorWindow.h"

#include "base/util/ExceptionText.h"
#include "base/util/FlagGuard.h"
#include "controls/AnchoredPopup.h"
#include "controls/StyledCheckBox.h"
#include "core/actions/ActionKeyboardBinding.h"
#include "core/actions/ActionMouseBinding.h"
#include "core/scripting/ScriptExecutor.h"
#include "services/actions/IActionEditorShell.h"
#include "services/gestures/KeyboardShortcutRecorder.h"
#include "services/gestures/MousePrefixRecorder.h"
#include "windows/actions/ActionEditorWidgets.h"

#include <QCoreApplication>
#include <QHash>
#include <QPlainTextEdit>

#include <stdexcept>

namespace Ostrane::Windows {

using namespace ActionEditorWidgets;
using Controls::StyleClasses;
using Controls::StyledButton;
using Controls::StyledCheckBox;
using Controls::TextBlock;
using Core::ActionDefinition;
using Core::ActionMouseBinding;
using Core::FlagGuard;

namespace {

const QString Unbound = QStringLiteral("未绑定 · 点击设置");
const QString PrefixCancelled = QStringLiteral("录制已取消，原绑定保留。");

bool ParsesValidated(const QString& script)
{
    QList<Core::Scripting::ScriptCommand> commands;
    QString error;
    return Core::Scripting::ScriptExecutor::TryParse(script, commands, error, true);
}

// Runs work on the UI thread unless the window is gone by then; callable
// from the recorders' threads.
template<class Work> void PostTo(const QPointer<ActionEditorWindow>& window, Work work)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [window, work = std::move(work)]() mutable {
            if (window)
                work(window.data());
        },
        Qt::QueuedConnection);
}

} // namespace

QString ActionEditorWindow::FormatVirtualKey(quint32 key)
{
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return QString(QChar(static_cast<char16_t>(key)));
    if (key >= 112 && key <= 123)
        return QStringLiteral("F%1").arg(key - 111);
    static const QHash<quint32, QString> names{
        {8, QStringLiteral("Backspace")}, {9, QStringLiteral("Tab")},     {13, QStringLiteral("Enter")},
        {20, QStringLiteral("CapsLock")}, {32, QStringLiteral("Space")},  {33, QStringLiteral("PageUp")},
        {34, QStringLiteral("PageDown")}, {35, QStringLiteral("End")},    {36, QStringLiteral("Home")},
        {37, QStringLiteral("Left")},     {38, QStringLiteral("Up")},     {39, QStringLiteral("Right")},
        {40, QStringLiteral("Down")},     {45, QStringLiteral("Insert")}, {46, QStringLiteral("Delete")},
        {186, QStringLiteral(";")},       {187, QStringLiteral("=")},     {188, QStringLiteral(",")},
        {189, QStringLiteral("-")},       {190, QStringLiteral(".")},     {191, QStringLiteral("/")},
        {192, QStringLiteral("~")},       {219, QStringLiteral("[")},     {220, QStringLiteral("\\")},
        {221, QStringLiteral("]")},       {222, QStringLiteral("'")},
    };
    const auto found = names.constFind(key);
    return found != names.cend() ? *found : QStringLiteral("Key") + QString::number(key);
}

QString ActionEditorWindow::FormatHotKey(quint32 modifiers, quint32 key)
{
    QStringList names;
    Core::ActionKeyboardBinding::AddModifierNames(names, modifiers);
    names << FormatVirtualKey(key);
    return names.join(QStringLiteral(" + "));
}

QWidget* ActionEditorWindow::BuildHotKeySection()
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("HotKeySection"));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(AiEditorFields::Label(QStringLiteral("键盘快捷键")));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* display = new Controls::ContinuousBorder;
    display->setObjectName(QStringLiteral("HotKeyDisplayBorder"));
    StyleClasses::Set(display, QStringLiteral("keycap"));
    display->SetBackgroundResource(QStringLiteral("OztSubtleBrush"));
    display->SetBorderBrushResource(QStringLiteral("OztSoftBorderBrush"));
    display->SetBorderThickness(1);
    display->SetCornerRadiusResource(QStringLiteral("OztRadiusControl"));
    display->SetPadding(QMarginsF(10, 5, 10, 5));
    display->setToolTip(QStringLiteral("点击录制快捷键"));
    display->setCursor(Qt::PointingHandCursor);
    m_txtHotKey = new TextBlock(QStringLiteral("未绑定 · 点击录制"));
    m_txtHotKey->setObjectName(QStringLiteral("TxtHotKey"));
    m_txtHotKey->setTextFormat(Qt::PlainText);
    m_txtHotKey->setAttribute(Qt::WA_TransparentForMouseEvents);
    display->SetChild(m_txtHotKey);
    display->installEventFilter(this);
    m_hotKeyBorder = display;
    row->addWidget(display, 1);
    StyledButton* clear =
        AiEditorFields::Button(QStringLiteral("BtnClearHotKey"), QStringLiteral("清除"), QStringLiteral("secondary"));
    connect(clear, &QAbstractButton::clicked, this, &ActionEditorWindow::OnClearHotKey);
    row->addWidget(clear);
    layout->addLayout(row);
    m_txtHotKeyTip = NamedHint(QStringLiteral("TxtHotKeyTip"));
    m_txtHotKeyTip->setVisible(false);
    layout->addWidget(m_txtHotKeyTip);
    return section;
}

QWidget* ActionEditorWindow::BuildMouseSection()
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("MouseSection"));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(AiEditorFields::Label(QStringLiteral("全局鼠标")));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_btnMouse = AiEditorFields::Button(QStringLiteral("BtnMouseBinding"), Unbound, QStringLiteral("mouseKeycap"));
    m_btnMouse->setToolTip(QStringLiteral("点击设置引导键与鼠标键"));
    row->addWidget(m_btnMouse, 1);
    m_btnClearMouse =
        AiEditorFields::Button(QStringLiteral("BtnClearMouse"), QStringLiteral("清除"), QStringLiteral("secondary"));
    m_btnClearMouse->setEnabled(false);
    connect(m_btnClearMouse, &QAbstractButton::clicked, this, &ActionEditorWindow::OnClearMouse);
    row->addWidget(m_btnClearMouse);
    layout->addLayout(row);
    m_txtMouseTip = NamedHint(QStringLiteral("TxtMouseTip"));
    m_txtMouseTip->setVisible(false);
    layout->addWidget(m_txtMouseTip);

    m_mousePopup = new Controls::AnchoredPopup(section);
    m_mousePopup->setObjectName(QStringLiteral("MousePickPopup"));
    m_mousePopup->SetContent(BuildMousePopup());
    m_mousePopup->SetPlacementTarget(m_btnMouse);
    connect(m_mousePopup, &Controls::AnchoredPopup::Closed, this, [this] {
        if (IsRecordingPrefix())
            StopPrefixRecording();
    });
    connect(m_btnMouse, &QAbstractButton::clicked, this, [this] {
        if (!m_btnMouse->isEnabled())
            return;
        if (m_mousePopup->IsOpen())
            m_mousePopup->Close();
        else
            m_mousePopup->Open();
    });
    return section;
}

QWidget* ActionEditorWindow::BuildMousePopup()
{
    auto* panel = new Controls::ContinuousBorder;
    panel->setObjectName(QStringLiteral("MousePickPanel"));
    StyleClasses::Set(panel, QStringLiteral("textPopupPanel"));
    panel->SetBackgroundResource(QStringLiteral("OztBackgroundBrush"));
    panel->SetBorderBrushResource(QStringLiteral("OztSoftBorderBrush"));
    panel->SetBorderThickness(1);
    panel->SetCornerRadiusResource(QStringLiteral("OztRadiusControl"));
    panel->SetBoxShadowResource(QStringLiteral("OztWorkspaceCardShadow"));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);

    const auto refresh = [this] {
        if (!m_mouseGuard)
            RefreshMouseDisplay();
    };
    layout->addWidget(AiEditorFields::Label(QStringLiteral("辅助键")));
    auto* toggles = new QHBoxLayout;
    const auto toggle = [&](const QString& name, const QString& text) {
        auto* box = new StyledCheckBox(text);
        box->setObjectName(name);
        connect(box, &QCheckBox::toggled, this, refresh);
        toggles->addWidget(box);
        return box;
    };
    m_chkShift = toggle(QStringLiteral("ChkMouseShift"), QStringLiteral("Shift"));
    m_chkCtrl = toggle(QStringLiteral("ChkMouseCtrl"), QStringLiteral("Ctrl"));
    m_chkAlt = toggle(QStringLiteral("ChkMouseAlt"), QStringLiteral("Alt"));
    m_chkWin = toggle(QStringLiteral("ChkMouseWin"), QStringLiteral("Win"));
    toggles->addStretch(1);
    layout->addLayout(toggles);

    layout->addWidget(AiEditorFields::Label(QStringLiteral("鼠标键")));
    auto* options = new QWidget;
    options->setObjectName(QStringLiteral("MouseButtonOptions"));
    auto* optionRow = new QHBoxLayout(options);
    optionRow->setContentsMargins(0, 0, 0, 0);
    optionRow->setSpacing(0);
    const QStringList labels{QStringLiteral("左键"), QStringLiteral("右键"), QStringLiteral("中键"),
                             QStringLiteral("X1"), QStringLiteral("X2")};
    for (int i = 0; i < labels.size(); ++i) {
        StyledButton* option =
            Segment(QStringLiteral("RadMouseButton%1").arg(i + 1), labels[i], QStringLiteral("MouseButton"), this);
        option->setProperty("tag", QString::number(i + 1));
        connect(option, &QAbstractButton::toggled, this, refresh);
        m_buttonOptions.append(option);
        optionRow->addWidget(option);
    }
    optionRow->addStretch(1);
    layout->addWidget(options);

    layout->addWidget(AiEditorFields::Label(QStringLiteral("引导键（可选）")));
    auto* prefixRow = new QHBoxLayout;
    m_btnPrefix = AiEditorFields::Button(QStringLiteral("BtnMousePrefix"), QStringLiteral("点击录制任意键"),
                                         QStringLiteral("mouseKeycap"));
    connect(m_btnPrefix, &QAbstractButton::clicked, this, &ActionEditorWindow::OnMousePrefixClick);
    prefixRow->addWidget(m_btnPrefix, 1);
    m_btnClearPrefix = AiEditorFields::Button(QStringLiteral("BtnClearMousePrefix"), QStringLiteral("清除"),
                                              QStringLiteral("secondary"));
    connect(m_btnClearPrefix, &QAbstractButton::clicked, this, &ActionEditorWindow::OnClearPrefix);
    prefixRow->addWidget(m_btnClearPrefix);
    layout->addLayout(prefixRow);
    layout->addWidget(AiEditorFields::Hint(QStringLiteral("单独按键松开后补发；用于鼠标组合时不输出原键。")));
    m_txtPrefixTip = NamedHint(QStringLiteral("TxtMousePrefixTip"));
    m_txtPrefixTip->setVisible(false);
    layout->addWidget(m_txtPrefixTip);

    m_triggerRow = new QWidget;
    m_triggerRow->setObjectName(QStringLiteral("TriggerRow"));
    auto* trigger = new QVBoxLayout(m_triggerRow);
    trigger->setContentsMargins(0, 0, 0, 0);
    trigger->setSpacing(6);
    trigger->addWidget(AiEditorFields::Label(QStringLiteral("触发方式")));
    m_radDrag = Segment(QStringLiteral("RadMouseDrag"), QStringLiteral("拖动"), QStringLiteral("MouseTrigger"), this);
    m_radDrag->setToolTip(QStringLiteral("拖动直接框选，松手执行"));
    m_radClick = Segment(QStringLiteral("RadMouseClick"), QStringLiteral("点击"), QStringLiteral("MouseTrigger"), this);
    m_radClick->setToolTip(QStringLiteral("松开鼠标执行动作"));
    connect(m_radDrag, &QAbstractButton::toggled, this, refresh);
    connect(m_radClick, &QAbstractButton::toggled, this, refresh);
    trigger->addWidget(SegmentPair(m_radDrag, m_radClick));
    layout->addWidget(m_triggerRow);
    panel->SetChild(content);
    return panel;
}

void ActionEditorWindow::SetMouseModifierToggles(quint32 modifiers)
{
    m_chkShift->setChecked(modifiers & 4);
    m_chkCtrl->setChecked(modifiers & 2);
    m_chkAlt->setChecked(modifiers & 1);
    m_chkWin->setChecked(modifiers & 8);
}

void ActionEditorWindow::CheckMouseButton(int button)
{
    StyledButton* chosen = nullptr;
    for (StyledButton* option : std::as_const(m_buttonOptions)) {
        if (option->property("tag").toString() == QString::number(button))
            chosen = option;
    }
    (chosen ? chosen : m_buttonOptions.front())->setChecked(true);
}

// ---- hotkey

void ActionEditorWindow::SetHotKeyTip(const QString& text, bool danger)
{
    m_txtHotKeyTip->setText(text);
    m_txtHotKeyTip->setVisible(!text.isEmpty());
    m_txtHotKeyTip->setProperty("danger", danger);
    m_txtHotKeyTip->SetForegroundResource(danger ? QStringLiteral("OztDangerBrush")
                                                 : QStringLiteral("OztTextMutedBrush"));
}

void ActionEditorWindow::RefreshHotKeyDisplay()
{
    m_txtHotKey->setText(m_hotKeyKey == 0 ? QStringLiteral("未绑定 · 点击录制")
                                          : FormatHotKey(m_hotKeyModifiers, m_hotKeyKey));
}

void ActionEditorWindow::SuspendHotkeys()
{
    if (!m_shell || m_suspendedHotkeys || m_shell->GlobalHotkeysSuspended())
        return;
    m_shell->SuspendGlobalHotkeys();
    m_suspendedHotkeys = true;
}

void ActionEditorWindow::ResumeHotkeys()
{
    if (!m_suspendedHotkeys)
        return;
    m_suspendedHotkeys = false;
    if (m_shell)
        m_shell->ResumeGlobalHotkeys();
}

void ActionEditorWindow::OnHotKeyDisplayClick()
{
    if (IsRecordingPrefix())
        StopPrefixRecording();
    if (m_recordingHotKey) {
        StopHotKeyRecording(false);
        return;
    }
    StartHotKeyRecording();
}

void ActionEditorWindow::StartHotKeyRecording()
{
    m_recordingHotKey = true;
    SuspendHotkeys();
    m_txtHotKey->setText(QStringLiteral("请按下快捷键…"));
    SetHotKeyTip(QStringLiteral("请按下快捷键（Esc 取消）。"));
    StyleClasses::Set(m_hotKeyBorder, QStringLiteral("recording"));
    activateWindow();
    setFocus();
    const quint64 generation = ++m_hotKeyGeneration;
    try {
        if (!testAttribute(Qt::WA_WState_Created) || !isVisible())
            throw std::runtime_error("录制窗口尚未就绪");
        const QPointer<ActionEditorWindow> self(this);
        m_hotKeyRecorder = Services::KeyboardShortcutRecorder::Start(
            static_cast<Platform::NativeHandle>(winId()),
            [self, generation](quint32 modifiers, quint32 key) {
                PostTo(self, [generation, modifiers, key](ActionEditorWindow* window) {
                    if (generation != window->m_hotKeyGeneration || !window->m_recordingHotKey)
                        return;
                    window->m_hotKeyRecorder.reset();
                    if (key == 0)
                        window->StopHotKeyRecording(false);
                    else
                        window->AcceptHotKey(modifiers, key);
                });
            },
            [self, generation] {
                PostTo(self, [generation](ActionEditorWindow* window) {
                    if (generation == window->m_hotKeyGeneration && window->m_recordingHotKey)
                        window->SetHotKeyTip(QStringLiteral("全局热键需包含辅助键或使用 F1–F12 功能键。"), true);
                });
            },
            m_shell ? m_shell->RecorderMarker() : 0, m_shell ? m_shell->CreateRecorderBackend() : nullptr);
    } catch (const std::exception& error) {
        StopHotKeyRecording(false);
        SetHotKeyTip(QStringLiteral("无法开始录制：") + QString::fromUtf8(error.what()));
    }
}

void ActionEditorWindow::StopHotKeyRecording(bool success)
{
    m_recordingHotKey = false;
    ++m_hotKeyGeneration;
    if (const std::shared_ptr<Services::KeyboardShortcutRecorder> recorder = std::exchange(m_hotKeyRecorder, {}))
        recorder->Dispose();
    ResumeHotkeys();
    RefreshHotKeyDisplay();
    StyleClasses::Set(m_hotKeyBorder, QStringLiteral("recording"), false);
    if (!success)
        SetHotKeyTip({});
}

void ActionEditorWindow::AcceptHotKey(quint32 modifiers, quint32 key)
{
    if (!Core::ActionKeyboardBinding::IsValid(modifiers, key))
        return;
    const std::optional<QString> conflict =
        Core::BuiltinShortcutsStore::FindActionConflict(modifiers, key, m_otherActions, EditedEntry(), m_shortcuts);
    if (!conflict) {
        m_hotKeyModifiers = modifiers;
        m_hotKeyKey = key;
        StopHotKeyRecording(true);
        SetHotKeyTip(QStringLiteral("快捷键录制成功。"));
        RefreshMouseDisplay();
        return;
    }
    StopHotKeyRecording(false);
    SetHotKeyTip(FormatHotKey(modifiers, key) + QStringLiteral(" 已被") + *conflict +
                     QStringLiteral("占用，请重新录制。"),
                 true);
}

void ActionEditorWindow::OnClearHotKey()
{
    if (m_recordingHotKey)
        StopHotKeyRecording(false);
    m_hotKeyModifiers = 0;
    m_hotKeyKey = 0;
    RefreshHotKeyDisplay();
    SetHotKeyTip(QStringLiteral("已清除快捷键绑定。"));
}

// ---- mouse binding

ActionDefinition ActionEditorWindow::ReadMouseBinding() const
{
    ActionDefinition binding;
    binding.MouseButton = 1;
    for (const StyledButton* option : m_buttonOptions) {
        bool ok = false;
        const int tag = option->property("tag").toString().toInt(&ok);
        if (option->isChecked() && ok)
            binding.MouseButton = tag;
    }
    binding.MouseModifiers = (m_chkShift->isChecked() ? 4u : 0u) | (m_chkCtrl->isChecked() ? 2u : 0u) |
                             (m_chkAlt->isChecked() ? 1u : 0u) | (m_chkWin->isChecked() ? 8u : 0u);
    if (binding.MouseModifiers == 0 && !m_prefixKey.IsValid())
        binding.MouseButton = 0;
    binding.MouseTrigger = m_radDrag->isChecked() ? ActionDefinition::TriggerDrag : ActionDefinition::TriggerClick;
    binding.MousePrefixKey = m_prefixKey;
    return binding;
}

void ActionEditorWindow::RefreshMouseCapabilities(std::optional<int> preferredTrigger)
{
    if (!m_radDrag)
        return;
    const QString script = m_txtScript->toPlainText();
    const bool canClick = ParsesValidated(script);
    const bool canDrag = ActionMouseBinding::SupportsDrag(script);
    bool preferDrag = false;
    if (preferredTrigger)
        preferDrag = *preferredTrigger == ActionDefinition::TriggerDrag;
    else if (m_radDrag->isChecked())
        preferDrag = true;
    else
        preferDrag = !m_radClick->isChecked() && canDrag;
    {
        const FlagGuard guard(m_mouseGuard);
        m_radDrag->setEnabled(canDrag);
        m_radDrag->setVisible(canDrag);
        m_radClick->setEnabled(canClick);
        m_radClick->setVisible(canClick);
        const bool drag = canDrag && (preferDrag || !canClick);
        if (drag)
            m_radDrag->setChecked(true);
        else if (canClick)
            m_radClick->setChecked(true);
        else
            Controls::RadioGroups::ClearChecked(this, QStringLiteral("MouseTrigger"));
        m_triggerRow->setVisible(canDrag && canClick);
    }
    m_btnMouse->setEnabled(canClick || canDrag);
    SetMouseTip(!canClick && !canDrag ? QStringLiteral("此脚本不支持鼠标") : QString());
    RefreshMouseDisplay();
}

void ActionEditorWindow::SetMouseTip(const QString& text)
{
    m_txtMouseTip->setText(text);
    m_txtMouseTip->setVisible(!text.isEmpty());
}

void ActionEditorWindow::SetPrefixTip(const QString& text)
{
    m_txtPrefixTip->setText(text);
    m_txtPrefixTip->setVisible(!text.isEmpty());
}

void ActionEditorWindow::RefreshMouseDisplay()
{
    const ActionDefinition binding = ReadMouseBinding();
    const bool bound = binding.HasMouseBinding();
    SetButtonText(m_btnMouse, bound ? ActionMouseBinding::Format(binding) : Unbound);
    m_btnClearMouse->setEnabled(bound);
    if (!IsRecordingPrefix()) {
        SetButtonText(m_btnPrefix, m_prefixKey.IsValid() ? m_prefixKey.ToString() : QStringLiteral("点击录制任意键"));
        m_btnClearPrefix->setEnabled(m_prefixKey.IsValid());
    }
    const QString conflict = MouseConflict(binding);
    if (!conflict.isEmpty())
        SetMouseTip(conflict);
    else if (ParsesValidated(m_txtScript->toPlainText()))
        SetMouseTip({});
}

QString ActionEditorWindow::MouseConflict(const ActionDefinition& binding) const
{
    if (!binding.HasMouseBinding())
        return {};
    const ActionDefinition* edited = EditedEntry();
    const bool prefix = binding.MousePrefixKey.IsValid();
    const quint32 withoutPrefixBit = binding.MouseModifiers & ~binding.MousePrefixKey.ModifierMask();
    for (const ActionDefinition& other : m_otherActions) {
        if (&other == edited)
            continue;
        if (ActionMouseBinding::Conflicts(other, binding))
            return QStringLiteral("此组合已绑定「") + other.Name + QStringLiteral("」");
        if (prefix && other.HotKeyVirtualKey != 0 && other.HotKeyVirtualKey == binding.MousePrefixKey.VirtualKey &&
            other.HotKeyModifiers == withoutPrefixBit)
            return QStringLiteral("引导键与「") + other.Name + QStringLiteral("」的键盘快捷键冲突");
    }
    if (prefix && m_hotKeyKey == binding.MousePrefixKey.VirtualKey &&
        m_hotKeyModifiers == ActionMouseBinding::EffectiveModifiers(binding))
        return QStringLiteral("引导键与当前动作的键盘快捷键冲突");
    return {};
}

void ActionEditorWindow::OnClearMouse()
{
    if (IsRecordingPrefix())
        StopPrefixRecording();
    m_prefixKey = {};
    m_mousePopup->Close();
    {
        const FlagGuard guard(m_mouseGuard);
        SetMouseModifierToggles(0);
        CheckMouseButton(1);
    }
    RefreshMouseCapabilities(std::nullopt);
}

// ---- prefix key

void ActionEditorWindow::OnMousePrefixClick()
{
    if (IsRecordingPrefix()) {
        StopPrefixRecording();
        return;
    }
    if (m_recordingHotKey)
        StopHotKeyRecording(false);
    SuspendHotkeys();
    const quint64 generation = ++m_prefixGeneration;
    try {
        if (!testAttribute(Qt::WA_WState_Created) || !isVisible())
            throw std::runtime_error("录制窗口尚未就绪");
        const QPointer<ActionEditorWindow> self(this);
        m_prefixRecorder = Services::MousePrefixRecorder::Start(
            static_cast<Platform::NativeHandle>(winId()),
            [self, generation](const Core::ActionMouseKey& key) {
                PostTo(self, [generation, key](ActionEditorWindow* window) {
                    if (generation != window->m_prefixGeneration || !window->m_prefixRecorder)
                        return;
                    window->m_prefixRecorder.reset();
                    window->ResumeHotkeys();
                    if (key.IsValid()) {
                        window->AcceptPrefixKey(key);
                        return;
                    }
                    window->RefreshMouseDisplay();
                    window->SetPrefixTip(PrefixCancelled);
                });
            },
            m_shell ? m_shell->CreateRecorderBackend() : nullptr, m_shell ? m_shell->RecorderMarker() : 0);
    } catch (const std::exception& error) {
        m_prefixRecorder.reset();
        ResumeHotkeys();
        SetPrefixTip(QStringLiteral("无法开始录制：") + QString::fromUtf8(error.what()));
        return;
    }
    SetButtonText(m_btnPrefix, QStringLiteral("取消录制"));
    SetPrefixTip(QStringLiteral("按下并松开一个键；Esc 也可录制，点击上方按钮取消。"));
}

void ActionEditorWindow::AcceptPrefixKey(const Core::ActionMouseKey& key)
{
    m_prefixKey = key;
    {
        const FlagGuard guard(m_mouseGuard);
        switch (key.ModifierMask()) {
        case 4:
            m_chkShift->setChecked(false);
            break;
        case 2:
            m_chkCtrl->setChecked(false);
            break;
        case 1:
            m_chkAlt->setChecked(false);
            break;
        case 8:
            m_chkWin->setChecked(false);
            break;
        default:
            break;
        }
    }
    RefreshMouseDisplay();
    const QString conflict = MouseConflict(ReadMouseBinding());
    SetPrefixTip(conflict.isEmpty() ? QStringLiteral("已录制 ") + key.ToString() + QStringLiteral("。") : conflict);
}

void ActionEditorWindow::StopPrefixRecording()
{
    ++m_prefixGeneration;
    if (const std::shared_ptr<Services::MousePrefixRecorder> recorder = std::exchange(m_prefixRecorder, {}))
        recorder->Dispose();
    ResumeHotkeys();
    RefreshMouseDisplay();
    SetPrefixTip(PrefixCancelled);
}

void ActionEditorWindow::OnClearPrefix()
{
    if (IsRecordingPrefix())
        StopPrefixRecording();
    m_prefixKey = {};
    SetPrefixTip({});
    RefreshMouseDisplay();
}

} // namespace Ostrane::Windows
