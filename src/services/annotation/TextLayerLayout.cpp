#include "services/annotation/TextLayerLayout.h"

#include "base/util/Numeric.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace Ostrane::Services {

namespace {

template<typename RunVisitor> void ForEachGlyphRun(const QTextDocument& document, QPointF origin, RunVisitor visit)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* textLayout = block.layout();
        if (textLayout == nullptr || textLayout->lineCount() == 0)
            continue;
        // Run positions are relative to the block's layout, as QTextLayout::draw takes them.
        const QPointF blockOrigin = origin + textLayout->position();
        // Line by line: a block's layout does not hold the block's text itself.
        for (int i = 0; i < textLayout->lineCount(); ++i) {
            for (const QGlyphRun& run : textLayout->lineAt(i).glyphRuns())
                visit(blockOrigin, run);
        }
    }
}

} // namespace

QFont TextLayerLayout::MakeFont(const QString& family, double fontSize, bool bold, bool italic)
{
    QFont font(family.isEmpty() ? QStringLiteral("Microsoft YaHei UI") : family);
    font.setPixelSize(std::max(1, static_cast<int>(Core::RoundHalfEven(fontSize))));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

bool TextLayerLayout::ApplyLineHeight(QTextDocument& document, double lineHeight)
{
    bool changed = false;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat current = block.blockFormat();
        if (current.lineHeightType() == QTextBlockFormat::FixedHeight && current.lineHeight() == lineHeight)
            continue;
        QTextBlockFormat format;
        format.setLineHeight(lineHeight, QTextBlockFormat::FixedHeight);
        QTextCursor cursor(block);
        cursor.mergeBlockFormat(format);
        changed = true;
    }
    return changed;
}

void TextLayerLayout::FitWidth(QTextDocument& document, double maxWidth, double paddingRight)
{
    const double wrap = maxWidth > 0 && std::isfinite(maxWidth) ? std::max(1.0, maxWidth - paddingRight) : -1;
    document.setTextWidth(wrap);
    const double ideal = document.idealWidth();
    const double fitted = wrap > 0 ? std::min(wrap, ideal) : ideal;
    if (fitted > 0 && fitted != wrap)
        document.setTextWidth(fitted);
}

void TextLayerLayout::Configure(QTextDocument& document, const QFont& font, double lineHeight, double maxWidth,
                                double paddingRight)
{
    document.setDocumentMargin(0);
    document.setDefaultFont(font);
    ApplyLineHeight(document, lineHeight);
    FitWidth(document, maxWidth, paddingRight);
}

QSizeF TextLayerLayout::EditorSize(const QTextDocument& document, double paddingRight)
{
    const QSizeF size = document.size();
    const double width = document.isEmpty() ? 0 : size.width() + paddingRight;
    return {width, size.height()};
}

QRectF TextLayerLayout::InkRect(const QTextDocument& document, double lineHeight)
{
    const double grow = std::max(1.0, lineHeight);
    return QRectF(QPointF(0, 0), document.size()).adjusted(-grow, -grow, grow, grow);
}

void TextLayerLayout::DrawGlyphs(QPainter& painter, const QTextDocument& document, QPointF origin, const QColor& color)
{
    painter.setPen(color);
    ForEachGlyphRun(document, origin, [&](QPointF at, const QGlyphRun& run) { painter.drawGlyphRun(at, run); });
}

QPainterPath TextLayerLayout::OutlinePath(const QTextDocument& document, QPointF origin)
{
    QPainterPath path;
    ForEachGlyphRun(document, origin, [&](QPointF at, const QGlyphRun& run) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
            path.addPath(font.pathForGlyph(glyphs[i]).translated(at + positions[i]));
    });
    return path;
}

QPainterPath TextLayerLayout::PlatePath(const QRectF& rect, double radius)
{
    QPainterPath path;
    const double r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
    if (r > 0)
        path.addRoundedRect(rect, r, r);
    else
        path.addRect(rect);
    return path;
}

int TextLayerLayout::PlateAlpha(double opacityPercent)
{
    if (std::isnan(opacityPercent))
        return 0;
    return static_cast<int>(std::clamp(Core::RoundHalfEven(opacityPercent / 100.0 * 255.0), 0.0, 255.0));
}

} // namespace Ostrane::Services
