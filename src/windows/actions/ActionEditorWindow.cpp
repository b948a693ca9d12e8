#include "windows/actions/ActionEditorWindow.h"

#include "base/util/FlagGuard.h"
#include "controls/AnchoredPopup.h"
#include "controls/BandedScrollBar.h"
#include "controls/ContinuousBorder.h"
#include "controls/ListReorderBehavior.h"
#include "core/actions/ActionsStore.h"
#include "platform/native/NativeMethods.h"
#include "services/gestures/KeyboardShortcutRecorder.h"
#include "services/gestures/MousePrefixRecorder.h"
#include "themes/ActionEditorWindowStyles.h"
#include "themes/ThemeStyles.h"
#include "windows/actions/ActionEditorWidgets.h"
#include "windows/actions/ActionScriptBox.h"

#include <QApplication>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QWindow>

#include <algorithm>

namespace Ostrane::Windows {

using namespace ActionEditorWidgets;
using Controls::StyleClasses;
using Controls::StyledButton;
using Controls::TextBlock;
using Core::ActionDefinition;
using Core::FlagGuard;

namespace {

constexpr int WindowWidth = 520;
const QString DefaultCustomName = QStringLiteral("我的动作");
const QString DefaultCustomScript = QStringLiteral("Tamrix.captureImage('原图');\nTamrix.copyResult('原图');");
constexpr int TagRole = Qt::UserRole + 1;

constexpr double LockedOpacity = 0.65;

// The read-only look of a text box in preset mode.
void SetLocked(QWidget* box, bool locked)
{
    StyleClasses::Set(box, QStringLiteral("locked"), locked);
    if (locked) {
        auto* effect = new QGraphicsOpacityEffect(box);
        effect->setOpacity(LockedOpacity);
        box->setGraphicsEffect(effect);
    } else {
        box->setGraphicsEffect(nullptr);
    }
}

void SetLocked(ActionScriptBox* box, bool locked)
{
    StyleClasses::Set(box, QStringLiteral("locked"), locked);
    box->SetOpacity(locked ? LockedOpacity : 1);
}

} // namespace

ActionEditorWindow::ActionEditorWindow(
    const std::optional<ActionDefinition>& action, const std::optional<QList<ActionDefinition>>& otherActions,
    const std::optional<QList<Core::BuiltinShortcutsStore::BuiltinShortcut>>& shortcuts,
    std::shared_ptr<Services::IActionEditorShell> shell, QWidget* owner)
    : AiEditorDialog(QStringLiteral("动作设置 - Tamrix"), WindowWidth, owner)
    , m_source(action)
    , m_isNew(!action)
    , m_otherActions(otherActions.value_or(QList<ActionDefinition>()))
    , m_hasOtherActions(otherActions.has_value())
    , m_shortcuts(shortcuts ? *shortcuts : Core::BuiltinShortcutsStore::Load())
    , m_shell(std::move(shell))
{
    if (action) {
        m_action = *action;
    } else {
        m_action.Id = ActionDefinition::NewCustomId();
        m_action.Name = DefaultCustomName;
        m_action.Script = DefaultCustomScript;
        m_action.IsBuiltin = false;
        m_action.Enabled = true;
    }
    if (action) {
        for (int i = 0; i < m_otherActions.size() && m_sourceIndex < 0; ++i) {
            if (m_otherActions[i].Id == action->Id)
                m_sourceIndex = i;
        }
    }
    m_workingId = m_action.Id;
    m_presetMode = m_action.IsBuiltin;
    m_hotKeyModifiers = m_action.HotKeyModifiers;
    m_hotKeyKey = m_action.HotKeyVirtualKey;
    m_prefixKey = m_action.MousePrefixKey;
    m_customName = DefaultCustomName;
    m_customScript = DefaultCustomScript;
    if (action && !action->IsBuiltin) {
        m_customName = action->Name;
        m_customScript = action->Script;
    }

    m_reorder = std::make_unique<Controls::ListReorderBehavior>();
    m_reorder->SetDragThreshold(6);
    connect(m_reorder.get(), &Controls::ListReorderBehavior::Canceled, this, [this] { ClearDragVisuals(); });

    connect(qApp, &QGuiApplication::focusWindowChanged, this, &ActionEditorWindow::OnFocusWindowChanged);
    Themes::ThemeStyles::Of(this).Add(Themes::ActionEditorWindowStyles::Rules());
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_formScroll = new FormScrollArea;
    m_formScroll->setObjectName(QStringLiteral("MouseFormScroll"));
    m_formScroll->setFrameShape(QFrame::NoFrame);
    m_formScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_formScroll->setVerticalScrollBar(new Controls::BandedScrollBar(Qt::Vertical));
    m_formScroll->setWidgetResizable(true);
    m_formScroll->viewport()->setAutoFillBackground(false);
    QWidget* form = BuildForm();
    form->setAutoFillBackground(false);
    m_formScroll->setWidget(form);
    bodyLayout->addWidget(m_formScroll);

    m_btnTest =
        AiEditorFields::Button(QStringLiteral("BtnTest"), QStringLiteral("试运行"), QStringLiteral("secondary"));
    connect(m_btnTest, &QAbstractButton::clicked, this, &ActionEditorWindow::OnTestClick);
    AddFooterLeading(m_btnTest);
    SetBody(body, 0);
    m_btnSave = findChild<StyledButton*>(QStringLiteral("BtnSave"));

    TitleLine()->setText(m_isNew ? QStringLiteral("新增动作")
                                 : QStringLiteral("编辑动作 - ") + m_action.Name +
                                       (m_action.IsBuiltin ? QStringLiteral("（内置）") : QString()));
    if (m_btnSave)
        SetButtonText(m_btnSave, m_isNew ? QStringLiteral("添加") : QStringLiteral("保存"));

    FillPresets();
    LoadForm();
    {
        const FlagGuard guard(m_mouseGuard);
        SetMouseModifierToggles(m_action.MouseModifiers);
        CheckMouseButton(m_action.HasMouseBinding() ? m_action.MouseButton : 1);
    }
    RefreshMouseCapabilities(m_action.HasMouseBinding() ? std::optional<int>(m_action.MouseTrigger) : std::nullopt);
    if (m_isNew)
        OnTypeChanged(true);
    FitForm();
    // The mouse popup is laid out when it first opens.
    DropQueuedLayoutWork(*m_mousePopup->Frame());
}

ActionEditorWindow::~ActionEditorWindow()
{
    m_hotKeyRecorder.reset();
    m_prefixRecorder.reset();
    ResumeHotkeys();
}

QWidget* ActionEditorWindow::BuildForm()
{
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(20, 8, 20, 16);
    layout->setSpacing(14);
    layout->addWidget(BuildTypeRow());
    layout->addWidget(BuildPresetField());
    layout->addWidget(BuildNameField());
    layout->addWidget(BuildStepModeRow());
    layout->addWidget(BuildStepPanel());
    layout->addWidget(BuildScriptPanel());
    layout->addWidget(BuildHotKeySection());
    layout->addWidget(BuildMouseSection());
    layout->addStretch(1);
    return form;
}

QWidget* ActionEditorWindow::BuildTypeRow()
{
    m_radPreset =
        Segment(QStringLiteral("RadPresetType"), QStringLiteral("预设动作"), QStringLiteral("ActionType"), this);
    m_radCustom =
        Segment(QStringLiteral("RadCustomType"), QStringLiteral("自定义动作"), QStringLiteral("ActionType"), this);
    connect(m_radPreset, &QAbstractButton::toggled, this, [this](bool on) {
        if (on)
            OnTypeChanged(true);
    });
    connect(m_radCustom, &QAbstractButton::toggled, this, [this](bool on) {
        if (on)
            OnTypeChanged(false);
    });
    return Field(QStringLiteral("TypeRow"), QStringLiteral("动作类型"), SegmentPair(m_radPreset, m_radCustom));
}

QWidget* ActionEditorWindow::BuildPresetField()
{
    m_cmbPreset = ActionEditorWidgets::ComboBox(QStringLiteral("CmbPreset"));
    m_cmbPreset->setMaxVisibleItems(16);
    connect(m_cmbPreset, &QComboBox::currentIndexChanged, this, [this] { OnPresetChanged(); });
    m_presetField = Field(QStringLiteral("PresetField"), QStringLiteral("选择动作"), m_cmbPreset);
    return m_presetField;
}

QWidget* ActionEditorWindow::BuildNameField()
{
    m_txtName = AiEditorFields::TextBox(QStringLiteral("TxtName"), QStringLiteral("给这个动作起个容易记住的名字"),
                                        QStringLiteral("动作名称"));
    m_nameField = Field(QStringLiteral("NameField"), QStringLiteral("动作名称"), m_txtName);
    return m_nameField;
}

QWidget* ActionEditorWindow::BuildStepModeRow()
{
    m_radStepMode =
        Segment(QStringLiteral("RadStepMode"), QStringLiteral("步骤编辑"), QStringLiteral("StepMode"), this);
    m_radScriptMode =
        Segment(QStringLiteral("RadScriptMode"), QStringLiteral("高级指令"), QStringLiteral("StepMode"), this);
    connect(m_radStepMode, &QAbstractButton::toggled, this, [this](bool on) {
        if (on)
            OnStepModeChanged(true);
    });
    connect(m_radScriptMode, &QAbstractButton::toggled, this, [this](bool on) {
        if (on)
            OnStepModeChanged(false);
    });
    m_stepModeRow =
        Field(QStringLiteral("StepModeRow"), QStringLiteral("模块编排"), SegmentPair(m_radStepMode, m_radScriptMode));
    return m_stepModeRow;
}

void ActionEditorWindow::FillPresets()
{
    auto* model = qobject_cast<QStandardItemModel*>(m_cmbPreset->model());
    const FlagGuard guard(m_loading);
    for (const Core::ActionPresetGroup& group : Core::ActionsStore::Groups()) {
        auto* caption = new QStandardItem(group.Name);
        caption->setFlags(Qt::NoItemFlags);
        caption->setData(QStringLiteral("groupHeader"), Qt::AccessibleDescriptionRole);
        QFont font = m_cmbPreset->font();
        font.setWeight(QFont::DemiBold);
        font.setPixelSize(12);
        caption->setFont(font);
        model->appendRow(caption);
        for (const Core::ActionPreset& preset : group.Presets) {
            auto* item = new QStandardItem(QStringLiteral("    ") + preset.Name);
            item->setData(preset.Id, TagRole);
            item->setData(QStringLiteral("presetAction"), Qt::AccessibleDescriptionRole);
            model->appendRow(item);
        }
    }
}

void ActionEditorWindow::LoadForm()
{
    const FlagGuard guard(m_loading);
    m_txtName->setText(m_action.Name);
    m_txtScript->setPlainText(m_action.Script);
    RefreshCommandPreview();
    int index = 1;
    if (m_action.IsBuiltin) {
        for (int i = 0; i < m_cmbPreset->count(); ++i) {
            const QString tag = m_cmbPreset->itemData(i, TagRole).toString();
            if (!tag.isEmpty() && tag.compare(m_action.Id, Qt::CaseInsensitive) == 0) {
                index = i;
                break;
            }
        }
    }
    m_cmbPreset->setCurrentIndex(std::min(index, m_cmbPreset->count() - 1));
    RefreshHotKeyDisplay();
    (m_action.IsBuiltin ? m_radPreset : m_radCustom)->setChecked(true);
    LayoutFields(m_presetMode);
    ReadStepsFromScript();
}

bool ActionEditorWindow::ScriptModeShown() const
{
    return m_radScriptMode->isChecked();
}

void ActionEditorWindow::LayoutFields(bool preset)
{
    m_presetField->setVisible(preset);
    m_nameField->setVisible(!preset);
    m_stepModeRow->setVisible(!preset);
    m_previewBorder->setVisible(!preset);
    m_helpBorder->setVisible(!preset);
    m_txtInsertHint->setVisible(!preset);
    if (m_helpContent)
        m_helpContent->setVisible(false);
    SetButtonText(m_btnHelp, QStringLiteral("格式说明"));
    m_stepPanel->setVisible(!preset && m_radStepMode->isChecked());
    m_scriptPanel->setVisible(preset || m_radScriptMode->isChecked());
    m_txtName->setReadOnly(preset);
    m_txtScript->setReadOnly(preset);
    SetLocked(m_txtName, preset);
    SetLocked(m_txtScript, preset);
    m_txtScript->setMinimumHeight(preset ? 60 : 120);
    FitForm();
}

void ActionEditorWindow::FitForm()
{
    if (!m_formScroll || !m_formScroll->widget())
        return;
    QWidget* form = m_formScroll->widget();
    if (!isVisible()) {
        // Before the window shows, a layout hears nothing of the changes
        // inside the widgets it holds: their hints are read anew, so that
        // the form fits now as it will once shown.
        for (QWidget* child : form->findChildren<QWidget*>())
            child->updateGeometry();
        for (QLayout* layout : form->findChildren<QLayout*>())
            layout->invalidate();
    }
    form->adjustSize();
    const int wanted = form->sizeHint().height();
    m_formScroll->setFixedHeight(std::min(m_formMaxHeight, wanted));
    if (m_savedHeight)
        return; // a module drag keeps the window's height
    FitHeight();
}

void ActionEditorWindow::OnTypeChanged(bool preset)
{
    if (m_loading)
        return;
    {
        const FlagGuard guard(m_loading);
        (preset ? m_radPreset : m_radCustom)->setChecked(true);
    }
    if (preset == m_presetMode)
        return;
    if (preset) {
        m_customShowedScript = m_radScriptMode->isChecked();
        const QString name = m_txtName->text();
        m_customName = name.trimmed().isEmpty() ? DefaultCustomName : name;
        m_customScript = m_txtScript->toPlainText();
        ApplySelectedPreset();
        return;
    }
    m_presetMode = false;
    {
        const FlagGuard guard(m_loading);
        m_txtName->setText(m_customName);
        m_txtScript->setPlainText(m_customScript);
    }
    RefreshCommandPreview();
    RefreshMouseCapabilities(std::nullopt);
    if (m_customShowedScript) {
        const FlagGuard guard(m_syncingSteps);
        SetStepModeRadios(false);
    } else {
        ReadStepsFromScript();
    }
    LayoutFields(false);
}

void ActionEditorWindow::OnPresetChanged()
{
    if (m_loading)
        return;
    ApplySelectedPreset();
}

bool ActionEditorWindow::ApplySelectedPreset()
{
    const int index = m_cmbPreset->currentIndex();
    if (index < 0)
        return false;
    auto* model = qobject_cast<QStandardItemModel*>(m_cmbPreset->model());
    const QStandardItem* item = model ? model->item(index) : nullptr;
    const QString tag = m_cmbPreset->itemData(index, TagRole).toString();
    if (!item || !item->isEnabled() || tag.isEmpty())
        return false;
    const std::optional<Core::ActionPreset> preset = Core::ActionsStore::FindPresetById(tag);
    if (!preset)
        return false;
    {
        const FlagGuard guard(m_loading);
        m_txtName->setText(preset->Name);
        m_txtScript->setPlainText(preset->Script);
    }
    RefreshCommandPreview();
    RefreshMouseCapabilities(std::nullopt);
    m_workingId = preset->Id;
    m_presetMode = true;
    LayoutFields(true);
    SetStepError({});
    quint32 modifiers = 0;
    quint32 key = 0;
    if (m_hotKeyModifiers == 0 && m_hotKeyKey == 0 &&
        Core::ActionsStore::TryGetBuiltinDefaultHotKey(preset->Id, modifiers, key)) {
        m_hotKeyModifiers = modifiers;
        m_hotKeyKey = key;
        RefreshHotKeyDisplay();
        SetHotKeyTip(QStringLiteral("已填入推荐快捷键。"));
    }
    return true;
}

void ActionEditorWindow::SetStepModeRadios(bool steps)
{
    (steps ? m_radStepMode : m_radScriptMode)->setChecked(true);
}

void ActionEditorWindow::ReadStepsFromScript()
{
    bool ok = true;
    {
        const FlagGuard guard(m_syncingSteps);
        m_expandedIndex = -1;
        const QString script = m_txtScript->toPlainText();
        QList<Core::ActionStepChoice> steps;
        if (!script.trimmed().isEmpty())
            ok = Core::ActionStepCatalog::TryRead(script, steps);
        m_steps = ok ? steps : QList<Core::ActionStepChoice>();
        SetStepModeRadios(ok);
        if (ok && !m_presetMode && !m_steps.isEmpty()) {
            const FlagGuard loading(m_loading);
            m_txtScript->setPlainText(Core::ActionStepCatalog::BuildScript(m_steps));
        }
    }
    if (ok && !m_presetMode && !m_steps.isEmpty())
        RefreshCommandPreview();
    RenderSteps(true);
    if (!m_presetMode)
        LayoutFields(false);
}

void ActionEditorWindow::OnStepModeChanged(bool steps)
{
    if (m_loading || m_syncingSteps)
        return;
    const QString script = m_txtScript->toPlainText();
    if (steps && script.trimmed().isEmpty()) {
        m_steps.clear();
        SetStepError({});
        RenderSteps(true);
        LayoutFields(m_presetMode);
        return;
    }
    QList<Core::ActionStepChoice> read;
    if (steps && !Core::ActionStepCatalog::TryRead(script, read)) {
        {
            const FlagGuard guard(m_syncingSteps);
            SetStepModeRadios(false);
        }
        SetStepError(QStringLiteral("这段指令暂不能转换为步骤，原指令已保留。请继续使用高级指令编辑。"));
        LayoutFields(m_presetMode);
        return;
    }
    SetStepError({});
    if (steps) {
        m_expandedIndex = -1;
        m_steps = read;
        RenderSteps(true);
        RewriteScript();
    }
    LayoutFields(m_presetMode);
}

void ActionEditorWindow::SetStepError(const QString& text)
{
    m_txtStepError->setText(text);
    m_txtStepError->setVisible(!text.isEmpty());
}

bool ActionEditorWindow::TakesKey(const QKeyEvent& key) const
{
    if (IsRecordingPrefix() || m_recordingHotKey)
        return true;
    if (key.key() == Qt::Key_Escape && m_reorder && m_reorder->IsDragging())
        return true;
    return AiEditorDialog::TakesKey(key);
}

void ActionEditorWindow::OnWindowKeyDown(const QKeyEvent& key)
{
    if (IsRecordingPrefix() || m_recordingHotKey)
        return;
    if (key.key() == Qt::Key_Escape && m_reorder && m_reorder->IsDragging()) {
        m_reorder->Reset();
        ClearDragVisuals();
        return;
    }
    AiEditorDialog::OnWindowKeyDown(key);
}

void ActionEditorWindow::PrepareShow()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (parentWidget() && parentWidget()->window()->screen())
        screen = parentWidget()->window()->screen();
    // Built, the form was fitted to the limit it had then; only a new limit
    // fits it anew.
    const int limit = screen ? std::clamp(screen->availableGeometry().height() - 160, 220, 620) : m_formMaxHeight;
    if (limit != m_formMaxHeight) {
        m_formMaxHeight = limit;
        FitForm();
    }
}

