// The recording tab's quality preset list: one row per preset with its
// figures, a tick for the recording bar's list and a badge; double-click
// edits, "新建预设" adds. Every change goes to record_presets.ini at once.
#include "windows/settings/SettingsWindow.h"

#include "base/logging/AppLogger.h"
#include "controls/StyleClasses.h"
#include "core/recording/RecordPresets.h"
#include "windows/recording/RecordPresetEditWindow.h"
#include "windows/settings/RecPresetFigures.h"
#include "windows/sticker/StickerToastWindow.h"

#include <QCheckBox>
#include <QCoroSignal>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QPointer>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace Ostrane::Windows {
namespace {

using Core::RecordPreset;
using Core::RecordPresets;

bool IsDescendantOf(const QObject* visual, const QObject* ancestor)
{
    for (const QObject* item = visual; item; item = item->parent()) {
        if (item == ancestor)
            return true;
    }
    return false;
}

// Opens the editor on a double-click anywhere on a row but its check box.
class RowDoubleClick : public QObject
{
public:
    RowDoubleClick(QWidget* row, QWidget* check, std::function<void()> open)
        : QObject(row)
        , m_check(check)
        , m_open(std::move(open))
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonDblClick || IsDescendantOf(watched, m_check))
            return false;
        m_open();
        return true;
    }

private:
    QWidget* m_check;
    std::function<void()> m_open;
};

QWidget* Stat(QWidget* parent, const QString& value, const QString& caption, int width)
{
    auto* stat = new QWidget(parent);
    auto* column = new QVBoxLayout(stat);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    auto* number = new QLabel(value, stat);
    Controls::StyleClasses::Set(number, QStringLiteral("recStatVal"));
    auto* label = new QLabel(caption, stat);
    Controls::StyleClasses::Set(label, QStringLiteral("recStatCap"));
    column->addWidget(number);
    column->addWidget(label);
    stat->setFixedWidth(width);
    return stat;
}

} // namespace

void SettingsWindow::RebuildRecPresetList()
{
    QWidget* panel = Control(QStringLiteral("RecPresetListPanel"));
    if (!panel || !panel->layout())
        return;
    m_recPresets = RecordPresets::Load();
    // Rows may be under a click or a double-click that is still running.
    for (QWidget* row : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        row->hide();
        row->deleteLater();
    }
    for (const RecordPreset& preset : m_recPresets)
        panel->layout()->addWidget(BuildRecPresetRow(preset));
    if (QWidget* add = Control(QStringLiteral("BtnRecPresetAdd"))) {
        const bool room = RecPresetFigures::UserPresetCount(m_recPresets) < RecordPresets::MaxUserPresets;
        add->setEnabled(room);
        add->setToolTip(room ? QStringLiteral("以「标准」的参数为起点新建一档")
                             : QStringLiteral("自定义预设最多 %1 个").arg(RecordPresets::MaxUserPresets));
    }
}

QWidget* SettingsWindow::BuildRecPresetRow(const RecordPreset& preset)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("RecPresetRow_") + preset.Id);
    row->setAttribute(Qt::WA_StyledBackground);
    Controls::StyleClasses::Set(row, QStringLiteral("recPresetItem"));
    row->setCursor(Qt::PointingHandCursor);
    auto* columns = new QHBoxLayout(row);
    columns->setContentsMargins(12, 8, 12, 8);

    auto* check = new QCheckBox(row);
    check->setObjectName(QStringLiteral("RecPresetVisible"));
    check->setChecked(preset.Visible);
    check->setToolTip(QStringLiteral("在录制参数条的画质下拉里显示"));
    const QString id = preset.Id;
    connect(check, &QCheckBox::toggled, this, [this, id](bool on) { SetRecPresetVisible(id, on); });
    columns->addWidget(check, 0, Qt::AlignVCenter);

    auto* name = new QLabel(preset.Name, row);
    name->setObjectName(QStringLiteral("RecPresetName"));
    Controls::StyleClasses::Set(name, QStringLiteral("fieldLabel"));
    name->setFixedWidth(124);
    name->setContentsMargins(8, 0, 0, 0);
    columns->addWidget(name);

    auto* stats = new QWidget(row);
    stats->setObjectName(QStringLiteral("RecPresetStats"));
    auto* figures = new QHBoxLayout(stats);
    figures->setContentsMargins(14, 0, 14, 0);
    figures->setSpacing(18);
    figures->addWidget(Stat(stats, QLocale().toString(preset.Fps), QStringLiteral("FPS"), 52));
    figures->addWidget(Stat(stats, RecPresetFigures::HeightText(preset.MaxHeight), QStringLiteral("分辨率上限"), 84));
    figures->addWidget(Stat(stats, RecPresetFigures::MbpsText(preset.BitrateKbps), QStringLiteral("Mbps"), 56));
    figures->addWidget(
        Stat(stats, RecPresetFigures::MbPerMinuteText(preset.BitrateKbps), QStringLiteral("MB/分钟"), 56));
    figures->addStretch();
    columns->addWidget(stats, 1);

    auto* badge = new QLabel(RecPresetFigures::BadgeText(preset), row);
    badge->setObjectName(QStringLiteral("RecPresetBadge"));
    Controls::StyleClasses::Set(badge, QStringLiteral("badge"));
    columns->addWidget(badge);

    auto* doubleClick = new RowDoubleClick(row, check, [this, id] {
        const auto found = std::find_if(m_recPresets.cbegin(), m_recPresets.cend(),
                                        [&id](const RecordPreset& item) { return item.Id == id; });
        if (found != m_recPresets.cend())
            (void)OpenRecPresetEditorAsync(*found, false);
    });
    row->installEventFilter(doubleClick);
    for (QWidget* child : row->findChildren<QWidget*>())
        child->installEventFilter(doubleClick);
    return row;
}

