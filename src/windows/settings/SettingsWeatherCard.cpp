#include "windows/settings/SettingsWeatherCard.h"

#include "base/logging/AppLogger.h"
#include "base/util/ExceptionText.h"
#include "base/util/OperationCanceledError.h"
#include "controls/OverviewSky.h"
#include "controls/TextBlock.h"
#include "controls/ToolPopup.h"
#include "core/settings/AppSettings.h"
#include "platform/messaging/UiDispatcher.h"
#include "services/weather/WeatherRegions.h"
#include "services/weather/WeatherRequestException.h"
#include "themes/ThemeResolver.h"
#include "windows/settings/OverviewClock.h"
#include "windows/settings/SettingsOverviewPage.h"
#include "windows/settings/SettingsWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QStyleHints>

#include <stdexcept>

namespace Ostrane::Windows {
namespace {

using Services::WeatherRegion;

const QString NoRegionText = QStringLiteral("选择地区 · 添加天气");
const QString PickerHint = QStringLiteral("仅查询所选区县的天气，不获取设备定位。");
constexpr int RegionIndexRole = Qt::UserRole + 1;

constexpr int MaxDropDownHeight = 220;

// The whole text as each item's tooltip, and no more rows in the drop-down
// than fit in its height limit.
void FinishDropDown(QComboBox* list)
{
    for (int i = 0; i < list->count(); ++i)
        if (!list->itemData(i, Qt::ToolTipRole).isValid())
            list->setItemData(i, list->itemText(i), Qt::ToolTipRole);
    list->view()->setTextElideMode(Qt::ElideRight);
    const int row = list->count() > 0 ? list->view()->sizeHintForRow(0) : 0;
    list->setMaxVisibleItems(row > 0 ? std::max(1, MaxDropDownHeight / row) : 7);
}

bool IsMousePointer(const QMouseEvent* event)
{
    const QPointingDevice* device = event->pointingDevice();
    return !device || device->type() == QInputDevice::DeviceType::Mouse;
}

} // namespace

SettingsWeatherCard::SettingsWeatherCard(SettingsWindow& window, std::shared_ptr<OverviewClock> clock)
    : m_window(window)
    , m_clock(std::move(clock))
{}

SettingsWeatherCard::~SettingsWeatherCard()
{
    CancelRefresh();
    qApp->removeEventFilter(this);
}

template<class T> T* SettingsWeatherCard::Control(const QString& name) const
{
    return m_window.Control<T>(name);
}

QComboBox* SettingsWeatherCard::Combo(const char* name) const
{
    return Control<QComboBox>(QString::fromLatin1(name));
}

QListWidget* SettingsWeatherCard::Results() const
{
    return Control<QListWidget>(QStringLiteral("WeatherSearchResults"));
}

const Services::WeatherRegionTable& SettingsWeatherCard::Regions() const
{
    return m_window.m_environment.WeatherRegions ? *m_window.m_environment.WeatherRegions
                                                 : Services::WeatherRegions::Table();
}

QDateTime SettingsWeatherCard::UtcNow() const
{
    return m_clock->Now().toUTC();
}

void SettingsWeatherCard::Wire()
{
    const auto click = [this](const char* name, void (SettingsWeatherCard::*handler)()) {
        if (auto* button = Control<QAbstractButton>(QString::fromLatin1(name)))
            connect(button, &QAbstractButton::clicked, this, handler);
    };
    click("BtnOverviewRegion", &SettingsWeatherCard::OnWeatherPickerClick);
    m_window.installEventFilter(this);
}

void SettingsWeatherCard::WirePicker()
{
    const auto click = [this](const char* name, void (SettingsWeatherCard::*handler)()) {
        if (auto* button = Control<QAbstractButton>(QString::fromLatin1(name)))
            connect(button, &QAbstractButton::clicked, this, handler);
    };
    click("BtnWeatherClose", &SettingsWeatherCard::OnWeatherCancelClick);
    click("BtnWeatherCancel", &SettingsWeatherCard::OnWeatherCancelClick);
    click("BtnWeatherApply", &SettingsWeatherCard::OnWeatherApplyClick);
    click("BtnWeatherDisable", &SettingsWeatherCard::OnWeatherDisableClick);
    click("BtnWeatherClearSearch", &SettingsWeatherCard::OnWeatherClearSearchClick);
    const auto changed = [this](const char* name, void (SettingsWeatherCard::*handler)()) {
        if (QComboBox* list = Combo(name))
            connect(list, &QComboBox::currentIndexChanged, this, handler);
    };
    changed("CmbWeatherProvince", &SettingsWeatherCard::OnWeatherProvinceChanged);
    changed("CmbWeatherCity", &SettingsWeatherCard::OnWeatherCityChanged);
    changed("CmbWeatherDistrict", &SettingsWeatherCard::OnWeatherDistrictChanged);
    for (const char* name : {"CmbWeatherProvince", "CmbWeatherCity", "CmbWeatherDistrict"})
        if (QComboBox* list = Combo(name))
            list->view()->installEventFilter(this);
    if (auto* box = Control<QLineEdit>(QStringLiteral("TxtWeatherSearch"))) {
        connect(box, &QLineEdit::textChanged, this, &SettingsWeatherCard::OnWeatherSearchChanged);
        box->installEventFilter(this);
    }
    if (QListWidget* list = Results()) {
        connect(list, &QListWidget::currentRowChanged, this, &SettingsWeatherCard::OnWeatherSearchSelected);
        list->setMouseTracking(true);
        connect(list, &QListWidget::itemEntered, list, [list](QListWidgetItem* item) { list->setCurrentItem(item); });
        list->viewport()->installEventFilter(this);
    }
    if (QWidget* overlay = Control(QStringLiteral("WeatherPickerOverlay")))
        overlay->installEventFilter(this);
}

// ---- lifecycle

bool SettingsWeatherCard::WeatherVisible() const
{
    return m_window.m_fullInitialization && !m_window.m_closed && m_window.isVisible() && !m_window.isMinimized() &&
           m_window.m_currentPage == SettingsPage::Overview;
}

bool SettingsWeatherCard::WeatherSearching() const
{
    const auto* box = Control<QLineEdit>(QStringLiteral("TxtWeatherSearch"));
    return box && !box->text().trimmed().isEmpty();
}

bool SettingsWeatherCard::PickerVisible() const
{
    const QWidget* overlay = Control(QStringLiteral("WeatherPickerOverlay"));
    return overlay && overlay->isVisible();
}

void SettingsWeatherCard::EnsureOverviewWeather()
{
    if (!m_window.m_fullInitialization || weatherService)
        return;
    Services::OverviewWeatherService::Options options;
    if (m_window.m_environment.WeatherForecastBase.isValid())
        options.ForecastBase = m_window.m_environment.WeatherForecastBase;
    const std::shared_ptr<OverviewClock> clock = m_clock;
    options.UtcNow = [clock] { return clock->Now().toUTC(); };
    weatherService = std::make_shared<Services::OverviewWeatherService>(
        QDir(Core::AppSettings::SettingsDirectory()).filePath(QStringLiteral("overview-weather.json")),
        std::move(options));
    weatherService->Load();
    RenderOverviewWeather(m_clock->Now());
}

void SettingsWeatherCard::UpdateWeatherLifecycle()
{
    if (WeatherVisible()) {
        EnsureOverviewWeather();
        (void)RefreshOverviewWeatherAsync();
        return;
    }
    CancelRefresh();
    CloseWeatherPicker(false);
}

void SettingsWeatherCard::CancelRefresh()
{
    if (weatherRefreshCancel)
        weatherRefreshCancel->request_stop();
}

QCoro::Task<void> SettingsWeatherCard::RefreshOverviewWeatherAsync()
{
    if (!WeatherVisible() || !weatherService || weatherRefreshCancel)
        co_return;
    const WeatherRegion* found = Regions().Find(weatherService->RegionId());
    const QDateTime now = UtcNow();
    RenderOverviewWeather(now);
    if (!found)
        co_return;
    const WeatherRegion region = *found;
    if (weatherService->Current() && weatherService->Current()->IsFresh(now))
        co_return;
    if (weatherRetryNotBefore.isValid() && now < weatherRetryNotBefore)
        co_return;
    auto cancel = std::make_shared<std::stop_source>();
    weatherRefreshCancel = cancel;
    RenderOverviewWeather(now);

    const QPointer<SettingsWeatherCard> self(this);
    const std::shared_ptr<Services::OverviewWeatherService> service = weatherService;
    std::optional<Services::OverviewWeatherService::FetchResult> result;
    std::exception_ptr failure;
    try {
        QCoro::Task<Services::OverviewWeatherService::FetchResult> fetch =
            service->FetchAsync(region, cancel->get_token());
        result = co_await std::move(fetch);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    const bool cancelled = cancel->stop_requested();
    if (result) {
        if (!cancelled && WeatherVisible() && weatherService->RegionId() == region.Id) {
            weatherService->Accept(result->first, result->second);
            weatherError.reset();
            weatherRetryNotBefore = QDateTime();
        }
    } else if (!cancelled && weatherService->RegionId() == region.Id && !m_window.m_closed) {
        weatherError = QStringLiteral("天气暂不可用");
        std::chrono::milliseconds wait = FailureBackoff;
        QString type = QStringLiteral("未知错误");
        try {
            std::rethrow_exception(failure);
        } catch (const Services::WeatherRequestException& request) {
            wait = request.RetryAfter();
            type = request.ShortName();
        } catch (const Services::WeatherError& error) {
            type = error.ShortName();
        } catch (const std::exception& error) {
            type = Core::ExceptionTypeName(error);
        } catch (...) {
        }
        weatherRetryNotBefore = UtcNow().addMSecs(wait.count());
        Core::AppLogger::Warn(QStringLiteral("概览天气请求失败：") + type);
    }
    if (weatherRefreshCancel == cancel)
        weatherRefreshCancel.reset();
    if (!m_window.m_closed) {
        const QDateTime local = m_clock->Now();
        RenderOverviewWeather(local);
        if (m_window.m_overviewPage)
            m_window.m_overviewPage->RefreshOverviewClock(local);
    }
    // A refresh cut short by a region change goes on with the new region.
    if (cancelled && WeatherVisible())
        (void)RefreshOverviewWeatherAsync();
}

void SettingsWeatherCard::RenderOverviewWeather(const QDateTime& now)
{
    const WeatherRegion* region = weatherService ? Regions().Find(weatherService->RegionId()) : nullptr;
    const std::optional<Services::OverviewWeather> weather =
        weatherService ? weatherService->Current() : std::optional<Services::OverviewWeather>();
    const QDateTime instant = now.toUTC();
    const bool usable = region && weather && weather->RegionId() == region->Id && weather->IsUsable(instant);

    if (auto* text = Control<QLabel>(QStringLiteral("TxtOverviewRegion")))
        text->setText(region ? region->Label() : NoRegionText);
    if (QWidget* button = Control(QStringLiteral("BtnOverviewRegion")))
        button->setToolTip(region ? region->Province + QStringLiteral(" · ") + region->Label() +
                                        QStringLiteral("，点击更换或关闭天气")
                                  : QStringLiteral("选择省、市、区县，开启当地天气"));
    if (auto* line = Control<Controls::TextBlock>(QStringLiteral("TxtOverviewWeather"))) {
        line->setVisible(region != nullptr);
        line->SetFontSize(usable ? 20 : 12);
        if (usable)
            line->setText(QString::number(weather->Temperature(), 'f', 0) + QStringLiteral("° ") +
                          Services::OverviewWeather::Description(weather->Code()));
        else if (weatherRefreshCancel)
            line->setText(QStringLiteral("正在看看当地的天空…"));
        else
            line->setText(weatherError.value_or(QStringLiteral("等待天气更新")));
    }
    if (auto* source = Control<QLabel>(QStringLiteral("TxtWeatherAttribution"))) {
        source->setVisible(region != nullptr);
        QString text = QStringLiteral("Open-Meteo");
        QString tip = QStringLiteral("模型天气来自 Open-Meteo（CC BY 4.0）；区县代表点不等于精确定位。");
        if (usable) {
            text += QStringLiteral(" · ") + weather->ValidAt().toString(QStringLiteral("HH:mm"));
            if (!weather->IsFresh(instant))
                text += QStringLiteral(" · 缓存");
            if (weatherError)
                tip += QStringLiteral(" 当前显示缓存，更新暂失败。");
        }
        source->setText(text);
        source->setToolTip(tip);
    }
    if (auto* sky = Control<Controls::OverviewSky>(QStringLiteral("SkyOverview"))) {
        sky->SetScene(usable ? weather->Scene() : Services::WeatherScene::Clear);
        sky->SetWindKmh(usable ? weather->WindKmh() : 0);
        sky->SetCloudPercent(usable ? weather->CloudPercent() : 15);
        sky->SetPrecipitation(usable ? weather->Precipitation() : 0);
    }
}

void SettingsWeatherCard::ApplyWeatherClock(const QDateTime& now)
{
    auto* sky = Control<Controls::OverviewSky>(QStringLiteral("SkyOverview"));
    if (!sky)
        return;
    if (weatherService && weatherService->Current()) {
        const Services::OverviewWeather& weather = *weatherService->Current();
        const WeatherRegion* region = Regions().Find(weatherService->RegionId());
        if (region && weather.RegionId() == region->Id && weather.IsUsable(now.toUTC()))
            sky->SetPeriod(weather.PeriodAt(now.toUTC()));
    }
    const QString key = QStringLiteral("OztSky%1TextBrush").arg(sky->Period());
    const std::optional<QBrush> brush = Themes::ThemeResolver::Instance().ResolveBrush(&m_window, key);
    // By its key, so that the texts follow a variant switch.
    for (const char* name : {"TxtOverviewWeather", "TxtOverviewRegion", "TxtWeatherAttribution"}) {
        auto* text = Control<Controls::TextBlock>(QString::fromLatin1(name));
        if (text && brush)
            text->SetForegroundResource(key);
    }
    if (QWidget* button = Control(QStringLiteral("BtnOverviewRegion")); button && brush)
        button->setProperty("skyForeground", brush->color());
}

// ---- picker

void SettingsWeatherCard::OnWeatherPickerClick()
{
    m_window.EnsureWeatherPickerBuilt();
    ResetWeatherSearchClick();
    if (auto* search = m_window.findChild<Controls::ToolPopup*>(QStringLiteral("SearchResultPopup")))
        search->Close();
    if (auto* popup = m_window.findChild<Controls::ToolPopup*>(QStringLiteral("WeatherSearchPopup")))
        popup->Close();
    weatherPickerBusy = true;
    if (QWidget* overlay = Control(QStringLiteral("WeatherPickerOverlay"))) {
        overlay->setVisible(true);
        overlay->raise();
    }
    if (auto* box = Control<QLineEdit>(QStringLiteral("TxtWeatherSearch")))
        box->clear();
    if (QListWidget* list = Results()) {
        list->clear();
        list->setVisible(false);
    }
    m_results.clear();
    for (const char* name : {"WeatherSearchEmpty", "BtnWeatherClearSearch"})
        if (QWidget* widget = Control(QString::fromLatin1(name)))
            widget->setVisible(false);
    if (QWidget* cascade = Control(QStringLiteral("WeatherCascadeScroll")))
        cascade->setVisible(true);
    if (QWidget* disable = Control(QStringLiteral("BtnWeatherDisable")))
        disable->setVisible(weatherService && !weatherService->RegionId().isEmpty());
    try {
        const Services::WeatherRegionTable& table = Regions();
        if (table.All().isEmpty())
            throw std::runtime_error("region table empty");
        const WeatherRegion* region = weatherService ? table.Find(weatherService->RegionId()) : nullptr;
        QStringList provinces;
        for (const WeatherRegion& each : table.All())
            if (!provinces.contains(each.Province))
                provinces << each.Province;
        if (QComboBox* province = Combo("CmbWeatherProvince")) {
            province->clear();
            province->addItems(provinces);
            FinishDropDown(province);
            province->setCurrentIndex(region ? provinces.indexOf(region->Province) : -1);
        }
        PopulateWeatherCities(region);
        UpdateWeatherDraft();
        const QPointer<SettingsWeatherCard> self(this);
        Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Loaded, [self] {
            if (self && self->PickerVisible())
                self->FocusSearchBox(false);
        });
    } catch (const std::exception& error) {
        weatherDraft.reset();
        if (QWidget* apply = Control(QStringLiteral("BtnWeatherApply")))
            apply->setEnabled(false);
        if (auto* draft = Control<QLabel>(QStringLiteral("TxtWeatherDraft")))
            draft->setText(QStringLiteral("地区目录暂不可用"));
        if (auto* hint = Control<QLabel>(QStringLiteral("TxtWeatherPickerHint")))
            hint->setText(QStringLiteral("请关闭面板后重试。"));
        Core::AppLogger::Warn(QStringLiteral("天气地区目录不可用：") + Core::ExceptionTypeName(error));
    }
    weatherPickerBusy = false;
}

void SettingsWeatherCard::PopulateWeatherCities(const WeatherRegion* region)
{
    QComboBox* province = Combo("CmbWeatherProvince");
    QComboBox* city = Combo("CmbWeatherCity");
    if (!province || !city)
        return;
    const QString chosen = province->currentIndex() >= 0 ? province->currentText() : QString();
    QStringList cities;
    for (const WeatherRegion& each : Regions().All())
        if (each.Province == chosen && !cities.contains(each.City))
            cities << each.City;
    city->clear();
    city->addItems(cities);
    FinishDropDown(city);
    city->setEnabled(!cities.isEmpty());
    int index = cities.isEmpty() ? -1 : 0;
    if (region && cities.contains(region->City))
        index = cities.indexOf(region->City);
    city->setCurrentIndex(index);
    PopulateWeatherDistricts(region);
}

void SettingsWeatherCard::PopulateWeatherDistricts(const WeatherRegion* region)
{
    QComboBox* province = Combo("CmbWeatherProvince");
    QComboBox* city = Combo("CmbWeatherCity");
    QComboBox* district = Combo("CmbWeatherDistrict");
    if (!province || !city || !district)
        return;
    const QString chosenProvince = province->currentIndex() >= 0 ? province->currentText() : QString();
    const QString chosenCity = city->currentIndex() >= 0 ? city->currentText() : QString();
    district->clear();
    int selected = -1;
    const QList<WeatherRegion>& all = Regions().All();
    for (qsizetype i = 0; i < all.size(); ++i) {
        const WeatherRegion& each = all.at(i);
        if (each.Province != chosenProvince || each.City != chosenCity)
            continue;
        if (region && selected < 0 && each.Id == region->Id)
            selected = district->count();
        district->addItem(each.District, QVariant::fromValue(i));
        district->setItemData(district->count() - 1, each.FullLabel(), Qt::ToolTipRole);
    }
    FinishDropDown(district);
    district->setEnabled(district->count() > 0);
    district->setCurrentIndex(region ? selected : (district->count() > 0 ? 0 : -1));
}

const WeatherRegion* SettingsWeatherCard::SelectedDistrict() const
{
    const QComboBox* district = Combo("CmbWeatherDistrict");
    if (!district || district->currentIndex() < 0)
        return nullptr;
    const qsizetype index = district->currentData().value<qsizetype>();
    const QList<WeatherRegion>& all = Regions().All();
    return index >= 0 && index < all.size() ? &all.at(index) : nullptr;
}

const WeatherRegion* SettingsWeatherCard::SelectedResult() const
{
    const QListWidget* list = Results();
    const int row = list ? list->currentRow() : -1;
    return row >= 0 && row < m_results.size() ? &m_results.at(row) : nullptr;
}

void SettingsWeatherCard::OnWeatherProvinceChanged()
{
    if (weatherPickerBusy)
        return;
    weatherPickerBusy = true;
    PopulateWeatherCities(nullptr);
    weatherPickerBusy = false;
    EndWeatherSearch();
}

void SettingsWeatherCard::OnWeatherCityChanged()
{
    if (weatherPickerBusy)
        return;
    weatherPickerBusy = true;
    PopulateWeatherDistricts(nullptr);
    weatherPickerBusy = false;
    EndWeatherSearch();
}

void SettingsWeatherCard::OnWeatherDistrictChanged()
{
    if (!weatherPickerBusy)
        EndWeatherSearch();
}

void SettingsWeatherCard::UpdateWeatherDraft()
{
    const bool searching = WeatherSearching();
    const WeatherRegion* draft = searching ? SelectedResult() : SelectedDistrict();
    weatherDraft = draft ? std::optional(*draft) : std::nullopt;
    if (QWidget* apply = Control(QStringLiteral("BtnWeatherApply")))
        apply->setEnabled(weatherDraft.has_value());
    if (auto* text = Control<QLabel>(QStringLiteral("TxtWeatherDraft")))
        text->setText(weatherDraft ? QStringLiteral("将使用：") + weatherDraft->FullLabel()
                      : searching  ? QStringLiteral("请选择一个搜索结果")
                                   : QStringLiteral("请选择一个区县"));
    if (auto* hint = Control<QLabel>(QStringLiteral("TxtWeatherPickerHint")))
        hint->setText(PickerHint);
}

void SettingsWeatherCard::OnWeatherSearchChanged()
{
    if (weatherPickerBusy || !PickerVisible())
        return;
    auto* box = Control<QLineEdit>(QStringLiteral("TxtWeatherSearch"));
    QListWidget* list = Results();
    if (!box || !list)
        return;
    const QString query = box->text().trimmed();
    if (!query.isEmpty())
        ResetWeatherSearchClick();
    m_results = query.isEmpty() ? QList<WeatherRegion>() : Regions().Search(query);
    weatherPickerBusy = true;
    list->setCurrentRow(-1);
    m_highlightTerms.clear();
    for (const QString& piece : query.split(u' ', Qt::SkipEmptyParts))
        if (!piece.trimmed().isEmpty())
            m_highlightTerms << piece.trimmed();
    list->clear();
    for (qsizetype i = 0; i < m_results.size(); ++i) {
        const WeatherRegion& region = m_results.at(i);
        auto* item = new QListWidgetItem(region.District + QStringLiteral("  ") + region.ParentLabel(), list);
        item->setToolTip(region.FullLabel());
        item->setData(RegionIndexRole, QVariant::fromValue(i));
    }
    list->setCurrentRow(-1);
    list->setVisible(!query.isEmpty() && !m_results.isEmpty());
    if (QWidget* empty = Control(QStringLiteral("WeatherSearchEmpty")))
        empty->setVisible(!query.isEmpty() && m_results.isEmpty());
    if (QWidget* clear = Control(QStringLiteral("BtnWeatherClearSearch")))
        clear->setVisible(!query.isEmpty());
    if (auto* popup = m_window.findChild<Controls::ToolPopup*>(QStringLiteral("WeatherSearchPopup")))
        popup->SetOpen(!query.isEmpty());
    weatherPickerBusy = false;
    UpdateWeatherDraft();
    UpdateWeatherSearchSelection();
}

void SettingsWeatherCard::OnWeatherSearchSelected()
{
    if (!weatherPickerBusy) {
        if (const WeatherRegion* region = SelectedResult()) {
            const WeatherRegion chosen = *region;
            weatherPickerBusy = true;
            if (QComboBox* province = Combo("CmbWeatherProvince"))
                province->setCurrentIndex(province->findText(chosen.Province));
            PopulateWeatherCities(&chosen);
            weatherPickerBusy = false;
        }
    }
    UpdateWeatherDraft();
    UpdateWeatherSearchSelection();
}

void SettingsWeatherCard::UpdateWeatherSearchSelection()
{
    QListWidget* list = Results();
    auto* header = Control<QLabel>(QStringLiteral("TxtWeatherSearchHeader"));
    if (!list || !header)
        return;
    const qsizetype count = m_results.size();
    const int index = list->currentRow();
    const QString keys = QStringLiteral("  ·  ↑↓ 选择 · 双击确定");
    if (count == 0)
        header->setText(QStringLiteral("没有找到这个地区"));
    else if (index < 0)
        header->setText(QStringLiteral("%1 项结果").arg(count) + keys);
    else
        header->setText(QStringLiteral("%1 / %2").arg(index + 1).arg(count) + keys);
}

void SettingsWeatherCard::OnWeatherSearchGotFocus()
{
    if (PickerVisible() && WeatherSearching())
        if (auto* popup = m_window.findChild<Controls::ToolPopup*>(QStringLiteral("WeatherSearchPopup")))
            popup->Open();
}

void SettingsWeatherCard::OnWeatherClearSearchClick()
{
    if (auto* box = Control<QLineEdit>(QStringLiteral("TxtWeatherSearch")))
        box->clear();
    FocusSearchBox(false);
}

void SettingsWeatherCard::FocusSearchBox(bool selectAll)
{
    if (auto* box = Control<QLineEdit>(QStringLiteral("TxtWeatherSearch"))) {
        box->setFocus(Qt::OtherFocusReason);
        if (selectAll)
            box->selectAll();
    }
}

void SettingsWeatherCard::EndWeatherSearch()
{
    ResetWeatherSearchClick();
    if (auto* popup = m_window.findChild<Controls::ToolPopup*>(QStringLiteral("WeatherSearchPopup")))
        popup->Close();
    if (auto* box = Control<QLineEdit>(QStringLiteral("TxtWeatherSearch"))) {
        const bool busy = std::exchange(weatherPickerBusy, true);
        box->clear();
        weatherPickerBusy = busy;
    }
    if (QWidget* clear = Control(QStringLiteral("BtnWeatherClearSearch")))
        clear->setVisible(false);
    UpdateWeatherDraft();
}

void SettingsWeatherCard::CloseWeatherPicker(bool focusRegionButton)
{
    ResetWeatherSearchClick();
    QWidget* overlay = Control(QStringLiteral("WeatherPickerOverlay"));
    if (!overlay || !overlay->isVisible())
        return;
    if (auto* popup = m_window.findChild<Controls::ToolPopup*>(QStringLiteral("WeatherSearchPopup")))
        popup->Close();
    for (const char* name : {"CmbWeatherProvince", "CmbWeatherCity", "CmbWeatherDistrict"})
        if (QComboBox* list = Combo(name))
            list->hidePopup();
    overlay->setVisible(false);
    weatherDraft.reset();
    if (focusRegionButton && !m_window.m_closed && m_window.isVisible())
        if (QWidget* button = Control(QStringLiteral("BtnOverviewRegion")))
            button->setFocus(Qt::OtherFocusReason);
}

void SettingsWeatherCard::OnWeatherCancelClick()
{
    CloseWeatherPicker(true);
}

void SettingsWeatherCard::OnWeatherBackdropPressed(QMouseEvent* event)
{
    CloseWeatherPicker(true);
    event->accept();
}

void SettingsWeatherCard::OnWeatherApplyClick()
{
    if (!weatherDraft || !weatherService)
        return;
    if (weatherDraft->Id != weatherService->RegionId()) {
        CancelRefresh();
        weatherService->Select(weatherDraft->Id);
        weatherError.reset();
        weatherRetryNotBefore = QDateTime();
    }
    CloseWeatherPicker(true);
    const QDateTime now = m_clock->Now();
    RenderOverviewWeather(now);
    if (m_window.m_overviewPage)
        m_window.m_overviewPage->RefreshOverviewClock(now);
    (void)RefreshOverviewWeatherAsync();
}

void SettingsWeatherCard::OnWeatherDisableClick()
{
    if (!weatherService)
        return;
    CancelRefresh();
    weatherService->Select(QString());
    weatherError.reset();
    weatherRetryNotBefore = QDateTime();
    CloseWeatherPicker(true);
    const QDateTime now = m_clock->Now();
    RenderOverviewWeather(now);
    if (m_window.m_overviewPage)
        m_window.m_overviewPage->RefreshOverviewClock(now);
}

// ---- keys

bool SettingsWeatherCard::HandleWeatherPickerKey(QKeyEvent* key)
{
    ResetWeatherSearchClick();
    auto* box = Control<QLineEdit>(QStringLiteral("TxtWeatherSearch"));
    QListWidget* list = Results();
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        return CycleFocus(key->key() == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier));
    switch (key->key()) {
    case Qt::Key_Escape:
        // The drop-down closes itself and hands the same press on to its box.
        if (m_dropDownEscape && *m_dropDownEscape == key->timestamp())
            return false;
        for (const char* name : {"CmbWeatherProvince", "CmbWeatherCity", "CmbWeatherDistrict"})
            if (QComboBox* combo = Combo(name); combo && combo->view() && combo->view()->isVisible())
                return false;
        if (WeatherSearching()) {
            box->clear();
            FocusSearchBox(false);
        } else {
            CloseWeatherPicker(true);
        }
        return true;
    case Qt::Key_F:
    case Qt::Key_K:
        if (modifiers != Qt::ControlModifier)
            return false;
        FocusSearchBox(true);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (!WeatherSearching() || !box || !box->hasFocus() || !list)
            return false;
        const int count = list->count();
        if (count > 0) {
            const int index = list->currentRow();
            const int next = key->key() == Qt::Key_Down ? (index + 1) % count : (index < 1 ? count - 1 : index - 1);
            list->setCurrentRow(next);
            list->scrollToItem(list->item(next));
        }
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        QWidget* focus = QApplication::focusWidget();
        const bool inSearch = focus && (focus == box || (list && (focus == list || list->isAncestorOf(focus))));
        if (!WeatherSearching() || !inSearch)
            return false;
        if (!weatherDraft) {
            if (auto* hint = Control<QLabel>(QStringLiteral("TxtWeatherPickerHint")))
                hint->setText(QStringLiteral("先选择一个搜索结果，再确认地区。"));
        } else {
            EndWeatherSearch();
            if (QWidget* apply = Control(QStringLiteral("BtnWeatherApply")))
                apply->setFocus(Qt::OtherFocusReason);
        }
        return true;
    }
    default:
        return false;
    }
}

