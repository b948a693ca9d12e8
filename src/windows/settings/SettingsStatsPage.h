#pragma once

#include "core/statistics/UsageDayBucket.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>

namespace Ostrane::Windows {

class SettingsWindow;

// The usage statistics page of the settings window: the range's counts,
// the chart, the share bar and the clear. The window owns it; UI thread only.
class SettingsStatsPage
{
public:
    static constexpr int DefaultRangeDays = 30;
    static constexpr int Kinds = 5;

    explicit SettingsStatsPage(SettingsWindow& window);

    // Connects the clear button; after the controls are bound.
    void Wire();

    void RefreshUsageStatsUi();
    void RenderUsageStatsUi(const QList<Core::UsageDayBucket>& days, qint64 allTime);
    void OnStatsRangeChanged();
    void OnStatsClearClick();
    void DoStatsClear();
    void UpdateStatsRatioBar(const std::array<qint64, Kinds>& sums, qint64 total);
    int RangeDays() const { return m_rangeDays; }
    // Whether the pending confirmation is this page's clear.
    bool ClearPending() const { return m_clearPending; }
    void ForgetClearPending() { m_clearPending = false; }

    // Digits grouped by thousands with commas, whatever the culture.
    static QString FormatCount(qint64 count);
    // "近 30 天", or "近 30 天无记录" for a count of 0.
    static QString FormatStatsRange(int days, qint64 count);
    // The largest kind's share, "截图 占 50%"; empty for a total of 0.
    static QString RatioHint(const std::array<qint64, Kinds>& sums, qint64 total);

private:
    SettingsWindow& m_window;
    int m_rangeDays = DefaultRangeDays;
    bool m_clearPending = false;
};

} // namespace Ostrane::Windows
