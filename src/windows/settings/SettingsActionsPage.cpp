// The actions page's tabs and its global actions list.
#include "windows/settings/SettingsActionsPage.h"

#include "base/logging/AppLogger.h"
#include "controls/ContinuousBorder.h"
#include "controls/Grid.h"
#include "controls/LayoutProperties.h"
#include "controls/StackPanel.h"
#include "controls/StyleClasses.h"
#include "controls/TextBlock.h"
#include "core/actions/ActionKeyboardBinding.h"
#include "core/actions/ActionMouseBinding.h"
#include "core/actions/ActionStepCatalog.h"
#include "core/actions/ActionsStore.h"
#include "core/scripting/ScriptExecutor.h"
#include "platform/clipboard/ClipboardService.h"
#include "services/actions/IActionEditorShell.h"
#include "themes/ThemeResolver.h"
#include "windows/actions/ActionEditorWindow.h"
#include "windows/settings/SettingsWindow.h"

#include <QAbstractButton>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <exception>

namespace Ostrane::Windows {
namespace {

using Controls::LayoutProperties;
using Controls::StyleClasses;
using Core::AppLogger;
using Alignment = Controls::LayoutProperties::Alignment;

constexpr char ActionIdProperty[] = "actionId";

void Append(QWidget* container, QWidget* child)
{
    child->setParent(container);
    container->layout()->addWidget(child);
    child->show();
}

Controls::TextBlock* Text(const QString& text, double size, int weight, const QStringList& classes = {})
{
    auto* block = new Controls::TextBlock(text);
    if (size > 0)
        block->SetFontSize(size);
    if (weight > 0)
        block->SetFontWeight(weight);
    for (const QString& name : classes)
        StyleClasses::Set(block, name);
    return block;
}

// Presses on the script summary copy the action's command line.
class PressFilter final : public QObject
{
public:
    PressFilter(QObject* parent, std::function<void()> pressed)
        : QObject(parent)
        , m_pressed(std::move(pressed))
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_pressed();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_pressed;
};

} // namespace

SettingsActionsPage::SettingsActionsPage(SettingsWindow& window)
    : m_window(window)
{}

SettingsActionsPage::~SettingsActionsPage()
{
    // The window's lists may be gone already: only give the hotkeys back.
    m_recordingId.reset();
    ResumeGlobalHotkeysAfterRecording();
}

void SettingsActionsPage::Wire()
{
    auto* capture = m_window.Control<QAbstractButton>(QStringLiteral("RadActionTabCapture"));
    if (capture && !capture->isChecked())
        capture->setChecked(true);
    OnActionTabSelectionChanged();
}

// ---- tabs

void SettingsActionsPage::OnActionTabSelectionChanged()
{
    static const std::pair<const char*, const char*> Tabs[] = {
        {"RadActionTabCapture", "PnlViewCapture"}, {"RadActionTabSticker", "PnlViewSticker"},
        {"RadActionTabRecord", "PnlViewRecord"},   {"RadActionTabGlobal", "PnlViewGlobalActions"},
        {"RadActionTabGuide", "PnlViewGuide"},
    };
    for (const auto& [tab, panel] : Tabs) {
        if (!m_window.Control<QAbstractButton>(QString::fromLatin1(tab)) ||
            !m_window.Control(QString::fromLatin1(panel)))
            return;
    }
    // Filled while still hidden, so the view shows laid out in one pass.
    RenderStaleView();
    for (const auto& [tab, panel] : Tabs)
        LayoutProperties::SetVisible(m_window.Control(QString::fromLatin1(panel)),
                                     m_window.Control<QAbstractButton>(QString::fromLatin1(tab))->isChecked());
    const auto checked = [this](const char* tab) {
        return m_window.Control<QAbstractButton>(QString::fromLatin1(tab))->isChecked();
    };
    if (QWidget* add = m_window.Control(QStringLiteral("BtnAddAction")))
        LayoutProperties::SetVisible(add, checked("RadActionTabGlobal"));
    if (QWidget* reset = m_window.Control(QStringLiteral("BtnResetAllDefaults")))
        LayoutProperties::SetVisible(reset, !checked("RadActionTabGuide"));
}

bool SettingsActionsPage::IsShown(View view) const
{
    static const char* const Radios[ViewCount] = {"RadActionTabCapture", "RadActionTabSticker", "RadActionTabRecord",
                                                  "RadActionTabGlobal"};
    const auto* radio = m_window.Control<QAbstractButton>(QString::fromLatin1(Radios[static_cast<int>(view)]));
    return !radio || radio->isChecked();
}

void SettingsActionsPage::RenderStaleView()
{
    if (m_stale[static_cast<int>(View::Global)] && IsShown(View::Global))
        RenderActionList();
    RenderMatrices(true);
}

void SettingsActionsPage::OnResetAllShortcutDefaultsClick()
{
    const auto checked = [this](const char* tab) {
        const auto* button = m_window.Control<QAbstractButton>(QString::fromLatin1(tab));
        return button && button->isChecked();
    };
    if (checked("RadActionTabCapture"))
        ResetBuiltinGroupDefaults(QStringLiteral("capture"), QStringLiteral("截图快捷键"));
    else if (checked("RadActionTabSticker"))
        ResetBuiltinGroupDefaults(QStringLiteral("sticker"), QStringLiteral("贴图快捷键"));
    else if (checked("RadActionTabRecord"))
        ResetBuiltinGroupDefaults(QStringLiteral("record"), QStringLiteral("录屏快捷键"));
    else if (checked("RadActionTabGlobal"))
        OnResetActionDefaultsClick();
}

// ---- list

void SettingsActionsPage::LoadActionsDraft()
{
    ReadActionsDraft();
    RenderActionList();
}

void SettingsActionsPage::ReadActionsDraft()
{
    m_window.m_actionsDraft.clear();
    for (const Core::ActionDefinition& action : Core::ActionsStore::Load(Core::ActionsStore::DefaultPath()))
        m_window.m_actionsDraft.append(action.Clone());
}

void SettingsActionsPage::LoadDrafts()
{
    // The list's conflicts read both drafts: render once, after both are read.
    ReadActionsDraft();
    LoadBuiltinShortcutsDraft();
}

QSet<SettingsActionsPage::HotKey> SettingsActionsPage::FindConflictHotKeys() const
{
    QSet<HotKey> conflicts;
    for (const Core::ActionDefinition& action : m_window.m_actionsDraft) {
        if (!action.Enabled || action.HotKeyVirtualKey == 0)
            continue;
        if (Core::BuiltinShortcutsStore::FindActionConflict(action.HotKeyModifiers, action.HotKeyVirtualKey,
                                                            m_window.m_actionsDraft, &action,
                                                            m_window.m_shortcutsDraft))
            conflicts.insert({action.HotKeyModifiers, action.HotKeyVirtualKey});
    }
    return conflicts;
}

void SettingsActionsPage::RenderActionList()
{
    QWidget* panel = m_window.Control(QStringLiteral("ActionListPanel"));
    if (!panel || !panel->layout())
        return;
    ClearChildren(panel);
    m_stale[static_cast<int>(View::Global)] = !IsShown(View::Global);
    if (m_stale[static_cast<int>(View::Global)])
        return;
    const QSet<HotKey> conflicts = FindConflictHotKeys();
    QList<const Core::ActionDefinition*> builtin;
    QList<const Core::ActionDefinition*> custom;
    for (const Core::ActionDefinition& action : m_window.m_actionsDraft)
        (action.IsBuiltin ? builtin : custom).append(&action);
    if (!builtin.isEmpty()) {
        Append(panel, BuildActionGroupHeader(QStringLiteral("预设动作"), QMarginsF(0, 2, 0, 4)));
        for (const Core::ActionDefinition* action : builtin)
            Append(panel, BuildActionRow(*action, conflicts));
    }
    if (!custom.isEmpty()) {
        Append(panel, BuildActionGroupHeader(QStringLiteral("自定义动作"), QMarginsF(0, 12, 0, 4)));
        for (const Core::ActionDefinition* action : custom)
            Append(panel, BuildActionRow(*action, conflicts));
    }
    if (builtin.isEmpty() && custom.isEmpty()) {
        auto* hint =
            Text(QStringLiteral("暂无动作，点击右上角「＋ 新增动作」添加。"), 0, 0, {QStringLiteral("fieldHint")});
        hint->setObjectName(QStringLiteral("TxtActionListEmpty"));
        hint->setAlignment(Qt::AlignCenter);
        LayoutProperties::SetHorizontalAlignment(hint, Alignment::Center);
        LayoutProperties::SetMargin(hint, 0, 16, 0, 16);
        hint->setContentsMargins(0, 16, 0, 16);
        Append(panel, hint);
    }
    // Built after the window: its rows take the styled margins and sizes now.
    LayoutProperties::ApplyStyledDeep(panel);
}

QWidget* SettingsActionsPage::BuildActionGroupHeader(const QString& title, const QMarginsF& margin) const
{
    auto* border = new Controls::ContinuousBorder;
    border->SetPadding(QMarginsF(11, 0, 11, 0));
    LayoutProperties::SetMargin(border, margin);
    auto* grid = new Controls::Grid(nullptr, {}, QStringLiteral("1.4*,1.2*,1.2*,Auto"));
    grid->Add(Text(title, 0, 0, {QStringLiteral("groupLabel")}), 0, 0);
    const QString columns[] = {QStringLiteral("键盘快捷键"), QStringLiteral("全局鼠标"), QStringLiteral("操作")};
    for (int index = 0; index < 3; ++index) {
        Controls::TextBlock* head = Text(columns[index], 0, 0, {QStringLiteral("fieldHint")});
        head->setAlignment(Qt::AlignCenter);
        LayoutProperties::SetHorizontalAlignment(head, Alignment::Center);
        LayoutProperties::SetVerticalAlignment(head, Alignment::Center);
        if (index < 2)
            LayoutProperties::SetMargin(head, 0, 0, 10, 0);
        else
            LayoutProperties::SetWidth(head, 186);
        grid->Add(head, 0, index + 1);
    }
    border->SetChild(grid);
    return border;
}

QAbstractButton* SettingsActionsPage::BuildKeycapButton(const QString& text, const QString& tag, bool conflict,
                                                        bool recording, bool bound) const
{
    auto* chip = new QPushButton;
    Controls::TextBlock* content = Text(text, 12.5, 700);
    content->setObjectName(QStringLiteral("KeycapText"));
    QFont font = content->font();
    font.setFamilies({QStringLiteral("Consolas"), QStringLiteral("Cascadia Code"), QStringLiteral("monospace")});
    content->setFont(font);
    content->setAlignment(Qt::AlignCenter);
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    QStringList keys;
    if (conflict)
        keys << QStringLiteral("OztDangerBrush");
    if (!recording && !bound)
        keys << QStringLiteral("OztTextMutedBrush");
    keys << QStringLiteral("OztKeycapForegroundBrush");
    const auto& themes = Themes::ThemeResolver::Instance();
    const auto found =
        std::find_if(keys.cbegin(), keys.cend(), [&](const QString& key) { return themes.Resolve(&m_window, key); });
    if (found != keys.cend())
        content->SetForegroundResource(*found);
    auto* layout = new QHBoxLayout(chip);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->addWidget(content);
    chip->setText(QString());
    chip->setAccessibleName(text);
    chip->setProperty("tag", tag);
    // "keycap" carries the shared key-cap look; "keycapChip" the page's own.
    StyleClasses::Set(chip, QStringLiteral("keycap"));
    StyleClasses::Set(chip, QStringLiteral("keycapChip"));
    LayoutProperties::SetMinWidth(chip, 88);
    chip->setMinimumWidth(88);
    LayoutProperties::SetMargin(chip, 10, 0, 10, 0);
    if (conflict)
        StyleClasses::Set(chip, QStringLiteral("conflict"));
    else if (recording)
        StyleClasses::Set(chip, QStringLiteral("recording"));
    chip->setMinimumHeight(content->sizeHint().height() + 8);
    return chip;
}

QWidget* SettingsActionsPage::BuildActionRow(const Core::ActionDefinition& action, const QSet<HotKey>& conflicts)
{
    auto* border = new Controls::ContinuousBorder;
    StyleClasses::Set(border, QStringLiteral("hotkeyRow"));
    border->setProperty("tag", action.Id);
    auto* grid = new Controls::Grid(nullptr, {}, QStringLiteral("1.4*,1.2*,1.2*,Auto"));

    auto* names = new Controls::StackPanel(nullptr, Qt::Vertical, 2);
    LayoutProperties::SetMargin(names, 0, 0, 12, 0);
    LayoutProperties::SetVerticalAlignment(names, Alignment::Center);
    Controls::TextBlock* name = Text(action.Name, 13.5, 600);
    name->setObjectName(QStringLiteral("TxtActionName"));
    name->SetCharacterEllipsis(true);
    names->Add(name);
    const QString summary = Core::ActionStepCatalog::Summary(action.Script);
    Controls::TextBlock* script = Text(summary, 0, 0, {QStringLiteral("fieldHint")});
    script->setObjectName(QStringLiteral("TxtActionSummary"));
    script->SetCharacterEllipsis(true);
    script->setCursor(Qt::PointingHandCursor);
    script->setToolTip(summary + QStringLiteral("\n点击复制外部调用命令"));
    const QString id = action.Id;
    script->installEventFilter(new PressFilter(script, [this, id] {
        if (const auto found = std::find_if(m_window.m_actionsDraft.cbegin(), m_window.m_actionsDraft.cend(),
                                            [&](const Core::ActionDefinition& each) { return each.Id == id; });
            found != m_window.m_actionsDraft.cend())
            CopyCommand(*found);
    }));
    names->Add(script);
    grid->Add(names, 0, 0);

    const auto restyle = [](QAbstractButton* chip, bool conflict) {
        LayoutProperties::SetMargin(chip, 0, 0, 10, 0);
        LayoutProperties::SetMinWidth(chip, 0);
        chip->setMinimumWidth(0);
        chip->layout()->setContentsMargins(8, 0, 8, 0);
        chip->setProperty(StyleClasses::PropertyName, QStringList{QStringLiteral("keycap")});
        StyleClasses::Set(chip, QStringLiteral("conflict"), conflict);
        if (auto* text = chip->findChild<Controls::TextBlock*>()) {
            text->SetFontWeight(400);
            text->SetCharacterEllipsis(true);
            text->setWordWrap(false);
            text->setAlignment(Qt::AlignCenter);
        }
    };

    const bool hasKey = action.HotKeyVirtualKey != 0;
    const bool keyConflict =
        action.Enabled && hasKey && conflicts.contains({action.HotKeyModifiers, action.HotKeyVirtualKey});
    QAbstractButton* keyChip = BuildKeycapButton(hasKey ? FormatHotKey(action.HotKeyModifiers, action.HotKeyVirtualKey)
                                                        : QStringLiteral("未绑定"),
                                                 action.Id, keyConflict, false, hasKey);
    keyChip->setObjectName(QStringLiteral("BtnActionHotKey"));
    if (keyConflict) {
        const std::optional<QString> with = Core::BuiltinShortcutsStore::FindActionConflict(
            action.HotKeyModifiers, action.HotKeyVirtualKey, m_window.m_actionsDraft, &action,
            m_window.m_shortcutsDraft);
        keyChip->setToolTip(QStringLiteral("此组合已被") + with.value_or(QString()) +
                            QStringLiteral("占用，点击重新录制"));
    } else {
        keyChip->setToolTip(QStringLiteral("点击编辑动作快捷键"));
    }
    restyle(keyChip, keyConflict);
    connect(keyChip, &QAbstractButton::clicked, this, [this, keyChip] { (void)OnHotKeyChipClick(keyChip); });
    grid->Add(keyChip, 0, 1);

    QList<Core::Scripting::ScriptCommand> commands;
    QString parseError;
    const bool parses = Core::Scripting::ScriptExecutor::TryParse(action.Script, commands, parseError, true);
    const QString mouseText = parses ? Core::ActionMouseBinding::Format(action) : QStringLiteral("暂不支持");
    const bool hasMouse = action.HasMouseBinding();
    const bool mouseConflict =
        action.Enabled && hasMouse &&
        std::any_of(m_window.m_actionsDraft.cbegin(), m_window.m_actionsDraft.cend(), [&](const auto& other) {
            return &other != &action && other.Enabled && other.HasMouseBinding() &&
                   Core::ActionMouseBinding::Conflicts(action, other);
        });
    QAbstractButton* mouseChip = BuildKeycapButton(mouseText, action.Id, mouseConflict, false, hasMouse);
    mouseChip->setObjectName(QStringLiteral("BtnActionMouse"));
    mouseChip->setToolTip(
        mouseText + QStringLiteral("\n") +
        (mouseConflict ? QStringLiteral("鼠标组合与其他动作冲突，点击编辑") : QStringLiteral("点击编辑全局鼠标绑定")));
    restyle(mouseChip, mouseConflict);
    if (auto* text = mouseChip->findChild<Controls::TextBlock*>()) {
        QFont font = text->font();
        font.setFamilies({m_window.font().family()});
        text->setFont(font);
    }
    connect(mouseChip, &QAbstractButton::clicked, this, [this, mouseChip] { (void)OnEditActionClick(mouseChip); });
    grid->Add(mouseChip, 0, 2);

    auto* buttons = new Controls::StackPanel(nullptr, Qt::Horizontal);
    LayoutProperties::SetVerticalAlignment(buttons, Alignment::Center);
    const auto addButton = [&](const QString& objectName, const QString& caption, bool first) {
        auto* button = new QPushButton(caption);
        button->setObjectName(objectName);
        button->setProperty(ActionIdProperty, action.Id);
        LayoutProperties::SetWidth(button, 58);
        LayoutProperties::SetMinWidth(button, 58);
        button->setFixedWidth(58);
        if (!first)
            LayoutProperties::SetMargin(button, 6, 0, 0, 0);
        buttons->Add(button);
        return button;
    };
    QPushButton* edit = addButton(QStringLiteral("BtnActionEdit"), QStringLiteral("编辑"), true);
    connect(edit, &QAbstractButton::clicked, this, [this, edit] { (void)OnEditActionClick(edit); });
    QPushButton* test = addButton(QStringLiteral("BtnActionTest"), QStringLiteral("测试"), false);
    connect(test, &QAbstractButton::clicked, this, [this, test] { OnTestActionRowClick(test); });
    QPushButton* remove = addButton(QStringLiteral("BtnActionDelete"), QStringLiteral("删除"), false);
    StyleClasses::Set(remove, QStringLiteral("danger"));
    connect(remove, &QAbstractButton::clicked, this, [this, remove] { OnDeleteActionRowClick(remove); });
    grid->Add(buttons, 0, 3);

    border->SetChild(grid);
    return border;
}

Core::ActionDefinition* SettingsActionsPage::ActionOfSender(QObject* sender)
{
    if (!qobject_cast<QAbstractButton*>(sender))
        return nullptr;
    QVariant id = sender->property(ActionIdProperty);
    if (!id.isValid())
        id = sender->property("tag");
    if (id.userType() != QMetaType::QString)
        return nullptr;
    for (Core::ActionDefinition& action : m_window.m_actionsDraft) {
        if (action.Id == id.toString())
            return &action;
    }
    return nullptr;
}

QCoro::Task<> SettingsActionsPage::OnAddActionClick()
{
    m_window.EnsureActionsLoaded();
    // The editor suspends and resumes the hotkeys itself.
    EndRecording();
    std::shared_ptr<Services::IActionEditorShell> shell =
        m_window.m_environment.ActionEditorShell ? m_window.m_environment.ActionEditorShell() : nullptr;
    // The dialog and this window may each close first.
    QPointer<SettingsActionsPage> self(this);
    QPointer<ActionEditorWindow> editor = new ActionEditorWindow(
        std::nullopt, m_window.m_actionsDraft, m_window.m_shortcutsDraft, std::move(shell), &m_window);
    QCoro::Task<bool> shown = editor->ShowModalAsync();
    const bool saved = co_await std::move(shown);
    if (!editor)
        co_return;
    const std::optional<Core::ActionDefinition> result = editor->Result();
    editor->deleteLater();
    if (!saved || !self || !result)
        co_return;
    const Core::ActionDefinition added = *result;
    m_window.m_actionsDraft.append(added);
    RenderActionList();
    if (!m_window.AutoSaveActions()) {
        ShowSaveFailure(QStringLiteral("动作「") + added.Name + QStringLiteral("」已添加"));
        co_return;
    }
    m_window.ShowStatusCore(QStringLiteral("已添加动作「") + added.Name + QStringLiteral("」。"),
                            SettingsWindow::StatusInfo);
}

QCoro::Task<> SettingsActionsPage::OnEditActionClick(QObject* sender)
{
    const Core::ActionDefinition* target = ActionOfSender(sender);
    if (!target)
        co_return;
    const QString id = target->Id;
    EndRecording();
    std::shared_ptr<Services::IActionEditorShell> shell =
        m_window.m_environment.ActionEditorShell ? m_window.m_environment.ActionEditorShell() : nullptr;
    QPointer<SettingsActionsPage> self(this);
    QPointer<ActionEditorWindow> editor = new ActionEditorWindow(
        *target, m_window.m_actionsDraft, m_window.m_shortcutsDraft, std::move(shell), &m_window);
    QCoro::Task<bool> shown = editor->ShowModalAsync();
    const bool saved = co_await std::move(shown);
    if (!editor)
        co_return;
    const std::optional<Core::ActionDefinition> result = editor->Result();
    editor->deleteLater();
    if (!saved || !self || !result)
        co_return;
    // The draft may have changed while the editor was open: find the action again.
    const auto place = std::find_if(m_window.m_actionsDraft.begin(), m_window.m_actionsDraft.end(),
                                    [&](const Core::ActionDefinition& action) { return action.Id == id; });
    if (place == m_window.m_actionsDraft.end())
        co_return;
    *place = *result;
    const QString name = result->Name;
    RenderActionList();
    if (!m_window.AutoSaveActions()) {
        ShowSaveFailure(QStringLiteral("动作「") + name + QStringLiteral("」已更新"));
        co_return;
    }
    m_window.ShowStatusCore(QStringLiteral("已更新动作「") + name + QStringLiteral("」。"), SettingsWindow::StatusInfo);
}

void SettingsActionsPage::OnDeleteActionRowClick(QObject* sender)
{
    if (const Core::ActionDefinition* action = ActionOfSender(sender))
        DeleteAction(action->Id);
}

void SettingsActionsPage::DeleteAction(const QString& id)
{
    const auto place = std::find_if(m_window.m_actionsDraft.cbegin(), m_window.m_actionsDraft.cend(),
                                    [&](const Core::ActionDefinition& action) { return action.Id == id; });
    if (place == m_window.m_actionsDraft.cend())
        return;
    const QString name = place->Name;
    m_window.m_actionsDraft.erase(place);
    RenderActionList();
    if (!m_window.AutoSaveActions())
        return ShowSaveFailure(QStringLiteral("动作「") + name + QStringLiteral("」已删除"));
    m_window.ShowStatusCore(QStringLiteral("动作「") + name + QStringLiteral("」已删除。"), SettingsWindow::StatusInfo);
}

void SettingsActionsPage::OnTestActionRowClick(QObject* sender)
{
    if (const Core::ActionDefinition* action = ActionOfSender(sender))
        (void)TestRunScript(Core::ActionStepCatalog::ExecutionScript(*action));
}

QCoro::Task<> SettingsActionsPage::TestRunScript(QString script)
{
    if (script.trimmed().isEmpty()) {
        m_window.ShowError(QStringLiteral("脚本内容为空。"));
        co_return;
    }
    std::shared_ptr<Services::IActionEditorShell> shell =
        m_window.m_environment.ActionEditorShell ? m_window.m_environment.ActionEditorShell() : nullptr;
    if (!shell) {
        m_window.ShowError(QStringLiteral("脚本测试运行失败: 程序外壳不可用"));
        co_return;
    }
    QPointer<SettingsWindow> window(&m_window);
    try {
        QCoro::Task<bool> run = shell->RunScriptAsync(std::move(script));
        m_window.ShowStatusCore(QStringLiteral("测试运行已发送。"), SettingsWindow::StatusInfo);
        (void)co_await std::move(run);
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("SettingsWindow.TestRunScript 脚本测试运行失败"), error);
        if (window)
            window->ShowError(QStringLiteral("脚本测试运行失败: ") + QString::fromUtf8(error.what()));
    }
}

