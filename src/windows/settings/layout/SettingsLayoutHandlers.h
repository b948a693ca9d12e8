#pragma once

#include <QString>

class QKeyEvent;
class QMouseEvent;
class QObject;

namespace Ostrane::Windows {

// Text about to be typed into a box; a handler that sets Handled keeps it out.
struct TextInputEventArgs
{
    QString Text;
    bool Handled = false;
};

// Every handler the settings window's layout wires, each given the element
// that raised it. The window implements it; the layout's own tests record
// the calls. Key and pointer handlers may accept the event to mark it
// handled.
class SettingsLayoutHandlers
{
public:
    virtual ~SettingsLayoutHandlers() = default;

    // Frame.
    virtual void OnTitleBarPointerPressed(QObject* sender, QMouseEvent* event) = 0;
    virtual void OnMinimizeClick(QObject* sender) = 0;
    virtual void OnCloseClick(QObject* sender) = 0;
    virtual void OnNavOverviewClick(QObject* sender) = 0;
    virtual void OnNavBasicClick(QObject* sender) = 0;
    virtual void OnNavInteractClick(QObject* sender) = 0;
    virtual void OnNavAnnotClick(QObject* sender) = 0;
    virtual void OnNavActionsClick(QObject* sender) = 0;
    virtual void OnNavToolbarClick(QObject* sender) = 0;
    virtual void OnNavTranslateClick(QObject* sender) = 0;
    virtual void OnNavAiClick(QObject* sender) = 0;
    virtual void OnNavCloudSyncClick(QObject* sender) = 0;
    virtual void OnNavDepsClick(QObject* sender) = 0;
    virtual void OnNavStatsClick(QObject* sender) = 0;
    virtual void OnNavAboutClick(QObject* sender) = 0;
    virtual void OnMainScrollChanged(QObject* sender) = 0;

    // Search, status bar and confirmation.
    virtual void OnSearchBoxTextChanged(QObject* sender) = 0;
    virtual void OnSearchBoxKeyDown(QObject* sender, QKeyEvent* event) = 0;
    virtual void OnSearchBoxGotFocus(QObject* sender) = 0;
    virtual void OnSearchPopupClosed(QObject* sender) = 0;
    virtual void OnStatusCloseClick(QObject* sender) = 0;
    virtual void OnConfirmCancelClick(QObject* sender) = 0;
    virtual void OnConfirmOkClick(QObject* sender) = 0;

    // General page.
    virtual void OnThemeChanged(QObject* sender) = 0;
    virtual void OnBrowseSaveDirectoryClick(QObject* sender) = 0;
    virtual void OnOpenSaveDirectoryClick(QObject* sender) = 0;
    virtual void OnBrowseRecSaveDirClick(QObject* sender) = 0;
    virtual void OnOpenRecSaveDirClick(QObject* sender) = 0;
    virtual void OnHistoryOpenClick(QObject* sender) = 0;
    virtual void OnHistoryClearClick(QObject* sender) = 0;

    // Interaction page.
    virtual void OnInteractTabSelectionChanged(QObject* sender) = 0;
    virtual void OnRadAutoDetectElementCheckedChanged(QObject* sender) = 0;
    virtual void OnTxtDwellMsTextInput(QObject* sender, TextInputEventArgs& args) = 0;
    virtual void OnTxtDwellMsKeyDown(QObject* sender, QKeyEvent* event) = 0;
    virtual void OnTxtDwellMsLostFocus(QObject* sender) = 0;
    virtual void OnTxtDwellDeadbandTextInput(QObject* sender, TextInputEventArgs& args) = 0;
    virtual void OnTxtDwellDeadbandKeyDown(QObject* sender, QKeyEvent* event) = 0;
    virtual void OnTxtDwellDeadbandLostFocus(QObject* sender) = 0;
    virtual void OnRecPresetAddClick(QObject* sender) = 0;
    virtual void OnTxtRecMicVolTextInput(QObject* sender, TextInputEventArgs& args) = 0;
    virtual void OnTxtRecMicVolKeyDown(QObject* sender, QKeyEvent* event) = 0;
    virtual void OnTxtRecMicVolLostFocus(QObject* sender) = 0;

    // Actions page.
    virtual void OnActionTabSelectionChanged(QObject* sender) = 0;
    virtual void OnResetAllShortcutDefaultsClick(QObject* sender) = 0;
    virtual void OnAddActionClick(QObject* sender) = 0;

    // Translation page.
    virtual void OnTranslateProviderChanged(QObject* sender) = 0;
    virtual void OnBaiduLinkClick(QObject* sender) = 0;
    virtual void OnYoudaoLinkClick(QObject* sender) = 0;
    virtual void OnTranslateValidateClick(QObject* sender) = 0;

    // AI page.
    virtual void OnAddAiProviderClick(QObject* sender) = 0;
    virtual void OnAddAiPromptPresetClick(QObject* sender) = 0;

    // Cloud sync page.
    virtual void OnCloudProviderChanged(QObject* sender) = 0;
    virtual void OnCloudSecretsChanged(QObject* sender) = 0;
    virtual void OnGDriveLoginClick(QObject* sender) = 0;
    virtual void OnGDriveLogoutClick(QObject* sender) = 0;
    virtual void OnCloudVersionsClick(QObject* sender) = 0;
    virtual void OnGDriveDownloadClick(QObject* sender) = 0;
    virtual void OnGDriveUploadClick(QObject* sender) = 0;
    virtual void OnWebDavDownloadClick(QObject* sender) = 0;
    virtual void OnWebDavUploadClick(QObject* sender) = 0;
    virtual void OnCloudSyncNowClick(QObject* sender) = 0;
    virtual void OnTogglePasswordVisibility(QObject* sender) = 0;
    virtual void OnWebDavTestClick(QObject* sender) = 0;
    virtual void OnCloudOpenDirClick(QObject* sender) = 0;
    virtual void OnCloudExportClick(QObject* sender) = 0;
    virtual void OnCloudImportClick(QObject* sender) = 0;

    // Components page.
    virtual void OnDepActionClick(QObject* sender) = 0;
    virtual void OnDepUninstallClick(QObject* sender) = 0;
    virtual void OnOpenDepsDirClick(QObject* sender) = 0;
    virtual void OnImportDepPackageClick(QObject* sender) = 0;

    // Toolbar page.
    virtual void OnSelectionBorderColorClick(QObject* sender) = 0;
    virtual void OnSelectionBorderHexKeyDown(QObject* sender, QKeyEvent* event) = 0;
    virtual void OnSelectionBorderHexLostFocus(QObject* sender) = 0;
    virtual void OnSelectionBorderHexChanged(QObject* sender) = 0;
    virtual void OnSelectionBorderThicknessCheckedChanged(QObject* sender) = 0;
    virtual void OnToolbarSceneChanged(QObject* sender) = 0;
    virtual void OnToolbarResetClick(QObject* sender) = 0;
    virtual void OnToolbarNewGroupClick(QObject* sender) = 0;

    // About page.
    virtual void OnJoinQQGroupClick(QObject* sender) = 0;
    virtual void OnOpenWebsiteClick(QObject* sender) = 0;
    virtual void OnOpenGitHubClick(QObject* sender) = 0;
    virtual void OnOpenFeedbackClick(QObject* sender) = 0;
    virtual void OnOpenThirdPartyNoticesClick(QObject* sender) = 0;
    virtual void OnAboutToggleChangelogClick(QObject* sender) = 0;
    virtual void OnCheckUpdateClick(QObject* sender) = 0;
    virtual void OnRestoreDefaultsClick(QObject* sender) = 0;
};

} // namespace Ostrane::Windows