void SettingsWindow::SetRecPresetVisible(const QString& id, bool visible)
{
    const auto found = std::find_if(m_recPresets.begin(), m_recPresets.end(),
                                    [&id](const RecordPreset& preset) { return preset.Id == id; });
    if (found == m_recPresets.end() || found->Visible == visible)
        return;
    found->Visible = visible;
    if (std::any_of(m_recPresets.cbegin(), m_recPresets.cend(), [](const RecordPreset& p) { return p.Visible; })) {
        SaveRecPresets(false);
        return;
    }
    found->Visible = true;
    ShowRecPresetHint(QStringLiteral("至少保留一个在参数条上显示的预设"));
    RebuildRecPresetList();
}

void SettingsWindow::OnRecPresetAddClick(QObject*)
{
    if (m_loading || RecPresetFigures::UserPresetCount(m_recPresets) >= RecordPresets::MaxUserPresets)
        return;
    const auto standard = std::find_if(m_recPresets.cbegin(), m_recPresets.cend(),
                                       [](const RecordPreset& preset) { return preset.Id == u"Standard"; });
    const RecordPreset base = standard != m_recPresets.cend()
                                  ? *standard
                                  : RecordPresets::FactoryDefault(QStringLiteral("Standard")).value_or(RecordPreset{});
    RecordPreset preset;
    preset.Id = RecordPresets::NewUserId();
    preset.Name = RecPresetFigures::NextCustomName(m_recPresets);
    preset.Fps = base.Fps;
    preset.MaxHeight = base.MaxHeight;
    preset.BitrateKbps = base.BitrateKbps;
    preset.Visible = true;
    (void)OpenRecPresetEditorAsync(preset, true);
}

QCoro::Task<void> SettingsWindow::OpenRecPresetEditorAsync(RecordPreset preset, bool isNew)
{
    const QPointer<SettingsWindow> self(this);
    // Opened without a nested loop; the result is read when it closes.
    // Not deleted on close: a dialog that deletes itself is gone before the
    // resumption its finished signal queues, and its result is read here.
    QPointer<RecordPresetEditWindow> editor = new RecordPresetEditWindow(preset, isNew, this);
    editor->setWindowModality(Qt::WindowModal);
    editor->open();
    co_await qCoro(editor.data(), &QDialog::finished);
    const auto release = qScopeGuard([editor] {
        if (editor)
            editor->deleteLater();
    });
    if (!self || !editor || self->m_closed)
        co_return;
    const bool deleted = editor->Deleted();
    const bool saved = editor->Saved();
    const bool adjusted = editor->Adjusted();
    const RecordPreset edited = editor->Preset();
    const auto sameId = [&preset](const RecordPreset& candidate) { return candidate.Id == preset.Id; };
    if (deleted) {
        self->m_recPresets.removeIf(sameId);
        self->SaveRecPresets(true);
        self->ShowRecPresetHint(QStringLiteral("已删除「%1」").arg(preset.Name));
        co_return;
    }
    if (!saved)
        co_return;
    const auto existing = std::find_if(self->m_recPresets.begin(), self->m_recPresets.end(), sameId);
    if (!isNew && existing != self->m_recPresets.end()) {
        existing->Name = edited.Name;
        existing->Fps = edited.Fps;
        existing->MaxHeight = edited.MaxHeight;
        existing->BitrateKbps = edited.BitrateKbps;
        self->SaveRecPresets(true);
    } else if (RecPresetFigures::UserPresetCount(self->m_recPresets) >= RecordPresets::MaxUserPresets) {
        self->ShowRecPresetHint(
            QStringLiteral("自定义预设最多 %1 个，这一档没存进去").arg(RecordPresets::MaxUserPresets));
        self->RebuildRecPresetList();
        co_return;
    } else {
        self->m_recPresets.append(edited);
        self->SaveRecPresets(true);
    }
    if (adjusted)
        self->ShowRecPresetHint(QStringLiteral("超出允许范围，已调整到最接近的合法值"));
}

void SettingsWindow::SaveRecPresets(bool redraw)
{
    RecordPresets::Save(m_recPresets);
    Core::AppLogger::Info(QStringLiteral("设置：录屏画质预设已保存 ") + RecPresetFigures::LogLine(m_recPresets));
    if (redraw)
        RebuildRecPresetList();
}

void SettingsWindow::ShowRecPresetHint(const QString& text)
{
    StickerToastWindow::Show(text, this);
}

} // namespace Ostrane::Windows