void SettingsActionsPage::OnResetActionDefaultsClick()
{
    m_window.m_actionsDraft = Core::ActionsStore::CreateDefaults(nullptr);
    RenderActionList();
    if (!m_window.AutoSaveActions())
        return ShowSaveFailure(QStringLiteral("全局动作已恢复出厂默认"));
    m_window.ShowStatusCore(QStringLiteral("全局动作已恢复出厂默认。"), SettingsWindow::StatusInfo);
}

QString SettingsActionsPage::CommandLineOf(const QString& script)
{
    QString quoted = script.trimmed();
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QStringLiteral("tamrix -r '") + quoted + QLatin1Char('\'');
}

void SettingsActionsPage::CopyCommand(const Core::ActionDefinition& action)
{
    const QString command = CommandLineOf(Core::ActionStepCatalog::ExecutionScript(action));
    try {
        Core::ClipboardService::SetText(command);
        m_window.ShowStatusCore(QStringLiteral("已复制命令：") + command, SettingsWindow::StatusInfo);
    } catch (const std::exception& error) {
        m_window.ShowError(QStringLiteral("复制失败: ") + QString::fromUtf8(error.what()));
    }
}

QString SettingsActionsPage::FormatHotKey(quint32 modifiers, quint32 virtualKey)
{
    QStringList names;
    Core::ActionKeyboardBinding::AddModifierNames(names, modifiers);
    names << VirtualKeyToText(virtualKey);
    return names.join(QLatin1Char('+'));
}

