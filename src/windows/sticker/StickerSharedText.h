#pragma once

#include "themes/ThemeResolver.h"

#include <QColor>
#include <QList>
#include <QSet>
#include <QString>

class QWidget;

// Small helpers the sticker's parts share for their log lines and colours.
namespace Ostrane::Windows {

// "True" or "False", as the sticker's log lines write a flag.
inline QString TrueFalseText(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

// A number with a fixed count of decimals, for log lines.
inline QString FixedText(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// A theme colour of the sticker's window, or the fallback when the theme lacks it.
inline QColor StickerThemeColour(const QWidget* from, const QString& key, const QColor& fallback)
{
    return Themes::ThemeResolver::Instance().ResolveColor(from, key).value_or(fallback);
}

inline QSet<int> IndexSet(const QList<int>& indices)
{
    return QSet<int>(indices.cbegin(), indices.cend());
}

} // namespace Ostrane::Windows