bool SettingsWeatherCard::CycleFocus(bool backwards)
{
    QWidget* card = Control(QStringLiteral("WeatherPickerCard"));
    if (!card)
        return false;
    // The card's focusable controls in the window's tab order; Tab wraps inside it.
    QList<QWidget*> chain;
    for (QWidget* widget = m_window.nextInFocusChain(); widget && widget != &m_window;
         widget = widget->nextInFocusChain()) {
        if (card->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() &&
            widget->isEnabled() && !chain.contains(widget))
            chain << widget;
    }
    if (chain.isEmpty())
        return true;
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    const qsizetype count = chain.size();
    const qsizetype next = at < 0 ? (backwards ? count - 1 : 0) : (at + (backwards ? count - 1 : 1)) % count;
    chain.at(next)->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return true;
}

// ---- second click

void SettingsWeatherCard::OnResultPressed(QMouseEvent* event)
{
    m_rowPress.reset();
    if (event->button() == Qt::LeftButton)
        m_rowPress = std::pair(m_clock->SteadyMs(), event->globalPosition() * m_window.devicePixelRatioF());
}

void SettingsWeatherCard::OnResultReleased(QMouseEvent* event)
{
    const std::optional<std::pair<qint64, QPointF>> press = std::exchange(m_rowPress, std::nullopt);
    QListWidget* list = Results();
    if (!press || !list || event->button() != Qt::LeftButton)
        return;
    QListWidgetItem* item = list->itemAt(event->position().toPoint());
    if (!item)
        return;
    list->setCurrentItem(item);
    const WeatherRegion* region = SelectedResult();
    if (!region)
        return;
    const WeatherRegion chosen = *region;
    const double scale = m_window.devicePixelRatioF();
    const QStyleHints* hints = QGuiApplication::styleHints();
    const double side = 2.0 * hints->mouseDoubleClickDistance() * scale;
    EndWeatherSearch();
    if (QWidget* apply = Control(QStringLiteral("BtnWeatherApply")))
        apply->setFocus(Qt::MouseFocusReason);
    if (IsMousePointer(event) && event->modifiers() == Qt::NoModifier) {
        weatherClickPending = PendingClick{
            chosen, press->first, QRectF(press->second.x() - side / 2, press->second.y() - side / 2, side, side)};
        qApp->installEventFilter(this);
    }
}

