#pragma once

#include "controls/DeferredRecolour.h"
#include "controls/SystemMoveGesture.h"
#include "core/actions/ActionDefinition.h"
#include "core/ai/AiApiConfig.h"
#include "core/ai/AiPromptPreset.h"
#include "core/cloudsync/CloudSyncReport.h"
#include "core/cloudsync/CloudSyncResult.h"
#include "core/cloudsync/GoogleDriveStatus.h"
#include "core/cloudsync/WebDavSyncService.h"
#include "core/recording/RecordPreset.h"
#include "core/toolbar/BuiltinShortcutsStore.h"
#include "services/shell/AdminModeResult.h"
#include "services/weather/WeatherRegions.h"
#include "themes/StyleRule.h"
#include "windows/settings/SettingsPage.h"
#include "windows/settings/SettingsSearchIndex.h"
#include "windows/settings/ToolbarScenePreviews.h"
#include "windows/settings/layout/SettingsLayoutHandlers.h"
#include "windows/settings/layout/SettingsWindowUi.h"

#include <QCoroTask>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAbstractAnimation;
class QComboBox;
class QGraphicsOpacityEffect;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QAbstractButton;
class QScrollArea;
class QTimer;
class QVariantAnimation;

namespace Ostrane::Core {
class AppSettings;
namespace CloudSync {
class CloudAutoSyncService;
class GoogleDriveSyncService;
} // namespace CloudSync
} // namespace Ostrane::Core

namespace Ostrane::Services {
class IActionEditorShell;
}

namespace Ostrane::Controls {
class Grid;
class NotchedSlider;
class StackPanel;
class StyledPath;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

class OverviewClock;
class SettingsActionsPage;
class SettingsDepsPage;
class SettingsOverviewPage;
class SettingsStatsPage;
class SettingsToolbarPage;
class ToolbarEditorModel;
class SettingsWeatherCard;

// The one settings window: a frameless window with its own title bar, a
// sidebar of twelve pages, a breadcrumb and search field, one scrolling
// page area, a status bar and a confirmation overlay. It edits the
// process-wide settings object directly and saves every change at once;
// closing saves once more. UI thread only.
class SettingsWindow : public QWidget, private SettingsLayoutHandlers
{
    Q_OBJECT
    friend class SettingsActionsPage;
    friend class SettingsDepsPage;
    friend class SettingsOverviewPage;
    friend class SettingsStatsPage;
    friend class SettingsWeatherCard;

public:
    // What the window takes from the application; an empty member keeps
    // the default (Qt timers, the desktop's motion switch, nothing else).
    struct Environment
    {
        // Runs done on the UI thread after ms, unless context was deleted first.
        std::function<void(int ms, QObject* context, std::function<void()> done)> Delay;
        std::function<bool()> SystemMotionEnabled;
        // The application's automatic sync service, or none.
        std::function<Core::CloudSync::CloudAutoSyncService*()> AutoSync;
        // Brings the start at login in line with a copy of the settings; any thread.
        std::function<bool(const Core::AppSettings&)> ApplyAutostart;
        // Applies the saved theme mode to the application.
        std::function<void()> ApplyThemeVariant;
        // What the action editor reaches in the shell, or none.
        std::function<std::shared_ptr<Services::IActionEditorShell>()> ActionEditorShell;
        // Opens a web address with the desktop; false with the reason when it could not.
        std::function<bool(const QUrl& address, QString& error)> OpenUrl;
        // The change log's file; empty: the one built into the program.
        QString ChangelogPath;
        // Opens Google's sign-in address; empty: the desktop's browser.
        std::function<void(const QUrl& address)> OpenGoogleSignIn;
        Core::CloudSync::WebDavSyncLimits WebDavLimits;
        // The overview's time and minute tick; empty: the system's.
        std::shared_ptr<OverviewClock> Clock;
        // The weather forecast endpoint; empty: the public one.
        QUrl WeatherForecastBase;
        // The region table; null: the one shipped with the program.
        std::shared_ptr<const Services::WeatherRegionTable> WeatherRegions;
        // Switches admin mode; empty: this desktop has none.
        std::function<QCoro::Task<Services::AdminModeResult>(bool enable, std::function<void(const QString&)> progress)>
            ToggleAdminMode;
        std::function<bool()> IsElevated;
        // Ends the program for the restart into the other mode.
        std::function<void()> Shutdown;
        // Opens a folder with the desktop; empty: the file manager opener.
        std::function<bool(const QString& folder)> OpenFolder;
        // The window's own styles after the workspace sheets; empty: the
        // settings window's list (a benchmark's baseline leaves them out).
        std::function<QList<Themes::StyleRule>()> OwnStyles;
    };

