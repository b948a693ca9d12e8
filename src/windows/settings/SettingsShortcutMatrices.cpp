// The actions page's built-in shortcut matrices and the recording of a new key.
#include "controls/ContinuousBorder.h"
#include "controls/Grid.h"
#include "controls/LayoutProperties.h"
#include "controls/StackPanel.h"
#include "controls/StyleClasses.h"
#include "controls/TextBlock.h"
#include "services/actions/IActionEditorShell.h"
#include "windows/settings/SettingsActionsPage.h"
#include "windows/settings/SettingsWindow.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>

namespace Ostrane::Windows {
namespace {

using Controls::LayoutProperties;
using Controls::StyleClasses;
using Store = Core::BuiltinShortcutsStore;
using Alignment = Controls::LayoutProperties::Alignment;

constexpr int KeyLWin = 70;
constexpr int KeyRWin = 71;
const QString RecordToggleId = QStringLiteral("record.toggle");
const QString FineZoomId = QStringLiteral("sticker.finezoom");
const QString PickHoldId = QStringLiteral("sticker.pickhold");

const QStringList& CaptureToolIds()
{
    static const QStringList ids = {
        QStringLiteral("capture.arrow"),   QStringLiteral("capture.brush"),  QStringLiteral("capture.shape"),
        QStringLiteral("capture.text"),    QStringLiteral("capture.mosaic"), QStringLiteral("capture.spotlight"),
        QStringLiteral("capture.counter"), QStringLiteral("capture.eraser"),
    };
    return ids;
}

const QStringList& StickerStateIds()
{
    static const QStringList ids = {
        QStringLiteral("sticker.lock"),      QStringLiteral("sticker.canvas"), QStringLiteral("sticker.penetrate"),
        QStringLiteral("sticker.thumbnail"), QStringLiteral("sticker.shadow"),
    };
    return ids;
}

} // namespace

void SettingsActionsPage::LoadBuiltinShortcutsDraft()
{
    m_window.m_shortcutsDraft.clear();
    for (const BuiltinShortcut& shortcut : Store::Load())
        m_window.m_shortcutsDraft.append(shortcut.Clone());
    m_recordingId.reset();
    ResumeGlobalHotkeysAfterRecording();
    RenderBuiltinShortcutList();
    // The actions' conflicts take the built-in shortcuts into account.
    RenderActionList();
}

QSet<QString> SettingsActionsPage::FindBuiltinConflicts() const
{
    QSet<QString> conflicts;
    for (const BuiltinShortcut& entry : m_window.m_shortcutsDraft) {
        if (!entry.ModifierOnly() && Store::FindConflict(entry, m_window.m_shortcutsDraft, m_window.m_actionsDraft))
            conflicts.insert(Store::ConflictKey(entry));
    }
    return conflicts;
}

void SettingsActionsPage::RenderBuiltinShortcutList()
{
    RenderMatrices(false);
}

void SettingsActionsPage::RenderMatrices(bool staleOnly)
{
    QWidget* capture = m_window.Control(QStringLiteral("CaptureShortcutGroupPanel"));
    QWidget* sticker = m_window.Control(QStringLiteral("StickerShortcutGroupPanel"));
    QWidget* record = m_window.Control(QStringLiteral("RecordShortcutGroupPanel"));
    if (!capture || !sticker || !record)
        return;
    const QSet<QString> conflicts = FindBuiltinConflicts();

    struct Tab
    {
        QWidget* Panel;
        View Which;
        QString Group;
        QString First;
        QString Second;
        std::function<bool(const BuiltinShortcut&)> InFirst;
    };
    const Tab tabs[] = {
        {capture, View::Capture, QStringLiteral("capture"), QStringLiteral("标注工具"), QStringLiteral("编辑与操作"),
         [](const BuiltinShortcut& entry) { return CaptureToolIds().contains(entry.Id); }},
        {sticker, View::Sticker, QStringLiteral("sticker"), QStringLiteral("贴图状态"), QStringLiteral("操作"),
         [](const BuiltinShortcut& entry) { return StickerStateIds().contains(entry.Id) || entry.ModifierOnly(); }},
        {record, View::Record, QStringLiteral("record"), QStringLiteral("录制控制"), QStringLiteral("兜底键"),
         [](const BuiltinShortcut& entry) { return !entry.Locked; }},
    };
    for (const Tab& tab : tabs) {
        const bool shown = IsShown(tab.Which);
        bool& stale = m_stale[static_cast<int>(tab.Which)];
        if (staleOnly && !(stale && shown))
            continue;
        ClearChildren(tab.Panel);
        stale = !shown;
        if (stale)
            continue;
        QList<const BuiltinShortcut*> first;
        QList<const BuiltinShortcut*> second;
        for (const BuiltinShortcut& entry : m_window.m_shortcutsDraft) {
            if (entry.Group == tab.Group)
                (tab.InFirst(entry) ? first : second).append(&entry);
        }
        if (first.isEmpty() && second.isEmpty())
            continue;
        QWidget* matrix = BuildShortcutMatrix(BuildMatrixColumn(tab.First, first, 0, conflicts),
                                              BuildMatrixColumn(tab.Second, second, 1, conflicts));
        matrix->setParent(tab.Panel);
        tab.Panel->layout()->addWidget(matrix);
        matrix->show();
        // Built after the window: its rows take the styled margins and sizes now.
        LayoutProperties::ApplyStyledDeep(tab.Panel);
    }
}

QWidget* SettingsActionsPage::BuildShortcutMatrix(QWidget* first, QWidget* second) const
{
    auto* border = new Controls::ContinuousBorder;
    StyleClasses::Set(border, QStringLiteral("hotkeyMatrix"));
    auto* grid = new Controls::Grid(nullptr, {}, QStringLiteral("*,*"));
    grid->Add(first, 0, 0);
    grid->Add(second, 0, 1);
    border->SetChild(grid);
    return border;
}

QWidget* SettingsActionsPage::BuildMatrixColumn(const QString& title, const QList<const BuiltinShortcut*>& rows,
                                                int column, const QSet<QString>& conflicts)
{
    auto* border = new Controls::ContinuousBorder;
    if (column == 1)
        StyleClasses::Set(border, QStringLiteral("hotkeyMatrixCol"));
    auto* stack = new Controls::StackPanel;
    auto* head = new Controls::ContinuousBorder;
    StyleClasses::Set(head, QStringLiteral("hotkeyMatrixHead"));
    auto* headText =
        new Controls::TextBlock(title + QStringLiteral(" · ") + QString::number(rows.size()) + QStringLiteral(" 项"));
    headText->setObjectName(QStringLiteral("TxtMatrixHead"));
    StyleClasses::Set(headText, QStringLiteral("hotkeyMatrixHeadText"));
    head->SetChild(headText);
    stack->Add(head);
    for (qsizetype index = 0; index < rows.size(); ++index) {
        QWidget* row = BuildBuiltinShortcutRow(*rows[index], conflicts);
        if (index == rows.size() - 1)
            StyleClasses::Set(row, QStringLiteral("last"));
        stack->Add(row);
    }
    border->SetChild(stack);
    return border;
}

QWidget* SettingsActionsPage::BuildBuiltinShortcutRow(const BuiltinShortcut& entry, const QSet<QString>& conflicts)
{
    auto* grid = new Controls::Grid(nullptr, {}, QStringLiteral("*,Auto"));
    auto* name = new Controls::TextBlock(entry.Name);
    name->SetFontSize(13.5);
    name->SetFontWeight(400);
    name->SetCharacterEllipsis(true);
    LayoutProperties::SetVerticalAlignment(name, Alignment::Center);
    grid->Add(name, 0, 0);

    const bool conflict = !entry.ModifierOnly() && conflicts.contains(Store::ConflictKey(entry));
    const bool recording = m_recordingId == entry.Id;
    QAbstractButton* chip = BuildKeycapButton(recording ? QStringLiteral("按下按键…") : Store::Format(entry), entry.Id,
                                              conflict, recording, entry.ModifierOnly() || entry.Key != 0);
    chip->setObjectName(QStringLiteral("BtnBuiltinShortcut"));
    if (entry.Locked) {
        chip->setEnabled(false);
        chip->setToolTip(QStringLiteral("固定键位，不可修改（走键盘钩子的兜底路径）"));
    } else {
        if (entry.Id == RecordToggleId) {
            chip->setToolTip(
                QStringLiteral("点击录制；留空时沿用区域截图快捷键，没有区域截图动作则不启用。右键可清空。"));
            chip->setContextMenuPolicy(Qt::CustomContextMenu);
            const QString id = entry.Id;
            connect(chip, &QWidget::customContextMenuRequested, this, [this, chip, id](const QPoint& at) {
                auto* menu = new QMenu(chip);
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->setObjectName(QStringLiteral("MenuRecordToggle"));
                QAction* clear = menu->addAction(QStringLiteral("清空（沿用区域截图）"));
                // The page re-renders on clearing: run it after the menu is gone.
                connect(
                    clear, &QAction::triggered, this, [this, id] { ClearRecordedBinding(id); }, Qt::QueuedConnection);
                menu->popup(chip->mapToGlobal(at));
            });
        } else if (entry.Id == FineZoomId) {
            chip->setToolTip(QStringLiteral("点击后单独按 Shift 或 Alt；滚轮固定，Ctrl+滚轮保留调整透明度"));
        } else if (entry.Id == PickHoldId) {
            chip->setToolTip(QStringLiteral("点击后单独按 Shift、Alt 或 Ctrl；仍为按住唤出，松开隐藏"));
        } else if (conflict) {
            const std::optional<QString> with =
                Store::FindConflict(entry, m_window.m_shortcutsDraft, m_window.m_actionsDraft);
            chip->setToolTip(QStringLiteral("此组合已被") + with.value_or(QString()) +
                             QStringLiteral("占用，点击重新录制"));
        } else {
            chip->setToolTip(QStringLiteral("点击重新录制快捷键"));
        }
        connect(chip, &QAbstractButton::clicked, this, [this, chip] { OnBuiltinShortcutChipClick(chip); });
    }
    grid->Add(chip, 0, 1);

    auto* border = new Controls::ContinuousBorder;
    StyleClasses::Set(border, QStringLiteral("hotkeyMatrixRow"));
    border->setProperty("tag", entry.Id);
    border->SetChild(grid);
    return border;
}

// ---- recording

SettingsActionsPage::BuiltinShortcut* SettingsActionsPage::EntryById(const QString& id)
{
    for (BuiltinShortcut& entry : m_window.m_shortcutsDraft) {
        if (entry.Id == id)
            return &entry;
    }
    return nullptr;
}

void SettingsActionsPage::OnBuiltinShortcutChipClick(QObject* sender)
{
    const QVariant tag = sender ? sender->property("tag") : QVariant();
    const BuiltinShortcut* entry = tag.userType() == QMetaType::QString ? EntryById(tag.toString()) : nullptr;
    if (!entry || entry->Locked)
        return;
    m_recordingId = entry->Id;
    UpdateBuiltinRecordingTip(entry);
    RenderBuiltinShortcutList();
    SuspendGlobalHotkeys();
    // The next key press must reach the window, not a chip that is gone.
    m_window.activateWindow();
    m_window.setFocus(Qt::OtherFocusReason);
}

bool SettingsActionsPage::IsModifierKey(int key)
{
    return key == KeyLWin || key == KeyRWin || (key >= Store::Key::LeftShift && key <= Store::Key::RightAlt);
}

bool SettingsActionsPage::OnRecordingKeyDown(QKeyEvent* event)
{
    if (!m_recordingId)
        return false;
    BuiltinShortcut* target = EntryById(*m_recordingId);
    if (!target) {
        EndRecording();
        return true;
    }
    const int key = Store::KeyOfEvent(*event);
    const int modifiers = Store::ModifiersOfEvent(*event);
    if (key == Store::Key::Escape || event->key() == Qt::Key_Escape) {
        m_recordingId.reset();
        m_window.HideStatus();
        ClearTipLines();
        RenderBuiltinShortcutList();
        ResumeGlobalHotkeysAfterRecording();
        return true;
    }
    BuiltinShortcut candidate = target->Clone();
    if (target->ModifierOnly()) {
        const int modifier = Store::ModifierOfKey(key);
        if (modifier == 0 || !Store::IsAllowedModifier(*target, modifier) || (modifiers & ~modifier) != 0) {
            UpdateBuiltinRecordingTip(target);
            return true;
        }
        candidate.Modifiers = modifier;
        candidate.Key = Store::Key::None;
    } else {
        if (IsModifierKey(key) || key == Store::Key::None)
            return true;
        candidate.Modifiers = modifiers;
        candidate.Key = key;
    }
    if (candidate.Id == RecordToggleId && Store::VirtualKeyOf(candidate.Key) == 0) {
        SetBuiltinShortcutTip(*target, QStringLiteral("此按键暂不支持录屏快速启停，请换一个快捷键（Esc 取消）。"),
                              true);
        return true;
    }
    if (const std::optional<QString> with =
            Store::FindConflict(candidate, m_window.m_shortcutsDraft, m_window.m_actionsDraft)) {
        const QString text = Store::Format(candidate) + QStringLiteral(" 已被") + *with +
                             QStringLiteral("占用，请重新录制（Esc 取消）。");
        SetBuiltinShortcutTip(*target, text, true);
        m_window.ShowError(text);
        return true;
    }
    target->Modifiers = candidate.Modifiers;
    target->Key = candidate.Key;
    const bool modifierOnly = target->ModifierOnly();
    const QString id = target->Id;
    if (modifierOnly)
        Store::RefreshModifierDefaults(m_window.m_shortcutsDraft);
    m_recordingId.reset();
    ResumeGlobalHotkeysAfterRecording();
    const bool saved = m_window.AutoSaveBuiltinShortcuts();
    // The refresh may have moved entries: read the target again.
    const BuiltinShortcut* bound = EntryById(id);
    if (!bound)
        return true;
    QString message = QStringLiteral("「") + bound->Name + QStringLiteral("」已绑定为 ") + Store::Format(*bound) +
                      QStringLiteral("。");
    if (bound->Group == u"record")
        message += QStringLiteral("（下一次开始录制时起效）");
    if (!saved) {
        const QString failure =
            QStringLiteral("「") + bound->Name + QStringLiteral("」的新快捷键未能保存，请检查运行日志。");
        SetBuiltinShortcutTip(*bound, failure, true);
        RenderBuiltinShortcutList();
        m_window.ShowError(failure);
        return true;
    }
    SetBuiltinShortcutTip(*bound, message, false);
    RenderBuiltinShortcutList();
    RenderActionList();
    m_window.ShowStatusCore(message, SettingsWindow::StatusInfo);
    return true;
}

Controls::TextBlock* SettingsActionsPage::TipLineOf(const QString& group) const
{
    const QString name = group == u"capture"   ? QStringLiteral("TxtCaptureHotKeyTip")
                         : group == u"sticker" ? QStringLiteral("TxtStickerHotKeyTip")
                                               : QStringLiteral("TxtRecordHotKeyTip");
    return m_window.Control<Controls::TextBlock>(name);
}

void SettingsActionsPage::UpdateBuiltinRecordingTip(const BuiltinShortcut* entry)
{
    if (!entry) {
        ClearTipLines();
        return;
    }
    const QString hint = entry->Id == FineZoomId ? QStringLiteral("单独按 Shift 或 Alt，滚轮固定（Esc 取消）。")
                         : entry->Id == PickHoldId ? QStringLiteral("单独按 Shift、Alt 或 Ctrl（Esc 取消）。")
                                                   : QStringLiteral("请按下新快捷键（Esc 取消）。");
    SetBuiltinShortcutTip(*entry, QStringLiteral("正在录制「") + entry->Name + QStringLiteral("」：") + hint, false);
}

void SettingsActionsPage::SetBuiltinShortcutTip(Controls::TextBlock* line, const QString& text, bool error)
{
    if (!line)
        return;
    line->setText(text);
    line->SetForegroundResource(error ? QStringLiteral("OztDangerBrush") : QStringLiteral("OztAccentBrush"));
}

void SettingsActionsPage::SetBuiltinShortcutTip(const BuiltinShortcut& entry, const QString& text, bool error)
{
    SetBuiltinShortcutTip(TipLineOf(entry.Group), text, error);
}

void SettingsActionsPage::ClearTipLines()
{
    for (const char* group : {"capture", "sticker", "record"}) {
        if (Controls::TextBlock* line = TipLineOf(QString::fromLatin1(group)))
            line->clear();
    }
}

void SettingsActionsPage::ResetBuiltinGroupDefaults(const QString& group, const QString& label)
{
    for (BuiltinShortcut& entry : m_window.m_shortcutsDraft) {
        if (entry.Group == group && !entry.Locked)
            Store::ResetToDefault(entry);
    }
    m_recordingId.reset();
    ResumeGlobalHotkeysAfterRecording();
    ClearTipLines();
    RenderBuiltinShortcutList();
    RenderActionList();
    if (!m_window.AutoSaveBuiltinShortcuts())
        return ShowSaveFailure(label + QStringLiteral("已恢复出厂默认"));
    m_window.ShowStatusCore(label + QStringLiteral("已恢复出厂默认。"), SettingsWindow::StatusInfo);
}

void SettingsActionsPage::ClearRecordedBinding(const QString& id)
{
    BuiltinShortcut* entry = EntryById(id);
    if (!entry)
        return;
    entry->Modifiers = 0;
    entry->Key = 0;
    m_recordingId.reset();
    if (!m_window.AutoSaveBuiltinShortcuts())
        ShowSaveFailure(QStringLiteral("「") + entry->Name + QStringLiteral("」已清空"));
    ResumeGlobalHotkeysAfterRecording();
    ClearTipLines();
    RenderBuiltinShortcutList();
}

void SettingsActionsPage::EndRecording()
{
    if (!m_recordingId && !m_hotkeysSuspended)
        return;
    const bool wasRecording = m_recordingId.has_value();
    m_recordingId.reset();
    ResumeGlobalHotkeysAfterRecording();
    if (wasRecording) {
        ClearTipLines();
        RenderBuiltinShortcutList();
    }
}

void SettingsActionsPage::SuspendGlobalHotkeys()
{
    if (m_hotkeysSuspended)
        return;
    const auto shell = m_window.m_environment.ActionEditorShell ? m_window.m_environment.ActionEditorShell() : nullptr;
    if (!shell)
        return;
    shell->SuspendGlobalHotkeys();
    m_hotkeysSuspended = true;
}

void SettingsActionsPage::ResumeGlobalHotkeysAfterRecording()
{
    // Only a suspension of this page is lifted: the action editor keeps its own.
    if (!m_hotkeysSuspended)
        return;
    m_hotkeysSuspended = false;
    const auto shell = m_window.m_environment.ActionEditorShell ? m_window.m_environment.ActionEditorShell() : nullptr;
    if (shell)
        shell->ResumeGlobalHotkeys();
}

} // namespace Ostrane::Windows