bool SettingsWeatherCard::IsInWeatherSearchClick(const QPointF& screen) const
{
    if (!weatherClickPending)
        return false;
    const QRectF& area = weatherClickPending->Area;
    return screen.x() >= area.left() && screen.x() <= area.right() && screen.y() >= area.top() &&
           screen.y() <= area.bottom();
}

bool SettingsWeatherCard::OnWeatherSearchFollowupPressed(QMouseEvent* event)
{
    if (!weatherClickPending)
        return false;
    const QPointF screen = event->globalPosition() * m_window.devicePixelRatioF();
    const bool second = PickerVisible() && !WeatherSearching() && weatherDraft &&
                        weatherDraft->Id == weatherClickPending->Region.Id && IsMousePointer(event) &&
                        event->modifiers() == Qt::NoModifier && event->button() == Qt::LeftButton &&
                        m_clock->SteadyMs() - weatherClickPending->PressedMs <=
                            QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
                        IsInWeatherSearchClick(screen);
    if (!second) {
        ResetWeatherSearchClick();
        return false;
    }
    weatherClickPointer = true;
    return true;
}

bool SettingsWeatherCard::OnWeatherSearchFollowupReleased(QMouseEvent* event)
{
    if (!weatherClickPointer)
        return false;
    const bool completed = weatherClickPending && weatherDraft && weatherDraft->Id == weatherClickPending->Region.Id &&
                           event->button() == Qt::LeftButton &&
                           IsInWeatherSearchClick(event->globalPosition() * m_window.devicePixelRatioF());
    ResetWeatherSearchClick();
    if (completed)
        OnWeatherApplyClick();
    return true;
}

