// The selection layer's live preview of the capture's stroke and shadow.
#include "controls/SelectionLayer.h"

#include "base/logging/AppLogger.h"
#include "core/capture/selection/SuperellipseCorners.h"

#include <QElapsedTimer>
#include <QPainter>

#include <cmath>
#include <cstdio>

namespace Ostrane::Controls {

using Core::AppLogger;
using Core::Capture::SelectionShadowField;
using Core::Capture::SuperellipseCorners;

void SelectionLayer::ShapeCache::RetireShadow()
{
    if (ShadowBitmap.isNull())
        return;
    Retired.push_back(std::move(ShadowBitmap));
    ShadowBitmap = QImage();
}

void SelectionLayer::ShapeCache::FlushRetiredShadows()
{
    // The two most recently retired images may still be on their way to
    // the screen.
    while (Retired.size() > 2)
        Retired.pop_front();
}

QPainterPath SelectionLayer::BuildRingGeometry(const QPolygonF& outer, const QPolygonF& inner)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    const auto emitFigure = [&path](const QPolygonF& points) {
        if (points.isEmpty())
            return;
        path.addPolygon(points);
        path.closeSubpath();
    };
    emitFigure(outer);
    if (inner.size() > 2)
        emitFigure(inner);
    return path;
}

void SelectionLayer::EnsureEffects(ShapeCache& shape, double w, double h, double r)
{
    const double scale = DipScale();
    const double sd = m_effectStrokePx * scale;
    if (shape.EffectValid && shape.EffectStrokeDip == sd && shape.EffectArgb == m_effectStrokeArgb &&
        shape.EffectShadow == m_effectShadow)
        return;

    QElapsedTimer total;
    total.start();
    ++m_effectBuilds;
    shape.EffectStrokeDip = sd;
    shape.EffectArgb = m_effectStrokeArgb;
    shape.EffectShadow = m_effectShadow;
    const bool timing = qEnvironmentVariableIsSet("SHADOWPROBE_TIMING");
    shape.Ring.reset();
    shape.RingBrush = QBrush();

    double ringMs = 0, fillMs = 0, copyMs = 0;
    if (sd > 0) {
        QElapsedTimer ring;
        ring.start();
        // The ring of the outline (the shape's own) and the outline grown by
        // the stroke.
        Q_UNUSED(r);
        shape.Ring = BuildRingGeometry(SuperellipseCorners::GrowOutlineConvex(shape.Outline, static_cast<float>(sd)),
                                       shape.Outline);
        shape.RingBrush = QBrush(ArgbToColor(m_effectStrokeArgb));
        ringMs = ring.nsecsElapsed() / 1e6;
    }

    if (!m_effectShadow) {
        shape.RetireShadow();
    } else {
        const double wp = w / scale, hp = h / scale;
        const int s = m_effectStrokePx;
        const double rp = std::min(r / scale, std::min(wp, hp) / 2);
        shape.Shadow = SelectionShadowField::LayoutFor(wp, hp, rp, s);
        const SelectionShadowField::Layout& l = shape.Shadow;

        // The field is written straight into the kept image, which may be
        // larger: only the bands are ever drawn (the toolkit samples inside
        // each band's source rectangle), and each fill writes every band
        // pixel, so the image is neither cleared nor replaced while a
        // resized selection still fits it.
        QElapsedTimer copy;
        copy.start();
        const QImage& kept = shape.ShadowBitmap;
        const qint64 needed = static_cast<qint64>(l.BitmapWidth) * l.BitmapHeight;
        const bool fits = !kept.isNull() && kept.width() >= l.BitmapWidth && kept.height() >= l.BitmapHeight &&
                          static_cast<qint64>(kept.width()) * kept.height() <= 2 * needed;
        if (!fits) {
            shape.RetireShadow();
            const auto roundUp = [](int v) {
                return (v + ShadowAllocationStep - 1) / ShadowAllocationStep * ShadowAllocationStep;
            };
            shape.ShadowBitmap =
                QImage(roundUp(l.BitmapWidth), roundUp(l.BitmapHeight), QImage::Format_ARGB32_Premultiplied);
        }
        copyMs = copy.nsecsElapsed() / 1e6;

        QElapsedTimer fill;
        fill.start();
        SelectionShadowField::FillBands(l, reinterpret_cast<quint32*>(shape.ShadowBitmap.bits()),
                                        shape.ShadowBitmap.bytesPerLine() / static_cast<qsizetype>(sizeof(quint32)),
                                        shape.ShadowCorners);
        fillMs = fill.nsecsElapsed() / 1e6;
    }

    shape.FlushRetiredShadows();
    shape.EffectValid = true;
    const double totalMs = total.nsecsElapsed() / 1e6;
    if (timing) {
        std::printf("[EnsureEffects] ring=%.2fms fill=%.2fms copy=%.2fms total=%.2fms (stroke=%d r=%d)\n", ringMs,
                    fillMs, copyMs, totalMs, m_effectStrokePx, m_effectRadiusPx);
        std::fflush(stdout);
    }
    if (AppLogger::IsVerbose()) {
        const QString shadow =
            m_effectShadow
                ? QStringLiteral(" + 阴影距离场 %1x%2").arg(shape.Shadow.FilledWidth).arg(shape.Shadow.FilledHeight)
                : QString();
        AppLogger::Debug(QStringLiteral("SelectionLayer: 效果预览重建 %1ms（描边 %2px%3，选区 %4x%5px）")
                             .arg(QString::number(totalMs, 'f', 1))
                             .arg(m_effectStrokePx)
                             .arg(shadow)
                             .arg(static_cast<int>(std::trunc(w / scale)))
                             .arg(static_cast<int>(std::trunc(h / scale))));
    }
}

void SelectionLayer::DrawShadowBands(QPainter& painter, const ShapeCache& shape) const
{
    const SelectionShadowField::Layout& l = shape.Shadow;
    if (shape.ShadowBitmap.isNull() || l.FilledWidth < 1 || l.FilledHeight < 1)
        return;
    const double scale = shape.Scale;
    const auto dest = [&](int sx, int sy, int sw, int sh) {
        return QRectF((2.0 * sx - l.Pad) * scale, (2.0 * sy - l.Pad) * scale, 2.0 * sw * scale, 2.0 * sh * scale);
    };
    const auto draw = [&](int sx, int sy, int sw, int sh) {
        if (sw <= 0 || sh <= 0)
            return;
        painter.drawImage(dest(sx, sy, sw, sh), shape.ShadowBitmap, QRectF(sx, sy, sw, sh));
    };
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int fw = l.FilledWidth, fh = l.FilledHeight, n = l.BandWidth;
    if (l.DrawsFourBands()) {
        draw(0, 0, fw, n);
        draw(0, fh - n, fw, n);
        draw(0, n, n, fh - 2 * n);
        draw(fw - n, n, n, fh - 2 * n);
    } else {
        draw(0, 0, fw, fh);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

} // namespace Ostrane::Controls
