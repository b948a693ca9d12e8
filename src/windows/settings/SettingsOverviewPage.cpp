#include "windows/settings/SettingsOverviewPage.h"

#include "base/logging/AppLogger.h"
#include "base/util/ExceptionText.h"
#include "base/util/OperationCanceledError.h"
#include "controls/ContinuousBorder.h"
#include "controls/Grid.h"
#include "controls/LayoutProperties.h"
#include "controls/OverviewSky.h"
#include "controls/StackPanel.h"
#include "controls/StyleBatch.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "controls/UsageChart.h"
#include "core/deps/DependencyEvents.h"
#include "core/deps/DependencyManager.h"
#include "core/settings/AppSettings.h"
#include "core/statistics/UsageStatistics.h"
#include "core/update/UpdateService.h"
#include "platform/messaging/UiDispatcher.h"
#include "windows/settings/OverviewClock.h"
#include "windows/settings/SettingsStatsPage.h"
#include "windows/settings/SettingsWeatherCard.h"
#include "windows/settings/SettingsWindow.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"
#include "windows/update/UpdateWindow.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QPointer>

#include <algorithm>

namespace Ostrane::Windows {
namespace {

using Controls::StyleClasses;
using Core::DepState;

const QString RowPrefix = QStringLiteral("overviewDep_");

bool IsBusy(DepState state)
{
    return state == DepState::Queued || state == DepState::Downloading || state == DepState::Verifying;
}

void SetText(QLabel* label, const QString& text)
{
    if (label)
        label->setText(text);
}

} // namespace

SettingsOverviewPage::SettingsOverviewPage(SettingsWindow& window, std::shared_ptr<OverviewClock> clock)
    : m_window(window)
    , m_clock(std::move(clock))
{}

SettingsOverviewPage::~SettingsOverviewPage()
{
    CancelUpdateCheck();
    DropSubscriptions();
}

void SettingsOverviewPage::Wire()
{
    for (const QString& name : {QStringLiteral("BtnOverviewTodayStats"), QStringLiteral("BtnOverviewTrendStats"),
                                QStringLiteral("BtnOverviewManageDeps"), QStringLiteral("BtnOverviewComponents")}) {
        if (auto* button = m_window.Control<QAbstractButton>(name))
            QObject::connect(button, &QAbstractButton::clicked, &m_window,
                             [this, button] { m_window.OnOverviewNavigateClick(button); });
    }
    if (auto* update = m_window.Control<QAbstractButton>(QStringLiteral("BtnOverviewUpdate")))
        QObject::connect(update, &QAbstractButton::clicked, &m_window, [this] { OnOverviewUpdateClick(); });
}

// ---- page

void SettingsOverviewPage::RefreshOverviewUi()
{
    if (FillOverview())
        HookOverview();
}

bool SettingsOverviewPage::FillOverview()
{
    // The period, the states and the weather restyle what they touch once.
    const Controls::StyleBatch once;
    m_window.WeatherCard().EnsureOverviewWeather();
    const QDateTime now = m_clock->Now();
    RefreshOverviewClock(now);
    const QDate today = now.date();
    SetText(m_window.Control<QLabel>(QStringLiteral("TxtOverviewDate")),
            QLocale().toString(today, QStringLiteral("M 月 d 日 · 仅本机记录")));
    SetText(m_window.Control<QLabel>(QStringLiteral("TxtOverviewVersion")),
            u'v' + Core::UpdateService::CurrentVersion());
    if (!m_window.m_fullInitialization || m_window.m_closed)
        return false;

    const QList<Core::UsageDayBucket> todayOnly = Core::UsageStatistics::GetRecentDays(1);
    const Core::UsageDayBucket counts = todayOnly.isEmpty() ? Core::UsageDayBucket(today) : todayOnly.constFirst();
    const std::pair<const char*, qint64> cells[] = {{"TxtOverviewScreenshot", counts.Screenshot()},
                                                    {"TxtOverviewOcr", counts.Ocr()},
                                                    {"TxtOverviewTranslate", counts.Translate()},
                                                    {"TxtOverviewAi", counts.AiChat()},
                                                    {"TxtOverviewSticker", counts.Sticker()}};
    for (const auto& [name, count] : cells)
        SetText(m_window.Control<QLabel>(QString::fromLatin1(name)), SettingsStatsPage::FormatCount(count));

    // The seven calendar days ending today, whatever window the store returns.
    const QList<Core::UsageDayBucket> recent = Core::UsageStatistics::GetRecentDays(7);
    QList<Core::UsageDayBucket> week;
    for (int i = 0; i < 7; ++i) {
        const QDate date = today.addDays(i - 6);
        const auto found = std::find_if(recent.cbegin(), recent.cend(),
                                        [&](const Core::UsageDayBucket& bucket) { return bucket.Date() == date; });
        week.append(found != recent.cend() ? *found : Core::UsageDayBucket(date));
    }
    if (auto* chart = m_window.Control<Controls::UsageChart>(QStringLiteral("ChartOverview")))
        chart->SetDays(week);

    RefreshOverviewDependencies();
    return true;
}

void SettingsOverviewPage::HookOverview()
{
    if (!m_window.isVisible())
        return;
    if (!overviewHooked) {
        overviewHooked = true;
        Core::DependencyEvents* events = Core::DependencyManager::Events();
        m_subscriptions << QObject::connect(
            events, &Core::DependencyEvents::Changed, &m_window,
            [this](const QString& id) { OnOverviewDependencyChanged(id); }, Qt::DirectConnection);
        m_subscriptions << QObject::connect(
            events, &Core::DependencyEvents::ProgressTick, &m_window,
            [this](const QString& id) { OnOverviewDependencyChanged(id); }, Qt::DirectConnection);
        overviewClockTimer = m_clock->Every(ClockInterval, [this] { OnClockTick(); });
    }
    if (m_window.m_settings->CheckUpdateOnStartup && !updateCheckStarted)
        (void)CheckOverviewUpdateAsync();
}

void SettingsOverviewPage::OnClockTick()
{
    if (m_window.m_currentPage != SettingsPage::Overview)
        return;
    const QDateTime now = m_clock->Now();
    SettingsWeatherCard& weather = m_window.WeatherCard();
    weather.RenderOverviewWeather(now);
    RefreshOverviewClock(now);
    (void)weather.RefreshOverviewWeatherAsync();
}

void SettingsOverviewPage::UpdateOverviewMotion()
{
    m_animated = m_window.m_fullInitialization && !m_window.m_closed && m_window.isVisible() &&
                 !m_window.isMinimized() && m_window.m_currentPage == SettingsPage::Overview &&
                 !StyleClasses::Has(&m_window, QStringLiteral("reduceMotion"));
    m_window.m_overviewMotion = m_animated;
    if (auto* sky = m_window.Control<Controls::OverviewSky>(QStringLiteral("SkyOverview")))
        sky->SetIsAnimated(m_animated);
    m_window.WeatherCard().UpdateWeatherLifecycle();
}

std::pair<QString, QString> SettingsOverviewPage::GreetingAt(int hour)
{
    if (hour < 6)
        return {QStringLiteral("夜深了！"), QStringLiteral("怎么还没睡，是灵感不肯下班吗？")};
    if (hour < 11)
        return {QStringLiteral("早上好！"), QStringLiteral("早起的鸟儿有虫吃，早起的我还在找咖啡。")};
    if (hour < 17)
        return {QStringLiteral("下午好！"), QStringLiteral("这会儿最容易走神，别问我怎么知道。")};
    if (hour < 19)
        return {QStringLiteral("傍晚好！"), QStringLiteral("今天的进度先存档，晚饭才是下一关。")};
    return {QStringLiteral("晚上好！"), QStringLiteral("白天没冒出来的灵感，晚上开始排队了。")};
}

void SettingsOverviewPage::RefreshOverviewClock(const QDateTime& now)
{
    auto* sky = m_window.Control<Controls::OverviewSky>(QStringLiteral("SkyOverview"));
    const int hour = now.time().hour();
    if (sky)
        sky->SetPeriod(Controls::OverviewSky::PeriodAt(hour));
    m_window.WeatherCard().ApplyWeatherClock(now);
    if (sky) {
        const QString period = sky->Period().toLower();
        if (QWidget* welcome = m_window.Control(QStringLiteral("OverviewWelcome"))) {
            for (const QString& name : {QStringLiteral("day"), QStringLiteral("dusk"), QStringLiteral("night")})
                StyleClasses::Set(welcome, name, name == period);
        }
    }
    const auto [greeting, note] = GreetingAt(hour);
    SetText(m_window.Control<QLabel>(QStringLiteral("TxtOverviewGreeting")), greeting);
    SetText(m_window.Control<QLabel>(QStringLiteral("TxtOverviewSkyNote")), note);
}

// ---- components

void SettingsOverviewPage::OnOverviewDependencyChanged(const QString&)
{
    const QPointer<SettingsWindow> window(&m_window);
    Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Default, [window] {
        if (!window || window->m_closed || !window->m_overviewPage || !window->m_overviewPage->overviewHooked)
            return;
        window->m_overviewPage->RefreshOverviewDependencies();
    });
}

