// StickerWindow: the halo (window shadow or state glow), the checkerboard
// under transparent pixels, the card highlight of baked captures, the
// thumbnail frame and the focus notifications that drive them.

#include "windows/sticker/StickerWindow.h"

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "controls/StickerCardHighlightLayer.h"
#include "controls/StickerShadowLayer.h"
#include "core/settings/AppSettings.h"
#include "themes/ThemeResolver.h"
#include "windows/sticker/StickerCanvasController.h"
#include "windows/sticker/StickerContentView.h"
#include "windows/sticker/StickerLayer.h"
#include "windows/sticker/StickerStyling.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace Ostrane::Windows {

using Controls::StickerCardHighlightLayer;
using Controls::StickerShadowLayer;

namespace {

constexpr double ThumbFrameDip = 6.0;
constexpr double CheckerCellDip = 8.0;

QColor CheckerColour(const QWidget* from, const QString& key, QColor light, QColor dark)
{
    const auto& resolver = Themes::ThemeResolver::Instance();
    const Themes::ThemeVariant variant = resolver.VariantOf(from);
    return resolver.ResolveColor(key, variant).value_or(variant == Themes::ThemeVariant::Dark ? dark : light);
}

void PaintCheckerboard(QPainter& painter, const QRectF& area, double s, const QWidget* from)
{
    const int cell = std::max(1, Core::SaturatingRoundToInt(CheckerCellDip * s));
    const QColor background =
        CheckerColour(from, u"OztCheckerboardBgColor"_qs, QColor(0xF7, 0xF8, 0xFA), QColor(0x18, 0x19, 0x1E));
    const QColor tile =
        CheckerColour(from, u"OztCheckerboardTileColor"_qs, QColor(0xE9, 0xEC, 0xF8), QColor(0x22, 0x24, 0x32));
    // One pattern of 2 x 2 cells, made again only when cell or colours change.
    static QPixmap pattern;
    static std::tuple<int, QRgb, QRgb> patternKey;
    const std::tuple<int, QRgb, QRgb> key{cell, background.rgba(), tile.rgba()};
    if (pattern.isNull() || key != patternKey) {
        pattern = QPixmap(2 * cell, 2 * cell);
        pattern.fill(background);
        QPainter cells(&pattern);
        cells.fillRect(cell, 0, cell, cell, tile);
        cells.fillRect(0, cell, cell, cell, tile);
        patternKey = key;
    }
    painter.save();
    painter.scale(1.0 / s, 1.0 / s);
    const QRectF px(area.x() * s, area.y() * s, area.width() * s, area.height() * s);
    QBrush brush(pattern);
    brush.setTransform(QTransform::fromTranslate(px.x(), px.y()));
    painter.fillRect(px, brush);
    painter.restore();
}

} // namespace

void StickerWindow::InitShadowLayers()
{
    m_shadowLayer = new StickerShadowLayer(this);
    m_highlightLayer = new StickerCardHighlightLayer(this);
    connect(m_shadowLayer, &StickerShadowLayer::RedrawRequested, m_content, qOverload<>(&QWidget::update));
    connect(m_highlightLayer, &StickerCardHighlightLayer::RedrawRequested, m_content, qOverload<>(&QWidget::update));
    Layer(u"ShadowBorder"_qs)->Paint = [this](QPainter& painter, const StickerLayer& layer) {
        painter.save();
        painter.translate(layer.Geometry.topLeft());
        m_shadowLayer->Paint(painter, layer.Geometry.size(), devicePixelRatioF());
        painter.restore();
    };
    Layer(u"CardHighlightBorder"_qs)->Paint = [this](QPainter& painter, const StickerLayer& layer) {
        painter.save();
        painter.translate(layer.Geometry.topLeft());
        m_highlightLayer->Paint(painter, devicePixelRatioF());
        painter.restore();
    };
    Layer(u"CheckerboardBg"_qs)->Paint = [this](QPainter& painter, const StickerLayer& layer) {
        PaintCheckerboard(painter, layer.Geometry, devicePixelRatioF(), this);
    };
    m_thumbFrameColour = StickerStyling::ThumbnailIdleColor();
    Layer(u"ThumbIndicatorBorder"_qs)->Paint = [this](QPainter& painter, const StickerLayer& layer) {
        const QRectF outer = layer.Geometry.marginsRemoved(m_thumbFrameMargin);
        if (outer.width() <= 0 || outer.height() <= 0)
            return;
        QPainterPath frame;
        frame.setFillRule(Qt::OddEvenFill);
        frame.addRect(outer);
        frame.addRect(outer.adjusted(ThumbFrameDip, ThumbFrameDip, -ThumbFrameDip, -ThumbFrameDip));
        painter.fillPath(frame, m_thumbFrameColour);
    };
}