    // Status kinds.
    static constexpr int StatusInfo = 0;
    static constexpr int StatusError = 1;
    static constexpr int StatusBusy = 2;
    static constexpr int StatusHideMs = 3200;
    static constexpr int DefaultPageMotionMs = 220;
    static constexpr int DefaultWidth = 1080;
    static constexpr int DefaultHeight = 760;
    static constexpr int MinWidth = 940;
    static constexpr int MinHeight = 560;

    // page wins over openStats; neither starts on the overview. Without full
    // initialisation nothing is loaded or wired (the application always
    // asks for it).
    explicit SettingsWindow(bool openStats = false, std::optional<SettingsPage> page = std::nullopt,
                            bool fullInitialization = true, Environment environment = {});
    ~SettingsWindow() override;

    // ---- shell
    SettingsPage CurrentPage() const { return m_currentPage; }
    std::optional<SettingsPage> StartPage() const { return m_startPage; }
    void NavigateToPage(SettingsPage page);
    // The components page with its component card in view.
    void NavigateToDeps();
    bool ShowsDownloadList() const { return m_showsDownloadList; }
    QWidget* GetPanelByPage(SettingsPage page) const;
    // Builds the page on its first call (bound, wired), then runs its loader.
    void EnsurePageLoaded(SettingsPage page);
    // Pages are built on their first visit; until then the panel is an
    // empty stand-in under the same name.
    bool PageBuilt(SettingsPage page) const { return m_builtPages.contains(page); }
    void EnsurePageBuilt(SettingsPage page);
    // The weather region picker is built on its first opening.
    bool WeatherPickerBuilt() const { return m_weatherPickerBuilt; }
    void EnsureWeatherPickerBuilt();
    void SetNavActiveOnly(SettingsPage page);
    static void SetNavActive(QWidget* button, bool active);
    bool SettingsMotionEnabled() const;
    bool SystemMotionEnabled() const;
    void FitWindowToScreen();
    void ReloadAllFromDisk(bool raiseActionsChanged = false, bool inPlace = true);
    void ApplySettingsTheme();
    // The window's icon, the logos and the toolbar page's tools, as the look has them.
    void UpdateAppIcons();
    // The logos alone, as a page with one is built.
    void UpdateAppLogos();
    // Whether the toolbar page waits to draw its tools in the current variant.
    bool ToolbarLookStale() const { return m_toolbarLookStale; }

    int NavigationToken() const { return m_navigationToken; }
    bool ProgrammaticScroll() const { return m_programmaticScroll; }
    std::optional<int> RememberedOffset(SettingsPage page) const;
    QScrollArea* MainScrollViewer() const { return m_mainScroll; }
    bool LoadingGuard() const { return m_loading; }
    bool IsClosed() const { return m_closed; }
    // The running page change, if any.
    QVariantAnimation* PageOpacityAnimation() const { return m_pageOpacity; }
    int PageMotionDuration() const;
    bool OverviewMotionRunning() const { return m_overviewMotion; }

    // Which lazy loaders ran.
    int ActionsLoads() const { return m_actionsLoads; }
    int AiLoads() const { return m_aiLoads; }
    int ToolbarLoads() const;
    // Scene changes the toolbar editor acted on.
    int ToolbarSceneChanges() const;
    int StatsLoads() const { return m_statsLoads; }
    bool DepsLoaded() const;

    // The toolbar editor's real tool controls of its current scene
    // (SettingsWindowScenePreviews.cpp).
    const ToolbarScenePreviews::Table& CreateScenePreviews(int scene);
    QWidget* TakeScenePreview(const QString& id);
    std::unique_ptr<Controls::ContinuousBorder> CreateSceneDivider();
    std::unique_ptr<QWidget> CreateScenePoolIcon(const QString& id, int size);
    const ToolbarScenePreviews& ScenePreviews() const { return *m_scenePreviews; }
    // Takes the cached tool controls under area back before area's children go.
    void ShelveScenePreviews(QWidget* area);
    // The toolbar editor: its state and the page drawn from it.
    ToolbarEditorModel& ToolbarModel() const { return *m_toolbarModel; }
    SettingsToolbarPage& ToolbarPage() const { return *m_toolbarPage; }

