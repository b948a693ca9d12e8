#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace Ostrane::Windows {

// Pages of the settings window by their number; the application and the
// overview's links name pages by it.
enum class SettingsPage
{
    Basic = 0,
    Interact = 1,
    Annot = 2,
    Actions = 3,
    Translate = 4,
    Ai = 5,
    CloudSync = 6,
    Deps = 7,
    Toolbar = 8,
    Stats = 9,
    About = 10,
    Overview = 11,
};

// The fixed facts of each page: its panel, sidebar button and breadcrumb.
class SettingsPages
{
public:
    SettingsPages() = delete;

    // Every page in number order.
    static const QList<SettingsPage>& All();
    // The sidebar's order: overview first, about last.
    static const QList<SettingsPage>& SidebarOrder();
    static bool IsPage(int value);
    static QString PanelName(SettingsPage page);
    static QString NavButtonName(SettingsPage page);
    // "关于" for a value outside the table.
    static QString Breadcrumb(SettingsPage page);
    // By member name or number, case-sensitive.
    static std::optional<SettingsPage> Parse(const QString& text);
    static QString MemberName(SettingsPage page);
};

} // namespace Ostrane::Windows
