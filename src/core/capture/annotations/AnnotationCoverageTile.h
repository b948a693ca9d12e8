#pragma once

#include <QImage>
#include <QTransform>

#include <memory>

class QPainter;

namespace Ostrane::Core::Capture::Annotations {

// A 4x supersampled canvas for one 128 x 128 tile of a target, with a margin
// of 2 target pixels (8 samples) on every side. Drawing through
// SampleTransform puts target pixel (tx, ty) on sample (8, 8); Resolve
// averages each 4 x 4 block into the tile. One instance serves every tile of
// a shape or a spotlight bake.
class AnnotationCoverageTile
{
public:
    static constexpr int TileSize = 128;
    static constexpr int Factor = 4;
    static constexpr int MarginSamples = 8;
    static constexpr int SampleSize = TileSize * Factor + 2 * MarginSamples; // 528

    // Throws std::bad_alloc when the images cannot be allocated.
    AnnotationCoverageTile();
    ~AnnotationCoverageTile();
    AnnotationCoverageTile(const AnnotationCoverageTile&) = delete;
    AnnotationCoverageTile& operator=(const AnnotationCoverageTile&) = delete;

    // Clears the samples and returns the anti-aliased painter on them, set
    // to draw in target coordinates for the tile whose top-left is (tx, ty).
    QPainter& Begin(int tx, int ty);

    const QImage& Samples() const { return m_samples; }
    const QImage& Resolved() const { return m_resolved; }
    static QTransform SampleTransform(int tx, int ty);

    void Resolve();
    // Whether every sample of the last resolved tile had one value.
    bool IsUniform() const { return m_uniform; }
    // Draws the resolved tile at (x, y) source-over; a tile without ink
    // draws nothing.
    void DrawTo(QPainter& target, int x, int y) const;

private:
    QImage m_samples;                    // premultiplied, SampleSize x SampleSize
    QImage m_resolved;                   // premultiplied, TileSize x TileSize
    std::unique_ptr<QPainter> m_painter; // on m_samples, ended before it goes
    bool m_hasInk = false;
    bool m_uniform = false;
};

} // namespace Ostrane::Core::Capture::Annotations