    // ---- shell hooks the application uses
    // After the tray changed admin mode.
    void SyncAdminModeFromExternal();
    bool AdminModeSwitch() const;
    // Shows the shell's last automatic sync error (empty: none).
    void UpdateAutomaticCloudUi(const QString& autoCloudSyncError);
    void UpdateAutomaticCloudUi();
    // The cloud page's Google sign-in service, or none.
    Core::CloudSync::GoogleDriveSyncService* CloudSignInService() const { return m_gdrive.get(); }
    bool GDriveConnected() const { return m_gdriveConnected; }
    const QString& AutomaticCloudError() const { return m_autoCloudError; }
    // Set while an upload or download started here runs; the shell applies
    // no automatic configuration meanwhile.
    bool ManualCloudTransferRunning() const { return m_manualCloudTransfer; }
    void SetManualCloudTransferRunning(bool running) { m_manualCloudTransfer = running; }

    // ---- status bar
    void ShowStatusCore(const QString& text, int kind);
    void ShowError(const QString& text) { ShowStatusCore(text, StatusError); }
    void ShowBusy(const QString& text) { ShowStatusCore(text, StatusBusy); }
    void HideStatus();
    void SetErrorTier(bool isError);
    bool StatusShown() const;
    int StatusVersion() const { return m_statusVersion; }

    // ---- confirmation overlay
    // Fills the overlay, keeps action as the one pending confirmation and
    // shows it with the keyboard on its cancel button. focusAfterCancel, if
    // any, takes the focus back when the user declines.
    void ShowConfirmation(const QString& title, const QString& body, const QString& confirmText,
                          std::function<void()> action, QWidget* focusAfterCancel = nullptr);
    bool ConfirmationShown() const;
    bool ConfirmationPending() const { return static_cast<bool>(m_pendingConfirm); }

    // ---- about page
    // Opens the address with the desktop; a failure shows in the status bar.
    void OpenUrl(const QString& address);
    // The change log's text, or the placeholder when it is missing or blank.
    QString LoadEmbeddedChangelog();
    int ChangelogReads() const { return m_changelogReads; }

    // ---- search
    const QList<SettingSearchItem>& SearchIndex() const { return m_searchIndex; }
    // Indices into the index, best first.
    const QList<int>& SearchResults() const { return m_searchResults; }
    int SelectedResult() const { return m_selectedResult; }
    const QStringList& SearchTerms() const { return m_searchTerms; }
    QWidget* SearchResultRow(int index) const { return m_resultRows.value(index); }
    QString SearchHeaderText() const;
    void SelectResult(int index);
    void ClearSearchState();
    // Opens the entry's page and tab, scrolls its row into view and flashes it.
    void NavigateToSearchItem(const SettingSearchItem& item);
    // Marks control with the flash class for a while; a newer flash or
    // ClearSearchHighlight takes it away at once.
    void FlashHighlightTarget(QWidget* control);
    void ClearSearchHighlight();
    QWidget* FlashCarrier() const { return m_flashCarrier; }
    QWidget* GetHighlightContainer(QWidget* control) const;
    QWidget* FindBuiltinRowById(const QString& id) const;
    static QWidget* FindControlByTag(QWidget* root, const QString& tag);
    bool IsSourceInSearchPopup(const QObject* source) const;
    static constexpr int FlashMs = 1400;
    static constexpr int ScrollMarginAbove = 60;

    // The named elements of the frame and its layers.
    const SettingsWindowUi& Ui() const { return m_ui; }

    // ---- binding
    void ApplySettingsToUi(Core::AppSettings& settings);
    // The controls of the built pages (of only that one, just built) from
    // settings, with no working copy reloaded.
    void ApplySettingsToControls(Core::AppSettings& settings, std::optional<SettingsPage> only = std::nullopt);
    void AutoSaveSettings();
    // False when the file could not be written (the failure is logged).
    bool AutoSaveActions();
    // Opens the action editor for a new action; a saved one joins the list.
    QCoro::Task<> OnAddActionClick();
    bool AutoSaveBuiltinShortcuts();
    // The actions page: its lists, matrices and key recording.
    SettingsActionsPage& ActionsPage() const { return *m_actionsPage; }
    SettingsOverviewPage& OverviewPage() const { return *m_overviewPage; }
    SettingsWeatherCard& WeatherCard() const { return *m_weatherCard; }
    SettingsStatsPage& StatsPage() const { return *m_statsPage; }
    SettingsDepsPage& DepsPage() const { return *m_depsPage; }
    // Routes a key pressed anywhere in the window; true when it was handled.
    bool OnGlobalKeyDown(QKeyEvent* key);
    static void FillTriStateMode(QAbstractButton* off, QAbstractButton* hold, QAbstractButton* always,
                                 const QString& mode);
    static QString ReadTriStateMode(QAbstractButton* off, QAbstractButton* hold, QAbstractButton* always,
                                    const QString& current);
    std::shared_ptr<Core::AppSettings> Settings() const { return m_settings; }