void ActionEditorWindow::changeEvent(QEvent* event)
{
    AiEditorDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || isActiveWindow())
        return;
    // A popup of the window itself (menus, the mouse popup, a combo list)
    // takes the activation without leaving the dialog.
    if (QWidget* active = QApplication::activeWindow()) {
        if (active == this || active->parentWidget() == this || isAncestorOf(active) ||
            (active->windowFlags() & Qt::Popup) == Qt::Popup)
            return;
    }
    if (QApplication::activePopupWidget())
        return;
    // A recorder's keyboard grab takes the focus from the toolkit while the
    // window manager still has this window in front.
    if ((m_recordingHotKey || IsRecordingPrefix()) &&
        Platform::NativeMethods::GetForegroundWindow() == static_cast<Platform::NativeHandle>(winId()))
        return;
    StopRecordings();
}

void ActionEditorWindow::OnFocusWindowChanged(QWindow* focused)
{
    // After a grab took the focus, another window of the program coming to
    // the front tells no deactivation of its own.
    if (!focused || focused == windowHandle() || focused->transientParent() == windowHandle())
        return;
    if (QWidget* widget = QWidget::find(focused->winId()); widget && (widget == this || isAncestorOf(widget)))
        return;
    StopRecordings();
}

void ActionEditorWindow::StopRecordings()
{
    if (m_recordingHotKey)
        StopHotKeyRecording(false);
    if (IsRecordingPrefix())
        StopPrefixRecording();
}

