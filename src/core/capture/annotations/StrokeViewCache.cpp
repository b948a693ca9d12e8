#include "core/capture/annotations/StrokeViewCache.h"

#include "core/capture/BitmapConversion.h"
#include "core/capture/annotations/BrushRasterizer.h"
#include "core/capture/annotations/StrokeShape.h"

#include <cmath>
#include <cstring>

namespace Ostrane::Core::Capture::Annotations {

namespace {

constexpr float TranslationTolerance = 0.01f;

std::uint32_t Fold(std::uint64_t value)
{
    return static_cast<std::uint32_t>(value) ^ static_cast<std::uint32_t>(value >> 32);
}

std::uint64_t BakeKeyBits(const std::pair<float, QRgb>& key)
{
    std::uint32_t opacity = 0;
    std::memcpy(&opacity, &key.first, sizeof opacity);
    return (static_cast<std::uint64_t>(opacity) << 32) | key.second;
}

} // namespace

size_t qHash(const StrokeKey& key, size_t seed)
{
    const std::uint32_t hash = (Fold(key.ContentKey) * 397u) ^ Fold(BakeKeyBits(key.BakeKey));
    return ::qHash(hash, seed);
}

StrokeViewPtr StrokeViewCache::Build(const StrokeShape& stroke)
{
    const BrushCoverage coverage = BrushRasterizer::Build(stroke);
    if (coverage.IsEmpty())
        return nullptr;
    const QImage ink = BrushRasterizer::BakeBitmap(coverage, stroke.Color(), BrushRasterizer::GetInkOpacity(stroke));
    if (ink.isNull())
        return nullptr;
    QImage bitmap = Capture::BitmapConversion::ToAvaloniaBitmap(ink);
    if (bitmap.isNull())
        return nullptr;
    auto view = std::make_shared<StrokeView>();
    view->Bitmap = std::move(bitmap);
    view->X = coverage.OriginX;
    view->Y = coverage.OriginY;
    view->Width = coverage.Width;
    view->Height = coverage.Height;
    view->ByteSize = static_cast<qint64>(coverage.Width) * coverage.Height * 4;
    return view;
}

StrokeKey StrokeViewCache::KeyOf(const StrokeShape& stroke)
{
    return {BrushRasterizer::ComputeKey(stroke),
            BrushRasterizer::BakeKey(stroke.Color(), BrushRasterizer::GetInkOpacity(stroke))};
}

std::optional<std::pair<float, float>> StrokeViewCache::PureTranslation(const StrokeShape& previous,
                                                                        const StrokeShape& next)
{
    if (previous.Thickness() != next.Thickness() || previous.LineStyle() != next.LineStyle() ||
        !(previous.Profile() == next.Profile()))
        return std::nullopt;
    const QList<StrokePoint>& a = previous.Points();
    const QList<StrokePoint>& b = next.Points();
    if (a.isEmpty() || a.size() != b.size())
        return std::nullopt;
    const float dx = b[0].X - a[0].X;
    const float dy = b[0].Y - a[0].Y;
    for (qsizetype i = 1; i < a.size(); ++i) {
        if (a[i].T != b[i].T || !(std::abs(b[i].X - a[i].X - dx) <= TranslationTolerance) ||
            !(std::abs(b[i].Y - a[i].Y - dy) <= TranslationTolerance))
            return std::nullopt;
    }
    return std::pair{dx, dy};
}

StrokeViewPtr StrokeViewCache::GetOrBuild(const StrokeShape& stroke, const StrokeKey& key)
{
    if (StrokeViewPtr cached = m_views.value(key))
        return cached;
    StrokeViewPtr view = Build(stroke);
    if (view)
        Store(key, view);
    return view;
}

void StrokeViewCache::Store(const StrokeKey& key, const StrokeViewPtr& view)
{
    if (!view)
        return;
    if (const StrokeViewPtr previous = m_views.take(key)) {
        m_order.removeOne(key);
        m_bytes -= previous->ByteSize;
    }
    m_views.insert(key, view);
    m_order.append(key);
    m_bytes += view->ByteSize;
    while (m_order.size() > 1 && (m_bytes > MaxBytes || m_order.size() > MaxEntries)) {
        const StrokeKey oldest = m_order.takeFirst();
        if (const StrokeViewPtr evicted = m_views.take(oldest))
            m_bytes -= evicted->ByteSize;
    }
}

std::optional<StrokeViewCache::LiveHit> StrokeViewCache::TryTakeLive(const StrokeShape& stroke,
                                                                     std::pair<float, QRgb> bakeKey) const
{
    if (!m_liveView || !m_liveStroke || m_liveBakeKey != bakeKey)
        return std::nullopt;
    const auto offset = PureTranslation(*m_liveStroke, stroke);
    if (!offset)
        return std::nullopt;
    return LiveHit{m_liveView, offset->first, offset->second};
}

void StrokeViewCache::SetLive(std::shared_ptr<const StrokeShape> stroke, StrokeViewPtr view,
                              std::pair<float, QRgb> bakeKey)
{
    m_liveStroke = std::move(stroke);
    m_liveView = std::move(view);
    m_liveBakeKey = bakeKey;
}

void StrokeViewCache::ReleaseLive()
{
    m_liveStroke.reset();
    m_liveView.reset();
    m_liveBakeKey = {0.0f, 0};
}

void StrokeViewCache::Clear()
{
    ReleaseLive();
    m_views.clear();
    m_order.clear();
    m_bytes = 0;
}

} // namespace Ostrane::Core::Capture::Annotations