void SettingsOverviewPage::RefreshOverviewDependencies()
{
    QList<Core::DepSnapshot> snapshots;
    for (const QString& id : SettingsWindow::DependencyIds()) {
        Core::DepSnapshot snapshot = Core::DependencyManager::Get(id);
        snapshot.Id = id;
        snapshots << snapshot;
    }
    RenderOverviewDependencies(snapshots, Core::DependencyManager::CurrentManifest() != nullptr);
}

std::pair<QString, QString> SettingsOverviewPage::DependencyNames(const QString& id)
{
    if (id == u"ocr")
        return {QStringLiteral("OCR 模型"), QStringLiteral("本地文字识别")};
    if (id == u"matting")
        return {QStringLiteral("抠图模型"), QStringLiteral("智能移除背景")};
    return {QStringLiteral("FFmpeg"), QStringLiteral("录屏与视频处理")};
}

QString SettingsOverviewPage::DependencyStateText(const Core::DepSnapshot& snapshot, bool hasManifest)
{
    switch (snapshot.State) {
    case DepState::Queued:
        return QStringLiteral("排队中");
    case DepState::Downloading:
        return snapshot.TotalBytes > 0 ? QStringLiteral("下载中 %1%").arg(snapshot.Percent())
                                       : QStringLiteral("下载中");
    case DepState::Verifying:
        return QStringLiteral("校验中");
    case DepState::Ready:
        return QStringLiteral("已安装");
    case DepState::Failed:
        return QStringLiteral("安装失败");
    default:
        return hasManifest ? QStringLiteral("未安装") : QStringLiteral("待检测");
    }
}

