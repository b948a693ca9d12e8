#pragma once

#include "themes/BoxShadow.h"
#include "themes/CornerRadius.h"
#include "themes/ThemeVariant.h"

#include <QColor>
#include <QGradientStops>
#include <QHash>
#include <QMarginsF>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <QBrush>
#include <QPainterPath>
#include <QVariant>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace Ostrane::Themes {

// A colour with its value in each variant; a colour that never changes holds
// the same value twice.
struct ThemeColor
{
    QColor Light;
    QColor Dark;

    QColor For(ThemeVariant variant) const { return variant == ThemeVariant::Dark ? Dark : Light; }
};

// A solid brush whose colour is the named colour key of the active variant.
// Opacity scales the colour's alpha (a brush that keeps its colour opaque
// and is drawn see-through).
struct FollowingBrush
{
    QString ColorKey;
    double Opacity = 1;
};

// A solid brush whose colour is the same in every variant.
struct FixedBrush
{
    QColor Color;
};

// A solid brush with a colour of its own in each variant, not bound to a key.
struct VariantBrush
{
    ThemeColor Color;
};

// Edge widths (left, top, right, bottom) in device-independent pixels.
struct ThemeThickness
{
    QMarginsF Light;
    QMarginsF Dark;

    QMarginsF For(ThemeVariant variant) const { return variant == ThemeVariant::Dark ? Dark : Light; }
};

// A linear gradient over the box it paints: points are fractions of that box.
struct GradientBrush
{
    QPointF Start;
    QPointF End;
    QGradientStops Light;
    QGradientStops Dark;

    const QGradientStops& For(ThemeVariant variant) const { return variant == ThemeVariant::Dark ? Dark : Light; }
};

// A radial gradient over the box it paints: the centre and the radius are
// fractions of that box, so a wide box gets an elliptic glow.
struct RadialGradientBrush
{
    QPointF Center;
    double Radius = 0.5;
    QGradientStops Light;
    QGradientStops Dark;

    const QGradientStops& For(ThemeVariant variant) const { return variant == ThemeVariant::Dark ? Dark : Light; }
};

// A repeating 16 x 16 tile: the background, then two 8 x 8 squares of the
// tile colour at the top left and the bottom right.
struct CheckerboardBrush
{
    ThemeColor Background;
    ThemeColor Tile;
};

// A time span, the same in every variant.
struct ThemeDuration
{
    std::chrono::milliseconds Span{0};
};

// Geometry written as path markup, parsed on its first look-up.
struct PathGeometry
{
    QString Data;
};

// Writes a menu item's key gesture in the platform's notation
// (QKeySequence::NativeText); nothing for an item without one.
struct KeyGestureConverter
{
    QString Convert(const QVariant& gesture) const;
};

// A marker by which code learns that it sits inside a look.
struct ThemeFlag
{
    bool Value = false;
};

using ThemeEntry = std::variant<ThemeColor, FollowingBrush, Controls::CornerRadius, Controls::BoxShadows, FixedBrush,
                                VariantBrush, ThemeThickness, GradientBrush, RadialGradientBrush, CheckerboardBrush,
                                PathGeometry, KeyGestureConverter, ThemeFlag, ThemeDuration>;

// One dictionary of theme resources by key. Colour keys live only in the
// application dictionary; the dictionaries that elements include redefine
// brushes (and the card border) over them.
class ThemeDictionary
{
public:
    static const ThemeDictionary& Application();
    static const ThemeDictionary& Workspace();
    // What the capture toolbar sheet redefines for the bars that include it.
    static const ThemeDictionary& Toolbar();
    // The overlays a sticker window draws over its picture.
    static const ThemeDictionary& StickerOverlay();
    // The history image viewer's floating surfaces.
    static const ThemeDictionary& HistoryViewer();
    // The menu surfaces of the workspace menu set.
    static const ThemeDictionary& WorkspaceMenus();
    // The shadows of the workspace flyout set.
    static const ThemeDictionary& WorkspaceFlyouts();
    // The chat, bubble, toast, input and scroll-thumb looks of the AI windows.
    static const ThemeDictionary& WorkspaceAi();
    // The dictionary an element includes for scope; the application's for
    // ThemeScope::Application.
    static const ThemeDictionary& Of(ThemeScope scope);
    // A fresh copy of scope's dictionary for one includer: it builds its own
    // brushes and geometry, and a key redefined in it stays its own.
    static std::shared_ptr<ThemeDictionary> CopyOf(ThemeScope scope);

    // The scope this dictionary is (a copy of).
    ThemeScope Scope() const { return m_scope; }
    void Define(const QString& key, ThemeEntry entry);

    std::optional<ThemeEntry> Find(const QString& key) const;
    // The entry held under key, valid for the dictionary's life; none when
    // missing. For look-ups that only read it.
    const ThemeEntry* Entry(const QString& key) const;
    bool Contains(const QString& key) const { return m_entries.contains(key); }
    QStringList Keys() const { return m_entries.keys(); }

    // The brush of key under variant, built by build on its first look-up
    // and handed out again after, so a gradient or a tile is made once per
    // dictionary and variant and never at load. A variant other than Dark
    // shares the Light one. UI thread only.
    QBrush Built(const QString& key, ThemeVariant variant, const std::function<QBrush()>& build) const;
    // The geometry of a PathGeometry key, parsed once per dictionary; none
    // when the key holds none or its markup does not parse.
    std::optional<QPainterPath> Geometry(const QString& key) const;

private:
    ThemeDictionary(QHash<QString, ThemeEntry> entries, ThemeScope scope);

    QHash<QString, ThemeEntry> m_entries;
    ThemeScope m_scope = ThemeScope::Application;
    mutable QHash<QString, std::optional<QPainterPath>> m_geometry;
    mutable std::array<QHash<QString, QBrush>, 2> m_built;
};

} // namespace Ostrane::Themes