    // ---- lazy pages' least forms
    void LoadActionsDraft();
    void LoadBuiltinShortcutsDraft();
    void RenderActionList();
    void RenderBuiltinShortcutList();
    void RenderToolbarPage();
    void RenderToolbarLayout();
    void RenderToolbarPool();
    void UpdateGroupColumns();
    int GroupColumns() const;
    void RefreshOverviewUi();
    void UpdateOverviewMotion();
    void RefreshUsageStatsUi();
    void EnsureDepsLoaded();
    void RefreshDepsUi();
    // Sets a component's bar fill to the fraction of its track's width,
    // within the track; the fill keeps the fraction as the track resizes.
    void ApplyTrackFill(const QString& id, double fraction);
    const QList<Core::ActionDefinition>& ActionsDraft() const { return m_actionsDraft; }
    const QList<Core::AiPromptPreset>& PromptPresetsDraft() const { return m_aiPresets; }
    void SetPromptPresetsDraft(QList<Core::AiPromptPreset> presets) { m_aiPresets = std::move(presets); }
    const QList<Core::AiApiConfig>& ProvidersDraft() const { return m_aiProviders; }

    // The named control of the layout, or null.
    template<class T = QWidget> T* Control(const QString& name) const
    {
        return qobject_cast<T*>(m_controls.value(name));
    }

    // ---- basic page actions (SettingsWindowPageHandlers.cpp)
    void RefreshElevationUi();
    void RevertAdminModeSetting();
    bool AdminToggleBusy() const { return m_adminToggleBusy; }
    void OpenDirectory(const QString& path, bool create);

    // ---- selection border (SettingsWindowSelectionBorder.cpp)
    quint32 SelectionBorderColor() const { return static_cast<quint32>(m_selectionBorderColor); }
    void UpdateSelectionBorderColorUi(quint32 argb, bool rewriteHex);
    void UpdateSelectionBorderThicknessUi(int thickness);
    int ReadSelectionBorderThicknessFromUi() const;
    void UpdateSelectionBorderPreview();
    const QList<QAbstractButton*>& SelectionColorChips() const { return m_selectionChips; }

    // ---- recording presets (SettingsWindowRecPresets.cpp)
    void RebuildRecPresetList();
    const QList<Core::RecordPreset>& RecPresetsDraft() const { return m_recPresets; }
    void SetRecPresetVisible(const QString& id, bool visible);
    QCoro::Task<void> OpenRecPresetEditorAsync(Core::RecordPreset preset, bool isNew);

    // ---- AI page (SettingsWindowAiPage.cpp)
    void RenderAiProviders();
    void RenderAiPromptPresets();
    void OnAddAiProviderClick(QObject* sender) override;
    void OnAddAiPromptPresetClick(QObject* sender) override;

    // ---- translation page (SettingsWindowTranslatePage.cpp)
    void OnTranslateProviderChanged(QObject* sender) override;
    void UpdateProviderCardHighlight();
    void UpdateTranslateTextOnlyRows();
    void OnTranslateValidateClick(QObject* sender) override;
    void ShowTranslateValidationResult(QObject* button, const QString& message, bool success);
    void OnBaiduLinkClick(QObject* sender) override;
    void OnYoudaoLinkClick(QObject* sender) override;

    // The five selection-border colour presets and the component ids.
    static const QList<std::pair<QString, QString>>& SelectionBorderPresets();
    static const QStringList& DependencyIds();

