#include "windows/settings/SettingsWindow.h"

#include "base/logging/AppLogger.h"
#include "controls/ContinuousBorder.h"
#include "controls/Grid.h"
#include "controls/Image.h"
#include "controls/LayoutProperties.h"
#include "controls/ScrollViewer.h"
#include "controls/StackLayout.h"
#include "controls/StackPanel.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledOpacity.h"
#include "controls/StyledPath.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "controls/ToolPopup.h"
#include "controls/WindowResizeGrips.h"
#include "core/cloudsync/CloudAutoSyncService.h"
#include "core/deps/DependencyEvents.h"
#include "core/deps/DependencyManager.h"
#include "core/settings/AppSettings.h"
#include "core/toolbar/ToolbarScenes.h"
#include "platform/appearance/SystemMotion.h"
#include "platform/messaging/UiDispatcher.h"
#include "themes/AppIcon.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"
#include "themes/Workspace.h"
#include "themes/WorkspaceMenus.h"
#include "windows/settings/OverviewClock.h"
#include "windows/settings/SettingsActionsPage.h"
#include "windows/settings/SettingsDepsPage.h"
#include "windows/settings/SettingsOverviewPage.h"
#include "windows/settings/SettingsStatsPage.h"
#include "windows/settings/SettingsToolbarPage.h"
#include "windows/settings/SettingsWeatherCard.h"
#include "windows/settings/ToolbarEditorModel.h"
#include "windows/settings/layout/SettingsFrameLayout.h"
#include "windows/settings/layout/SettingsLayout.h"
#include "windows/settings/layout/SettingsOverlayLayers.h"
#include "windows/settings/layout/SettingsWindowStyles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace Ostrane::Windows {
namespace {

using Controls::StyleClasses;
using Core::AppLogger;

const QString ReduceMotionClass = QStringLiteral("reduceMotion");
const QString ActiveClass = QStringLiteral("active");
const QString ErrorClass = QStringLiteral("error");
constexpr int PageMotionOffset = 6;
constexpr int FitMargin = 24;

const QString InfoIconPath =
    QStringLiteral("M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm-2 15l-5-5 1.41-1.41L10 "
                   "14.17l7.59-7.59L19 8l-9 9z");
const QString ErrorIconPath =
    QStringLiteral("M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm1 15h-2v-2h2v2zm0-4h-2V7h2v6z");
const QString BusyIconPath =
    QStringLiteral("M19 19H5V5h7V3H5c-1.11 0-2 .9-2 2v14c0 1.1.89 2 2 2h14c1.1 0 2-.9 2-2v-7h-2v7zM14 3v2h3.59l-9.83 "
                   "9.83 1.41 1.41L19 6.41V10h2V3h-7z");

// The given members, else the defaults.
SettingsWindow::Environment Completed(SettingsWindow::Environment environment)
{
    if (!environment.Delay) {
        environment.Delay = [](int ms, QObject* context, std::function<void()> done) {
            QTimer::singleShot(ms, context, std::move(done));
        };
    }
    if (!environment.SystemMotionEnabled)
        environment.SystemMotionEnabled = &Platform::SystemMotion::SystemMotionEnabled;
    if (!environment.OwnStyles)
        environment.OwnStyles = &SettingsWindowStyles::Rules;
    return environment;
}

QGraphicsOpacityEffect* OpacityOf(QWidget* widget)
{
    return widget ? qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect()) : nullptr;
}

bool IsInside(const QObject* object, const QWidget* ancestor)
{
    for (; object; object = object->parent()) {
        if (object == ancestor)
            return true;
    }
    return false;
}

bool IsTextBox(const QObject* object)
{
    for (; object; object = object->parent()) {
        if (qobject_cast<const QLineEdit*>(object))
            return true;
        if (object->isWidgetType() && static_cast<const QWidget*>(object)->isWindow())
            return false;
    }
    return false;
}

} // namespace

const QList<std::pair<QString, QString>>& SettingsWindow::SelectionBorderPresets()
{
    static const QList<std::pair<QString, QString>> presets{
        {QStringLiteral("#FFFFFF"), QStringLiteral("白色（默认）")},
        {QStringLiteral("#00E5FF"), QStringLiteral("青色")},
        {QStringLiteral("#4219F2"), QStringLiteral("品牌紫")},
        {QStringLiteral("#EBEBEB"), QStringLiteral("浅灰")},
        {QStringLiteral("#39FF14"), QStringLiteral("荧光绿")},
    };
    return presets;
}

const QStringList& SettingsWindow::DependencyIds()
{
    static const QStringList ids{QStringLiteral("ocr"), QStringLiteral("matting"), QStringLiteral("ffmpeg")};
    return ids;
}