StickerStylingState StickerWindow::StylingState() const
{
    StickerStylingState state;
    state.Focused = m_focused;
    state.Locked = m_locked;
    state.ClickThrough = m_clickThrough;
    state.ShadowManuallySet = m_shadowManuallySet;
    state.ManualShadow = m_manualShadow;
    state.ShadowMode = Core::AppSettings::Current()->StickerShadowMode;
    state.CaptureShadowIntent = m_captureShadowIntent;
    state.BakedShadowBand = m_bakedShadowBand;
    state.BandWidth = m_bakedBandWidth;
    return state;
}

bool StickerWindow::ShouldPaintWindowShadow() const
{
    return StickerStyling::ShouldPaintWindowShadow(StylingState());
}

void StickerWindow::ApplyShadow()
{
    UpdateAlphaBackingLayer();
    if (!m_shadowLayer)
        return;
    if (m_canvasMode && m_canvas) {
        m_canvas->ApplyCanvasShadow();
        RequestPinSync();
        return;
    }
    UpdateShadowCornerRadius();
    if (m_thumbnailMode) {
        m_shadowLayer->SetShadowEnabled(false);
    } else {
        const StickerStyling::Halo halo = StickerStyling::DecideHalo(StylingState());
        m_shadowLayer->SetShadowEnabled(halo.Enabled);
        if (halo.Enabled)
            m_shadowLayer->SetShadowColor(halo.Colour);
    }
    UpdateCardHighlightLayer();
    if (StickerLayer* frame = Layer(u"ThumbIndicatorBorder"_qs)) {
        frame->Visible = m_thumbnailMode;
        if (m_thumbnailMode)
            m_thumbFrameColour = StickerStyling::ThumbnailFrameColor(m_locked, m_clickThrough);
    }
    if (m_content)
        m_content->update();
    // The layered surface draws the halo too.
    RequestPinSync();
}

void StickerWindow::UpdateAlphaBackingLayer()
{
    StickerLayer* checkerboard = Layer(u"CheckerboardBg"_qs);
    const StickerLayer* image = Layer(u"StickerImage"_qs);
    if (!checkerboard || !image || !image->Visible)
        return;
    if (m_thumbnailMode || !Core::AppSettings::Current()->StickerTransparentCheckerboard) {
        checkerboard->Visible = false;
        return;
    }
    if (m_bakedShadowBand) {
        checkerboard->Visible = true;
        return;
    }
    if (m_bakedEffects) {
        checkerboard->Visible = false;
        return;
    }
    if (m_sourceImage.cacheKey() != m_probedBitmapKey) {
        m_probedBitmapKey = m_sourceImage.cacheKey();
        m_probedTransparent = HasTransparentPixels(m_sourceImage);
    }
    checkerboard->Visible = m_probedTransparent;
}

void StickerWindow::UpdateShadowCornerRadius()
{
    const StickerLayer* image = Layer(u"StickerImage"_qs);
    if (!m_shadowLayer || !image)
        return;
    const double imageWidth = image->Geometry.width();
    const double d = imageWidth > 0 && m_sourceWidth > 0 ? imageWidth / m_sourceWidth : m_scale / SafeScaling();
    const double r = m_bakedShadowBand ? 0.0 : m_bakedCard.RadiusPx;
    const double k = m_bakedShadowBand ? 0.0 : m_bakedCard.StrokePx;
    m_shadowLayer->SetCardGeometry(k > 0 ? (k + 1) * d : 0.0, std::max(r, 0.0) * d, std::max(k, 0.0) * d);
}

void StickerWindow::UpdateCardHighlightLayer()
{
    const StickerLayer* layer = Layer(u"CardHighlightBorder"_qs);
    const StickerLayer* image = Layer(u"StickerImage"_qs);
    if (!m_highlightLayer || !layer || !image)
        return;
    if (!m_bakedShadowBand || m_bakedBandWidth <= 0 || !(m_focused || m_locked || m_clickThrough) || m_thumbnailMode) {
        m_highlightLayer->UpdateHighlight(false, QRectF(), 0, 0, Qt::transparent);
        return;
    }
    const double dw = image->Geometry.width();
    const double dh = image->Geometry.height();
    if (dw <= 0 || dh <= 0 || m_sourceWidth < 1)
        return;
    const double f = dw / m_sourceWidth;
    const double g = m_bakedBandWidth * f;
    const double bw = dw - 2 * g;
    const double bh = dh - 2 * g;
    if (bw <= 0 || bh <= 0)
        return;
    const double radius = std::min(std::max(double(m_bakedCard.RadiusPx) * f, 0.0), 0.5 * std::min(bw, bh));
    const double stroke = m_bakedCard.StrokePx * f;
    const QPointF at = image->Geometry.topLeft() + image->Translate - layer->Geometry.topLeft();
    m_highlightLayer->UpdateHighlight(true, QRectF(at.x() + g, at.y() + g, bw, bh), radius, stroke,
                                      StickerStyling::HighlightColor(m_clickThrough, m_locked));
}

} // namespace Ostrane::Windows