    // The first showing fills the start page in before the window is laid
    // out: filled in as it shows, the window was laid out twice.
    void setVisible(bool visible) override;

signals:
    void ActionsChanged();
    void Opened();
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitializeComponent();
    // Draws the toolbar page's tools again when a switch left them in the other variant.
    void RenderStaleToolbarLook();
    void BindNamedControls(QWidget* root);
    // The page's builder run into the host in place of its stand-in.
    QWidget* BuildPagePanel(SettingsPage page);
    static const QList<SettingsPage>& HostOrder();
    // What a built page needs from the shell: its settings shown and its
    // handlers and saves wired, once.
    void BindBuiltPage(SettingsPage page, QWidget* panel);
    void WirePage(SettingsPage page);
    void SetupAutoSaveEvents(const QWidget* panel);
    void LoadSettingsToUi();
    void OnWindowOpened();
    void OnWindowClosed();
    void CloseWindow();
    void CenterOnScreen();
    void RefreshWindowBackground();
    // After a variant switch: the background now when shown, else as it shows.
    void FollowVariantBackground();
    const QIcon& AppIconOf(bool dark);
    bool TrapConfirmationTab(QKeyEvent* key);
    void OnNavClick(SettingsPage page);

    // Layout handlers.
    void OnTitleBarPointerPressed(QObject* sender, QMouseEvent* event) override;
    void OnMinimizeClick(QObject* sender) override;
    void OnCloseClick(QObject* sender) override;
    void OnNavOverviewClick(QObject*) override { OnNavClick(SettingsPage::Overview); }
    void OnNavBasicClick(QObject*) override { OnNavClick(SettingsPage::Basic); }
    void OnNavInteractClick(QObject*) override { OnNavClick(SettingsPage::Interact); }
    void OnNavAnnotClick(QObject*) override { OnNavClick(SettingsPage::Annot); }
    void OnNavActionsClick(QObject*) override { OnNavClick(SettingsPage::Actions); }
    void OnNavToolbarClick(QObject*) override { OnNavClick(SettingsPage::Toolbar); }
    void OnNavTranslateClick(QObject*) override { OnNavClick(SettingsPage::Translate); }
    void OnNavAiClick(QObject*) override { OnNavClick(SettingsPage::Ai); }
    void OnNavCloudSyncClick(QObject*) override { OnNavClick(SettingsPage::CloudSync); }
    void OnNavDepsClick(QObject*) override { OnNavClick(SettingsPage::Deps); }
    void OnNavStatsClick(QObject*) override { OnNavClick(SettingsPage::Stats); }
    void OnNavAboutClick(QObject*) override { OnNavClick(SettingsPage::About); }
    void OnMainScrollChanged(QObject* sender) override;
    void OnSearchBoxTextChanged(QObject* sender) override;
    void OnSearchBoxKeyDown(QObject* sender, QKeyEvent* event) override;
    void OnSearchBoxGotFocus(QObject* sender) override;
    void OnSearchPopupClosed(QObject* sender) override;
    void OnStatusCloseClick(QObject* sender) override;
    void OnConfirmCancelClick(QObject* sender) override;
    void OnConfirmOkClick(QObject* sender) override;
    void OnThemeChanged(QObject* sender) override;
    void OnBrowseSaveDirectoryClick(QObject* sender) override;
    void OnOpenSaveDirectoryClick(QObject* sender) override;
    void OnBrowseRecSaveDirClick(QObject* sender) override;
    void OnOpenRecSaveDirClick(QObject* sender) override;
    void OnHistoryOpenClick(QObject* sender) override;
    void OnHistoryClearClick(QObject* sender) override;
    void OnInteractTabSelectionChanged(QObject* sender) override;
    void OnRadAutoDetectElementCheckedChanged(QObject* sender) override;
    void OnTxtDwellMsTextInput(QObject* sender, TextInputEventArgs& args) override { RefuseNonNumber(sender, args); }
    void OnTxtDwellMsKeyDown(QObject* sender, QKeyEvent* event) override { CommitOnEnter(sender, event); }
    void OnTxtDwellMsLostFocus(QObject* sender) override { CommitNumberBox(sender); }
    void OnTxtDwellDeadbandTextInput(QObject* sender, TextInputEventArgs& args) override
    {
        RefuseNonNumber(sender, args);
    }
    void OnTxtDwellDeadbandKeyDown(QObject* sender, QKeyEvent* event) override { CommitOnEnter(sender, event); }
    void OnTxtDwellDeadbandLostFocus(QObject* sender) override { CommitNumberBox(sender); }
    void OnRecPresetAddClick(QObject* sender) override;
    void OnTxtRecMicVolTextInput(QObject* sender, TextInputEventArgs& args) override { RefuseNonNumber(sender, args); }
    void OnTxtRecMicVolKeyDown(QObject* sender, QKeyEvent* event) override { CommitOnEnter(sender, event); }
    void OnTxtRecMicVolLostFocus(QObject* sender) override { CommitNumberBox(sender); }
    void OnCloudProviderChanged(QObject* sender) override;
    void OnCloudSecretsChanged(QObject* sender) override;
    // The cloud page's handlers (SettingsWindowCloudPage.cpp).
    void OnGDriveLoginClick(QObject* sender) override;
    void OnGDriveLogoutClick(QObject* sender) override;
    void OnCloudVersionsClick(QObject* sender) override;
    void OnGDriveDownloadClick(QObject* sender) override;
    void OnGDriveUploadClick(QObject* sender) override;
    void OnWebDavDownloadClick(QObject* sender) override;
    void OnWebDavUploadClick(QObject* sender) override;
    void OnCloudSyncNowClick(QObject* sender) override;
    void OnWebDavTestClick(QObject* sender) override;
    void OnCloudExportClick(QObject* sender) override;
    void OnCloudImportClick(QObject* sender) override;
    void OnCloudAutoToggled();
    void UpdateCloudActionUi();
    void UpdateGDriveStatusUi(const std::optional<Core::CloudSync::GoogleDriveStatus>& status = std::nullopt);
    void UpdateGDriveAccountLine();
    QCoro::Task<void> LoadGDriveAvatarAsync(QString address);
    void PollGDriveLogin(int attempt, int signIn);
    void CancelGDriveLogin();
    // A fresh sign-in service over the window's settings, and its account shown.
    void ResetCloudSignInService();
    QCoro::Task<void> OpenCloudVersionsAsync();
    QCoro::Task<void> GDriveLoginAsync();
    QCoro::Task<void> GDriveLogoutAsync();
    QCoro::Task<void> CloudSyncNowAsync();
    // No transfer running and the chosen service ready (the WebDAV one made
    // into webdav); else false, with the reason shown.
    bool CanStartManualTransfer(bool google, std::optional<Core::CloudSync::WebDavSyncService>& webdav);
    QCoro::Task<void> ManualUploadAsync(bool google);
    QCoro::Task<void> ManualRestoreAsync(bool google);
    QCoro::Task<void> WebDavTestAsync();
    QCoro::Task<void> CloudExportAsync();
    QCoro::Task<void> CloudImportAsync();
    std::optional<Core::CloudSync::WebDavSyncService> CreateWebDavService();
    QString WebDavFileNameForTransfer() const;
    QString CloudSecretsUploadNote() const;
    static QString CloudRestoreNote(const Core::CloudSync::CloudSyncResult& result);
    void SetCloudCardBusy(bool google, bool busy, const QString& uploadCaption);
    // The picker of the export and import; the chosen local path or none.
    QCoro::Task<std::optional<QString>> PickCloudBackupFileAsync(bool save);
    void OnTogglePasswordVisibility(QObject* sender) override;
    void OnCloudOpenDirClick(QObject* sender) override;
    // Actions page: the actions page object does the work.
    void OnActionTabSelectionChanged(QObject* sender) override;
    void OnResetAllShortcutDefaultsClick(QObject* sender) override;
    void OnAddActionClick(QObject* sender) override;
    void OnDepActionClick(QObject* sender) override;
    void OnDepUninstallClick(QObject* sender) override;
    void OnOpenDepsDirClick(QObject* sender) override;
    void OnImportDepPackageClick(QObject* sender) override;
    void OnJoinQQGroupClick(QObject* sender) override;
    void OnOpenWebsiteClick(QObject* sender) override;
    void OnOpenGitHubClick(QObject* sender) override;
    void OnOpenFeedbackClick(QObject* sender) override;
    void OnOpenThirdPartyNoticesClick(QObject* sender) override;
    void OnCheckUpdateClick(QObject* sender) override;
    void OnRestoreDefaultsClick(QObject* sender) override;
    // The selection border's layout handlers (SettingsWindowSelectionBorder.cpp).
    void OnSelectionBorderColorClick(QObject* sender) override;
    void OnSelectionBorderHexKeyDown(QObject* sender, QKeyEvent* event) override;
    void OnSelectionBorderHexLostFocus(QObject* sender) override;
    void OnSelectionBorderHexChanged(QObject* sender) override;
    void OnSelectionBorderThicknessCheckedChanged(QObject* sender) override;
    // The toolbar editor's handlers (SettingsWindowToolbarEditor.cpp).
    void OnToolbarSceneChanged(QObject* sender) override;
    void OnToolbarResetClick(QObject* sender) override;
    void OnToolbarNewGroupClick(QObject* sender) override;
    void OnAboutToggleChangelogClick(QObject* sender) override;
    // Shows the card of the chosen provider, moves the one automatic-sync
    // panel into its host and shows the secrets warning while it applies.
    void UpdateCloudProviderUi();
    void UpdateCloudSecretsWarning();
    // The number boxes beside the sliders: digits only, up to 100 as typed.
    void RefuseNonNumber(QObject* sender, TextInputEventArgs& args) const;
    void CommitOnEnter(QObject* sender, QKeyEvent* event);
    // Reads the box (the slider's value when it holds no number), sets the
    // slider within its range, writes the box back and saves.
    void CommitNumberBox(QObject* sender);
    void BrowseFolder(const QString& title, const QString& boxName);
    QCoro::Task<void> ClearHistoryAsync();
    void RefreshHistoryUsageUi();
    // Basic page actions.
    void WireBasicPageActions();
    void OnAdminModeToggleChanged();
    QCoro::Task<void> ToggleAdminModeAsync(bool enable);
    void ShutdownFromSettings();
    void RestoreDefaults();
    bool IsElevated() const;
    // Selection border.
    void BuildSelectionColorChips();
    void WireSelectionBorder();
    void SyncSelectionBorderHexText();
    void CommitSelectionBorderHexInput();
    QCoro::Task<void> OnSelectionBorderColorClickAsync();
    // Recording presets.
    QWidget* BuildRecPresetRow(const Core::RecordPreset& preset);
    void SaveRecPresets(bool redraw);
    void ShowRecPresetHint(const QString& text);
    // AI page.
    QWidget* BuildAiProviderListItem(const Core::AiApiConfig& provider, int index);
    QWidget* BuildAiPromptPresetListItem(const Core::AiPromptPreset& preset);
    QCoro::Task<void> EditAiProviderAsync(int index);
    QCoro::Task<void> AddAiProviderAsync();
    QCoro::Task<void> EditAiPromptPresetAsync(QString id);
    QCoro::Task<void> AddAiPromptPresetAsync();
    // Translation page.
    void WireTranslatePage();
    QCoro::Task<void> ValidateTranslationAsync(QPointer<QAbstractButton> button, bool baidu, QString appId,
                                               QString key);
    void OnOverviewNavigateClick(QObject* sender);
    void OnStatsRangeChanged();
    void OnAutoSyncChanged();
    void ShowPageWithMotion(QWidget* panel, int token, int offset, bool motion);
    // Holds the main scroll bar as page left it, until ReleaseScrollBar.
    void HoldScrollBarFor(SettingsPage page);
    void ReleaseScrollBar();
    void UpdateReduceMotionClass();
    void EnsureActionsLoaded();
    void EnsureAiLoaded();
    void EnsureToolbarLoaded();
    void RenderAiLists();
    void SyncDwellUi();
    void SyncRecMicVolUi();
    void FillLanguageList(QComboBox* list, const QList<std::pair<QString, QString>>& languages, const QString& code);
    void DropFocusOnPress(QObject* watched);
    QCoro::Task<void> ApplyStartupSettingsAsync();
    void AutoSaveCore();