SettingsWindow::SettingsWindow(bool openStats, std::optional<SettingsPage> page, bool fullInitialization,
                               Environment environment)
    : m_environment(Completed(std::move(environment)))
    , m_settings(std::make_shared<Core::AppSettings>())
    , m_startPage(page ? page : (openStats ? std::optional(SettingsPage::Stats) : std::nullopt))
    , m_fullInitialization(fullInitialization)
{
    setObjectName(QStringLiteral("SettingsWindow"));
    // A variant switch repaints the whole window. Connected before any
    // control, this marks the border under it first: the controls' updates
    // then fall inside that one rectangle instead of each growing the region
    // Qt repaints. The window itself is opaque, and an opaque widget first in
    // Qt's list would be painted once alone and again with the rest.
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this, [this] {
        if (isVisible() && m_frameRoot)
            m_frameRoot->parentWidget()->update();
    });
    setWindowTitle(QStringLiteral("设置 - Tamrix"));
    // The layout's own title bar takes the place of the system caption.
    setWindowFlag(Qt::FramelessWindowHint);
    setMinimumSize(MinWidth, MinHeight);
    resize(DefaultWidth, DefaultHeight);
    QFont windowFont(QStringLiteral("Microsoft YaHei UI"));
    windowFont.setPixelSize(14);
    setFont(windowFont);
    Themes::Workspace::IncludeInto(this);
    Themes::WorkspaceMenus::IncludeInto(this);
    InitializeComponent();
    BindNamedControls(this);
    m_actionsPage = std::make_unique<SettingsActionsPage>(*this);
    {
        const std::shared_ptr<OverviewClock> clock =
            m_environment.Clock ? m_environment.Clock : OverviewClock::System();
        m_weatherCard = std::make_unique<SettingsWeatherCard>(*this, clock);
        m_overviewPage = std::make_unique<SettingsOverviewPage>(*this, clock);
    }
    m_statsPage = std::make_unique<SettingsStatsPage>(*this);
    m_depsPage = std::make_unique<SettingsDepsPage>(*this);
    m_toolbarModel = std::make_unique<ToolbarEditorModel>();
    m_toolbarPage = std::make_unique<SettingsToolbarPage>(*this, *m_toolbarModel);
    UpdateReduceMotionClass();
    RefreshWindowBackground();
    new Controls::WindowResizeGrips(this);
    CenterOnScreen();

    if (!m_fullInitialization) {
        m_loading = true;
        SetNavActiveOnly(m_startPage.value_or(SettingsPage::Overview));
        // Its palette is its own and follows a switch here.
        connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this,
                &SettingsWindow::FollowVariantBackground);
        return;
    }

    FitWindowToScreen();
    // The cloud page, built later or now, reads the service.
    if (m_environment.AutoSync)
        m_autoSync = m_environment.AutoSync();
    if (m_autoSync)
        connect(m_autoSync, &Core::CloudSync::CloudAutoSyncService::Changed, this, [this] { OnAutoSyncChanged(); });
    // Builds the start page, which binds and wires itself.
    LoadSettingsToUi();
    UpdateAppIcons();
    // Presses anywhere in the window drop the keyboard focus from a text
    // box, which commits it.
    qApp->installEventFilter(this);
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this, [this] {
        // The actions page's rows are styled controls and recolour themselves.
        // The palette reaches every child: a hidden window takes it as it shows.
        FollowVariantBackground();
        UpdateAppIcons();
    });
}

SettingsWindow::~SettingsWindow()
{
    // The pages go while the fields their handlers read still exist: a
    // focused box loses its focus on the way out.
    m_loading = true;
    qApp->removeEventFilter(this);
    m_actionsPage.reset();
    m_overviewPage.reset();
    m_weatherCard.reset();
    m_depsPage.reset();
    // Deleting one may delete another (an open popup's host goes with its popup).
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    const QList<QPointer<QWidget>> guarded(children.begin(), children.end());
    for (const QPointer<QWidget>& child : guarded)
        delete child.data();
}

void SettingsWindow::InitializeComponent()
{
    // Create, set start values and wire (inside the builders), then bind
    // by name and stack by ZIndex. Building calls no handler. The pages
    // stand in empty until their first visit: Qt polishes and lays out
    // hidden pages too, which made the first paint pay for all twelve.
    Themes::ThemeStyles::Of(this).Add(m_environment.OwnStyles());
    Controls::LayoutProperties::BuildStyled([this]() -> QWidget* {
        const SettingsFrameLayout::Parts frame = SettingsFrameLayout::Build(this, *this);
        m_pagesHost = frame.Pages;
        m_frameRoot = frame.Root;
        // The host's order; the sidebar's differs.
        for (const SettingsPage page : HostOrder()) {
            auto* standIn = new QWidget(m_pagesHost);
            standIn->setObjectName(SettingsPages::PanelName(page));
            Controls::LayoutProperties::SetVisible(standIn, false);
            m_pagesHost->Add(standIn);
        }
        SettingsOverlayLayers::Build(frame, *this);
        return this;
    });
    m_ui.BindByName(this);
    m_mainScroll = m_ui.MainScrollViewer;
    m_pageOpacity = new QVariantAnimation(this);
    m_pageOffset = new QVariantAnimation(this);
}

const QList<SettingsPage>& SettingsWindow::HostOrder()
{
    static const QList<SettingsPage> order{
        SettingsPage::Overview, SettingsPage::Basic,     SettingsPage::Interact, SettingsPage::Annot,
        SettingsPage::Actions,  SettingsPage::Translate, SettingsPage::Ai,       SettingsPage::CloudSync,
        SettingsPage::Deps,     SettingsPage::Toolbar,   SettingsPage::Stats,    SettingsPage::About,
    };
    return order;
}

