#pragma once

#include <QColor>
#include <QList>
#include <QString>

namespace Ostrane::Services {

// One styled run of a rendered text line.
struct TextLayoutRun
{
    QString Text;
    QColor Color;
    bool Bold = false;
    bool Italic = false;
};

// The layout of a rendered text sticker: the joined text, its lines of runs,
// the line height and the wrap width in physical pixels (the requested width
// minus 32, at least 1).
struct TextLayoutInfo
{
    QString Text;
    QList<QList<TextLayoutRun>> Lines;
    double LineHeight = 0;
    int WrapWidthPx = 1;
};

} // namespace Ostrane::Services