QWidget* SettingsOverviewPage::BuildDependencyRow(QWidget* panel, const QString& id)
{
    auto* row = new Controls::ContinuousBorder(panel);
    return Controls::LayoutProperties::BuildStyled([&]() -> QWidget* {
        BuildDependencyRowContent(row, id);
        return row;
    });
}

void SettingsOverviewPage::BuildDependencyRowContent(Controls::ContinuousBorder* row, const QString& id)
{
    SettingsLayoutBuilder::Name(row, RowPrefix + id, {QStringLiteral("overviewDependency")});
    auto* stack = new Controls::StackPanel(row, Qt::Vertical, 8);
    stack->setObjectName(QStringLiteral("stack"));
    auto* head = new Controls::Grid(stack, {}, QStringLiteral("*,Auto"));
    auto* title = new Controls::TextBlock({}, head);
    title->setObjectName(QStringLiteral("title"));
    title->SetFontSize(13);
    title->SetFontWeight(600);
    title->setText(DependencyNames(id).first);
    head->Add(title);
    auto* state = new Controls::TextBlock({}, head);
    SettingsLayoutBuilder::Name(state, QStringLiteral("state"), {QStringLiteral("overviewDetail")});
    state->setContentsMargins(8, 0, 0, 0);
    head->Add(state, 0, 1);
    stack->Add(head);
    auto* detail = new Controls::TextBlock({}, stack);
    SettingsLayoutBuilder::Name(detail, QStringLiteral("detail"), {QStringLiteral("overviewDetail")});
    stack->Add(detail);
    auto* button = new Controls::StyledButton(stack);
    // One write of the classes: the button restyles once for them.
    SettingsLayoutBuilder::Name(button, QStringLiteral("action"),
                                {QStringLiteral("secondary"), QStringLiteral("actionSurface")});
    button->setProperty("tag", id);
    Controls::LayoutProperties::SetHorizontalAlignment(button, Controls::LayoutProperties::Alignment::Start);
    QObject::connect(button, &QAbstractButton::clicked, &m_window,
                     [this, button] { OnOverviewDepActionClick(button); });
    stack->Add(button);
    row->SetChild(stack);
}