    void BuildSearchIndex();
    void ExecuteSearch(const QString& query);
    void RebuildSearchPopup();
    void UpdateResultHeader();
    QWidget* CreateSearchResultRow(int resultIndex, const SettingSearchItem& item);
    QWidget* BuildHighlightedText(QWidget* parent, const QString& text, bool isTitle) const;
    QWidget* LocateSearchTarget(const SettingSearchItem& item) const;
    void SwitchTab(QAbstractButton* tab);
    void FinishSearchNavigation(const SettingSearchItem& item, int token);

    QAbstractButton* Radio(const QString& name) const;
    QLineEdit* Box(const QString& name) const;

    Environment m_environment;
    std::shared_ptr<Core::AppSettings> m_settings;
    std::optional<SettingsPage> m_startPage;
    bool m_fullInitialization = true;
    SettingsPage m_currentPage = SettingsPage::Overview;
    int m_navigationToken = 0;
    QMap<SettingsPage, int> m_scrollOffsets;
    // Whether each page left the scroll bar shown, and the bar's own policy
    // while a page shown again holds the bar as it left it until the
    // viewer has measured it.
    QMap<SettingsPage, bool> m_scrollBarShown;
    std::optional<Qt::ScrollBarPolicy> m_heldBarPolicy;
    bool m_loading = false;
    bool m_programmaticScroll = false;
    bool m_lastAppliedRunOnStartup = false;
    bool m_actionsLoaded = false;
    bool m_aiLoaded = false;
    bool m_statsLoaded = false;
    int m_actionsLoads = 0;
    int m_aiLoads = 0;
    int m_statsLoads = 0;
    bool m_closed = false;
    bool m_opened = false;
    // The overview was filled in as the window began to show.
    bool m_overviewFilledOnShow = false;
    bool m_showsDownloadList = false;
    bool m_manualCloudTransfer = false;
    bool m_overviewMotion = false;
    int m_selectionBorderColor = -1;
    bool m_adminToggleBusy = false;
    // Set while the window itself writes the hex box.
    bool m_hexSync = false;
    QList<QAbstractButton*> m_selectionChips;
    QList<Core::RecordPreset> m_recPresets;
    QString m_autoCloudError;
    QPointer<Core::CloudSync::CloudAutoSyncService> m_autoSync;
    // Cloud page.
    std::shared_ptr<Core::CloudSync::GoogleDriveSyncService> m_gdrive;
    bool m_gdriveConnected = false;
    // Counts sign-ins; a poll of an older one stops.
    int m_gdriveSignIn = 0;
    std::optional<Core::CloudSync::CloudSyncReport> m_lastCloudReport;