QWidget* SettingsWindow::BuildPagePanel(SettingsPage page)
{
    switch (page) {
    case SettingsPage::Overview:
        return SettingsLayout::BuildOverviewPage(m_pagesHost, *this);
    case SettingsPage::Basic:
        return SettingsLayout::BuildBasicPage(m_pagesHost, *this);
    case SettingsPage::Interact:
        return SettingsLayout::BuildInteractPage(m_pagesHost, *this);
    case SettingsPage::Annot:
        return SettingsLayout::BuildAnnotPage(m_pagesHost);
    case SettingsPage::Actions:
        return SettingsLayout::BuildActionsPage(m_pagesHost, *this);
    case SettingsPage::Translate:
        return SettingsLayout::BuildTranslatePage(m_pagesHost, *this);
    case SettingsPage::Ai:
        return SettingsLayout::BuildAiPage(m_pagesHost, *this);
    case SettingsPage::CloudSync:
        return SettingsLayout::BuildCloudSyncPage(m_pagesHost, *this);
    case SettingsPage::Deps:
        return SettingsLayout::BuildDepsPage(m_pagesHost, *this);
    case SettingsPage::Toolbar:
        return SettingsLayout::BuildToolbarPage(m_pagesHost, *this);
    case SettingsPage::Stats:
        return SettingsLayout::BuildStatsPage(m_pagesHost);
    case SettingsPage::About:
        return SettingsLayout::BuildAboutPage(m_pagesHost, *this);
    }
    return nullptr;
}

void SettingsWindow::EnsurePageBuilt(SettingsPage page)
{
    if (m_builtPages.contains(page) || !SettingsPages::IsPage(static_cast<int>(page)))
        return;
    m_builtPages.insert(page);
    QWidget* standIn = GetPanelByPage(page);
    QWidget* panel = Controls::LayoutProperties::BuildStyled([&]() -> QWidget* {
        QWidget* built = BuildPagePanel(page);
        auto* effect = new QGraphicsOpacityEffect(built);
        effect->setOpacity(1);
        // An opacity of 1 draws straight through, without an offscreen pass.
        effect->setEnabled(false);
        built->setGraphicsEffect(effect);
        Controls::StackLayout* host = m_pagesHost->Layout();
        const int index = host->indexOf(standIn);
        host->removeWidget(standIn);
        delete standIn;
        host->InsertWidget(index, built);
        return built;
    });
    m_controls.insert(panel->objectName(), panel);
    BindNamedControls(panel);
    if (m_fullInitialization)
        BindBuiltPage(page, panel);
}

void SettingsWindow::EnsureWeatherPickerBuilt()
{
    if (m_weatherPickerBuilt)
        return;
    m_weatherPickerBuilt = true;
    QWidget* overlay =
        Controls::LayoutProperties::BuildStyled([this] { return SettingsLayout::BuildWeatherPicker(m_frameRoot); });
    // Between the search scrim and the confirmation, as its ZIndex says.
    Controls::LayoutProperties::RaiseByZIndex(m_frameRoot);
    m_controls.insert(overlay->objectName(), overlay);
    BindNamedControls(overlay);
    m_weatherCard->WirePicker();
}

void SettingsWindow::BindBuiltPage(SettingsPage page, QWidget* panel)
{
    const bool loading = m_loading;
    m_loading = true;
    try {
        ApplySettingsToControls(*m_settings, page);
    } catch (...) {
        m_loading = loading;
        throw;
    }
    m_loading = loading;
    WirePage(page);
    SetupAutoSaveEvents(panel);
    // The pages with a logo; the start page's is drawn with the others
    // once the window is built. The other pages keep their look.
    if ((page == SettingsPage::Overview || page == SettingsPage::About) && m_appIconsDrawn)
        UpdateAppLogos();
}

void SettingsWindow::BindNamedControls(QWidget* root)
{
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->objectName().isEmpty() && !widget->objectName().startsWith(u"qt_"))
            m_controls.insert(widget->objectName(), widget);
    }
}

void SettingsWindow::WirePage(SettingsPage page)
{
    switch (page) {
    case SettingsPage::Overview:
        m_overviewPage->Wire();
        m_overviewPage->BuildDependencyRows();
        m_weatherCard->Wire();
        break;
    case SettingsPage::Stats:
        m_statsPage->Wire();
        break;
    case SettingsPage::Actions:
        m_actionsPage->Wire();
        break;
    case SettingsPage::Basic:
        WireBasicPageActions();
        break;
    case SettingsPage::Toolbar:
        WireSelectionBorder();
        break;
    case SettingsPage::Translate:
        WireTranslatePage();
        break;
    case SettingsPage::CloudSync:
        for (const QString& name : {QStringLiteral("RadCloudAutoOn"), QStringLiteral("RadCloudAutoOff")}) {
            if (QAbstractButton* radio = Radio(name))
                connect(radio, &QAbstractButton::toggled, this, [this](bool on) {
                    if (on)
                        OnCloudAutoToggled();
                });
        }
        OnAutoSyncChanged();
        break;
    default:
        break;
    }
}

// ---- navigation

void SettingsWindow::NavigateToPage(SettingsPage page)
{
    if (page == SettingsPage::CloudSync && m_autoSync)
        m_autoSync->RequestCheck();
    if (!GetPanelByPage(page))
        return;
    m_showsDownloadList = false;
    EnsurePageLoaded(page);
    const QPointer<SettingsWindow> self(this);
    Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Default, [self, page] {
        if (!self || self->m_closed)
            return;
        self->EnsurePageLoaded(page);
        self->SetNavActiveOnly(page);
    });
}

