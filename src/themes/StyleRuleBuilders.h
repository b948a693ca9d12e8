#pragma once

#include "themes/CornerRadius.h"
#include "themes/StyleValue.h"

#include <QBrush>
#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QPair>
#include <QString>

#include <limits>

// Short forms for writing a window's style rules as data.
namespace Ostrane::Themes::StyleRuleBuilders {

using Setters = QList<QPair<QString, StyleValue>>;

// A dynamic resource of the theme dictionaries.
inline StyleValue Key(const char* key)
{
    return StyleValue::Resource(QString::fromLatin1(key));
}

inline StyleValue Number(double value)
{
    return StyleValue::Of(value);
}

// The toolkit's automatic size: clears a fixed size an earlier rule set.
inline StyleValue Automatic()
{
    return Number(std::numeric_limits<double>::quiet_NaN());
}

inline StyleValue Margins(double left, double top, double right, double bottom)
{
    return StyleValue::Of(QVariant::fromValue(QMarginsF(left, top, right, bottom)));
}

inline StyleValue Uniform(double value)
{
    return Margins(value, value, value, value);
}

inline StyleValue Radius(double value)
{
    return StyleValue::Of(QVariant::fromValue(Controls::CornerRadius(value)));
}

// Fully transparent white, the fixed brush the styles use for "none".
inline StyleValue Transparent()
{
    return StyleValue::Of(QBrush(QColor::fromRgba(0x00FFFFFF)));
}

inline StyleValue Alignment(Qt::Alignment alignment)
{
    return StyleValue::Of(static_cast<int>(alignment));
}

// Text in the source's UTF-8, tool tips included.
inline StyleValue Text(const char* value)
{
    return StyleValue::Of(QString::fromUtf8(value));
}

inline StyleValue Flag(bool value)
{
    return StyleValue::Of(value);
}

inline StyleValue Cursor(Qt::CursorShape shape)
{
    return StyleValue::Of(static_cast<int>(shape));
}

inline StyleValue Hand()
{
    return StyleValue::Of(static_cast<int>(Qt::PointingHandCursor));
}

} // namespace Ostrane::Themes::StyleRuleBuilders
