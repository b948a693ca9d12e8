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
#include "core/toolbar/ToolbarScenes.h"
#include "core/update/UpdateService.h"
#include "windows/settings/SettingsActionsPage.h"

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

// The counts of the given number of days ending on the last one. The store
// hands out a window that may start at its first data, so days are picked
// by date.
Core::UsageDayBucket SumOfDaysEndingOn(const QDate& last, int days)
{
    qint64 sums[Core::UsageDayBucket::SeriesCount] = {};
    const QDate first = last.addDays(1 - days);
    for (const Core::UsageDayBucket& bucket :
         Core::UsageStatistics::GetRecentDays(Core::UsageStatistics::RetentionDays)) {
        if (bucket.Date() < first || bucket.Date() > last)
            continue;
        for (int series = 0; series < Core::UsageDayBucket::SeriesCount; ++series)
            sums[series] += bucket.Count(series);
    }
    return Core::UsageDayBucket(last, sums[0], sums[1], sums[2], sums[3], sums[4]);
}

// The seven calendar days ending today, a zero day where nothing was counted.
QList<Core::UsageDayBucket> LastSevenDays(const QDate& today)
{
    const QList<Core::UsageDayBucket> recent = Core::UsageStatistics::GetRecentDays(7);
    QList<Core::UsageDayBucket> days;
    for (int i = 0; i < 7; ++i) {
        const QDate date = today.addDays(i - 6);
        const auto found = std::find_if(recent.cbegin(), recent.cend(),
                                        [&](const Core::UsageDayBucket& bucket) { return bucket.Date() == date; });
        days.append(found != recent.cend() ? *found : Core::UsageDayBucket(date));
    }
    return days;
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

void SettingsWindow::OnActionTabSelectionChanged(QObject*)
{
    m_actionsPage->OnActionTabSelectionChanged();
}

void SettingsWindow::OnResetAllShortcutDefaultsClick(QObject*)
{
    m_actionsPage->OnResetAllShortcutDefaultsClick();
}

void SettingsWindow::OnAddActionClick(QObject*)
{
    (void)OnAddActionClick();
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
    RenderToolbarLayout();
    RenderToolbarPool();
    const auto scene = static_cast<Core::ToolbarScene>(m_toolbarScene);
    if (auto* title = Control<QLabel>(QStringLiteral("ToolbarSceneTitle")))
        title->setText(Core::ToolbarScenes::Definition(scene).Title() + QStringLiteral("工具栏"));
    // No group card yet: the empty state invites the first.
    if (QWidget* cards = Control(QStringLiteral("ToolbarGroupCards")))
        cards->hide();
    if (QWidget* empty = Control(QStringLiteral("ToolbarGroupEmpty")))
        empty->show();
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
    if (!m_fullInitialization || m_closed)
        return;
    if (!m_overviewStarted) {
        m_overviewStarted = true;
        m_overviewClock = new QTimer(this);
        m_overviewClock->setInterval(1000);
        connect(m_overviewClock, &QTimer::timeout, this, [this] {
            if (auto* clock = Control<QLabel>(QStringLiteral("TxtOverviewClock")))
                clock->setText(QTime::currentTime().toString(QStringLiteral("HH:mm")));
        });
        m_overviewClock->start();
        connect(Core::DependencyManager::Events(), &Core::DependencyEvents::Changed, this,
                [this] { RefreshOverviewUi(); });
    }
    const QDate today = QDate::currentDate();
    if (auto* sky = Control<Controls::OverviewSky>(QStringLiteral("SkyOverview")))
        sky->SetPeriod(Controls::OverviewSky::PeriodAt(QTime::currentTime().hour()));
    if (auto* chart = Control<Controls::UsageChart>(QStringLiteral("ChartOverview")))
        chart->SetDays(LastSevenDays(today));
    if (auto* date = Control<QLabel>(QStringLiteral("TxtOverviewDate")))
        date->setText(QLocale(QLocale::Chinese, QLocale::China).toString(today, QStringLiteral("yyyy年M月d日 dddd")));
    if (auto* clock = Control<QLabel>(QStringLiteral("TxtOverviewClock")))
        clock->setText(QTime::currentTime().toString(QStringLiteral("HH:mm")));
    if (auto* counts = Control<QLabel>(QStringLiteral("TxtOverviewToday"))) {
        const Core::UsageDayBucket day = SumOfDaysEndingOn(today, 1);
        counts->setText(QStringLiteral("今日截图 %1 次 · 贴图 %2 次 · AI 对话 %3 次")
                            .arg(day.Screenshot())
                            .arg(day.Sticker())
                            .arg(day.AiChat()));
    }
    if (auto* version = Control<QLabel>(QStringLiteral("TxtOverviewVersion")))
        version->setText(u'v' + Core::UpdateService::CurrentVersion());
    if (auto* deps = Control<QLabel>(QStringLiteral("TxtOverviewDeps"))) {
        int ready = 0;
        for (const QString& id : DependencyIds())
            ready += Core::DependencyManager::IsReady(id) ? 1 : 0;
        deps->setText(QStringLiteral("依赖组件已就绪 %1/%2").arg(ready).arg(DependencyIds().size()));
    }
}

void SettingsWindow::UpdateOverviewMotion()
{
    m_overviewMotion = !m_closed && isVisible() && !isMinimized() && m_currentPage == SettingsPage::Overview &&
                       !Controls::StyleClasses::Has(this, QStringLiteral("reduceMotion"));
    if (auto* sky = Control<Controls::OverviewSky>(QStringLiteral("SkyOverview")))
        sky->SetIsAnimated(m_overviewMotion);
}

// ---- statistics

void SettingsWindow::OnStatsRangeChanged()
{
    for (const int days : {7, 30, 90}) {
        if (auto* radio = Radio(QStringLiteral("RadStatsRange%1").arg(days)); radio && radio->isChecked())
            m_statsRangeDays = days;
    }
    RefreshUsageStatsUi();
}

void SettingsWindow::RefreshUsageStatsUi()
{
    if (auto* radio = Radio(QStringLiteral("RadStatsRange%1").arg(m_statsRangeDays)); radio && !radio->isChecked()) {
        const QSignalBlocker blocker(radio);
        radio->setChecked(true);
    }
    const QDate today = QDate::currentDate();
    const Core::UsageDayBucket range = SumOfDaysEndingOn(today, m_statsRangeDays);
    if (auto* chart = Control<Controls::UsageChart>(QStringLiteral("ChartUsage")))
        chart->SetDays(Core::UsageStatistics::GetRecentDays(m_statsRangeDays));
    const qint64 screenshots = range.Screenshot();
    const qint64 stickers = range.Sticker();
    const qint64 chats = range.AiChat();
    if (auto* summary = Control<QLabel>(QStringLiteral("TxtStatsSummary")))
        summary->setText(QStringLiteral("近 %1 天：截图 %2 次 · 贴图 %3 次 · AI 对话 %4 次")
                             .arg(m_statsRangeDays)
                             .arg(screenshots)
                             .arg(stickers)
                             .arg(chats));
    if (auto* totals = Control<QLabel>(QStringLiteral("TxtStatsTotals")))
        totals->setText(QStringLiteral("累计：截图 %1 次 · 贴图 %2 次 · 文字识别 %3 次 · 翻译 %4 次 · AI 对话 %5 次")
                            .arg(Core::UsageStatistics::ScreenshotTotal())
                            .arg(Core::UsageStatistics::StickerTotal())
                            .arg(Core::UsageStatistics::OcrTotal())
                            .arg(Core::UsageStatistics::TranslateTotal())
                            .arg(Core::UsageStatistics::AiChatTotal()));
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
