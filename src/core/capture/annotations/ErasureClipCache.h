#pragma once

#include "core/capture/annotations/ErasureMark.h"

#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace Ostrane::Core::Capture::Annotations {

class ErasureShape;

using ErasureClip = std::shared_ptr<const QPainterPath>;

// Clips pushed on a painter, popped in reverse order when the scope ends
// (or on Dispose, once).
class ClipScope
{
public:
    ClipScope() = default;
    explicit ClipScope(QPainter* painter)
        : m_painter(painter)
    {}
    ClipScope(ClipScope&& other) noexcept;
    ClipScope& operator=(ClipScope&& other) noexcept;
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;
    ~ClipScope() { Dispose(); }

    void Pushed() { ++m_count; }
    int Count() const { return m_count; }
    void Dispose();

private:
    QPainter* m_painter = nullptr;
    int m_count = 0;
};

// The clip geometries that cut eraser marks out of the shapes they erase.
// Each eraser's marks are cut into chunks of ChunkSize; a chunk's clip (the
// viewport without its marks) is built once, on first use, and kept while
// those marks stay the same, so a growing eraser stroke rebuilds only its
// last chunk. UI thread.
class ErasureClipCache
{
public:
    using ErasureList = QList<std::shared_ptr<const ErasureShape>>;
    using Predicate = std::function<bool(const ErasureShape&)>;

    static constexpr int ChunkSize = 16;

    ErasureClipCache() = default;

    const QRectF& Viewport() const { return m_viewport; }
    const QTransform& Transform() const { return m_transform; }
    // Drops everything when either differs from what the chunks were built for.
    void SetViewport(const QRectF& viewport, const QTransform& transform);
    void Reset();

    void Retain(const ErasureList& erasers);
    // The chunk clips of the erasers the predicate accepts, in order; with a
    // visible rectangle (view units), only chunks whose marks may reach it.
    QList<ErasureClip> GetClips(const ErasureList& erasers, const Predicate& predicate,
                                const std::optional<QRectF>& visible);
    // All clips as one: a balanced tree of intersections, reused while the
    // same clips are asked for again. None for no clips.
    ErasureClip Combine(const QList<ErasureClip>& clips);
    static ClipScope Push(QPainter& painter, const QList<ErasureClip>& clips);

    int ChunkCount(const QUuid& eraserId) const;

private:
    struct Chunk
    {
        QList<ErasureMark> Marks;
        QRectF Bounds;
        ErasureClip Clip;
    };
    struct Entry
    {
        std::shared_ptr<const ErasureShape> Source;
        QList<Chunk> Chunks;
    };

    void UpdateChunks(Entry& entry, const std::shared_ptr<const ErasureShape>& eraser);
    static bool Matches(const QList<ErasureMark>& chunkMarks, const QList<ErasureMark>& marks, qsizetype start,
                        qsizetype count);
    ErasureClip BuildClip(const Chunk& chunk) const;
    static ErasureClip Intersect(const QList<ErasureClip>& clips, qsizetype start, qsizetype count);

    QHash<QUuid, Entry> m_entries;
    QRectF m_viewport;
    QTransform m_transform;
    QList<ErasureClip> m_lastCombinedList;
    ErasureClip m_lastCombined;
};

} // namespace Ostrane::Core::Capture::Annotations