void SettingsWindow::NavigateToDeps()
{
    m_depsPage->NavigateToDeps();
}

bool SettingsWindow::DepsLoaded() const
{
    return m_depsPage->DepsLoaded();
}

void SettingsWindow::OnNavClick(SettingsPage page)
{
    // The layout wires the buttons before the settings are loaded.
    if (!m_fullInitialization) {
        SetNavActiveOnly(page);
        return;
    }
    EnsurePageLoaded(page);
    SetNavActiveOnly(page);
    if (page == SettingsPage::CloudSync && m_autoSync)
        m_autoSync->RequestCheck();
}

void SettingsWindow::OnOverviewNavigateClick(QObject* sender)
{
    const QVariant tag = sender ? sender->property("tag") : QVariant();
    if (tag.userType() != QMetaType::QString)
        return;
    if (const std::optional<SettingsPage> page = SettingsPages::Parse(tag.toString()))
        NavigateToPage(*page);
}

QWidget* SettingsWindow::GetPanelByPage(SettingsPage page) const
{
    if (!SettingsPages::IsPage(static_cast<int>(page)))
        return nullptr;
    return Control(SettingsPages::PanelName(page));
}

void SettingsWindow::EnsurePageLoaded(SettingsPage page)
{
    EnsurePageBuilt(page);
    if (!m_fullInitialization)
        return;
    switch (page) {
    case SettingsPage::Actions:
        EnsureActionsLoaded();
        break;
    case SettingsPage::Ai:
        EnsureAiLoaded();
        break;
    case SettingsPage::Deps:
        EnsureDepsLoaded();
        break;
    case SettingsPage::Toolbar:
        EnsureToolbarLoaded();
        break;
    case SettingsPage::Stats:
        if (!m_statsLoaded) {
            m_statsLoaded = true;
            ++m_statsLoads;
            RefreshUsageStatsUi();
        }
        break;
    default:
        break;
    }
}

void SettingsWindow::SetNavActiveOnly(SettingsPage page)
{
    EnsurePageBuilt(page);
    // A window not shown yet reads the overview's figures as it opens.
    if (page == SettingsPage::Overview && (isVisible() || !m_fullInitialization))
        RefreshOverviewUi();
    const bool changed = page != m_currentPage;
    // A recording belongs to the actions page; leaving it ends the recording.
    if (page != SettingsPage::Actions)
        m_actionsPage->EndRecording();
    if (changed && !m_programmaticScroll)
        m_scrollOffsets.insert(m_currentPage, m_mainScroll->verticalScrollBar()->value());
    if (changed && isVisible())
        m_scrollBarShown.insert(m_currentPage, m_mainScroll->verticalScrollBar()->isVisible());
    m_currentPage = page;
    UpdateOverviewMotion();
    m_programmaticScroll = true;
    ++m_navigationToken;

    QWidget* requested = GetPanelByPage(page);
    for (const SettingsPage each : SettingsPages::All()) {
        if (QWidget* panel = GetPanelByPage(each); panel && panel != requested)
            panel->setVisible(false);
    }
    HoldScrollBarFor(page);
    if (requested)
        requested->setVisible(true);
    m_ui.TxtPageBreadcrumb->setText(SettingsPages::Breadcrumb(page));
    if (requested)
        ShowPageWithMotion(requested, m_navigationToken, m_scrollOffsets.value(page, 0),
                           changed && SettingsMotionEnabled());
    if (page == SettingsPage::Toolbar && isVisible())
        RenderStaleToolbarLook();
    for (const SettingsPage each : SettingsPages::All()) {
        if (QWidget* button = Control(SettingsPages::NavButtonName(each)))
            SetNavActive(button, each == page);
    }
}

