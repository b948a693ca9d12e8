#include "core/capture/annotations/ErasureClipCache.h"

#include "core/capture/annotations/ErasureShape.h"

#include <QPainter>
#include <QSet>

#include <algorithm>
#include <utility>

namespace Ostrane::Core::Capture::Annotations {

ClipScope::ClipScope(ClipScope&& other) noexcept
    : m_painter(std::exchange(other.m_painter, nullptr))
    , m_count(std::exchange(other.m_count, 0))
{}

ClipScope& ClipScope::operator=(ClipScope&& other) noexcept
{
    if (this != &other) {
        Dispose();
        m_painter = std::exchange(other.m_painter, nullptr);
        m_count = std::exchange(other.m_count, 0);
    }
    return *this;
}

void ClipScope::Dispose()
{
    for (; m_count > 0; --m_count)
        m_painter->restore();
}

void ErasureClipCache::SetViewport(const QRectF& viewport, const QTransform& transform)
{
    if (viewport == m_viewport && transform == m_transform)
        return;
    Reset();
    m_viewport = viewport;
    m_transform = transform;
}

void ErasureClipCache::Reset()
{
    m_entries.clear();
    m_lastCombinedList.clear();
    m_lastCombined.reset();
}

void ErasureClipCache::Retain(const ErasureList& erasers)
{
    QSet<QUuid> ids;
    for (const auto& eraser : erasers)
        ids.insert(eraser->Id());
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (ids.contains(it.key()))
            ++it;
        else
            it = m_entries.erase(it);
    }
}

QList<ErasureClip> ErasureClipCache::GetClips(const ErasureList& erasers, const Predicate& predicate,
                                              const std::optional<QRectF>& visible)
{
    QList<ErasureClip> clips;
    for (const auto& eraser : erasers) {
        if (!eraser || !predicate(*eraser))
            continue;
        Entry& entry = m_entries[eraser->Id()];
        if (entry.Source != eraser)
            UpdateChunks(entry, eraser);
        for (Chunk& chunk : entry.Chunks) {
            // Open intervals: chunks that only touch the visible area are left out.
            if (visible && !(chunk.Bounds.left() < visible->right() && visible->left() < chunk.Bounds.right() &&
                             chunk.Bounds.top() < visible->bottom() && visible->top() < chunk.Bounds.bottom()))
                continue;
            if (!chunk.Clip)
                chunk.Clip = BuildClip(chunk);
            clips.append(chunk.Clip);
        }
    }
    return clips;
}

void ErasureClipCache::UpdateChunks(Entry& entry, const std::shared_ptr<const ErasureShape>& eraser)
{
    const QList<ErasureMark>& marks = eraser->Marks();
    const qsizetype n = marks.size();
    const qsizetype count = (n + ChunkSize - 1) / ChunkSize;
    if (entry.Chunks.size() > count)
        entry.Chunks.resize(count);
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype start = i * ChunkSize;
        const qsizetype m = std::min<qsizetype>(ChunkSize, n - start);
        if (i < entry.Chunks.size() && Matches(entry.Chunks[i].Marks, marks, start, m))
            continue;
        Chunk chunk;
        chunk.Marks = marks.mid(start, m);
        FloatRect united = chunk.Marks.front().Bounds;
        float largest = 0;
        for (const ErasureMark& mark : chunk.Marks) {
            united = united.United(mark.Bounds);
            largest = std::max({largest, mark.Bounds.Width, mark.Bounds.Height});
        }
        chunk.Bounds = m_transform.mapRect(united.Inflated(largest).ToQRectF());
        if (i < entry.Chunks.size())
            entry.Chunks[i] = std::move(chunk);
        else
            entry.Chunks.append(std::move(chunk));
    }
    entry.Source = eraser;
}

bool ErasureClipCache::Matches(const QList<ErasureMark>& chunkMarks, const QList<ErasureMark>& marks, qsizetype start,
                               qsizetype count)
{
    if (chunkMarks.size() != count)
        return false;
    for (qsizetype i = 0; i < count; ++i) {
        if (!(chunkMarks[i] == marks[start + i]))
            return false;
    }
    return true;
}

ErasureClip ErasureClipCache::BuildClip(const Chunk& chunk) const
{
    QPainterPath group;
    group.setFillRule(Qt::WindingFill);
    for (const ErasureMark& mark : chunk.Marks) {
        if (mark.IsCircle)
            group.addEllipse(mark.Bounds.ToQRectF());
        else
            group.addRect(mark.Bounds.ToQRectF());
    }
    QPainterPath viewport;
    viewport.addRect(m_viewport);
    return std::make_shared<const QPainterPath>(viewport.subtracted(m_transform.map(group)));
}

ErasureClip ErasureClipCache::Combine(const QList<ErasureClip>& clips)
{
    const bool same =
        clips.size() == m_lastCombinedList.size() && std::equal(clips.begin(), clips.end(), m_lastCombinedList.begin());
    if (same)
        return m_lastCombined;
    m_lastCombinedList = clips;
    m_lastCombined = clips.isEmpty() ? nullptr : Intersect(clips, 0, clips.size());
    return m_lastCombined;
}

ErasureClip ErasureClipCache::Intersect(const QList<ErasureClip>& clips, qsizetype start, qsizetype count)
{
    if (count == 1)
        return clips[start];
    const qsizetype half = count / 2;
    const ErasureClip left = Intersect(clips, start, half);
    const ErasureClip right = Intersect(clips, start + half, count - half);
    return std::make_shared<const QPainterPath>(left->intersected(*right));
}

ClipScope ErasureClipCache::Push(QPainter& painter, const QList<ErasureClip>& clips)
{
    ClipScope scope(&painter);
    for (const ErasureClip& clip : clips) {
        painter.save();
        scope.Pushed();
        painter.setClipPath(*clip, Qt::IntersectClip);
    }
    return scope;
}

int ErasureClipCache::ChunkCount(const QUuid& eraserId) const
{
    const auto it = m_entries.constFind(eraserId);
    return it == m_entries.constEnd() ? 0 : static_cast<int>(it->Chunks.size());
}

} // namespace Ostrane::Core::Capture::Annotations
