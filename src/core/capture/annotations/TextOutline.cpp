#include "core/capture/annotations/TextOutline.h"

#include <QFontMetricsF>
#include <QTransform>

namespace Ostrane::Core::Capture::Annotations {

QFont TextOutline::ReferenceFont(const QString& family, bool bold)
{
    QFont font(family);
    font.setPixelSize(ReferencePixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

TextOutline::Metrics TextOutline::MetricsOf(const QString& family, bool bold)
{
    const QFontMetricsF metrics(ReferenceFont(family, bold));
    return {metrics.ascent() / ReferencePixelSize, metrics.lineSpacing() / ReferencePixelSize};
}

QPainterPath TextOutline::Build(const QString& text, const QString& family, bool bold, double pixelSize,
                                QPointF baselineOrigin)
{
    QPainterPath reference;
    if (text.isEmpty() || !(pixelSize > 0))
        return reference;
    reference.addText(0, 0, ReferenceFont(family, bold), text);
    const double scale = pixelSize / ReferencePixelSize;
    QTransform transform;
    transform.translate(baselineOrigin.x(), baselineOrigin.y());
    transform.scale(scale, scale);
    return transform.map(reference);
}

double TextOutline::Advance(const QString& text, const QString& family, bool bold, double pixelSize)
{
    if (text.isEmpty() || !(pixelSize > 0))
        return 0;
    return QFontMetricsF(ReferenceFont(family, bold)).horizontalAdvance(text) * pixelSize / ReferencePixelSize;
}

} // namespace Ostrane::Core::Capture::Annotations