void SettingsOverviewPage::BuildDependencyRows()
{
    DependencyRows(SettingsWindow::DependencyIds());
}

QList<QWidget*> SettingsOverviewPage::DependencyRows(const QStringList& ids)
{
    auto* panel = m_window.Control<Controls::StackPanel>(QStringLiteral("OverviewDependencies"));
    if (!panel)
        return {};
    QList<QWidget*> rows = panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    bool same = rows.size() == ids.size();
    for (qsizetype i = 0; same && i < ids.size(); ++i)
        same = rows.at(i)->objectName() == RowPrefix + ids.at(i);
    if (same)
        return rows;
    qDeleteAll(rows);
    rows.clear();
    for (const QString& id : ids) {
        QWidget* row = BuildDependencyRow(panel, id);
        panel->Add(row);
        // A row made in a hidden page shows with it; showing it in a shown
        // page lays out the whole window again.
        if (panel->isVisible())
            row->show();
        rows << row;
    }
    return rows;
}

void SettingsOverviewPage::RenderOverviewDependencies(const QList<Core::DepSnapshot>& snapshots, bool hasManifest)
{
    const qsizetype total = snapshots.size();
    const qsizetype ready = std::count_if(snapshots.cbegin(), snapshots.cend(),
                                          [](const Core::DepSnapshot& s) { return s.State == DepState::Ready; });
    const bool busy =
        std::any_of(snapshots.cbegin(), snapshots.cend(), [](const Core::DepSnapshot& s) { return IsBusy(s.State); });
    SetText(m_window.Control<QLabel>(QStringLiteral("TxtOverviewDepsCount")),
            QStringLiteral("%1 / %2").arg(ready).arg(total));
    SetText(m_window.Control<QLabel>(QStringLiteral("TxtOverviewDepsState")),
            !hasManifest     ? QStringLiteral("等待检测")
            : busy           ? QStringLiteral("组件准备中")
            : ready == total ? QStringLiteral("全部已就绪")
                             : QStringLiteral("%1 项待准备").arg(total - ready));

    QStringList ids;
    for (const Core::DepSnapshot& snapshot : snapshots)
        ids << snapshot.Id;
    const QList<QWidget*> rows = DependencyRows(ids);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Core::DepSnapshot& snapshot = snapshots.at(i);
        QWidget* row = rows.at(i);
        const QString description = DependencyNames(snapshot.Id).second;
        auto* state = row->findChild<QLabel*>(QStringLiteral("state"));
        SetText(state, DependencyStateText(snapshot, hasManifest));
        if (state) {
            StyleClasses::Set(state, QStringLiteral("ready"), snapshot.State == DepState::Ready);
            StyleClasses::Set(state, QStringLiteral("error"), snapshot.State == DepState::Failed);
            StyleClasses::Set(state, QStringLiteral("busy"), IsBusy(snapshot.State));
        }
        SetText(row->findChild<QLabel*>(QStringLiteral("detail")),
                snapshot.State == DepState::Ready && !snapshot.Version.trimmed().isEmpty()
                    ? snapshot.Version + QStringLiteral(" · ") + description
                    : description);
        if (auto* button = row->findChild<QAbstractButton*>(QStringLiteral("action"))) {
            switch (snapshot.State) {
            case DepState::Absent:
                button->setText(hasManifest ? QStringLiteral("安装") : QStringLiteral("检测组件"));
                break;
            case DepState::Ready:
                button->setText(QStringLiteral("查看"));
                break;
            case DepState::Failed:
                button->setText(QStringLiteral("重试"));
                break;
            default:
                button->setText(QStringLiteral("查看进度"));
                break;
            }
        }
        if (QWidget* stack = row->findChild<QWidget*>(QStringLiteral("stack")))
            stack->setToolTip(snapshot.State == DepState::Failed ? snapshot.Error : QString());
    }
}