void SettingsWindow::HoldScrollBarFor(SettingsPage page)
{
    // Shown, a page is laid out at once at the width the page before left
    // (with or without the bar), then again as the viewer fits the bar to
    // it. A page shown before takes the bar as it left it: one layout.
    const auto shown = m_scrollBarShown.constFind(page);
    QScrollBar* bar = m_mainScroll->verticalScrollBar();
    if (!isVisible() || shown == m_scrollBarShown.cend() || *shown == bar->isVisible())
        return;
    if (!m_heldBarPolicy)
        m_heldBarPolicy = m_mainScroll->verticalScrollBarPolicy();
    m_mainScroll->setVerticalScrollBarPolicy(*shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void SettingsWindow::ReleaseScrollBar()
{
    if (m_heldBarPolicy)
        m_mainScroll->setVerticalScrollBarPolicy(*std::exchange(m_heldBarPolicy, std::nullopt));
}

void SettingsWindow::SetNavActive(QWidget* button, bool active)
{
    if (button)
        StyleClasses::Set(button, ActiveClass, active);
}

int SettingsWindow::PageMotionDuration() const
{
    // Missing or of another kind: the window's own duration.
    const auto duration =
        Themes::ThemeResolver::Instance().ResolveDuration(this, QStringLiteral("OztMotionPageDuration"));
    return duration ? static_cast<int>(duration->count()) : DefaultPageMotionMs;
}

void SettingsWindow::ShowPageWithMotion(QWidget* panel, int token, int offset, bool motion)
{
    m_pageOpacity->stop();
    m_pageOffset->stop();
    m_pageOpacity->disconnect(this);
    m_pageOffset->disconnect(this);
    QGraphicsOpacityEffect* effect = OpacityOf(panel);
    panel->setContentsMargins(0, motion ? PageMotionOffset : 0, 0, 0);
    if (effect) {
        effect->setOpacity(motion ? 0.0 : 1.0);
        effect->setEnabled(motion);
    }
    const int duration = PageMotionDuration();
    const QPointer<SettingsWindow> self(this);
    const QPointer<QWidget> target(panel);
    Platform::UiDispatcher::Post(
        Platform::UiDispatcher::Priority::Render, [self, target, token, offset, motion, duration] {
            if (!self)
                return;
            if (!target || token != self->m_navigationToken) {
                if (!target)
                    self->ReleaseScrollBar();
                return;
            }
            // The page just became visible: its height must be known before its
            // offset can be restored.
            self->m_pagesHost->layout()->activate();
            QEvent layoutRequest(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(self->m_mainScroll, &layoutRequest);
            // Measured: the bar shows as the page needs it.
            self->ReleaseScrollBar();
            self->m_mainScroll->verticalScrollBar()->setValue(offset);
            QGraphicsOpacityEffect* fading = OpacityOf(target);
            if (motion && fading) {
                QVariantAnimation* fade = self->m_pageOpacity;
                fade->setDuration(duration);
                fade->setEasingCurve(QEasingCurve::OutCubic);
                fade->setStartValue(0.0);
                fade->setEndValue(1.0);
                QObject::connect(fade, &QVariantAnimation::valueChanged, self,
                                 [fading](const QVariant& value) { fading->setOpacity(value.toDouble()); });
                QObject::connect(fade, &QVariantAnimation::finished, self, [fading] { fading->setEnabled(false); });
                QVariantAnimation* slide = self->m_pageOffset;
                slide->setDuration(duration);
                slide->setEasingCurve(QEasingCurve::OutCubic);
                slide->setStartValue(PageMotionOffset);
                slide->setEndValue(0);
                QObject::connect(slide, &QVariantAnimation::valueChanged, self, [target](const QVariant& value) {
                    if (target)
                        target->setContentsMargins(0, value.toInt(), 0, 0);
                });
                fade->start();
                slide->start();
            } else {
                if (fading) {
                    fading->setOpacity(1);
                    fading->setEnabled(false);
                }
                target->setContentsMargins(0, 0, 0, 0);
            }
            self->m_programmaticScroll = false;
        });
}

bool SettingsWindow::SettingsMotionEnabled() const
{
    if (!isVisible() || m_loading)
        return false;
    return SystemMotionEnabled();
}

bool SettingsWindow::SystemMotionEnabled() const
{
    try {
        return m_environment.SystemMotionEnabled();
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("SettingsWindow.SystemMotionEnabled 失败：") + QString::fromUtf8(error.what()));
        return false;
    }
}

void SettingsWindow::UpdateReduceMotionClass()
{
    StyleClasses::Set(this, ReduceMotionClass, !SystemMotionEnabled());
    UpdateOverviewMotion();
}

void SettingsWindow::OnMainScrollChanged(QObject*)
{
    if (!m_programmaticScroll)
        m_scrollOffsets.insert(m_currentPage, m_mainScroll->verticalScrollBar()->value());
}

std::optional<int> SettingsWindow::RememberedOffset(SettingsPage page) const
{
    if (!m_scrollOffsets.contains(page))
        return std::nullopt;
    return m_scrollOffsets.value(page);
}

// ---- loading and reloading

void SettingsWindow::LoadSettingsToUi()
{
    ReloadAllFromDisk(false, false);
    HideStatus();
    SetNavActiveOnly(m_startPage.value_or(SettingsPage::Overview));
}

void SettingsWindow::ReloadAllFromDisk(bool raiseActionsChanged, bool inPlace)
{
    const QString themeMode = m_settings->ThemeMode;
    m_loading = true;
    try {
        m_settings = inPlace ? Core::AppSettings::ReloadInPlace() : Core::AppSettings::Reload();
        ApplySettingsToUi(*m_settings);
        m_toolbarModel->LoadScene(*m_settings, m_toolbarModel->Scene());
        if (m_toolbarPage->Loaded())
            RenderToolbarPage();
        if (m_actionsLoaded)
            m_actionsPage->LoadDrafts();
    } catch (...) {
        m_loading = false;
        throw;
    }
    m_loading = false;
    if (m_settings->ThemeMode != themeMode)
        ApplySettingsTheme();
    if (raiseActionsChanged)
        emit ActionsChanged();
}

void SettingsWindow::SyncAdminModeFromExternal()
{
    const bool on = Core::AppSettings::Current()->RunAsAdmin;
    m_settings->RunAsAdmin = on;
    const bool loading = m_loading;
    m_loading = true;
    if (QAbstractButton* radio = Radio(on ? QStringLiteral("RadAdminModeOn") : QStringLiteral("RadAdminModeOff")))
        radio->setChecked(true);
    m_loading = loading;
    RefreshElevationUi();
}

bool SettingsWindow::AdminModeSwitch() const
{
    const QAbstractButton* on = Radio(QStringLiteral("RadAdminModeOn"));
    return on ? on->isChecked() : m_settings->RunAsAdmin;
}

void SettingsWindow::UpdateAutomaticCloudUi(const QString& autoCloudSyncError)
{
    m_autoCloudError = autoCloudSyncError;
    UpdateAutomaticCloudUi();
}

void SettingsWindow::OnAutoSyncChanged()
{
    UpdateAutomaticCloudUi();
}

// ---- title bar, theme and icons, screen

void SettingsWindow::ApplySettingsTheme()
{
    if (m_environment.ApplyThemeVariant)
        m_environment.ApplyThemeVariant();
    else
        Themes::ThemeResolver::Instance().ApplyThemeMode(m_settings->ThemeMode);
}

const QIcon& SettingsWindow::AppIconOf(bool dark)
{
    // Drawn once per variant: a switch back finds the logos' scaled
    // pictures made.
    QIcon& icon = m_appIcons[dark ? 1 : 0];
    if (icon.isNull())
        icon = Themes::AppIcon::Draw(dark);
    return icon;
}

void SettingsWindow::UpdateAppIcons()
{
    UpdateAppLogos();
    try {
        const bool dark = Themes::ThemeResolver::Instance().VariantOf(this) == Themes::ThemeVariant::Dark;
        // Set again only when its look changes: each set sends every size to the window system.
        if (m_windowIconDark != dark) {
            m_windowIconDark = dark;
            setWindowIcon(AppIconOf(dark));
        }
        if (m_toolbarPage->Loaded() && !m_toolbarModel->ToolbarDraft().isEmpty() &&
            Control(QStringLiteral("ToolbarButtonPool"))) {
            // Drawing the page builds all its tools anew: a page off screen
            // waits until it is shown.
            const QWidget* panel = GetPanelByPage(SettingsPage::Toolbar);
            m_toolbarLookStale = !(panel && panel->isVisible());
            if (!m_toolbarLookStale)
                RenderToolbarPage();
        }
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("SettingsWindow.UpdateAppIcons 失败：") + QString::fromUtf8(error.what()));
    }
}

void SettingsWindow::UpdateAppLogos()
{
    m_appIconsDrawn = true;
    try {
        const bool dark = Themes::ThemeResolver::Instance().VariantOf(this) == Themes::ThemeVariant::Dark;
        const QIcon& icon = AppIconOf(dark);
        for (const QString& name :
             {QStringLiteral("ImgSidebarLogo"), QStringLiteral("ImgOverviewLogo"), QStringLiteral("ImgAppLogo")}) {
            auto* logo = Control<QLabel>(name);
            if (!logo)
                continue;
            if (auto* image = qobject_cast<Controls::Image*>(logo))
                image->SetSource(icon);
            else
                logo->setPixmap(icon.pixmap(logo->size(), devicePixelRatioF()));
            logo->setProperty("logoVariant", dark ? QStringLiteral("dark") : QStringLiteral("light"));
        }
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("SettingsWindow.UpdateAppLogos 失败：") + QString::fromUtf8(error.what()));
    }
}

