#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;
class QTextDocument;

namespace Ostrane::Services {

// How a text layer lays out and draws its text. The on-screen editor and the
// bake share these functions, so the output holds the pixels that were shown.
// Sizes are DIPs of the text canvas.
class TextLayerLayout
{
public:
    static constexpr double LineHeightFactor = 1.35;
    // The editor keeps this much room right of italic text for its overhang.
    static constexpr double ItalicPaddingRight = 10;
    // Angles (degrees) smaller than this count as unrotated.
    static constexpr double RotationEpsilon = 0.01;

    TextLayerLayout() = delete;

    static QFont MakeFont(const QString& family, double fontSize, bool bold, bool italic);
    static double LineHeightFor(double fontSize) { return fontSize * LineHeightFactor; }
    static double PaddingRight(bool italic) { return italic ? ItalicPaddingRight : 0; }

    // Plain text in the font, a fixed line pitch on every block, wrapped at
    // maxWidth (the editor box's width, its padding included; none when not
    // positive) and as wide as its longest line.
    static void Configure(QTextDocument& document, const QFont& font, double lineHeight, double maxWidth,
                          double paddingRight);
    // Gives every block the fixed pitch; true when a block changed.
    static bool ApplyLineHeight(QTextDocument& document, double lineHeight);
    static void FitWidth(QTextDocument& document, double maxWidth, double paddingRight);

    // The editor box (text plus padding) of a laid-out document.
    static QSizeF EditorSize(const QTextDocument& document, double paddingRight);

    // Where the document's ink may lie: its box grown by the line pitch, so
    // italic overhangs and descenders are never cut.
    static QRectF InkRect(const QTextDocument& document, double lineHeight);

    // The glyphs of the laid-out document as glyph runs, at origin, in the pen's colour.
    static void DrawGlyphs(QPainter& painter, const QTextDocument& document, QPointF origin, const QColor& color);
    // The outlines of the same glyph runs.
    static QPainterPath OutlinePath(const QTextDocument& document, QPointF origin);

    // The plate: a rounded rectangle whose radius never exceeds half its smaller side.
    static QPainterPath PlatePath(const QRectF& rect, double radius);
    // Plate opacity in percent as an alpha byte (halves to even, clamped).
    static int PlateAlpha(double opacityPercent);
};

} // namespace Ostrane::Services
