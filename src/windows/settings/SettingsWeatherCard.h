#pragma once

#include "services/weather/OverviewWeatherService.h"
#include "services/weather/WeatherRegion.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <memory>
#include <optional>
#include <stop_token>

class QComboBox;
class QKeyEvent;
class QListWidget;
class QMouseEvent;

namespace Ostrane::Windows {

class OverviewClock;
class SettingsWindow;
} // namespace Ostrane::Windows

namespace Ostrane::Services {
class WeatherRegionTable;
}

namespace Ostrane::Windows {

// The weather of the overview's welcome card and the region picker over
// the window: when to fetch, what the card shows, how the picker behaves.
// The region and the cached weather live in the weather service's file.
// The window owns it; UI thread only.
class SettingsWeatherCard : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::minutes FailureBackoff{5};

    SettingsWeatherCard(SettingsWindow& window, std::shared_ptr<OverviewClock> clock);
    ~SettingsWeatherCard() override;

    // Connects the card's controls; after they are bound.
    void Wire();
    // Connects the picker's controls, once it is built and bound.
    void WirePicker();

    bool WeatherVisible() const;
    bool WeatherSearching() const;
    void EnsureOverviewWeather();
    void UpdateWeatherLifecycle();
    QCoro::Task<void> RefreshOverviewWeatherAsync();
    void RenderOverviewWeather(const QDateTime& now);
    void ApplyWeatherClock(const QDateTime& now);

    // Picker handlers.
    void OnWeatherPickerClick();
    void OnWeatherProvinceChanged();
    void OnWeatherCityChanged();
    void OnWeatherDistrictChanged();
    void OnWeatherSearchChanged();
    void OnWeatherSearchSelected();
    void OnWeatherSearchGotFocus();
    void OnWeatherClearSearchClick();
    void OnWeatherCancelClick();
    void OnWeatherBackdropPressed(QMouseEvent* event);
    void OnWeatherApplyClick();
    void OnWeatherDisableClick();
    void PopulateWeatherCities(const Services::WeatherRegion* region);
    void PopulateWeatherDistricts(const Services::WeatherRegion* region);
    void UpdateWeatherDraft();
    void UpdateWeatherSearchSelection();
    void EndWeatherSearch();
    void CloseWeatherPicker(bool focusRegionButton);
    // Every key while the picker shows; true when handled.
    bool HandleWeatherPickerKey(QKeyEvent* key);
    bool PickerVisible() const;

    // A second click on a search result.
    bool OnWeatherSearchFollowupPressed(QMouseEvent* event);
    bool OnWeatherSearchFollowupReleased(QMouseEvent* event);
    void ResetWeatherSearchClick();
    bool IsInWeatherSearchClick(const QPointF& screen) const;

    // The close of the window: cancel the refresh.
    void CancelRefresh();

    Services::OverviewWeatherService* Service() const { return weatherService.get(); }
    const std::optional<QString>& WeatherError() const { return weatherError; }
    const QDateTime& RetryNotBefore() const { return weatherRetryNotBefore; }
    const std::optional<Services::WeatherRegion>& Draft() const { return weatherDraft; }
    bool ClickPending() const { return weatherClickPending.has_value(); }
    bool Refreshing() const { return static_cast<bool>(weatherRefreshCancel); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PendingClick
    {
        Services::WeatherRegion Region;
        qint64 PressedMs = 0;
        QRectF Area;
    };

    template<class T = QWidget> T* Control(const QString& name) const;
    QComboBox* Combo(const char* name) const;
    const Services::WeatherRegionTable& Regions() const;
    QListWidget* Results() const;
    const Services::WeatherRegion* SelectedResult() const;
    const Services::WeatherRegion* SelectedDistrict() const;
    void OnResultPressed(QMouseEvent* event);
    void OnResultReleased(QMouseEvent* event);
    void FocusSearchBox(bool selectAll);
    // Moves the focus to the card's next or previous control, wrapping.
    bool CycleFocus(bool backwards);
    QDateTime UtcNow() const;

    SettingsWindow& m_window;
    std::shared_ptr<OverviewClock> m_clock;
    // Shared with a running fetch, which may outlive the card.
    std::shared_ptr<Services::OverviewWeatherService> weatherService;
    std::shared_ptr<std::stop_source> weatherRefreshCancel;
    std::optional<QString> weatherError;
    QDateTime weatherRetryNotBefore;
    std::optional<Services::WeatherRegion> weatherDraft;
    bool weatherPickerBusy = false;
    std::optional<PendingClick> weatherClickPending;
    bool weatherClickPointer = false;
    // The press on a result row waiting for its release.
    std::optional<std::pair<qint64, QPointF>> m_rowPress;
    // The time stamp of an Escape that an open drop-down took.
    std::optional<quint64> m_dropDownEscape;
    QList<Services::WeatherRegion> m_results;
    QStringList m_highlightTerms;
};

} // namespace Ostrane::Windows