void SettingsWindow::FitWindowToScreen()
{
    try {
        QScreen* screen = this->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        QRect area = screen->availableGeometry();
        if (area.width() <= 0 || area.height() <= 0)
            area = screen->geometry();
        double scale = screen->devicePixelRatio();
        if (scale <= 0)
            scale = 1;
        // Qt's geometry is in device-independent pixels already; the margin
        // and centring are worked in physical pixels as the screen has them.
        const double physicalWidth = area.width() * scale;
        const double physicalHeight = area.height() * scale;
        const double width =
            std::min<double>(this->width(), std::max<double>(minimumWidth(), physicalWidth / scale - FitMargin));
        const double height =
            std::min<double>(this->height(), std::max<double>(minimumHeight(), physicalHeight / scale - FitMargin));
        if (std::abs(width - this->width()) <= 0.5 && std::abs(height - this->height()) <= 0.5)
            return;
        resize(static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
        const double halfX = (physicalWidth - std::round(width * scale)) / 2;
        const double halfY = (physicalHeight - std::round(height * scale)) / 2;
        const int left = area.left() + (halfX > 0 ? static_cast<int>(std::lround(halfX / scale)) : 0);
        const int top = area.top() + (halfY > 0 ? static_cast<int>(std::lround(halfY / scale)) : 0);
        move(left, top);
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("SettingsWindow.FitWindowToScreen 失败：") + QString::fromUtf8(error.what()));
    }
}

// ---- window events

void SettingsWindow::setVisible(bool visible)
{
    if (visible && !m_opened && !isVisible() && !m_closed && m_fullInitialization &&
        m_currentPage == SettingsPage::Overview)
        m_overviewFilledOnShow = m_overviewPage->FillOverview();
    QWidget::setVisible(visible);
}

void SettingsWindow::showEvent(QShowEvent* event)
{
    if (m_backgroundRecolour.DueOn(event))
        RefreshWindowBackground();
    QWidget::showEvent(event);
    if (m_currentPage == SettingsPage::Toolbar)
        RenderStaleToolbarLook();
    if (!m_opened) {
        m_opened = true;
        OnWindowOpened();
        emit Opened();
    }
    UpdateOverviewMotion();
}

void SettingsWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    UpdateOverviewMotion();
}

void SettingsWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        UpdateOverviewMotion();
    } else if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_closed) {
        UpdateReduceMotionClass();
        if (m_currentPage == SettingsPage::Overview && m_fullInitialization)
            RefreshOverviewUi();
    }
}

void SettingsWindow::OnWindowOpened()
{
    if (m_startPage)
        NavigateToPage(*m_startPage);
    if (std::exchange(m_overviewFilledOnShow, false))
        m_overviewPage->HookOverview();
    else if (m_currentPage == SettingsPage::Overview && m_fullInitialization)
        RefreshOverviewUi();
    UpdateOverviewMotion();
}

void SettingsWindow::CloseWindow()
{
    AutoSaveSettings();
    close();
}

void SettingsWindow::OnCloseClick(QObject*)
{
    CloseWindow();
}

void SettingsWindow::OnMinimizeClick(QObject*)
{
    showMinimized();
}

void SettingsWindow::OnTitleBarPointerPressed(QObject* sender, QMouseEvent* event)
{
    auto* bar = qobject_cast<QWidget*>(sender);
    if (!bar || event->button() != Qt::LeftButton || event->type() != QEvent::MouseButtonPress)
        return;
    // The window manager's move starts once the pointer leaves the press
    // point (the gesture sees the bar's moves); one that refuses the move
    // leaves the window where it is.
    if (m_titleBar != bar) {
        m_titleBar = bar;
        bar->installEventFilter(this);
    }
    m_titleMove.Filter(bar, event);
    event->accept();
}

void SettingsWindow::CenterOnScreen()
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

void SettingsWindow::FollowVariantBackground()
{
    if (m_backgroundRecolour.RunNow(this))
        RefreshWindowBackground();
}

void SettingsWindow::RefreshWindowBackground()
{
    const QColor background = Themes::ThemeResolver::Instance().BrushColorOr(this, QStringLiteral("OztTitleBarBrush"),
                                                                             palette().color(QPalette::Window));
    // Every role the application palette themes is the window's own: a
    // switch changes that palette first, which then stops at this window
    // instead of spreading through its tree (a hidden one's too) before
    // this one spreads again.
    QPalette p = QApplication::palette();
    p.setColor(QPalette::Window, background);
    setPalette(p);
    setAutoFillBackground(true);
}

void SettingsWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (!event->isAccepted() || m_closed)
        return;
    OnWindowClosed();
    ClearSearchHighlight();
    HideStatus();
    emit Closed();
}

void SettingsWindow::OnWindowClosed()
{
    m_closed = true;
    // A recording left running would keep the hotkeys, gestures and lead keys paused.
    m_actionsPage->EndRecording();
    // The overview's steps in this order.
    m_weatherCard->CancelRefresh();
    m_weatherCard->CloseWeatherPicker(false);
    m_overviewPage->StopMotion();
    m_overviewPage->StopClockTimer();
    m_overviewPage->CancelUpdateCheck();
    m_overviewPage->DropSubscriptions();
    m_depsPage->Unload();
    m_overviewMotion = false;
    const char* const any = nullptr;
    QObject::disconnect(Core::DependencyManager::Events(), any, this, any);
    if (m_autoSync)
        QObject::disconnect(m_autoSync, any, this, any);
    CancelGDriveLogin();
    m_gdrive.reset();
    if (m_fullInitialization)
        AutoSaveSettings();
    qApp->removeEventFilter(this);
}

