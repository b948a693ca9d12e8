#pragma once

#include <QFuture>
#include <QImage>
#include <QWidget>

#include <functional>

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

    // Copies the source into the window's backing store on the pool while
    // the window is still hidden, so the first paint finds the pixels there
    // and the copy of a whole screen leaves the first frame. Only where the
    // layer lies 1:1 over the whole backing store of an opaque window; else
    // the paint copies as always.
    void PrefillBackingStore();
    // Waits for a copy under way; before the window paints, resizes or goes.
    void FinishPrefill();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage* StoreImage() const;
    // True once, for the paint that finds the prefilled pixels still valid.
    bool TakePrefilled(const QRegion& painted);

    QImage m_source;
    std::function<void()> m_painted;
    QFuture<void> m_prefill;
    // The backing store pixels the copy went into; null when none is valid.
    const uchar* m_prefilledBits = nullptr;
};

} // namespace Ostrane::Windows
