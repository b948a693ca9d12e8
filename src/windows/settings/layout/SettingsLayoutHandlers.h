#pragma once

class QKeyEvent;
class QMouseEvent;
class QObject;

namespace Ostrane::Windows {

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
};

} // namespace Ostrane::Windows
