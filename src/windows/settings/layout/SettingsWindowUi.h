#pragma once

#include <QString>

class QObject;
class QWidget;

namespace Ostrane::Controls {
class ContinuousBorder;
class Image;
class ScrollViewer;
class StackPanel;
class StyledButton;
class StyledPath;
class StyledTextBox;
class TextBlock;
class ToolPopup;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

// The named elements of the settings window's frame and layers, each in a
// field of its name and type. BindByName fills them from the built tree.
struct SettingsWindowUi
{
    Controls::Image* ImgSidebarLogo = nullptr;
    Controls::ScrollViewer* SidebarNavScroll = nullptr;
    Controls::StyledButton* BtnNavOverview = nullptr;
    Controls::StyledButton* BtnNavBasic = nullptr;
    Controls::StyledButton* BtnNavInteract = nullptr;
    Controls::StyledButton* BtnNavAnnot = nullptr;
    Controls::StyledButton* BtnNavActions = nullptr;
    Controls::StyledButton* BtnNavToolbar = nullptr;
    Controls::StyledButton* BtnNavTranslate = nullptr;
    Controls::StyledButton* BtnNavAi = nullptr;
    Controls::StyledButton* BtnNavCloudSync = nullptr;
    Controls::StyledButton* BtnNavDeps = nullptr;
    Controls::StyledButton* BtnNavStats = nullptr;
    Controls::StyledButton* BtnNavAbout = nullptr;
    Controls::StyledPath* IconSettingsAutoSave = nullptr;
    Controls::TextBlock* TxtPageBreadcrumb = nullptr;
    Controls::ScrollViewer* MainScrollViewer = nullptr;
    Controls::StackPanel* SettingsPages = nullptr;

    QWidget* PanelOverview = nullptr;
    QWidget* PanelBasic = nullptr;
    QWidget* PanelInteract = nullptr;
    QWidget* PanelAnnot = nullptr;
    QWidget* PanelActions = nullptr;
    QWidget* PanelTranslate = nullptr;
    QWidget* PanelAi = nullptr;
    QWidget* PanelCloudSync = nullptr;
    QWidget* PanelDeps = nullptr;
    QWidget* PanelToolbar = nullptr;
    QWidget* PanelStats = nullptr;
    QWidget* PanelAbout = nullptr;

    Controls::ContinuousBorder* BorderSearchField = nullptr;
    Controls::StyledTextBox* TxtSearchBox = nullptr;
    Controls::ToolPopup* SearchResultPopup = nullptr;
    Controls::StackPanel* SearchResultHeaderList = nullptr;
    Controls::StackPanel* SearchResultList = nullptr;
    Controls::ContinuousBorder* SearchScrim = nullptr;
    Controls::ContinuousBorder* PnlStatusBar = nullptr;
    Controls::ContinuousBorder* StatusSurface = nullptr;
    Controls::StyledPath* IconStatusBar = nullptr;
    Controls::TextBlock* TxtStatusBar = nullptr;
    Controls::StyledButton* BtnStatusClose = nullptr;
    Controls::ContinuousBorder* ConfirmOverlay = nullptr;
    Controls::TextBlock* TxtConfirmTitle = nullptr;
    Controls::TextBlock* TxtConfirmBody = nullptr;
    Controls::StyledButton* BtnConfirmCancel = nullptr;
    Controls::StyledButton* BtnConfirmOk = nullptr;

    // Finds every field's element under root by name; throws
    // std::runtime_error naming the first name that is missing, used twice
    // or of another type.
    void BindByName(QObject* root);
};

} // namespace Ostrane::Windows