void SettingsOverviewPage::OnOverviewDepActionClick(QObject* sender)
{
    if (!m_window.m_fullInitialization)
        return;
    auto* button = qobject_cast<QAbstractButton*>(sender);
    const QVariant tag = button ? button->property("tag") : QVariant();
    if (tag.userType() != QMetaType::QString)
        return;
    const QString id = tag.toString();
    const DepState state = Core::DependencyManager::Get(id).State;
    if (Core::DependencyManager::CurrentManifest() && (state == DepState::Absent || state == DepState::Failed)) {
        // Progress comes back through the component events.
        [](QString component) -> QCoro::Task<void> {
            try {
                co_await Core::DependencyManager::EnsureReadyAsync(component);
            } catch (const std::exception& error) {
                Core::AppLogger::Warn(QStringLiteral("概览组件安装失败：") + Core::ExceptionTypeName(error));
            }
        }(id);
        return;
    }
    m_window.NavigateToDeps();
}

// ---- update

QCoro::Task<void> SettingsOverviewPage::CheckOverviewUpdateAsync()
{
    if (!m_window.m_fullInitialization || m_window.m_closed || updateCheckRunning)
        co_return;
    updateCheckStarted = true;
    updateCheckRunning = true;
    auto* button = m_window.Control<QAbstractButton>(QStringLiteral("BtnOverviewUpdate"));
    if (button)
        button->setEnabled(false);
    SetText(m_window.Control<QLabel>(QStringLiteral("TxtOverviewUpdate")), QStringLiteral("正在检查…"));
    auto cancel = std::make_shared<std::stop_source>();
    updateCheckCancel = cancel;
    const QPointer<SettingsWindow> window(&m_window);
    std::optional<Core::UpdateInfo> info;
    std::optional<QString> error;
    try {
        QCoro::Task<Core::UpdateInfo> check = Core::UpdateService::CheckAsync(cancel->get_token());
        info = co_await std::move(check);
    } catch (const std::exception& failure) {
        error = QString::fromUtf8(failure.what());
    }
    // The page goes with its window; nothing of it is touched after that.
    if (!window)
        co_return;
    if (!window->m_closed && !cancel->stop_requested())
        RenderOverviewUpdate(info, error);
    updateCheckRunning = false;
    if (updateCheckCancel == cancel)
        updateCheckCancel.reset();
    if (!window->m_closed && button)
        button->setEnabled(true);
}

void SettingsOverviewPage::RenderOverviewUpdate(const std::optional<Core::UpdateInfo>& info,
                                                const std::optional<QString>& error)
{
    lastUpdateInfo = info;
    const bool newer = info && Core::UpdateService::HasNewer(info);
    if (auto* state = m_window.Control<QLabel>(QStringLiteral("TxtOverviewUpdate"))) {
        state->setText(error   ? QStringLiteral("检查失败")
                       : newer ? QStringLiteral("可更新 v") + info->Version
                       : info  ? QStringLiteral("已是最新版本")
                               : QStringLiteral("尚未检查"));
        StyleClasses::Set(state, QStringLiteral("error"), error.has_value());
        StyleClasses::Set(state, QStringLiteral("busy"), newer);
        state->setToolTip(error ? *error : newer ? QStringLiteral("点击查看新版说明与更新操作") : QString());
    }
    if (auto* button = m_window.Control<QAbstractButton>(QStringLiteral("BtnOverviewUpdate")))
        button->setText(error   ? QStringLiteral("重新检查")
                        : newer ? QStringLiteral("查看更新")
                                : QStringLiteral("检查更新"));
}

void SettingsOverviewPage::OnOverviewUpdateClick()
{
    if (!m_window.m_fullInitialization)
        return;
    if (lastUpdateInfo && Core::UpdateService::HasNewer(lastUpdateInfo)) {
        auto* update = new UpdateWindow(false, lastUpdateInfo);
        update->setParent(&m_window, update->windowFlags());
        update->Start();
        return;
    }
    (void)CheckOverviewUpdateAsync();
}

// ---- close

void SettingsOverviewPage::StopMotion()
{
    m_animated = false;
    if (auto* sky = m_window.Control<Controls::OverviewSky>(QStringLiteral("SkyOverview")))
        sky->SetIsAnimated(false);
}

void SettingsOverviewPage::StopClockTimer()
{
    overviewClockTimer.reset();
}

void SettingsOverviewPage::CancelUpdateCheck()
{
    if (updateCheckCancel)
        updateCheckCancel->request_stop();
}

void SettingsOverviewPage::DropSubscriptions()
{
    if (!overviewHooked)
        return;
    for (const QMetaObject::Connection& connection : std::as_const(m_subscriptions))
        QObject::disconnect(connection);
    m_subscriptions.clear();
    overviewHooked = false;
}

} // namespace Ostrane::Windows
