#pragma once

#include "core/deps/DepSnapshot.h"
#include "core/update/UpdateInfo.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stop_token>

namespace Ostrane::Controls {
class ContinuousBorder;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

class OverviewClock;
class SettingsWindow;

// The settings window's home page: the greeting over the sky, today's
// counts and the week's chart, the version with its update check and the
// components summary. The window owns it; UI thread only.
class SettingsOverviewPage
{
public:
    static constexpr std::chrono::milliseconds ClockInterval{60000};

    SettingsOverviewPage(SettingsWindow& window, std::shared_ptr<OverviewClock> clock);
    ~SettingsOverviewPage();
    SettingsOverviewPage(const SettingsOverviewPage&) = delete;
    SettingsOverviewPage& operator=(const SettingsOverviewPage&) = delete;

    // Connects the page's buttons; after the controls are bound.
    void Wire();

    // Fills the page in, then hooks it up.
    void RefreshOverviewUi();
    // The figures, the clock, the weather and the components; false for a
    // window that only shows its layout or is closed.
    bool FillOverview();
    // Of a shown window: the component and clock subscriptions and the
    // update check, once.
    void HookOverview();
    void UpdateOverviewMotion();
    void RefreshOverviewClock(const QDateTime& now);
    // Any thread.
    void OnOverviewDependencyChanged(const QString& id);
    void RefreshOverviewDependencies();
    // The rows of the window's components, made while the page is built so
    // that its first showing only fills them in.
    void BuildDependencyRows();
    void RenderOverviewDependencies(const QList<Core::DepSnapshot>& snapshots, bool hasManifest);
    void OnOverviewDepActionClick(QObject* sender);
    QCoro::Task<void> CheckOverviewUpdateAsync();
    void RenderOverviewUpdate(const std::optional<Core::UpdateInfo>& info, const std::optional<QString>& error);
    void OnOverviewUpdateClick();
    // The window's close: stop the sky, the clock and the update check and
    // drop the component subscriptions.
    void StopMotion();
    void StopClockTimer();
    void CancelUpdateCheck();
    void DropSubscriptions();

    bool OverviewHooked() const { return overviewHooked; }
    bool ClockTimerRunning() const { return static_cast<bool>(overviewClockTimer); }
    bool UpdateCheckStarted() const { return updateCheckStarted; }
    bool UpdateCheckRunning() const { return updateCheckRunning; }
    const std::optional<Core::UpdateInfo>& LastUpdateInfo() const { return lastUpdateInfo; }
    bool SkyAnimated() const { return m_animated; }

    // Greeting and remark of an hour of the day.
    static std::pair<QString, QString> GreetingAt(int hour);
    // Title and description of a component's row.
    static std::pair<QString, QString> DependencyNames(const QString& id);
    static QString DependencyStateText(const Core::DepSnapshot& snapshot, bool hasManifest);

private:
    void OnClockTick();
    QWidget* BuildDependencyRow(QWidget* panel, const QString& id);
    void BuildDependencyRowContent(Controls::ContinuousBorder* row, const QString& id);
    // The panel's rows for these components in this order, made anew
    // when they differ.
    QList<QWidget*> DependencyRows(const QStringList& ids);

    SettingsWindow& m_window;
    std::shared_ptr<OverviewClock> m_clock;
    bool overviewHooked = false;
    std::unique_ptr<QObject> overviewClockTimer;
    bool updateCheckStarted = false;
    bool updateCheckRunning = false;
    std::shared_ptr<std::stop_source> updateCheckCancel;
    std::optional<Core::UpdateInfo> lastUpdateInfo;
    QList<QMetaObject::Connection> m_subscriptions;
    bool m_animated = false;
};

} // namespace Ostrane::Windows
