#include "windows/settings/layout/SettingsWindowUi.h"

#include "controls/ContinuousBorder.h"
#include "controls/Image.h"
#include "controls/ScrollViewer.h"
#include "controls/StackPanel.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "controls/ToolPopup.h"

#include <QMultiHash>
#include <QWidget>

#include <iterator>
#include <stdexcept>

namespace Ostrane::Windows {
namespace {

// The named objects below a root, found in one walk of its tree.
using NamedObjects = QMultiHash<QString, QObject*>;

NamedObjects NamedBelow(const QObject* root)
{
    NamedObjects named;
    for (QObject* object : root->findChildren<QObject*>()) {
        if (!object->objectName().isEmpty())
            named.insert(object->objectName(), object);
    }
    return named;
}

template<class T> void Bind(const NamedObjects& named, const char* name, T*& field)
{
    const QString key = QString::fromLatin1(name);
    const auto found = named.equal_range(key);
    if (found.first == found.second)
        throw std::runtime_error(std::string("settings layout: no element named ") + name);
    if (std::next(found.first) != found.second)
        throw std::runtime_error(std::string("settings layout: more than one element named ") + name);
    field = qobject_cast<T*>(*found.first);
    if (!field)
        throw std::runtime_error(std::string("settings layout: element of another type named ") + name);
}

} // namespace

#define TAMRIX_BIND(field) Bind(named, #field, field)

void SettingsWindowUi::BindByName(QObject* root)
{
    const NamedObjects named = NamedBelow(root);
    TAMRIX_BIND(ImgSidebarLogo);
    TAMRIX_BIND(SidebarNavScroll);
    TAMRIX_BIND(BtnNavOverview);
    TAMRIX_BIND(BtnNavBasic);
    TAMRIX_BIND(BtnNavInteract);
    TAMRIX_BIND(BtnNavAnnot);
    TAMRIX_BIND(BtnNavActions);
    TAMRIX_BIND(BtnNavToolbar);
    TAMRIX_BIND(BtnNavTranslate);
    TAMRIX_BIND(BtnNavAi);
    TAMRIX_BIND(BtnNavCloudSync);
    TAMRIX_BIND(BtnNavDeps);
    TAMRIX_BIND(BtnNavStats);
    TAMRIX_BIND(BtnNavAbout);
    TAMRIX_BIND(IconSettingsAutoSave);
    TAMRIX_BIND(TxtPageBreadcrumb);
    TAMRIX_BIND(MainScrollViewer);
    TAMRIX_BIND(SettingsPages);
    TAMRIX_BIND(PanelOverview);
    TAMRIX_BIND(PanelBasic);
    TAMRIX_BIND(PanelInteract);
    TAMRIX_BIND(PanelAnnot);
    TAMRIX_BIND(PanelActions);
    TAMRIX_BIND(PanelTranslate);
    TAMRIX_BIND(PanelAi);
    TAMRIX_BIND(PanelCloudSync);
    TAMRIX_BIND(PanelDeps);
    TAMRIX_BIND(PanelToolbar);
    TAMRIX_BIND(PanelStats);
    TAMRIX_BIND(PanelAbout);
    TAMRIX_BIND(BorderSearchField);
    TAMRIX_BIND(TxtSearchBox);
    TAMRIX_BIND(SearchResultPopup);
    TAMRIX_BIND(SearchResultHeaderList);
    TAMRIX_BIND(SearchResultList);
    TAMRIX_BIND(SearchScrim);
    TAMRIX_BIND(PnlStatusBar);
    TAMRIX_BIND(StatusSurface);
    TAMRIX_BIND(IconStatusBar);
    TAMRIX_BIND(TxtStatusBar);
    TAMRIX_BIND(BtnStatusClose);
    TAMRIX_BIND(ConfirmOverlay);
    TAMRIX_BIND(TxtConfirmTitle);
    TAMRIX_BIND(TxtConfirmBody);
    TAMRIX_BIND(BtnConfirmCancel);
    TAMRIX_BIND(BtnConfirmOk);
}

#undef TAMRIX_BIND

} // namespace Ostrane::Windows
