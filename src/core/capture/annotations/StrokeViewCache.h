#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QRgb>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace Ostrane::Core::Capture::Annotations {

class StrokeShape;

// Identifies a coloured stroke raster: the ink's content and its colouring.
struct StrokeKey
{
    std::uint64_t ContentKey = 0;
    std::pair<float, QRgb> BakeKey{0.0f, 0};

    friend bool operator==(const StrokeKey&, const StrokeKey&) = default;
};

size_t qHash(const StrokeKey& key, size_t seed = 0);

// A stroke's ink ready to draw, placed in image pixels.
struct StrokeView
{
    QImage Bitmap; // premultiplied
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    qint64 ByteSize = 0;
};

using StrokeViewPtr = std::shared_ptr<const StrokeView>;

// Stroke rasters for the screen, keyed by content so they outlive document
// changes: at most MaxEntries and MaxBytes, the oldest stored dropped first
// (a hit does not refresh a raster). Beside them, the one live raster of the
// stroke being drawn or dragged, which a pure move reuses. UI thread.
class StrokeViewCache
{
public:
    static constexpr int MaxEntries = 48;
    static constexpr qint64 MaxBytes = 64LL * 1024 * 1024;

    struct LiveHit
    {
        StrokeViewPtr View;
        float Dx = 0;
        float Dy = 0;
    };

    // Null when the raster has no area or cannot be coloured.
    static StrokeViewPtr Build(const StrokeShape& stroke);
    static StrokeKey KeyOf(const StrokeShape& stroke);
    // The offset by which every point of next moved from previous, when the
    // two differ by nothing else that changes the ink.
    static std::optional<std::pair<float, float>> PureTranslation(const StrokeShape& previous, const StrokeShape& next);

    StrokeViewPtr GetOrBuild(const StrokeShape& stroke, const StrokeKey& key);
    void Store(const StrokeKey& key, const StrokeViewPtr& view);
    StrokeViewPtr Find(const StrokeKey& key) const { return m_views.value(key); }
    int Count() const { return static_cast<int>(m_order.size()); }
    qint64 ByteTotal() const { return m_bytes; }

    std::optional<LiveHit> TryTakeLive(const StrokeShape& stroke, std::pair<float, QRgb> bakeKey) const;
    void SetLive(std::shared_ptr<const StrokeShape> stroke, StrokeViewPtr view, std::pair<float, QRgb> bakeKey);
    void ReleaseLive();
    const StrokeView* LiveView() const { return m_liveView.get(); }

    // Everything, the live raster included.
    void Clear();

private:
    QHash<StrokeKey, StrokeViewPtr> m_views;
    QList<StrokeKey> m_order; // insertion order
    qint64 m_bytes = 0;

    std::shared_ptr<const StrokeShape> m_liveStroke;
    StrokeViewPtr m_liveView;
    std::pair<float, QRgb> m_liveBakeKey{0.0f, 0};
};

} // namespace Ostrane::Core::Capture::Annotations
