#include "windows/settings/SettingsStatsPage.h"

#include "base/logging/AppLogger.h"
#include "controls/Grid.h"
#include "controls/GridLayout.h"
#include "controls/UsageChart.h"
#include "core/statistics/UsageStatistics.h"
#include "windows/settings/SettingsWindow.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLocale>

#include <cmath>

namespace Ostrane::Windows {
namespace {

const char* const Stems[SettingsStatsPage::Kinds] = {"Screenshot", "AiChat", "Ocr", "Translate", "Sticker"};
const char* const Labels[SettingsStatsPage::Kinds] = {"截图", "AI 对话", "OCR", "翻译", "贴图"};

} // namespace

SettingsStatsPage::SettingsStatsPage(SettingsWindow& window)
    : m_window(window)
{}

void SettingsStatsPage::Wire()
{
    if (auto* clear = m_window.Control<QAbstractButton>(QStringLiteral("BtnStatsClear")))
        QObject::connect(clear, &QAbstractButton::clicked, &m_window, [this] { OnStatsClearClick(); });
}

QString SettingsStatsPage::FormatCount(qint64 count)
{
    // The C locale leaves out the group separator unless told otherwise.
    QLocale invariant = QLocale::c();
    invariant.setNumberOptions(QLocale::DefaultNumberOptions);
    return invariant.toString(count);
}

QString SettingsStatsPage::FormatStatsRange(int days, qint64 count)
{
    return QStringLiteral("近 %1 ").arg(days) + (count > 0 ? QStringLiteral("天") : QStringLiteral("天无记录"));
}

QString SettingsStatsPage::RatioHint(const std::array<qint64, Kinds>& sums, qint64 total)
{
    if (total <= 0)
        return {};
    int largest = 0;
    for (int kind = 1; kind < Kinds; ++kind)
        if (sums[kind] > sums[largest])
            largest = kind;
    // Halves away from zero, as the percent is never negative.
    const double percent = std::round(100.0 * double(sums[largest]) / double(total));
    return QString::fromUtf8(Labels[largest]) + QStringLiteral(" 占 ") + QString::number(qint64(percent)) + u'%';
}

void SettingsStatsPage::OnStatsRangeChanged()
{
    const auto checked = [this](const char* name) {
        const auto* radio = m_window.Control<QAbstractButton>(QString::fromLatin1(name));
        return radio && radio->isChecked();
    };
    m_rangeDays = checked("RadStatsRange7") ? 7 : checked("RadStatsRange90") ? 90 : 30;
    RefreshUsageStatsUi();
}

void SettingsStatsPage::RefreshUsageStatsUi()
{
    try {
        RenderUsageStatsUi(Core::UsageStatistics::GetRecentDays(m_rangeDays), Core::UsageStatistics::TotalCount());
    } catch (const std::exception& error) {
        Core::AppLogger::Warn(QStringLiteral("SettingsWindow.RefreshUsageStatsUi 失败：") +
                              QString::fromUtf8(error.what()));
    }
}

void SettingsStatsPage::RenderUsageStatsUi(const QList<Core::UsageDayBucket>& days, qint64 allTime)
{
    if (auto* radio = m_window.Control<QAbstractButton>(QStringLiteral("RadStatsRange%1").arg(m_rangeDays));
        radio && !radio->isChecked()) {
        const QSignalBlocker blocker(radio);
        radio->setChecked(true);
    }
    std::array<qint64, Kinds> sums{};
    for (const Core::UsageDayBucket& day : days)
        for (int kind = 0; kind < Kinds; ++kind)
            sums[kind] += day.Count(kind);
    qint64 total = 0;
    for (const qint64 sum : sums)
        total += sum;
    for (int kind = 0; kind < Kinds; ++kind) {
        const QString stem = QStringLiteral("TxtStat") + QString::fromLatin1(Stems[kind]);
        if (auto* value = m_window.Control<QLabel>(stem))
            value->setText(FormatCount(sums[kind]));
        if (auto* range = m_window.Control<QLabel>(stem + QStringLiteral("Delta")))
            range->setText(FormatStatsRange(m_rangeDays, sums[kind]));
    }
    if (auto* chart = m_window.Control<Controls::UsageChart>(QStringLiteral("ChartUsage")))
        chart->SetDays(days);
    if (auto* summary = m_window.Control<QLabel>(QStringLiteral("TxtStatsSummary")))
        summary->setText(allTime != 0 ? QStringLiteral("近 %1 天 ").arg(m_rangeDays) + FormatCount(total) +
                                            QStringLiteral(" 次 · 历史累计 ") + FormatCount(allTime) +
                                            QStringLiteral(" 次 · 仅本机记录")
                                      : QStringLiteral("尚无使用记录，用起来后这里会有数据。"));
    if (QWidget* clear = m_window.Control(QStringLiteral("BtnStatsClear")))
        clear->setEnabled(allTime > 0);
    UpdateStatsRatioBar(sums, total);
}

void SettingsStatsPage::UpdateStatsRatioBar(const std::array<qint64, Kinds>& sums, qint64 total)
{
    auto* grid = m_window.Control<Controls::Grid>(QStringLiteral("GridStatsRatio"));
    if (!grid || grid->Layout()->Columns().size() < Kinds)
        return;
    QList<Controls::GridLength> columns = grid->Layout()->Columns();
    for (int kind = 0; kind < Kinds; ++kind)
        columns[kind] = Controls::GridLength::Star(total > 0 ? double(sums[kind]) : 0.0);
    grid->Layout()->SetColumns(columns);
    if (auto* hint = m_window.Control<QLabel>(QStringLiteral("TxtStatsRatioHint")))
        hint->setText(RatioHint(sums, total));
}

void SettingsStatsPage::OnStatsClearClick()
{
    if (m_window.ConfirmationShown())
        return;
    m_clearPending = true;
    m_window.ShowConfirmation(
        QStringLiteral("清空全部使用统计？"),
        QStringLiteral("将清空本机截图、AI 对话、OCR、翻译和贴图的全部累计次数及趋势记录，无法恢复。"),
        QStringLiteral("确认清空"), [this] { DoStatsClear(); }, m_window.Control(QStringLiteral("BtnStatsClear")));
}

void SettingsStatsPage::DoStatsClear()
{
    m_clearPending = false;
    try {
        Core::UsageStatistics::ClearAll();
        RefreshUsageStatsUi();
        m_window.ShowStatusCore(QStringLiteral("已清空本机使用统计。"), SettingsWindow::StatusInfo);
    } catch (const std::exception& error) {
        // Memory is cleared but the file still holds the counts: say so.
        RefreshUsageStatsUi();
        Core::AppLogger::Error(QStringLiteral("SettingsWindow.OnStatsClearClick 异常：") +
                               QString::fromUtf8(error.what()));
        m_window.ShowError(QStringLiteral("清空统计失败：") + QString::fromUtf8(error.what()));
    }
}

} // namespace Ostrane::Windows
