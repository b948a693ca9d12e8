#pragma once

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

    // The image is shared, never copied. Null draws black.
    void SetSource(QImage source);
    const QImage& Source() const { return m_source; }
    bool HasSource() const { return !m_source.isNull(); }
    void ClearSource() { SetSource({}); }

    // Called after each paint of the layer, from inside the paint.
    void SetPaintedCallback(std::function<void()> callback) { m_painted = std::move(callback); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_source;
    std::function<void()> m_painted;
};

} // namespace Ostrane::Windows
