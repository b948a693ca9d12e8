#pragma once

#include <QFuture>
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace Ostrane::Windows {

// The bottom layer of the capture overlay: the grabbed screen, drawn 1:1 in
// device pixels whatever the scale, so the frozen screen shows exactly as it
// was. Opaque; takes no input.
class FrozenScreenImage final : public QWidget
{
public:
    explicit FrozenScreenImage(QWidget* parent);
    ~FrozenScreenImage() override;

    // The image is shared, never copied. Null draws black.
    void SetSource(QImage source);
    const QImage& Source() const { return m_source; }
    bool HasSource() const { return !m_source.isNull(); }
    void ClearSource() { SetSource({}); }

    // Called after each paint of the layer, from inside the paint.
    void SetPaintedCallback(std::function<void()> callback) { m_painted = std::move(callback); }
    // Asked by the paint that finds a dimmed copy: the box (the layer's
    // pixels) to show undimmed, the layers above dimming the rest no
    // further; an empty box keeps all of it dimmed, nothing throws it away.
    void SetDimClaim(std::function<std::optional<QRect>()> claim) { m_dimClaim = std::move(claim); }

    // Copies the source into the window's backing store on the pool while
    // the window is still hidden, so the first paint finds the pixels there
    // and the copy of a whole screen leaves the first frame. Only where the
    // layer lies 1:1 over the whole backing store of an opaque window; else
    // the paint copies as always. With a dim colour the copy is dimmed with
    // it as the layers above would dim it (see SetDimClaim).
    void PrefillBackingStore(std::optional<QRgb> dim = std::nullopt);
    // Waits for a copy under way; before the window paints, resizes or goes.
    void FinishPrefill();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage* StoreImage() const;
    // True once, for the paint that finds the prefilled pixels still valid.
    bool TakePrefilled(const QRegion& painted);
    void DrawSource(QPainter& painter, const QRegion& region) const;

    QImage m_source;
    std::function<void()> m_painted;
    std::function<std::optional<QRect>()> m_dimClaim;
    static constexpr int PrefillBands = 4;
    static constexpr int MinPrefillBandRows = 128;
    // Rows dimmed right after their copy, while they are still in the cache;
    // few enough that the painter keeps the fill on its own thread.
    static constexpr int DimRows = 31;

    std::vector<QFuture<void>> m_prefill;
    // The backing store pixels the copy went into; null when none is valid.
    const uchar* m_prefilledBits = nullptr;
    bool m_prefilledDimmed = false;
};

} // namespace Ostrane::Windows