    SettingsWindowUi m_ui;
    QHash<QString, QWidget*> m_controls;
    // Set while Enter commits a number box, whose focus loss then commits nothing more.
    bool m_committingByKey = false;
    // Text boxes that save when they lose the focus.
    QSet<const QObject*> m_savedBoxes;
    QScrollArea* m_mainScroll = nullptr;
    Controls::StackPanel* m_pagesHost = nullptr;
    // The frame's root grid, where the layers over the pages go.
    Controls::Grid* m_frameRoot = nullptr;
    bool m_weatherPickerBuilt = false;
    bool m_appIconsDrawn = false;
    // The program's icon in the light and the dark look, and the one the
    // window carries.
    std::array<QIcon, 2> m_appIcons;
    std::optional<bool> m_windowIconDark;
    // A variant switch while the window is hidden recolours its background
    // when it is shown.
    Controls::DeferredRecolour m_backgroundRecolour;
    // The toolbar page's tools were drawn for another variant: they are
    // drawn again when the page is next shown.
    bool m_toolbarLookStale = false;
    QSet<SettingsPage> m_builtPages;
    QVariantAnimation* m_pageOpacity = nullptr;
    QVariantAnimation* m_pageOffset = nullptr;

    // Title bar.
    QPointer<QWidget> m_titleBar;
    Controls::SystemMoveGesture m_titleMove;