QString SettingsActionsPage::VirtualKeyToText(quint32 virtualKey)
{
    if ((virtualKey >= 65 && virtualKey <= 90) || (virtualKey >= 48 && virtualKey <= 57))
        return QString(QChar(char16_t(virtualKey)));
    if (virtualKey >= 96 && virtualKey <= 105)
        return QStringLiteral("Num") + QString::number(virtualKey - 96);
    if (virtualKey >= 112 && virtualKey <= 123)
        return QStringLiteral("F") + QString::number(virtualKey - 111);
    switch (virtualKey) {
    case 9:
        return QStringLiteral("Tab");
    case 13:
        return QStringLiteral("Enter");
    case 20:
        return QStringLiteral("CapsLock");
    case 32:
        return QStringLiteral("Space");
    case 186:
        return QStringLiteral(";");
    case 187:
        return QStringLiteral("=");
    case 188:
        return QStringLiteral(",");
    case 189:
        return QStringLiteral("-");
    case 190:
        return QStringLiteral(".");
    case 191:
        return QStringLiteral("/");
    case 192:
        return QStringLiteral("`");
    case 219:
        return QStringLiteral("[");
    case 220:
        return QStringLiteral("\\");
    case 221:
        return QStringLiteral("]");
    case 222:
        return QStringLiteral("'");
    default:
        return QStringLiteral("VK_") + QString::number(virtualKey, 16).toUpper();
    }
}

// Removes every child widget of a container the page fills.
void SettingsActionsPage::ClearChildren(QWidget* container)
{
    // The clicked chip or button may be among them: out of the page now, deleted later.
    for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->setParent(nullptr);
        child->deleteLater();
    }
}

void SettingsActionsPage::ShowSaveFailure(const QString& what)
{
    m_window.ShowError(what + QStringLiteral("，但保存失败，请检查运行日志。"));
}

} // namespace Ostrane::Windows