void SettingsWeatherCard::ResetWeatherSearchClick()
{
    weatherClickPending.reset();
    weatherClickPointer = false;
    qApp->removeEventFilter(this);
}

bool SettingsWeatherCard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // A pending click watches every press and release in the window first.
    if ((weatherClickPending || weatherClickPointer) && watched->isWidgetType() &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
         type == QEvent::MouseButtonRelease)) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() == &m_window) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (type == QEvent::MouseButtonRelease)
                return OnWeatherSearchFollowupReleased(mouse);
            return OnWeatherSearchFollowupPressed(mouse);
        }
    }
    if (type == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        for (const char* name : {"CmbWeatherProvince", "CmbWeatherCity", "CmbWeatherDistrict"})
            if (QComboBox* list = Combo(name); list && watched == list->view() && list->view()->isVisible())
                m_dropDownEscape = static_cast<QKeyEvent*>(event)->timestamp();
    }
    if (watched == &m_window && type == QEvent::WindowDeactivate)
        ResetWeatherSearchClick();
    else if (QListWidget* list = Results(); list && watched == list->viewport()) {
        if (type == QEvent::MouseButtonPress)
            OnResultPressed(static_cast<QMouseEvent*>(event));
        else if (type == QEvent::MouseButtonRelease)
            OnResultReleased(static_cast<QMouseEvent*>(event));
    } else if (QWidget* overlay = Control(QStringLiteral("WeatherPickerOverlay"));
               watched == overlay && type == QEvent::MouseButtonPress) {
        // Presses the card's children let through arrive here too: only one
        // on the scrim itself closes.
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!overlay->childAt(mouse->position().toPoint()))
            OnWeatherBackdropPressed(mouse);
        return true;
    } else if (watched == Control(QStringLiteral("TxtWeatherSearch")) && type == QEvent::FocusIn) {
        OnWeatherSearchGotFocus();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Ostrane::Windows