    // Confirmation overlay.
    std::function<void()> m_pendingConfirm;
    QPointer<QWidget> m_focusAfterConfirmCancel;

    // Status bar.
    int m_statusVersion = 0;
    QPointer<QObject> m_statusHide;

    std::unique_ptr<SettingsActionsPage> m_actionsPage;
    std::unique_ptr<SettingsWeatherCard> m_weatherCard;
    std::unique_ptr<SettingsOverviewPage> m_overviewPage;
    std::unique_ptr<SettingsStatsPage> m_statsPage;
    std::unique_ptr<SettingsDepsPage> m_depsPage;
    // Working copies of the lazy pages.
    QList<Core::ActionDefinition> m_actionsDraft;
    QList<Core::BuiltinShortcutsStore::BuiltinShortcut> m_shortcutsDraft;
    QList<Core::AiPromptPreset> m_aiPresets;
    QList<Core::AiApiConfig> m_aiProviders;
    std::unique_ptr<ToolbarScenePreviews> m_scenePreviews = std::make_unique<ToolbarScenePreviews>();
    std::unique_ptr<ToolbarEditorModel> m_toolbarModel;
    std::unique_ptr<SettingsToolbarPage> m_toolbarPage;
    int m_changelogReads = 0;

    // Search.
    QList<SettingSearchItem> m_searchIndex;
    QList<int> m_searchResults;
    QList<QWidget*> m_resultRows;
    int m_selectedResult = -1;
    QStringList m_searchTerms;
    QPointer<QLabel> m_searchHeaderTitle;
    QPointer<QWidget> m_flashCarrier;
    int m_flashVersion = 0;
};

} // namespace Ostrane::Windows