void ActionEditorWindow::done(int result)
{
    StopRecordings();
    CloseInsertMenu();
    if (m_reorder)
        m_reorder->Reset();
    ClearDragVisuals();
    if (m_mousePopup)
        m_mousePopup->Close();
    ResumeHotkeys();
    AiEditorDialog::done(result);
}

bool ActionEditorWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_txtScript && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->text() == QStringLiteral("@") && HandleAtTyped())
            return true;
    }
    if (watched == m_txtScript && event->type() == QEvent::InputMethod) {
        const auto* input = static_cast<QInputMethodEvent*>(event);
        if (input->commitString() == QStringLiteral("@") && HandleAtTyped())
            return true;
    }
    // Every event of the program passes here: the property is looked up
    // only for the mouse events a module header acts on.
    const QEvent::Type type = event->type();
    const bool headerEvent =
        type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
    if (headerEvent && watched->property("moduleHeader").isValid() &&
        OnModuleHeaderEvent(static_cast<QWidget*>(watched), event))
        return true;
    if (watched == m_hotKeyBorder && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        OnHotKeyDisplayClick();
        return true;
    }
    if (watched == m_previewBorder && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        OnCommandPreviewClick();
        return true;
    }
    return AiEditorDialog::eventFilter(watched, event);
}

} // namespace Ostrane::Windows
