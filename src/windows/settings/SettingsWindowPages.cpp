// The lazily loaded pages of the settings window in their first form: the
// working copies they edit and a plain rendering of them.
#include "windows/settings/SettingsWindow.h"

#include "controls/ContinuousBorder.h"
#include "controls/OverviewSky.h"
#include "controls/StyleClasses.h"
#include "controls/UsageChart.h"
#include "core/actions/ActionsStore.h"
#include "core/deps/DepSnapshot.h"
#include "core/deps/DependencyCatalog.h"
#include "core/deps/DependencyEvents.h"
#include "core/deps/DependencyManager.h"
#include "core/settings/AppSettings.h"
#include "core/statistics/UsageStatistics.h"
#include "core/update/UpdateService.h"
#include "windows/settings/SettingsActionsPage.h"
#include "windows/settings/SettingsOverviewPage.h"
#include "windows/settings/SettingsStatsPage.h"

#include <QAbstractButton>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>

namespace Ostrane::Windows {
namespace {

constexpr int GroupCardPitch = 210;
constexpr int GroupCardGap = 10;

// Replaces the labels in a container with one per line.
void FillLines(QWidget* container, const QStringList& lines)
{
    if (!container || !container->layout())
        return;
    for (QLabel* label : container->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        delete label;
    for (const QString& line : lines) {
        auto* label = new QLabel(line, container);
        label->setObjectName(QString());
        container->layout()->addWidget(label);
    }
}

QString DepStem(const QString& id)
{
    return id.left(1).toUpper() + id.mid(1);
}

QString PillText(const Core::DepSnapshot& snapshot)
{
    switch (snapshot.State) {
    case Core::DepState::Queued:
        return QStringLiteral("排队中");
    case Core::DepState::Downloading:
        return snapshot.TotalBytes > 0 ? QStringLiteral("下载中 %1%").arg(snapshot.Percent())
                                       : QStringLiteral("下载中");
    case Core::DepState::Verifying:
        return QStringLiteral("校验中");
    case Core::DepState::Ready:
        return QStringLiteral("已就绪");
    case Core::DepState::Failed:
        return QStringLiteral("下载失败");
    default:
        return QStringLiteral("未下载");
    }
}

} // namespace

// ---- actions page

void SettingsWindow::EnsureActionsLoaded()
{
    if (m_actionsLoaded)
        return;
    m_actionsLoaded = true;
    ++m_actionsLoads;
    LoadActionsDraft();
    LoadBuiltinShortcutsDraft();
}

void SettingsWindow::LoadActionsDraft()
{
    m_actionsPage->LoadActionsDraft();
}

void SettingsWindow::LoadBuiltinShortcutsDraft()
{
    m_actionsPage->LoadBuiltinShortcutsDraft();
}

void SettingsWindow::RenderActionList()
{
    m_actionsPage->RenderActionList();
}

QCoro::Task<> SettingsWindow::OnAddActionClick()
{
    return m_actionsPage->OnAddActionClick();
}

void SettingsWindow::RenderBuiltinShortcutList()
{
    m_actionsPage->RenderBuiltinShortcutList();
}

// ---- AI page

void SettingsWindow::EnsureAiLoaded()
{
    if (m_aiLoaded)
        return;
    m_aiLoaded = true;
    ++m_aiLoads;
    RenderAiLists();
}

void SettingsWindow::RenderAiLists()
{
    QStringList presets;
    for (const Core::AiPromptPreset& preset : m_aiPresets)
        presets << (preset.IsDefault ? preset.Name + QStringLiteral("（默认）") : preset.Name);
    FillLines(Control(QStringLiteral("AiPromptPresetsPanel")), presets);
    QStringList providers;
    for (const Core::AiApiConfig& profile : m_aiProviders)
        providers << profile.Name + (profile.IsEnabled ? QString() : QStringLiteral("（已停用）"));
    FillLines(Control(QStringLiteral("AiProvidersPanel")), providers);
}

// ---- toolbar page

void SettingsWindow::EnsureToolbarLoaded()
{
    if (m_toolbarLoaded)
        return;
    m_toolbarLoaded = true;
    ++m_toolbarLoads;
    if (QWidget* cards = Control(QStringLiteral("ToolbarGroupCards")))
        cards->installEventFilter(this);
    UpdateGroupColumns();
    RenderToolbarPage();
}

void SettingsWindow::RenderToolbarPage()
{
    FillLines(Control(QStringLiteral("ToolbarLayoutPreview")), {m_toolbarDraft.join(QStringLiteral("  "))});
}

void SettingsWindow::UpdateGroupColumns()
{
    const QWidget* cards = Control(QStringLiteral("ToolbarGroupCards"));
    const int width = cards ? cards->width() : 0;
    m_groupColumns = std::max(1, (width + GroupCardGap) / GroupCardPitch);
}

// ---- overview

void SettingsWindow::RefreshOverviewUi()
{
    m_overviewPage->RefreshOverviewUi();
}

void SettingsWindow::UpdateOverviewMotion()
{
    if (m_overviewPage)
        m_overviewPage->UpdateOverviewMotion();
}

// ---- statistics

void SettingsWindow::OnStatsRangeChanged()
{
    m_statsPage->OnStatsRangeChanged();
}

void SettingsWindow::RefreshUsageStatsUi()
{
    m_statsPage->RefreshUsageStatsUi();
}

// ---- components page

void SettingsWindow::EnsureDepsLoaded()
{
    if (!m_depsLoaded) {
        m_depsLoaded = true;
        Core::DependencyEvents* events = Core::DependencyManager::Events();
        connect(events, &Core::DependencyEvents::Changed, this, [this] { RefreshDepsUi(); });
        connect(events, &Core::DependencyEvents::ProgressTick, this, [this] { RefreshDepsUi(); });
        // Each fill follows its track's width at the last fraction.
        for (const QString& id : DependencyIds()) {
            ApplyTrackFill(id, 0);
            if (auto* track = Control<Controls::ContinuousBorder>(QStringLiteral("TrackDep") + DepStem(id)))
                connect(track, &Controls::ContinuousBorder::SizeChanged, this,
                        [this, id] { ApplyTrackFill(id, m_depFractions.value(id)); });
        }
    }
    RefreshDepsUi();
}

// The least form of the row painter: state, buttons, bar and error line.
void SettingsWindow::RefreshDepsUi()
{
    for (const QString& id : DependencyIds()) {
        const QString stem = DepStem(id);
        const Core::DepSnapshot snapshot = Core::DependencyManager::Get(id);
        const Core::DepState state = snapshot.State;
        const bool busy = state == Core::DepState::Queued || state == Core::DepState::Downloading ||
                          state == Core::DepState::Verifying;
        if (QWidget* pill = Control(QStringLiteral("PillDep") + stem)) {
            Controls::StyleClasses::Set(pill, QStringLiteral("ok"), state == Core::DepState::Ready);
            Controls::StyleClasses::Set(pill, QStringLiteral("bad"), state == Core::DepState::Failed);
            Controls::StyleClasses::Set(pill, QStringLiteral("busy"), busy);
        }
        if (auto* text = Control<QLabel>(QStringLiteral("TxtDep") + stem + QStringLiteral("Pill")))
            text->setText(PillText(snapshot));
        if (auto* action = Control<QAbstractButton>(QStringLiteral("BtnDep") + stem)) {
            const bool absent = state == Core::DepState::Absent;
            action->setText(absent                           ? QStringLiteral("下载")
                            : busy                           ? QStringLiteral("取消")
                            : state == Core::DepState::Ready ? QStringLiteral("重新下载")
                                                             : QStringLiteral("重试"));
            Controls::StyleClasses::Set(action, QStringLiteral("primary"), absent);
            Controls::StyleClasses::Set(action, QStringLiteral("secondary"), !absent);
        }
        if (QWidget* uninstall = Control(QStringLiteral("BtnDepUninstall") + stem))
            uninstall->setVisible(state == Core::DepState::Ready);
        if (QWidget* panel = Control(QStringLiteral("PnlDep") + stem + QStringLiteral("Dl")))
            panel->setVisible(busy);
        if (auto* error = Control<QLabel>(QStringLiteral("TxtDep") + stem + QStringLiteral("Err"))) {
            error->setVisible(state == Core::DepState::Failed);
            if (state == Core::DepState::Failed)
                error->setText(snapshot.Error.isEmpty() ? QStringLiteral("上一次下载没有完成。") : snapshot.Error);
        }
        if (state == Core::DepState::Downloading)
            ApplyTrackFill(id,
                           snapshot.TotalBytes > 0 ? double(snapshot.DoneBytes) / double(snapshot.TotalBytes) : 1.0);
        else if (state == Core::DepState::Verifying)
            ApplyTrackFill(id, 1.0);
        else if (state == Core::DepState::Queued)
            ApplyTrackFill(id, 0.0);
    }
    if (auto* store = Control<QLabel>(QStringLiteral("TxtDepsStore"))) {
        const QString root = Core::DependencyCatalog::ComponentsRoot();
        store->setText(QDir::toNativeSeparators(root) + QStringLiteral(" · 已占用 ") +
                       Core::DependencyManager::FormatMb(Core::DependencyManager::DirBytes(root)));
    }
}

} // namespace Ostrane::Windows
