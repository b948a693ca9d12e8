#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace Ostrane::Windows {

// The history windows' colours: the theme resource of a key for the
// widget's scope and the actual variant, else this window's own value.
class HistoryPalette
{
public:
    HistoryPalette() = delete;

    static QColor Color(const QWidget* from, const QString& key);
    // "#AARRGGBB" for style sheets.
    static QString Css(const QWidget* from, const QString& key);
    static double RadiusControl(const QWidget* from);
    static double RadiusSmall(const QWidget* from);
};

} // namespace Ostrane::Windows