bool SettingsWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_titleBar && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease))
        return m_titleMove.Filter(m_titleBar, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (watched->isWidgetType() && IsInside(watched, this))
            DropFocusOnPress(watched);
        break;
    case QEvent::KeyPress:
        if (watched->isWidgetType() && IsInside(watched, this) && OnGlobalKeyDown(static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::FocusOut:
        if (!m_loading && m_savedBoxes.contains(watched))
            AutoSaveSettings();
        break;
    case QEvent::Resize:
        if (watched == Control(QStringLiteral("ToolbarGroupCards")))
            UpdateGroupColumns();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsWindow::DropFocusOnPress(QObject* watched)
{
    if (IsTextBox(watched))
        return;
    if (IsSourceInSearchPopup(watched))
        return;
    QWidget* focused = QApplication::focusWidget();
    if (focused && qobject_cast<QLineEdit*>(focused) && IsInside(focused, this))
        focused->clearFocus();
}

QAbstractButton* SettingsWindow::Radio(const QString& name) const
{
    return Control<QAbstractButton>(name);
}

QLineEdit* SettingsWindow::Box(const QString& name) const
{
    return Control<QLineEdit>(name);
}

// ---- status bar

void SettingsWindow::ShowStatusCore(const QString& text, int kind)
{
    if (m_statusHide)
        m_statusHide->deleteLater();
    m_statusHide.clear();
    ++m_statusVersion;
    if (text.isEmpty()) {
        HideStatus();
        return;
    }
    Controls::ContinuousBorder* bar = m_ui.PnlStatusBar;
    Controls::TextBlock* label = m_ui.TxtStatusBar;
    label->setText(text);
    const QString& path = kind == StatusError ? ErrorIconPath : (kind == StatusBusy ? BusyIconPath : InfoIconPath);
    m_ui.IconStatusBar->SetData(path);
    m_ui.IconStatusBar->setProperty("pathData", path);
    SetErrorTier(kind == StatusError);
    m_ui.BtnStatusClose->setVisible(kind == StatusError);
    bar->SetOpacity(1);
    Controls::LayoutProperties::SetHitTestVisible(bar, true);
    Controls::LayoutProperties::SetHitTestVisible(label, true);
    if (kind != StatusInfo && kind != StatusError && kind != StatusBusy)
        kind = StatusInfo;
    if (kind == StatusInfo) {
        auto* pending = new QObject(this);
        m_statusHide = pending;
        const int version = m_statusVersion;
        const QPointer<SettingsWindow> self(this);
        m_environment.Delay(StatusHideMs, pending, [self, version] {
            if (self && self->m_statusVersion == version)
                self->HideStatus();
        });
    }
}

void SettingsWindow::HideStatus()
{
    ++m_statusVersion;
    if (m_statusHide)
        m_statusHide->deleteLater();
    m_statusHide.clear();
    Controls::ContinuousBorder* bar = m_ui.PnlStatusBar;
    if (!bar)
        return;
    bar->SetOpacity(0);
    Controls::LayoutProperties::SetHitTestVisible(bar, false);
    m_ui.BtnStatusClose->setVisible(false);
    Controls::LayoutProperties::SetHitTestVisible(m_ui.TxtStatusBar, false);
}

void SettingsWindow::OnStatusCloseClick(QObject*)
{
    HideStatus();
}

void SettingsWindow::OnSearchPopupClosed(QObject*)
{
    m_ui.SearchScrim->setVisible(false);
}

// ---- confirmation overlay

void SettingsWindow::ShowConfirmation(const QString& title, const QString& body, const QString& confirmText,
                                      std::function<void()> action, QWidget* focusAfterCancel)
{
    m_ui.TxtConfirmTitle->setText(title);
    m_ui.TxtConfirmBody->setText(body);
    m_ui.BtnConfirmOk->setText(confirmText);
    m_pendingConfirm = std::move(action);
    m_focusAfterConfirmCancel = focusAfterCancel;
    m_ui.ConfirmOverlay->setVisible(true);
    m_ui.ConfirmOverlay->raise();
    // Nothing behind the card keeps the keyboard.
    m_ui.BtnConfirmCancel->setFocus(Qt::OtherFocusReason);
}

bool SettingsWindow::ConfirmationShown() const
{
    return m_ui.ConfirmOverlay && m_ui.ConfirmOverlay->isVisible();
}

void SettingsWindow::OnConfirmCancelClick(QObject*)
{
    m_statsPage->ForgetClearPending();
    m_ui.ConfirmOverlay->setVisible(false);
    m_pendingConfirm = nullptr;
    if (QPointer<QWidget> focus = std::exchange(m_focusAfterConfirmCancel, nullptr))
        focus->setFocus(Qt::OtherFocusReason);
}

void SettingsWindow::OnConfirmOkClick(QObject*)
{
    m_ui.ConfirmOverlay->setVisible(false);
    m_focusAfterConfirmCancel = nullptr;
    // Taken before it runs: a second press while it runs finds nothing.
    std::function<void()> action = std::exchange(m_pendingConfirm, nullptr);
    if (action)
        action();
}

bool SettingsWindow::OnGlobalKeyDown(QKeyEvent* key)
{
    if (ConfirmationShown() && m_statsPage->ClearPending()) {
        const bool searchChord =
            (key->key() == Qt::Key_K) && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
        if (key->key() == Qt::Key_Escape) {
            OnConfirmCancelClick(nullptr);
            return true;
        }
        if (searchChord)
            return true;
    }
    // Esc drops a toolbar drag: the page as it was, nothing saved.
    if (key->key() == Qt::Key_Escape && m_toolbarPage->CancelToolbarDragByKey())
        return true;
    if (TrapConfirmationTab(key))
        return true;
    if (m_actionsPage->OnRecordingKeyDown(key))
        return true;
    // The region picker takes every key while it shows.
    if (m_weatherCard->PickerVisible())
        return m_weatherCard->HandleWeatherPickerKey(key);
    const bool searchKey = key->key() == Qt::Key_K || key->key() == Qt::Key_F;
    if (searchKey && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier && m_ui.TxtSearchBox) {
        m_ui.TxtSearchBox->setFocus(Qt::ShortcutFocusReason);
        m_ui.TxtSearchBox->selectAll();
        return true;
    }
    return false;
}

bool SettingsWindow::TrapConfirmationTab(QKeyEvent* key)
{
    if (!ConfirmationShown() || (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab))
        return false;
    // Two buttons: either direction moves to the other one.
    QWidget* next = m_ui.BtnConfirmCancel->hasFocus() ? static_cast<QWidget*>(m_ui.BtnConfirmOk)
                                                      : static_cast<QWidget*>(m_ui.BtnConfirmCancel);
    next->setFocus(key->key() == Qt::Key_Tab ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void SettingsWindow::SetErrorTier(bool isError)
{
    StyleClasses::Set(m_ui.PnlStatusBar, ErrorClass, isError);
}

bool SettingsWindow::StatusShown() const
{
    const Controls::StyledOpacity* opacity = Controls::StyledOpacity::Find(m_ui.PnlStatusBar);
    return opacity == nullptr || opacity->Target() >= 1;
}

} // namespace Ostrane::Windows
